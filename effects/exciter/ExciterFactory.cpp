#include "effects/exciter/ExciterProcessor.h"

/** The module's plug-in factory: one Corvane Exciter processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::exciter::Processor();
}
