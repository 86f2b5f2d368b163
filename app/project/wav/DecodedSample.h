#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace mirelo
{
/** A WAV file decoded whole into memory; shared read-only once made. */
struct DecodedSample
{
    juce::AudioBuffer<float> audio; ///< numChannels x numFrames
    double sampleRate = 0.0;
    int numChannels = 0; ///< 1 or 2 once decoded
    int64_t numFrames = 0;
    /** The source format: "pcm_s16le", "pcm_s24le", "pcm_u8", "pcm_f32le" and so on; empty when the
        file states no bit depth. */
    juce::String encoding;
};
} // namespace mirelo
