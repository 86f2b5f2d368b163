#include "effects/imager/ImagerProcessor.h"

/** The module's plug-in factory: one Corvane Imager processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::imager::Processor();
}
