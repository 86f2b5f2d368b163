#include "effects/shimmer/ShimmerProcessor.h"

/** The module's plug-in factory: one Corvane Shimmer processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::shimmer::Processor();
}
