#include "effects/dynamics/deesser/DeEsserProcessor.h"

/** The module's plug-in factory: one Corvane DeEsser processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::deesser::Processor();
}
