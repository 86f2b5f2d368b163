/*
 * Hands JUCE's plugin wrapper a new strings Processor to own.
 */
#include "instruments/strings/StringsProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::strings::Processor();
}
