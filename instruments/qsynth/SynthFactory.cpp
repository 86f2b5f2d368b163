#include "instruments/qsynth/SynthProcessor.h"

/** The module's plug-in factory: one qSynth processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::synth::Processor();
}
