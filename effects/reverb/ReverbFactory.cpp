#include "effects/reverb/ReverbProcessor.h"

/** The module's plug-in factory: one Corvane Reverb processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::reverb::Processor();
}
