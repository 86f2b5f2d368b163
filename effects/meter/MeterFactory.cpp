#include "effects/meter/MeterProcessor.h"

/** The module's plug-in factory: one Corvane Meter processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::meter::Processor();
}
