#include "effects/doubler/DoublerProcessor.h"

/** The module's plug-in factory: one doubler processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::doubler::Processor();
}
