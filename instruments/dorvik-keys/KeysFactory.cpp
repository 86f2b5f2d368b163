#include "instruments/dorvik-keys/KeysProcessor.h"

/** The module's plug-in factory: one Dorvik Keys processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::keys::Processor();
}
