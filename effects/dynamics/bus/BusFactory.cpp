#include "effects/dynamics/bus/BusProcessor.h"

/** The module's plug-in factory: one Corvane Bus processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::bus::Processor();
}
