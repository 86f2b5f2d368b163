#include "effects/multiband/MultibandProcessor.h"

/** The module's plug-in factory: one multiband processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::multiband::Processor();
}
