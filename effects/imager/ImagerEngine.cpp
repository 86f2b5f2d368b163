/*
 * Splits a stereo signal into four bands, weighs the mid and side of each, and sums them back in
 * place. Settings become targets once per block, and the smoothed gains glide towards them sample
 * by sample, carrying over between blocks together with the filter memories. The stored settings
 * should be in place before the engine is prepared, because preparing snaps the gains to them.
 * Neutral settings pull the wet share to zero, after which samples are left untouched and the
 * filters rest cleared.
 */
#include "effects/imager/ImagerEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/biquad/BiquadCascade.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace corvane::imager
{
namespace
{
// Landing exactly matters because process compares smoothed values and targets with ==. A jump of
// 1.0 comes this close after about 16 time constants, or 0.16 s.
constexpr double snapDistance = 1.0e-7;
constexpr double pi = 3.14159265358979323846;

/** One step of the 10 ms glide, landing on the target once close. */
void glide (double& value, double target, double c)
{
    value += (target - value) * c;
    if (std::abs (value - target) < snapDistance)
        value = target;
}
} // namespace

// The order A to F is relied on by process, which loads and stores by index and unpacks the lanes
// by position.
std::array<dsp::Crossover*, 6> ImagerEngine::Channel::splits()
{
    return { &a, &b, &c, &d, &e, &f };
}

void ImagerEngine::Channel::reset()
{
    for (auto* s : { &a, &b, &c, &d, &e, &f })
        s->reset();
}

void ImagerEngine::setSettings (const ImagerSettings& s)
{
    current = s;
    // finiteOr comes first because std::clamp hands a NaN straight through.
    for (auto& w : current.width)
        w = std::clamp (dsp::dynamics::finiteOr (w, 1.0), -2.0, 2.0);
    for (auto& f : current.xover)
        f = std::clamp (dsp::dynamics::finiteOr (f, 1000.0), 20.0, 20000.0);
    // Keeps neighbouring crossovers at least a factor of 1.2 apart, working upwards so that a
    // raised middle one also pushes the high one: 400, 300, 2000 becomes 400, 480, 2000.
    current.xover[1] = std::max (current.xover[1], 1.2 * current.xover[0]);
    current.xover[2] = std::max (current.xover[2], 1.2 * current.xover[1]);
    current.outputDb = std::clamp (dsp::dynamics::finiteOr (current.outputDb, 0.0), -60.0, 24.0);
    updateCrossovers();
}

void ImagerEngine::prepare (double rate)
{
    sampleRate = std::isfinite (rate) ? std::clamp (rate, 8000.0, 384000.0) : 48000.0;
    // At 48000 Hz this is 1 - exp(-1/480), about 0.00208 of the remaining distance per sample.
    coefficient = 1.0 - std::exp (-1.0 / (0.01 * sampleRate));
    // Zeros never match the clamped crossovers, so the designs are rebuilt for the new rate even
    // if the frequencies stayed the same.
    designed = {};
    updateCrossovers();
    reset();
}

void ImagerEngine::reset()
{
    clearFilters();
    const auto t = targets();
    mid = t.mid;
    side = t.side;
    gain = t.gain;
    mono = t.mono;
    wet = t.wet;
}

void ImagerEngine::clearFilters()
{
    for (auto& channel : channels)
        channel.reset();
    filtersClear = true;
}

void ImagerEngine::updateCrossovers()
{
    if (current.xover == designed)
        return;
    designed = current.xover;
    const auto low = dsp::Crossover::design (sampleRate, designed[0]);
    const auto middle = dsp::Crossover::design (sampleRate, designed[1]);
    const auto high = dsp::Crossover::design (sampleRate, designed[2]);
    for (auto& channel : channels)
    {
        // B and D share a design, as do C, E and F: an all-pass must turn the phase of a lower
        // band just as the split above it turns the upper ones.
        channel.a.setDesign (low);
        channel.b.setDesign (middle);
        channel.d.setDesign (middle);
        channel.c.setDesign (high);
        channel.e.setDesign (high);
        channel.f.setDesign (high);
    }
}

std::array<double, bandCount> ImagerEngine::effectiveWidths (const ImagerSettings& s)
{
    auto widths = s.width;
    if (s.mode != tilt)
        return widths;
    const auto& x = s.xover;
    // Geometric middles of the bands, with 20 and 20000 Hz as outer edges. The default crossovers
    // give about 49, 379, 3098 and 12649 Hz, so t is 0.37 and 0.75; outer widths of 0 and 2 then
    // yield inner ones of about 0.74 and 1.49.
    const double centres[] = { std::sqrt (20.0 * x[0]), std::sqrt (x[0] * x[1]), std::sqrt (x[1] * x[2]),
                               std::sqrt (20000.0 * x[2]) };
    const double r = std::log (centres[3]) - std::log (centres[0]);
    for (int b : { 1, 2 })
    {
        const double t = r > 0.0 ? (std::log (centres[b]) - std::log (centres[0])) / r : 0.0;
        widths[(size_t) b] = widths[0] + (widths[3] - widths[0]) * t;
    }
    return widths;
}

std::pair<double, double> ImagerEngine::bandGains (int mode, double width)
{
    const double w = std::clamp (width, -2.0, 2.0);
    // Above 1 the side stays at full level and the mid drops instead: 1.5 gives (0.5, 1), while
    // 0.5 gives (1, 0.5).
    if (mode == midSide)
        return { w > 1.0 ? 2.0 - w : 1.0, std::min (w, 1.0) };
    if (mode == panLaw)
    {
        // The squares of the two gains sum to 2 at any width: 0 gives (1.414, 0), 1 gives (1, 1)
        // and 2 gives (0, 1.414). A negative width flips only the side.
        const double a = std::abs (w) * pi / 4.0;
        const double s = std::sqrt (2.0) * std::sin (a);
        return { std::sqrt (2.0) * std::cos (a), w < 0.0 ? -s : s };
    }
    return { 1.0, w };
}

bool ImagerEngine::isNeutral (const ImagerSettings& s)
{
    if (std::any_of (s.solo.begin(), s.solo.end(), [] (bool on) { return on; }))
        return false;
    // Written as a negated "less than" so that a NaN counts as not neutral.
    if (!(std::abs (s.outputDb) < 1.0e-12) || s.monoCheck)
        return false;
    for (double w : effectiveWidths (s))
    {
        const auto [m, sd] = bandGains (s.mode, w);
        // The tolerance absorbs the rounding of the sine and cosine in the pan law at width 1.
        if (!(std::abs (m - 1.0) < 1.0e-12 && std::abs (sd - 1.0) < 1.0e-12))
            return false;
    }
    return true;
}

ImagerEngine::Targets ImagerEngine::targets() const
{
    Targets t;
    const auto widths = effectiveWidths (current);
    const bool anySolo = std::any_of (current.solo.begin(), current.solo.end(), [] (bool on) { return on; });
    for (size_t b = 0; b < (size_t) bandCount; ++b)
    {
        std::tie (t.mid[b], t.side[b]) = bandGains (current.mode, widths[b]);
        if (anySolo && !current.solo[b])
            t.mid[b] = t.side[b] = 0.0;
    }
    t.gain = dsp::dynamics::dbToGain (current.outputDb, dsp::dynamics::DbForm::pow);
    t.mono = current.monoCheck ? 1.0 : 0.0;
    // Unity gains alone would still leave the phase shift of the crossovers, hence a separate wet
    // share that fades the network out.
    t.wet = isNeutral (current) ? 0.0 : 1.0;
    return t;
}

namespace
{
namespace bc = dsp::biquadcascade;
using bc::SplitLanes;

/** The six splits of the network, A to F. */
struct Lanes
{
    std::array<SplitLanes, 6> splits;

    void clear()
    {
        for (auto& split : splits)
            split.clear();
    }
};
} // namespace

void ImagerEngine::process (float* left, float* right, int count, bool bypass)
{
    if (bypass || left == nullptr || right == nullptr)
        return;
    const auto t = targets();
    const double c = coefficient;
    auto settledNow = [&]
    { return mid == t.mid && side == t.side && gain == t.gain && mono == t.mono && wet == t.wet; };
    bool settled = settledNow();
    if (settled && wet == 0.0)
    {
        // Neutral: the input passes untouched, the filters held cleared for the next change.
        if (!filtersClear)
            clearFilters();
        return;
    }

    // Both channels run side by side on a working copy of the filter memories, which has to be
    // stored back after the loop.
    Lanes lanes;
    const auto splitsL = channels[0].splits(), splitsR = channels[1].splits();
    for (size_t k = 0; k < lanes.splits.size(); ++k)
        lanes.splits[k].load (*splitsL[k], *splitsR[k]);
    bool cleared = filtersClear;

    std::array<bc::Pair, bandCount> midGain, sideGain;
    auto loadGains = [&]
    {
        for (size_t b = 0; b < (size_t) bandCount; ++b)
        {
            // The half belongs to mid = (L + R) / 2 and side = (L - R) / 2, so the band sums below
            // need no scaling.
            midGain[b] = bc::pair (0.5 * mid[b], 0.5 * mid[b]);
            sideGain[b] = bc::pair (0.5 * side[b], 0.5 * side[b]);
        }
    };
    loadGains();

    for (int i = 0; i < count; ++i)
    {
        if (!settled)
        {
            for (size_t b = 0; b < (size_t) bandCount; ++b)
            {
                glide (mid[b], t.mid[b], c);
                glide (side[b], t.side[b], c);
            }
            glide (gain, t.gain, c);
            glide (mono, t.mono, c);
            glide (wet, t.wet, c);
            // The paired gains are copies, so each glide step has to refresh them; once settled,
            // both steps are skipped for the rest of the block.
            loadGains();
            settled = settledNow();
        }

        // The fade-out can end in mid-block. From there the samples stay as they are, and the
        // lanes are cleared once so that a later fade-in starts without old memory.
        if (wet == 0.0 && t.wet == 0.0)
        {
            if (!cleared)
                lanes.clear();
            cleared = true;
            continue;
        }
        cleared = false;

        // A NaN or infinity must not enter the recursive filters, where it would persist.
        const double xL = std::isfinite (left[i]) ? (double) left[i] : 0.0;
        const double xR = std::isfinite (right[i]) ? (double) right[i] : 0.0;
        const bc::Pair x = bc::pair (xL, xR);
        auto& [splitA, splitB, splitC, splitD, splitE, splitF] = lanes.splits;
        const auto [lowA, highA] = splitA.split (x);
        // A, B and C peel off the bands from the bottom up. The lowest band then passes D and E
        // and the next one F, to match the phase of the splits they skipped.
        const auto [lowB, highB] = splitB.split (highA);
        const auto [lowC, highC] = splitC.split (highB);
        const bc::Pair bands[] = { splitE.sum (splitD.sum (lowA)), splitF.sum (lowB), lowC, highC };
        // (L + R, L + R) and (L - R, R - L) of each band give (m + s, m - s) in one sum.
        bc::Pair y = bc::pair (0.0, 0.0);
        for (size_t b = 0; b < (size_t) bandCount; ++b)
        {
            const bc::Pair other = bc::swapped (bands[b]);
            y = y + midGain[b] * (bands[b] + other) + sideGain[b] * (bands[b] - other);
        }
        double yL = gain * bc::first (y), yR = gain * bc::second (y);
        if (mono > 0.0)
        {
            const double h = (yL + yR) * 0.5;
            yL += (h - yL) * mono;
            yR += (h - yR) * mono;
        }
        // If the sums overflow, dropping the filter memories lets the next sample start afresh.
        if (!std::isfinite (yL) || !std::isfinite (yR))
        {
            lanes.clear();
            yL = yR = 0.0;
        }
        left[i] = (float) (xL + (yL - xL) * wet);
        right[i] = (float) (xR + (yR - xR) * wet);
    }

    for (size_t k = 0; k < lanes.splits.size(); ++k)
        lanes.splits[k].store (*splitsL[k], *splitsR[k]);
    filtersClear = cleared;
}
} // namespace corvane::imager
