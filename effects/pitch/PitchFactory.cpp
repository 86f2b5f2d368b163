#include "effects/pitch/PitchProcessor.h"

/** The module's plug-in factory: one Corvane Pitch processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PitchProcessor();
}
