/*
 * Hands the plugin host a newly allocated winds processor through JUCE's factory function.
 */
#include "instruments/winds/WindsProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::winds::Processor();
}
