#include "effects/width/WidthProcessor.h"

/** The module's plug-in factory: one Corvane Width processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::width::Processor();
}
