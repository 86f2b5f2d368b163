#include "effects/eq/EqProcessor.h"

/** The module's plug-in factory: one Corvane EQ processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::eq::Processor();
}
