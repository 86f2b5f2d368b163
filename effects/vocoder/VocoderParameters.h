#pragma once

#include "effects/vocoder/engine/VocoderEngine.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::vocoder
{
/** The Vocoder's 26 parameters in host order after "sidechainSource", ending with "bypass". */
plugin::Base::ParameterList makeVocoderParameters();

/** The ids of the carrier presets. */
inline constexpr const char* carrierPresetIds[] = { "wave", "detune", "stereo", "noise", "brightness" };

/** The raw values the engine's settings are read from, looked up once. */
struct ParameterValues
{
    explicit ParameterValues (juce::AudioProcessorValueTreeState& tree);

    const std::atomic<float>*bands = nullptr, *wave = nullptr, *character = nullptr, *midiChannel = nullptr,
          *scale = nullptr, *bandwidth = nullptr, *formant = nullptr, *modLevel = nullptr, *gate = nullptr,
          *sibilance = nullptr, *detune = nullptr, *stereo = nullptr, *noise = nullptr, *brightness = nullptr,
          *mix = nullptr, *output = nullptr, *width = nullptr, *transpose = nullptr, *freeze = nullptr,
          *carrier = nullptr, *autoGain = nullptr, *midiFollow = nullptr, *pitchTracking = nullptr,
          *scaleFollow = nullptr, *follow = nullptr, *bypass = nullptr;

    /** Any thread: it only loads atomics. */
    Engine::Settings read() const noexcept;
};
} // namespace corvane::vocoder
