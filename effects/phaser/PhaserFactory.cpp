#include "effects/phaser/PhaserProcessor.h"

/** The module's plug-in factory: one Corvane Phaser processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::phaser::Processor();
}
