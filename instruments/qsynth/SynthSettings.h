#pragma once

#include <cstdint>

namespace corvane::synth
{
/** One oscillator of a voice. */
struct OscillatorSettings
{
    bool enabled = true;
    std::int32_t wave = 0; ///< 0 saw, 1 square, 2 sine
    std::int32_t octave = 0;
    std::int32_t semitone = 0;
    float level = 0.65f;
};

/** What the voice engine plays with, rebuilt from the parameters every block. */
struct VoiceSettings
{
    OscillatorSettings osc1 {};
    OscillatorSettings osc2 { true, 1, 0, 0, 0.45f };
    bool filterEnabled = true;
    std::int32_t filterType = 0; ///< 0 low-pass, any other high-pass
    float cutoff = 2500.0f;      ///< Hz
    float resonance = 0.25f;
    float attack = 0.2f, decay = 0.7f; ///< seconds
    float sustain = 0.75f;
    float release = 1.2f;
    bool lfoEnabled = true;
    std::int32_t lfoWave = 0; ///< 0 sine, any other triangle
    float lfoRate = 0.3f;     ///< Hz
    float lfoDepth = 0.4f;
    float lfoFilter = 1.2f;   ///< octaves at full depth
    float envPitch = 0.0f;    ///< semitones at full envelope
    float wheelFilter = 2.0f; ///< octaves at full mod wheel
    float outputGain = 0.125f;
};

/** What the effect chain runs with, rebuilt from the parameters every block. */
struct FxSettings
{
    bool chorusOn = false;
    double chorusRate = 0.8, chorusDepth = 0.5, chorusMix = 0.35;
    bool delayOn = false;
    double delayTime = 375.0, delayFeedback = 0.35, delayMix = 0.3; ///< ms, 0..0.9, 0..1
    bool reverbOn = false;
    std::int32_t reverbHall = 0;
    double reverbMix = 25.0; ///< percent
    bool fxOn = true;
};

/** A note of the editor's keyboard on its way to the audio thread. */
struct KeyboardEvent
{
    std::uint32_t note = 0;
    std::uint32_t velocity = 0; ///< 0..127
    bool noteOff = false;
    std::int64_t generation = 0; ///< the processor's reset count when it was pushed
};
} // namespace corvane::synth
