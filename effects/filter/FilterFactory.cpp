#include "effects/filter/FilterProcessor.h"

/** The module's plug-in factory: one Corvane Filter processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::filter::Processor();
}
