#include "effects/harmony/HarmonyProcessor.h"

/** The module's plug-in factory: one Corvane Harmony processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::harmony::Processor();
}
