#include "effects/gain/GainProcessor.h"

/** The module's plug-in factory: one GainProcessor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GainProcessor();
}
