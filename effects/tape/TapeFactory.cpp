#include "effects/tape/TapeProcessor.h"

/** The module's plug-in factory: one tape processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::tape::Processor();
}
