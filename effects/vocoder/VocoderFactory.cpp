#include "effects/vocoder/VocoderProcessor.h"

/** The module's plug-in factory: one Corvane Vocoder processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::vocoder::Processor();
}
