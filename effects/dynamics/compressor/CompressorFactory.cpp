#include "effects/dynamics/compressor/CompressorProcessor.h"

/** The module's plug-in factory: one Corvane Compressor processor per call. */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new corvane::compressor::Processor();
}
