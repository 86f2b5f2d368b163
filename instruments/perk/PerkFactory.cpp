/*
 * Hands the JUCE plugin wrapper a new processor to own.
 */
#include "instruments/perk/PerkProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::perk::Processor();
}
