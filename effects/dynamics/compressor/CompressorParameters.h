#pragma once

#include "dsp/dynamics/CompressorEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace corvane::compressor
{
/** Parameter ids of Corvane Compressor, saved in hosts' projects and presets. */
namespace ids
{
inline constexpr const char* threshold = "threshold";
inline constexpr const char* ratio = "ratio";
inline constexpr const char* knee = "knee";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* makeup = "makeup";
inline constexpr const char* lookahead = "lookahead";
inline constexpr const char* sidechainHP = "sidechainHP";
inline constexpr const char* sidechainLP = "sidechainLP";
inline constexpr const char* bandFrequency = "bandFrequency";
inline constexpr const char* mode = "mode";
inline constexpr const char* detector = "detector";
inline constexpr const char* external = "external";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* stereoLink = "stereoLink";
inline constexpr const char* slope = "slope";
inline constexpr const char* midSide = "midSide";
inline constexpr const char* listen = "listen";
inline constexpr const char* model = "model";
} // namespace ids

/** The 21 parameters in host order, from "threshold" to "model". */
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout();

/** Where each parameter's raw value sits in a RawSettings: host order. */
namespace slots
{
enum : std::size_t
{
    threshold,
    ratio,
    knee,
    attack,
    release,
    makeup,
    lookahead,
    sidechainHP,
    sidechainLP,
    bandFrequency,
    mode,
    detector,
    external,
    bypass,
    mix,
    output,
    stereoLink,
    slope,
    midSide,
    listen,
    model,
    count
};
} // namespace slots

/** Every parameter's raw value as one block read them, in host order. */
using RawSettings = std::array<float, slots::count>;

/** The raw values of every parameter, looked up once; the audio thread reads them as atomics. */
struct ParameterValues
{
    explicit ParameterValues (juce::AudioProcessorValueTreeState& state);

    /** Each value once, at this moment. Any thread; allocates nothing. */
    RawSettings read() const noexcept;

    std::array<const std::atomic<float>*, slots::count> sources {};
};

/** The upward expander's largest boost here, below the engine's own 24 dB. */
inline constexpr double upwardCeilingDb = 12.0;

/** The engine's settings from the current values; `hostBypass` bypasses as "bypass" does. Choices
    are truncated and held to their ranges; "slope" becomes one key stage per 6 dB/oct, 1 to 8.
    Values that are not finite are left for the engine to replace. Any thread; allocates nothing. */
dsp::CompressorEngine::Parameters settingsFrom (const RawSettings& values, bool hostBypass) noexcept;
} // namespace corvane::compressor
