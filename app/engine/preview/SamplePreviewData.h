#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace mirelo
{
/** A decoded sample for the browser's preview. Shared and immutable once published. */
struct SamplePreviewData
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0; ///< as decoded; 0 or less plays at the device rate
    float gain = 1.0f;       ///< linear, 0 to 1
};
} // namespace mirelo
