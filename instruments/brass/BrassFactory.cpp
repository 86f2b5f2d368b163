/*
 * Creates the brass processor for the plugin host, which owns it.
 */
#include "instruments/brass/BrassProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::brass::Processor();
}
