// The engine against a plain, sample-by-sample flanger kept here: library sines and tangents, the
// phase summed a sample at a time, no stretches, no vectors. The engine's fast forms may round
// differently, never by more than 1e-5 of full scale.

#include "dsp/simd/tests/KernelForms.h"
#include "effects/flanger/FlangerEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace corvane::flanger
{
namespace
{
constexpr double twoPi = 6.283185307179586;

/** The flanger written out plainly, one sample at a time. */
class PlainFlanger
{
public:
    // Takes a copy, sanitises it and turns every switch into a number in `goal`, so that `smooth`
    // can glide from one mode to another instead of jumping. Called before `prepare`, it sets the
    // starting state; called later, it only moves the targets.
    void setParameters (Settings s)
    {
        sanitise (s);
        target = s;
        const auto v = voicingOf (s.voicing);
        // The entries follow the declaration order of `Blends`, so a member added or moved there
        // has to be matched here.
        goal = { s.throughZero ? 1.0 : 0.0,
                 s.invert ? -1.0 : 1.0,
                 (double) s.shape,
                 v.depth,
                 v.feedback,
                 s.stereoMode == 0 ? 1.0 : 0.0,
                 s.stereoMode == 2 ? 1.0 : 0.0,
                 s.waveExtra > 0 ? 1.0 : 0.0,
                 s.variant == 1 ? 1.0 : 0.0,
                 s.variant == 2 ? 1.0 : 0.0 };
    }

    // Sizes the delay lines for the rate and snaps every smoothed value to its target, so the
    // first block starts without a glide. Positions, LFO phase and filter memories keep the zeros
    // they were constructed with, and the compensation starts from 1.
    void prepare (double sampleRate)
    {
        rate = sampleRate;
        dryDelay = dryDelayOf (rate);
        // One-pole coefficients: 20 ms for the settings, 4 ms for the extra wave and a 6 kHz
        // corner for the tape low-pass. At 48 kHz the first is 1 - exp(-1/960), about 0.00104 of
        // the remaining distance per sample.
        smoother = 1.0 - std::exp (-1.0 / (rate * 0.02));
        extraSmoother = 1.0 - std::exp (-1.0 / (rate * 0.004));
        tapeCoefficient = 1.0 - std::exp (-twoPi * 6000.0 / rate);
        // Room for 21 ms and a few spare samples. At 44.1 kHz that is ceil(926.1) + 4 = 931 slots,
        // and `process` then caps a delay at 928.
        for (auto& line : lines)
            line.assign ((size_t) std::ceil (rate * 0.021) + 4, 0.0);
        // One slot more than the delay: after a write at `dryWrite` the next slot round the ring
        // holds the oldest sample, exactly `dryDelay` samples old.
        for (auto& line : dryLines)
            line.assign ((size_t) dryDelay + 1, 0.0);
        smoothed = target;
        // The copied rate may be the free one; when synced, the LFO has to start at the rate the
        // tempo gives.
        smoothed.rate = targetRate();
        blend = goal;
        // Falls back to 1 so that `extraWave` has a valid shape even when no extra wave was ever
        // chosen.
        remembered = target.waveExtra > 0 ? target.waveExtra : 1;
        // Each channel draws its own sequence. The seeds must not be zero, since the shifts and
        // exclusive-ors in `process` would keep a zero at zero.
        channels[0].random = 2463534242u;
        channels[1].random = 1013904223u;
        // Starts each channel's smoothed extra wave at its value for that channel's first phase,
        // so the 4 ms smoother has no initial ramp.
        for (int c = 0; c < 2; ++c)
            channels[c].extra = extraWave (c == 0 ? 0.0 : frac (smoothed.phase / 360.0), 0.0);
    }

    // Works in place. Each sample smooths the settings, reads the taps from the lines, filters the
    // feedback and only then writes the lines, so a tap can't see the current input. With a null
    // `right` the left input feeds both channels and the right result is dropped. Bypass changes
    // only the output: lines, filters and LFO run on.
    void process (float* left, float* right, int count, bool bypassed)
    {
        const int length = (int) lines[0].size(), dryLength = (int) dryLines[0].size();
        const double maxDelay = length - 3;
        for (int n = 0; n < count; ++n)
        {
            smooth();
            // Keeps the last shape chosen, because after the extra wave is switched off its blend
            // still has to fade out from something.
            if (target.waveExtra > 0)
                remembered = target.waveExtra;
            // The limit applies after the voicing's scale and keeps 1 - fb² at 0.0975 or more, so
            // the division in the auto gain below stays finite.
            const double fbEff = std::clamp (smoothed.feedback * blend.feedbackScale, -0.95, 0.95);
            const double depthEff = std::min (smoothed.depth * blend.depthScale, 1.0);
            const double mix = smoothed.mix;
            // Treats the wet power as raised by 1 / (1 - fb²). With a mix of 0.5 and feedback of
            // 0.7 the sum is 0.5 / 0.51 + 0.5 = 1.48, giving a gain of about 0.82.
            const double compensationTarget =
                target.autoGain ? 1.0 / std::sqrt (mix / (1.0 - fbEff * fbEff) + (1.0 - mix)) : 1.0;
            compensation += (compensationTarget - compensation) * smoother;
            // A section runs from the moment it is chosen and goes on while its blend fades, so
            // switching it off doesn't cut it short.
            const bool tape = blend.tape > 0.0 || target.variant == 1;
            const bool multi = blend.multi > 0.0 || target.variant == 2;
            const bool extra = blend.extra > 0.0 || target.waveExtra > 0;
            double wow = 0.0;
            if (tape)
            {
                clock += 1.0 / rate;
                // Ten seconds hold 65 cycles of 6.5 Hz and 6 cycles of 0.6 Hz, both whole numbers,
                // so the wrap leaves no step in the wow.
                if (clock >= 10.0)
                    clock -= 10.0;
                wow = (0.03 * std::sin (twoPi * 6.5 * clock + 1.3) + 0.15 * std::sin (twoPi * 0.6 * clock)) *
                      blend.tape;
            }
            double x[2];
            // A NaN or infinity written into the lines would come round again through the
            // feedback, so it enters as silence.
            x[0] = std::isfinite (left[n]) ? left[n] : 0.0;
            x[1] = right == nullptr ? x[0] : std::isfinite (right[n]) ? right[n] : 0.0;
            const double aH = cornerCoefficient (smoothed.lowCut, rate);
            const double aL = cornerCoefficient (smoothed.highCut, rate);
            double dry[2], wet[2], fb[2], in[2];
            for (int c = 0; c < 2; ++c)
            {
                auto& ch = channels[c];
                dryLines[c][(size_t) dryWrite] = x[c];
                dry[c] = dryLines[c][(size_t) ((dryWrite + 1) % dryLength)];
                // The right channel's LFO leads by the phase setting in degrees; `frac` brings the
                // sum back into one cycle.
                const double p = frac (phase + (c == 0 ? 0.0 : smoothed.phase / 360.0));
                double lfo = lfoAt (p);
                if (extra)
                {
                    // A phase lower than the last one means the cycle has wrapped, which is when a
                    // new random level is drawn.
                    if (p < ch.previousPhase)
                    {
                        ch.random ^= ch.random << 13;
                        ch.random ^= ch.random >> 17;
                        ch.random ^= ch.random << 5;
                        // Maps the 32-bit number to the range from -1 up to just below 1; 2^31
                        // lands on 0.
                        ch.held = ch.random * std::ldexp (1.0, -31) - 1.0;
                    }
                    // Rounds off the jumps of the square, ramp and held waves, which would
                    // otherwise make the delay leap within one sample.
                    ch.extra += (extraWave (p, ch.held) - ch.extra) * extraSmoother;
                    lfo += (ch.extra - lfo) * blend.extra;
                }
                // Stored even while the extra wave is off, so switching it on doesn't compare
                // against a stale phase.
                ch.previousPhase = p;
                // The offset moves the two base delays in opposite directions: -0.6 on 5 ms gives
                // 6.5 ms on the left and 3.5 ms on the right.
                const double base =
                    (c == 0 ? 1.0 - 0.5 * smoothed.stereoOffset : 1.0 + 0.5 * smoothed.stereoOffset) *
                    smoothed.manual;
                // The wow is in milliseconds and is added after the sweep, so the floor of one
                // sample has to be applied again.
                double d = delayOf (base, depthEff, lfo);
                if (tape)
                    d = std::max (d + rate * wow / 1000.0, 1.0);
                const double tap = read (c, std::min (d, maxDelay));
                wet[c] = tap;
                // Averages the first tap with `stages` - 1 further ones, whose LFO phases are
                // spread evenly over the cycle. The wow moves only the first tap.
                if (multi)
                {
                    double sum = tap;
                    for (int k = 1; k < target.stages; ++k)
                    {
                        // Each further tap sits 0.35 of the base later at full spread: the fourth
                        // (k = 3) has 2.05 times the base.
                        const double bk = (k * 0.35 * smoothed.spread + 1.0) * base;
                        sum += read (
                            c, std::min (maxDelay, delayOf (bk, depthEff,
                                                            lfoAt (frac ((double) k / target.stages + p)))));
                    }
                    wet[c] = tap + (sum / target.stages - tap) * blend.multi;
                }
                // First-order high-pass that blocks DC and passes the top of the band at unity. It
                // is fed by `tap`, not by the multi-stage average, so the extra stages never enter
                // the feedback.
                const double y = (1.0 + aH) / 2.0 * (tap - ch.hpIn) + aH * ch.hpOut;
                ch.hpIn = tap;
                ch.hpOut = y;
                // With the low cut at zero the filter is stepped round, as its difference term
                // would still remove DC. Its memory is kept up to date all the same.
                const double f = smoothed.lowCut < 1e-8 ? tap : y;
                // The matching low-pass: unity at DC, zero at Nyquist.
                double v = (1.0 - aL) / 2.0 * (f + ch.lpIn) + aL * ch.lpOut;
                ch.lpIn = f;
                ch.lpOut = v;
                if (tape)
                {
                    // Dividing by the drive keeps the slope at 1 for small signals, while loud
                    // ones level off at ±0.625.
                    const double u = v + (std::tanh (1.6 * v) / 1.6 - v) * blend.tape;
                    ch.tape += (u - ch.tape) * tapeCoefficient;
                    v = u + (ch.tape - u) * blend.tape;
                }
                fb[c] = v;
                // With through-zero the line takes the undelayed input while the dry path stays
                // late, so a tap shorter than `dryDelay` comes out ahead of the dry signal.
                // Without it the line is fed the delayed dry signal and the wet can only lag.
                in[c] = dry[c] + (x[c] - dry[c]) * blend.throughZero;
            }
            // Both feedback values are complete before either line is written, so crossing them
            // swaps samples of the same instant. The clamp bounds what can build up in the loop.
            lines[0][(size_t) write] =
                std::clamp ((fb[0] + (fb[1] - fb[0]) * blend.cross) * fbEff + in[0], -4.0, 4.0);
            lines[1][(size_t) write] =
                std::clamp ((fb[1] + (fb[0] - fb[1]) * blend.cross) * fbEff + in[1], -4.0, 4.0);
            // Width scales only the difference of the wet channels and the mono blend takes it to
            // zero; the dry signal keeps its own stereo image.
            const double mid = (wet[0] + wet[1]) / 2.0;
            const double side = (wet[0] - wet[1]) / 2.0 * smoothed.width * (1.0 - blend.mono);
            const double gain = std::pow (10.0, smoothed.output / 20.0) * compensation;
            // Bypass returns the delayed dry signal without output gain, so the latency stays the
            // same.
            const double outL =
                bypassed ? dry[0] : (mix * blend.polarity * (mid + side) + (1.0 - mix) * dry[0]) * gain;
            const double outR =
                bypassed ? dry[1] : (mix * blend.polarity * (mid - side) + (1.0 - mix) * dry[1]) * gain;
            left[n] = (float) outL;
            if (right != nullptr)
                right[n] = (float) outR;
            write = (write + 1) % length;
            dryWrite = (dryWrite + 1) % dryLength;
            // Advanced after use, so the first sample is rendered at phase 0.
            phase = frac (phase + smoothed.rate / rate);
        }
    }

private:
    // The smoothed switches and scales. Most run from 0 to 1; `polarity` goes from 1 to -1 and so
    // passes through silence of the wet signal when inverted.
    struct Blends
    {
        double throughZero, polarity, shape, depthScale, feedbackScale, mono, cross, extra, tape, multi;
    };
    struct Channel
    {
        double hpIn = 0, hpOut = 0, lpIn = 0, lpOut = 0, tape = 0, previousPhase = 0, held = 0, extra = 0;
        std::uint32_t random = 0;
    };

    static double frac (double x) { return x - std::floor (x); }
    double targetRate() const
    {
        return target.sync ? syncedRate (target.tempo, target.division) : target.rate;
    }
    // Blends sine into triangle. The two are not aligned: at p = 0 the sine is 0 and the triangle
    // -1, and the triangle peaks at p = 0.5, the sine at 0.25.
    double lfoAt (double p) const
    {
        const double s = std::sin (twoPi * p), t = 1.0 - 4.0 * std::abs (p - 0.5);
        return s + (t - s) * blend.shape;
    }
    double extraWave (double p, double held) const
    {
        return remembered == 1 ? (p < 0.5 ? 1.0 : -1.0) : remembered == 2 ? 2.0 * p - 1.0 : held;
    }
    // The swing is the base less one sample, so full depth reaches down to one sample and no
    // further. For 5 ms at 48 kHz that is 240 ± 239, or 1 to 479 samples.
    double delayOf (double baseMs, double depth, double lfo) const
    {
        return std::max ((std::max (baseMs - 1000.0 / rate, 0.0) * depth * lfo + baseMs) * rate / 1000.0,
                         1.0);
    }
    // Linear interpolation between two neighbouring slots. With `d` at least 1 the slot about to
    // be written gets no weight, which is why the callers hold that floor.
    double read (int c, double d) const
    {
        const auto& line = lines[c];
        const int length = (int) line.size();
        double q = write - d;
        if (q < 0.0)
            q += length;
        // Adding the length to a tiny negative position can round up to the length itself; the
        // limit keeps the index inside the line.
        const int i = std::min ((int) q, length - 1);
        return line[(size_t) i] + (line[(size_t) ((i + 1) % length)] - line[(size_t) i]) * (q - i);
    }
    // Moves every continuous setting and blend one step towards its target. Whole-number settings
    // such as `stages` and `variant` are read straight from `target`.
    void smooth()
    {
        const auto step = [this] (double& value, double to) { value += (to - value) * smoother; };
        step (smoothed.rate, targetRate());
        for (auto field : { &Settings::depth, &Settings::manual, &Settings::feedback, &Settings::mix,
                            &Settings::output, &Settings::phase, &Settings::width, &Settings::lowCut,
                            &Settings::highCut, &Settings::stereoOffset, &Settings::spread })
            step (smoothed.*field, target.*field);
        for (auto field : { &Blends::throughZero, &Blends::polarity, &Blends::shape, &Blends::depthScale,
                            &Blends::feedbackScale, &Blends::mono, &Blends::cross, &Blends::extra,
                            &Blends::tape, &Blends::multi })
            step (blend.*field, goal.*field);
    }

    Settings target, smoothed;
    Blends goal {}, blend {};
    double rate = 48000.0, smoother = 0, extraSmoother = 0, tapeCoefficient = 0;
    double phase = 0, clock = 0, compensation = 1.0;
    int dryDelay = 240, write = 0, dryWrite = 0, remembered = 1;
    std::vector<double> lines[2], dryLines[2];
    Channel channels[2];
};

// Repeatable noise between -0.5 and 0.5. The generator relies on unsigned arithmetic wrapping at
// 2^32.
std::vector<float> noise (int length, std::uint32_t seed)
{
    std::vector<float> signal ((size_t) length);
    for (auto& sample : signal)
    {
        seed = seed * 1664525u + 1013904223u;
        sample = (float) ((double) seed / 4294967296.0 - 0.5);
    }
    return signal;
}

TEST (FlangerReference, TheEngineKeepsWithinAHundredThousandthOfFullScaleOfAPlainFlanger)
{
    // One run of both flangers. The entries of `blocks` are used in turn, over and over, until the
    // signal ends.
    struct Case
    {
        const char* what;
        std::function<void (Settings&)> setup;
        double rate = 48000.0;
        bool monoBuffer = false;
        std::vector<int> blocks = { 512 };
        /** Applied before the block that reaches sample 6000. */
        std::function<void (Settings&)> change = nullptr;
    };
    // A base of 24 samples at 48 kHz and only 4 at 8 kHz, far below the block size, so the
    // feedback comes round many times within one block.
    const auto shortComb = [] (Settings& s)
    {
        s.manual = 0.5;
        s.feedback = 0.8;
        s.throughZero = false;
    };
    const Case cases[] = {
        { "defaults", [] (Settings&) {} },
        { "short comb", shortComb },
        { "through zero, hard negative feedback, full depth",
          [] (Settings& s)
          {
              s.feedback = -0.95;
              s.depth = 1.0;
              // At 3 Hz the 16384 samples cover just over one LFO cycle, so the sweep meets both
              // its ends.
              s.rate = 3.0;
          } },
        { "cross feedback without the low cut",
          [] (Settings& s)
          {
              s.stereoMode = 2;
              s.lowCut = 0.0;
              s.feedback = 0.7;
          } },
        { "mono mode, triangle, inverted, auto gain",
          [] (Settings& s)
          {
              s.stereoMode = 0;
              s.shape = 1;
              s.invert = true;
              s.autoGain = true;
          } },
        { "a mono buffer", [] (Settings&) {}, 48000.0, true },
        { "short comb at 8 kHz", shortComb, 8000.0 },
        { "defaults at 44.1 kHz in uneven blocks",
          [] (Settings&) {},
          44100.0,
          false,
          { 1, 7, 200, 64, 333 } },
        { "fastest sweep at 96 kHz, stereo offset",
          [] (Settings& s)
          {
              s.rate = 10.0;
              s.stereoOffset = -0.6;
              s.phase = 90.0;
          },
          96000.0 },
        { "tape", [] (Settings& s) { s.variant = 1; } },
        { "eight stages, random extra wave",
          [] (Settings& s)
          {
              s.variant = 2;
              s.stages = 8;
              s.waveExtra = 3;
              // About 2.4 cycles fit in the run, so the held random level is redrawn on the way.
              s.rate = 7.0;
          } },
        { "mid-stream changes glide",
          shortComb,
          48000.0,
          false,
          { 256, 37 },
          [] (Settings& s)
          {
              s.rate = 4.0;
              s.manual = 2.0;
              s.feedback = -0.5;
              s.phase = 30.0;
              s.throughZero = true;
              s.waveExtra = 1;
          } },
        { "synced, then free and a new voicing",
          [] (Settings& s) { s.sync = true; },
          48000.0,
          false,
          { 128 },
          [] (Settings& s)
          {
              s.sync = false;
              s.voicing = 2;
              s.highCut = 900.0;
          } },
    };
    constexpr int length = 16384, changeAt = 6000;
    dsp::simd_test::forEachKernelForm (
        [&]
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.what);
                Settings settings;
                c.setup (settings);
                Engine engine;
                PlainFlanger plain;
                // The engine gets copies, so whatever it does to its argument, `settings` stays as
                // the case wrote it for the plain flanger and for a later change.
                auto first = settings;
                engine.setParameters (first);
                plain.setParameters (settings);
                engine.prepare (c.rate);
                plain.prepare (c.rate);
                // Different noise on each side, so that a mix-up of channels in width or cross
                // feedback would show.
                auto left = noise (length, 1), right = noise (length, 2);
                auto plainLeft = left, plainRight = right;
                bool changed = false;
                for (int start = 0, b = 0; start < length; ++b)
                {
                    const int n = std::min (c.blocks[(size_t) b % c.blocks.size()], length - start);
                    // The change lands on a block start: with blocks of 256 and 37 it comes at
                    // sample 5860, as the next 256 would pass 6000.
                    if (c.change && !changed && start + n > changeAt)
                    {
                        changed = true;
                        c.change (settings);
                        auto copy = settings;
                        engine.setParameters (copy);
                        plain.setParameters (settings);
                    }
                    float* engineRight = c.monoBuffer ? nullptr : right.data() + start;
                    float* referenceRight = c.monoBuffer ? nullptr : plainRight.data() + start;
                    engine.process (left.data() + start, engineRight, n, false);
                    plain.process (plainLeft.data() + start, referenceRight, n, false);
                    start += n;
                }
                double worst = 0.0;
                for (int i = 0; i < length; ++i)
                    worst = std::max ({ worst, std::abs ((double) left[(size_t) i] - plainLeft[(size_t) i]),
                                        std::abs ((double) right[(size_t) i] - plainRight[(size_t) i]) });
                EXPECT_LT (worst, 1e-5);
            }
        });
}
} // namespace
} // namespace corvane::flanger
