#include "effects/flanger/FlangerProcessor.h"

/** The module's plug-in factory: one Corvane Flanger processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::flanger::Processor();
}
