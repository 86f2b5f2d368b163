#include "instruments/qbass/Processor.h"

/** The module's plug-in factory: one qBass processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::qbass::Processor();
}
