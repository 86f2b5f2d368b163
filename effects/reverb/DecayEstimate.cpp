/*
 * Measures reverberation time by sending a unit impulse through a private reverb core and summing
 * the squared output into short frames. Those energies are then summed backwards into a decay
 * curve, and its points pass one by one into a least-squares line fit. The fit comes last and sets
 * the time only if its checks pass, so a result can carry both curves and still be invalid.
 */
#include "effects/reverb/DecayEstimate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvane::reverb
{
namespace
{
constexpr int blockSize = 1024;

/** The line fit of the decay curve between -5 and -35 dB. */
struct Fit
{
    // Running sums are enough for a least-squares line, so the points themselves are not stored.
    double n = 0.0, t = 0.0, d = 0.0, tt = 0.0, td = 0.0, dd = 0.0;
    // Both starting extremes lie outside the accepted window, so the first accepted point replaces
    // them.
    double lowest = 0.0, highest = -120.0;

    void add (double seconds, double decibels)
    {
        if (decibels < -35.0 || decibels > -5.0)
            return;
        n += 1.0;
        t += seconds;
        d += decibels;
        tt += seconds * seconds;
        td += seconds * decibels;
        dd += decibels * decibels;
        lowest = std::min (lowest, decibels);
        highest = std::max (highest, decibels);
    }

    void estimate (DecayEstimate& result) const
    {
        const double sxx = n * tt - t * t;
        // Too few points or too short a span would give a slope that says little about the decay;
        // the negated comparison also turns away NaN.
        if (n < 10.0 || !(sxx > 0.0) || highest - lowest < 25.0)
            return;
        const double sxy = n * td - t * d;
        const double syy = n * dd - d * d;
        result.fitQuality = syy > 0.0 ? sxy * sxy / (syy * sxx) : 0.0;
        const double slope = sxy / sxx; // dB per second
        if (slope < 0.0 && result.fitQuality >= 0.95)
        {
            // A slope of -30 dB per second gives 2 s. A poorer fit leaves this at 0 but still
            // reports its quality.
            result.rt60 = -60.0 / slope;
            result.valid = true;
        }
    }
};
} // namespace

DecayEstimate measureDecay (const dsp::FdnReverb::Settings& coreSettings, double sampleRate,
                            const DecayAbortCheck& abortCheck, const DecayRender& render)
{
    auto settings = coreSettings;
    settings.mix = 1.0;
    settings.dryOnly = false;
    dsp::FdnReverb core;
    core.setParameters (settings);
    core.prepare (sampleRate);
    // Read back after prepare, so the length and frame size follow the values the core really
    // holds.
    const double rate = core.sampleRate();
    const double decay = core.settings().decay;
    const double preDelayMs = core.settings().preDelayMs;

    const auto hop = (std::int64_t) std::max (1.0, std::round (rate * 0.01));
    // With 20 ms of predelay and a decay of 2 s at 48 kHz this is 6.52 s, or 312960 samples in 652
    // frames of 480.
    const auto length = (std::int64_t) std::ceil ((preDelayMs / 1000.0 + 3.0 * decay + 0.5) * rate);
    const auto frames = (std::size_t) ((length + hop - 1) / hop);
    std::vector<double> energy (frames, 0.0), peak (frames, 0.0);

    std::vector<float> left (blockSize), right (blockSize);
    float* channels[] = { left.data(), right.data() };
    for (std::int64_t start = 0; start < length; start += blockSize)
    {
        if (abortCheck && abortCheck())
        {
            DecayEstimate abandoned;
            abandoned.aborted = true;
            return abandoned;
        }
        // Processing is in place, so without clearing, the last block's output would be fed in
        // again as input.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        if (start == 0)
            left[0] = 1.0f; // a unit impulse in the left channel only
        const int count = (int) std::min<std::int64_t> (blockSize, length - start);
        if (render)
            render (core, channels, count);
        else
            core.process (channels, 2, count);
        for (int k = 0; k < count; ++k)
        {
            const auto frame = (std::size_t) ((start + k) / hop);
            const double l = left[(std::size_t) k], r = right[(std::size_t) k];
            energy[frame] += l * l + r * r;
            peak[frame] = std::max ({ peak[frame], std::abs (l), std::abs (r) });
        }
    }

    // Schroeder: each frame holds the energy from its start to the end of the render.
    for (std::size_t j = frames; j-- > 1;)
        energy[j - 1] += energy[j];

    DecayEstimate result;
    // Silence and NaN both end here with empty curves. Beyond this point some sample is non-zero,
    // so neither division below has a zero divisor.
    if (frames == 0 || !(energy[0] > 0.0))
        return result;

    const double largestPeak = *std::max_element (peak.begin(), peak.end());
    result.impulseEnvelope.reserve (frames);
    result.decayCurve.reserve (frames);
    Fit fit;
    for (std::size_t j = 0; j < frames; ++j)
    {
        const double seconds = (double) j * (double) hop / rate;
        result.impulseEnvelope.push_back (
            { seconds, 20.0 * std::log10 (std::max (1e-6, peak[j] / largestPeak)) });
        const double decibels = 10.0 * std::log10 (std::max (1e-12, energy[j] / energy[0]));
        result.decayCurve.push_back ({ seconds, decibels });
        fit.add (seconds, decibels);
    }
    fit.estimate (result);
    return result;
}

} // namespace corvane::reverb
