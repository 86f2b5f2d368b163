#include "effects/dynamics/gate/GateProcessor.h"

/** The module's plug-in factory: one Corvane Gate processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::gate::Processor();
}
