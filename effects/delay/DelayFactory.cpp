#include "effects/delay/DelayProcessor.h"

/** The module's plug-in factory: one Corvane Delay processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::delay::Processor();
}
