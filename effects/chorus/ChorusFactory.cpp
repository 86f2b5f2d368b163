#include "effects/chorus/ChorusProcessor.h"

/** The module's plug-in factory: one Corvane Chorus processor per call. The wrapper uses the result
    at once, so a failed allocation throws rather than handing it null. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::chorus::Processor();
}
