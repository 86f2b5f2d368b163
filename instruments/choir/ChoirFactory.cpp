/*
 * Hands the plug-in host a new choir processor, which it owns.
 */
#include "instruments/choir/ChoirProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::choir::Processor();
}
