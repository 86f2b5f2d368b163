#pragma once

#include "dsp/eq/EqEngine.h"

#include <array>
#include <atomic>

namespace corvane::eq
{
/** One band's raw parameter values; any of them may be missing (null). */
struct BandHandles
{
    const std::atomic<float>* on = nullptr;
    const std::atomic<float>* type = nullptr;
    const std::atomic<float>* frequency = nullptr;
    const std::atomic<float>* gain = nullptr;
    const std::atomic<float>* q = nullptr;
    const std::atomic<float>* channel = nullptr;
};

/** The raw values of the parameters that are not a band's; any of them may be missing (null). */
struct GlobalHandles
{
    const std::atomic<float>* bypass = nullptr;
    const std::atomic<float>* output = nullptr;
    const std::atomic<float>* saturation = nullptr;
    const std::atomic<float>* width = nullptr;
    const std::atomic<float>* autoGain = nullptr;
    const std::atomic<float>* analog = nullptr;
    const std::atomic<float>* monitor = nullptr;
};

using AllBandHandles = std::array<BandHandles, dsp::EqEngine::bandCount>;

/** What a band's parameters say. Values that are not numbers are left for the engine's setters,
    which replace them. */
struct BandSettings
{
    bool on = true;
    int type = dsp::EqEngine::bell;
    float frequencyHz = 1000.0f;
    float gainDb = 0.0f;
    float q = 0.707f;
    int channel = dsp::EqEngine::channelStereo;

    /** Field by field; a value that is not a number equals nothing, so it is always handed on. */
    bool operator== (const BandSettings& other) const noexcept
    {
        return on == other.on && type == other.type && frequencyHz == other.frequencyHz &&
               gainDb == other.gainDb && q == other.q && channel == other.channel;
    }
};

struct GlobalSettings
{
    bool bypass = false;
    float outputDb = 0.0f;
    float saturationPercent = 0.0f;
    float widthPercent = 100.0f;
    bool autoGain = false;
    bool analog = false;
    int monitor = dsp::EqEngine::monitorStereo;
};

/** Each reads its handles with one atomic load apiece; a missing handle gives the field's default
    above. Any thread. */
BandSettings readBand (const BandHandles& handles) noexcept;
GlobalSettings readGlobals (const GlobalHandles& handles) noexcept;

/** Hands the settings to the engine. Audio thread, or before the engine runs. */
void applyBand (dsp::EqEngine& engine, int band, const BandSettings& settings) noexcept;
void applyGlobals (dsp::EqEngine& engine, const GlobalSettings& settings) noexcept;

/** Seconds a band rings for 60 dB: Q / (pi f) x ln 1000; 0 unless both are above 0. */
double ringTime (double frequencyHz, double q) noexcept;

/** The longest ring time of the bands that are on, at most 2 seconds; 0 with every band off. */
double tailSeconds (const AllBandHandles& bands) noexcept;
} // namespace corvane::eq
