#include "effects/tremolo/TremoloProcessor.h"

/** The module's plug-in factory: one Corvane Tremolo processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::tremolo::Processor();
}
