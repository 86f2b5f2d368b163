#include "effects/stereo-shaper/ShaperProcessor.h"

/** The module's plug-in factory: one Corvane Stereo Shaper processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::shaper::Processor();
}
