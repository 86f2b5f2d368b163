#include "effects/utility/UtilityProcessor.h"

/** The module's plug-in factory: one Corvane Utility processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::utility::Processor();
}
