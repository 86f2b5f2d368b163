#include "effects/dynamics/transient/TransientProcessor.h"

/** The module's plug-in factory: one Corvane Transient processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::transient::Processor();
}
