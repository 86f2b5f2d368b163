#include "instruments/keltoguitar/KeltoProcessor.h"

/** The module's plug-in factory: one Kelto Guitar processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::keltoguitar::Processor();
}
