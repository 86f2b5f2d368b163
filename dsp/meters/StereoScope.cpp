/*
 * Smooths the powers and cross product of a stereo signal, holds its decaying peaks, and at one
 * sample in samplesPerPoint writes a ring point together with fresh readouts. Both forms of push
 * run on the same state, so calls to them can be mixed, but prepare comes first because it fits
 * the coefficients to the sample rate. The ring and readouts are relaxed atomics that snapshot
 * copies out; the sums, holds and phase are plain members that belong to the writer alone.
 */
#include "dsp/meters/StereoScope.h"

#include <algorithm>
#include <cmath>

namespace corvane::imager
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr double silent = 1.0e-18;
} // namespace

void StereoScope::prepare (double sampleRate)
{
    // At 48000 Hz this gives 8 samples a point; at 44100 Hz 7.35 rounds to 7, so 6300 points a
    // second. A quotient that is not finite, rounds below 2 or reaches a million gives 1, which
    // also keeps the cast to int in range.
    const double points = std::round (sampleRate / 6000.0);
    samplesPerPoint = (std::isfinite (points) && points >= 2.0 && points < 1.0e6) ? (int) points : 1;
    const double fs = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    powerCoeff = std::exp (-1.0 / (0.4 * fs));
    peakDecay = std::exp (-1.0 / (0.3 * fs));
    // Both tables must come from the coefficients the per-sample push uses, or the two forms of
    // push would give different sums and peaks.
    powerPowers.prepare (powerCoeff);
    peakPowers.prepare (peakDecay);
    phase = 0;
    powerL = powerR = cross = holdL = holdR = 0.0;
    written.store (0, relaxed);
    for (auto* value : { &correlation, &widthPercent, &peakL, &peakR })
        value->store (0.0f, relaxed);
    for (int i = 0; i < ringSize; ++i)
    {
        ringL[(size_t) i].store (0.0f, relaxed);
        ringR[(size_t) i].store (0.0f, relaxed);
    }
}

void StereoScope::push (double left, double right)
{
    const double a = powerCoeff, b = 1.0 - powerCoeff;
    powerL = a * powerL + b * left * left;
    powerR = a * powerR + b * right * right;
    cross = a * cross + b * left * right;
    holdL = std::max (holdL * peakDecay, std::abs (left));
    holdR = std::max (holdR * peakDecay, std::abs (right));
    // Between calls phase stays within 0 to samplesPerPoint - 1, so the point falls on the last
    // sample of its group.
    if (++phase < samplesPerPoint)
        return;
    phase = 0;
    publishPoint (left, right);
}

void StereoScope::push (const float* left, const float* right, int count)
{
    if (count <= 0)
        return;
    namespace kernels = dsp::meterkernels;
    // The sums and peaks run to the block's last point in closed form, are published there, and run on
    // to the end; a block without a point runs through at once.
    const int first = samplesPerPoint - 1 - phase;
    int done = 0;
    if (first < count)
    {
        // With 8 samples a point, phase 5 and count 20, first is 2: the points sit at 2, 10 and
        // 18, so points is 3, done is 19 and the one sample left makes phase 1.
        const int points = 1 + (count - 1 - first) / samplesPerPoint;
        done = first + (points - 1) * samplesPerPoint + 1;
        const auto sums = kernels::correlateBlock (left, right, done, powerPowers, { cross, powerL, powerR });
        const auto holds = kernels::holdBlock (left, right, done, peakPowers, { holdL, holdR });
        cross = sums.cross, powerL = sums.powerA, powerR = sums.powerB, holdL = holds.a, holdR = holds.b;
        publishPoints (left, right, first, points);
        phase = 0;
    }
    if (done == count)
        return;
    const auto sums = kernels::correlateBlock (left + done, right + done, count - done, powerPowers,
                                               { cross, powerL, powerR });
    const auto holds =
        kernels::holdBlock (left + done, right + done, count - done, peakPowers, { holdL, holdR });
    cross = sums.cross, powerL = sums.powerA, powerR = sums.powerB, holdL = holds.a, holdR = holds.b;
    phase += count - done;
}

void StereoScope::publishPoints (const float* left, const float* right, int first, int points)
{
    // Points the ring would overwrite within the block are only counted.
    const int skipped = std::max (0, points - ringSize);
    const auto k = written.load (relaxed) + (std::uint64_t) points;
    // k already includes this block. With 100 points written before and 600 now, 88 are skipped
    // and the first slot is (700 - 512) % 512 = 188.
    auto slot = (size_t) ((k - (std::uint64_t) (points - skipped)) % ringSize);
    const int step = samplesPerPoint; // a local: the ring's stores could otherwise alias it
    const float *l = left + first + skipped * step, *r = right + first + skipped * step;
    for (int p = skipped; p < points; ++p, l += step, r += step)
    {
        ringL[slot].store (*l, relaxed);
        ringR[slot].store (*r, relaxed);
        slot = (slot + 1) % ringSize;
    }
    written.store (k, relaxed);
    publishReadouts();
}

void StereoScope::publishPoint (double left, double right)
{
    const auto k = written.load (relaxed);
    ringL[(size_t) (k % ringSize)].store ((float) left, relaxed);
    ringR[(size_t) (k % ringSize)].store ((float) right, relaxed);
    written.store (k + 1, relaxed);
    publishReadouts();
}

void StereoScope::publishReadouts()
{
    const double product = powerL * powerR;
    correlation.store (product > silent ? (float) std::clamp (cross / std::sqrt (product), -1.0, 1.0) : 0.0f,
                       relaxed);

    // The mean squares of (L + R) / 2 and (L - R) / 2, from the sums alone. Rounding can push side
    // just below 0, where its root would be NaN. With one channel silent both are equal and the
    // width is 100.
    const double mid = (2.0 * cross + powerL + powerR) * 0.25;
    const double side = std::max (0.0, (powerL + powerR - 2.0 * cross) * 0.25);
    // A pure side signal has no mid at all: it is as wide as the scale goes, not mono.
    double width = 0.0;
    if (mid > silent)
        width = std::clamp (100.0 * std::sqrt (side / mid), 0.0, 200.0);
    else if (side > silent)
        width = 200.0;
    widthPercent.store ((float) width, relaxed);
    peakL.store ((float) holdL, relaxed);
    peakR.store ((float) holdR, relaxed);
}

ScopeSnapshot StereoScope::snapshot() const
{
    ScopeSnapshot shot;
    const auto w = written.load (relaxed);
    const auto count = std::min<std::uint64_t> (w, ringSize);
    shot.count = (int) count;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        // With 700 points written, count is 512 and the copy starts at slot 188, the oldest one.
        const auto slot = (size_t) ((i + w - count) % ringSize);
        shot.x[(size_t) i] = ringL[slot].load (relaxed);
        shot.y[(size_t) i] = ringR[slot].load (relaxed);
    }
    shot.correlation = correlation.load (relaxed);
    shot.peakL = peakL.load (relaxed);
    shot.peakR = peakR.load (relaxed);
    return shot;
}
} // namespace corvane::imager
