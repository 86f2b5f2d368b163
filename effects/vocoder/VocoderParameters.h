/*
 * Names the Vocoder's parameters and gives the audio code a quick way to read them. The list from
 * makeVocoderParameters() has to be in a parameter tree before a ParameterValues is built on that
 * tree; from then on read() needs no lookup by string. The id constants serve code that addresses
 * single parameters, such as the editor and the carrier presets.
 */
#pragma once

#include "effects/vocoder/engine/VocoderEngine.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::vocoder
{
/** The Vocoder's 26 parameters in host order after "sidechainSource", ending with "bypass". */
plugin::Base::ParameterList makeVocoderParameters();

/** The parameter ids. */
namespace ids
{
// The one id here that makeVocoderParameters() doesn't create. The editor uses it to switch the
// modulator's source.
inline constexpr const char* sidechainSource = "sidechainSource";
inline constexpr const char* bands = "bands";
inline constexpr const char* wave = "wave";
inline constexpr const char* character = "character";
inline constexpr const char* midiChannel = "midiChannel";
inline constexpr const char* scale = "scale";
inline constexpr const char* bandwidth = "bandwidth";
inline constexpr const char* formant = "formant";
inline constexpr const char* modLevel = "modLevel";
inline constexpr const char* gate = "gate";
inline constexpr const char* sibilance = "sibilance";
inline constexpr const char* detune = "detune";
inline constexpr const char* stereo = "stereo";
inline constexpr const char* noise = "noise";
inline constexpr const char* brightness = "brightness";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* width = "width";
inline constexpr const char* transpose = "transpose";
inline constexpr const char* freeze = "freeze";
inline constexpr const char* carrier = "carrier";
inline constexpr const char* autoGain = "autoGain";
inline constexpr const char* midiFollow = "midiFollow";
inline constexpr const char* pitchTracking = "pitchTracking";
inline constexpr const char* scaleFollow = "scaleFollow";
inline constexpr const char* follow = "follow";
inline constexpr const char* bypass = "bypass";
} // namespace ids

/** The ids of the carrier presets. */
inline constexpr const char* carrierPresetIds[] = { "wave", "detune", "stereo", "noise", "brightness" };

/** The raw values the engine's settings are read from, looked up once. */
struct ParameterValues
{
    // The tree must already hold the parameters and must outlive this object, because the pointers
    // lead to values the tree owns.
    explicit ParameterValues (juce::AudioProcessorValueTreeState& tree);

    // Null until the constructor has bound them. A new parameter needs a pointer here, a row in
    // the constructor's table and, if the engine uses it, a line in read().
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
