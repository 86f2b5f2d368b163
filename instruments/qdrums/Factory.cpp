#include "instruments/qdrums/Processor.h"

/** The module's plug-in factory: one qDrums processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::drums::Processor();
}
