#include "effects/drive/DriveProcessor.h"

/** The module's plug-in factory: one Corvane Drive processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::drive::Processor();
}
