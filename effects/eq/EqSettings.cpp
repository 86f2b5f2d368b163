/*
 * Reads raw parameter atomics into plain settings, hands those settings to the engine and works
 * out how long the filters ring. Reading and applying are separate steps, so the caller can
 * compare a band's settings before passing them on. The tail calculation reads the same handles
 * itself and needs no engine.
 */
#include "effects/eq/EqSettings.h"

#include <algorithm>
#include <cmath>

namespace corvane::eq
{
namespace
{
constexpr double pi = 3.14159265358979323846;

float load (const std::atomic<float>* handle, float missing) noexcept
{
    return handle != nullptr ? handle->load (std::memory_order_relaxed) : missing;
}

bool isOn (const std::atomic<float>* handle, bool missing) noexcept
{
    return handle != nullptr ? handle->load (std::memory_order_relaxed) > 0.5f : missing;
}

/** A choice's index rounded half away from zero; anything outside 0..last (not a number included)
    is the first choice. From -0.5 up, rounding half away is the floor of x + 0.5, which a float
    plus 0.5 in double gives exactly, with no call to round for each of the dozen choices a block. */
int choice (const std::atomic<float>* handle, int last) noexcept
{
    // With last = 5, a value of 4.5 becomes 5.0 and gives 5, while 5.5 becomes 6.0, falls outside
    // and gives 0. A NaN fails both comparisons, so it never reaches the integer conversion.
    const double shifted = static_cast<double> (load (handle, 0.0f)) + 0.5;
    return shifted >= 0.0 && shifted < last + 1.0 ? static_cast<int> (shifted) : 0;
}
} // namespace

BandSettings readBand (const BandHandles& h) noexcept
{
    const BandSettings missing;
    return { isOn (h.on, missing.on),
             choice (h.type, dsp::EqEngine::notch),
             load (h.frequency, missing.frequencyHz),
             load (h.gain, missing.gainDb),
             load (h.q, missing.q),
             choice (h.channel, dsp::EqEngine::channelSide) };
}

GlobalSettings readGlobals (const GlobalHandles& h) noexcept
{
    const GlobalSettings missing;
    return { isOn (h.bypass, missing.bypass),
             load (h.output, missing.outputDb),
             load (h.saturation, missing.saturationPercent),
             load (h.width, missing.widthPercent),
             isOn (h.autoGain, missing.autoGain),
             isOn (h.analog, missing.analog),
             choice (h.monitor, dsp::EqEngine::monitorDelta) };
}

void applyBand (dsp::EqEngine& engine, int band, const BandSettings& s) noexcept
{
    engine.setBandEnabled (band, s.on);
    engine.setBandType (band, s.type);
    // Takes plain Hz, despite the setter's name.
    engine.setLogFrequency (band, s.frequencyHz);
    engine.setBandGain (band, s.gainDb);
    engine.setBandQ (band, s.q);
    engine.setBandChannel (band, s.channel);
}

void applyGlobals (dsp::EqEngine& engine, const GlobalSettings& s) noexcept
{
    engine.bypass = s.bypass;
    engine.setOutputGain (s.outputDb);
    engine.setSaturation (s.saturationPercent);
    engine.setWidth (s.widthPercent);
    engine.autoGain = s.autoGain;
    engine.setAnalog (s.analog);
    engine.monitorMode = s.monitor;
}

double ringTime (double frequencyHz, double q) noexcept
{
    // Written as negated comparisons so that a NaN also returns 0.
    if (!(frequencyHz > 0.0) || !(q > 0.0))
        return 0.0;
    // The ring decays as exp (-pi f t / Q), and 60 dB is a factor of 1000. Q 0.707 at 1000 Hz
    // gives about 1.55 ms; Q 18 at 20 Hz, the slowest the parameter ranges allow, gives about 1.98
    // seconds.
    return q / (pi * frequencyHz) * std::log (1000.0);
}

double tailSeconds (const AllBandHandles& bands) noexcept
{
    double longest = 0.0;
    for (const auto& handles : bands)
    {
        const auto band = readBand (handles);
        if (band.on)
            longest = std::max (longest, ringTime (band.frequencyHz, band.q));
    }
    return std::min (longest, 2.0);
}
} // namespace corvane::eq
