#pragma once

#include "effects/dynamics/transient/engine/TransientSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane::transient
{
/** The Transient's signal path: linked fast and slow peak envelopes whose difference gives an
    attack share (rising) or a sustain share (decaying), each scaled by its own gain, smoothed and
    added to the output gain; plus one chart point of the detector every 10 ms. Audio thread, but
    for prepare and setSettings, which prepareToPlay also calls. Allocates nothing. */
class TransientEngine
{
public:
    static constexpr int ringSize = 400;

    TransientEngine() noexcept { prepare (rate); }

    /** One chart point: the largest of each over its 10 ms. */
    struct Point
    {
        float attack = 0.0f, sustain = 0.0f; ///< shares, 0 … 1
        float inputPeak = 0.0f, outputPeak = 0.0f;
    };

    /** Sanitises the caller's record in place (not finite: the default; held to the range; values
        a hair from a default snap to it), takes it and recomputes the coefficients. */
    void setSettings (TransientSettings& settings) noexcept;

    /** Rates outside 8000 … 384000 Hz are held to it, 48000 when not finite. Starts the smoothed
        values at their settings and empties the detector and the chart points. */
    void prepare (double sampleRate) noexcept;

    /** At most the first two channels, in place; further ones stay as they are. */
    void process (float* const* channels, int channelCount, int samples) noexcept;

    const TransientSettings& settings() const noexcept { return current; }
    double smoothedGainDb() const noexcept { return gainDb; }
    double attackShare() const noexcept { return attack; }
    double sustainShare() const noexcept { return sustain; }
    double fastEnvelope() const noexcept { return fast; }
    double slowEnvelope() const noexcept { return slow; }
    int pointInterval() const noexcept { return interval; }
    /** Points written since prepare; the ring keeps the newest ringSize, point (n) the 0-based n-th. */
    std::uint64_t pointsProduced() const noexcept { return produced; }
    const Point& point (std::uint64_t n) const noexcept { return ring[(std::size_t) (n % ringSize)]; }

    /** The one-pole coefficient of a time constant in ms at the rate. */
    static double coefficient (double milliseconds, double sampleRate) noexcept;

    struct Coefficients
    {
        double fastRise, fastFall, slowRise, slowFall;
    };
    const Coefficients& coefficients() const noexcept { return envelope; }

private:
    void updateCoefficients() noexcept;

    TransientSettings current;
    double smoothedMix = 1.0;
    double sensitivityGain = 1.0;
    double rate = 48000.0;
    Coefficients envelope {};
    double parameterSmoothing = 0.0, gainSmoothing = 0.0;
    double fast = 0.0, slow = 0.0;
    double attack = 0.0, sustain = 0.0;
    double gainDb = 0.0;
    double smoothedAttackDb = 0.0, smoothedSustainDb = 0.0, smoothedOutputDb = 0.0;

    double pointAttack = 0.0, pointSustain = 0.0, pointInput = 0.0, pointOutput = 0.0;
    int pointSamples = 0, interval = 480;
    std::array<Point, ringSize> ring {};
    std::uint64_t produced = 0;
};
} // namespace corvane::transient
