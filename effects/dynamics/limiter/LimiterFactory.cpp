#include "effects/dynamics/limiter/LimiterProcessor.h"

/** The module's plug-in factory: one Corvane Limiter processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::limiter::Processor();
}
