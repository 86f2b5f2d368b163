#include "effects/space/SpaceProcessor.h"

/** The module's plug-in factory: one Corvane Space processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::space::Processor();
}
