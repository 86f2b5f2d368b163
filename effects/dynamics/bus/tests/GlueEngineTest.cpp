/*
 * Drives GlueEngine with generated sines and noise and checks its meters, envelopes, history and
 * samples against worked numbers, a delayed copy of the input or a plain frame-by-frame model. An
 * engine usually comes from prepared(), which applies settings before prepare, and run() then
 * feeds it a Signal block by block. process works in place, so a Signal that has been through the
 * engine holds its output, and tests that need the input keep a copy. Where output is set against
 * input, input frame i is looked for at output frame i + 32.
 */
#include "effects/dynamics/bus/engine/GlueEngine.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace corvane::bus
{
namespace
{
constexpr double rate = 48000.0;

struct Signal
{
    std::vector<float> left, right;

    static Signal sine (int frames, double amplitude, double hz = 1000.0)
    {
        Signal s;
        for (int i = 0; i < frames; ++i)
        {
            const auto v = (float) (amplitude * std::sin (2.0 * M_PI * hz * i / rate));
            s.left.push_back (v);
            s.right.push_back (v);
        }
        return s;
    }

    static Signal noise (int frames, int seed)
    {
        Signal s;
        juce::Random random (seed);
        for (int i = 0; i < frames; ++i)
        {
            s.left.push_back (random.nextFloat() * 1.6f - 0.8f);
            s.right.push_back (random.nextFloat() * 1.6f - 0.8f);
        }
        return s;
    }
};

// Settings go in before prepare so that the engine starts at them. The step-by-step test depends
// on this, since its reference begins with the first settings already reached.
GlueEngine prepared (GlueSettings settings = {})
{
    GlueEngine engine;
    engine.setParameters (settings);
    engine.prepare (rate);
    return engine;
}

/** Runs the signal through in blocks of 256, as a host would. */
void run (GlueEngine& engine, Signal& s, int channels = 2)
{
    // The last block is shorter when the length is no multiple of 256: 4800 frames make 18 full
    // blocks and one of 192. Both pointers are passed even for one channel, so a mono test can see
    // whether the right buffer was written.
    for (size_t start = 0; start < s.left.size(); start += 256)
    {
        const int n = (int) std::min<size_t> (256, s.left.size() - start);
        float* pointers[] = { s.left.data() + start, s.right.data() + start };
        engine.process (pointers, channels, n);
    }
}

TEST (GlueEngine, AFullScaleSineAtTheDefaultsSettlesToFourAndAHalfDecibels)
{
    auto engine = prepared();
    auto s = Signal::sine (48000 * 6, 1.0);
    run (engine, s);
    EXPECT_NEAR (engine.gainReductionDb(), 4.5, 0.05);
    EXPECT_NEAR (engine.fastEnvelopeDb(), 4.5, 0.05);
    EXPECT_NEAR (engine.slowEnvelopeDb(), 4.5, 0.05);
    const auto newest = engine.historyPoint (engine.historyCount() - 1);
    EXPECT_NEAR (newest.reductionDb, 4.5, 0.05);
}

TEST (GlueEngine, TheKneeSpansThreeDecibelsEitherSideOfTheThreshold)
{
    // The sine's detector level is about -3 dBFS; the threshold places it against the knee.
    struct Case
    {
        double threshold, ratio, expected;
    };
    const double level = 10.0 * std::log10 (0.5); // mean square of the peak of a full-scale sine
    // Inside the knee the reduction is slope * (over + 3)^2 / 12. At the threshold with ratio 2
    // that is 0.5 * 9 / 12 = 0.375 dB. At 3 dB over with ratio 4 it is 0.75 * 36 / 12 = 2.25 dB,
    // the same as the straight line.
    const Case cases[] = {
        { level + 3.0, 2.0, 0.0 },        // 3 dB under: none
        { level, 2.0, 0.5 * 9.0 / 12.0 }, // at the threshold: a quarter of the knee
        { level - 3.0, 4.0, 0.75 * 3.0 }, // knee's top end
        { level - 9.0, 4.0, 0.75 * 9.0 }, // above the knee
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.threshold);
        auto engine = prepared ({ c.threshold, c.ratio, 0.5, 0.0, 0, false });
        auto s = Signal::sine (48000 * 6, 1.0);
        run (engine, s);
        // The detector ripples a little around the sine's mean square.
        EXPECT_NEAR (engine.gainReductionDb(), c.expected, 0.12);
    }
}

TEST (GlueEngine, GlueWeighsTheSlowEnvelope)
{
    // A loud burst, then quiet: the fast envelope has released while the slow one still holds.
    struct Case
    {
        double glue;
        bool slowDecides;
    };
    for (const auto& c : { Case { 0.0, false }, Case { 1.0, true } })
    {
        SCOPED_TRACE (c.glue);
        auto engine = prepared ({ -30.0, 4.0, c.glue, 0.0, 0, false });
        auto loud = Signal::sine (48000 * 2, 1.0);
        run (engine, loud);
        // A quarter of a second is about three times the fast release of 80 ms but roughly a third
        // of the slow one of 700 ms, which pulls the envelopes apart.
        auto quiet = Signal::sine (48000 / 4, 0.001);
        run (engine, quiet);
        ASSERT_GT (engine.slowEnvelopeDb(), engine.fastEnvelopeDb() + 1.0);
        const double expected = c.slowDecides ? engine.slowEnvelopeDb() * c.glue : engine.fastEnvelopeDb();
        // Exact equality can hold because glue was set before prepare and has no glide left in it:
        // 1 times the slow envelope, or the fast one where glue 0 cancels the slow.
        EXPECT_DOUBLE_EQ (engine.gainReductionDb(), expected);
    }
}

TEST (GlueEngine, CleanAndPunchAreTheGainReducedInputThirtyTwoSamplesLateTimesTheOutput)
{
    for (const int style : { 0, 2 })
    {
        SCOPED_TRACE (style);
        const GlueSettings settings { -20.0, 3.0, 0.5, 6.0, style, false };
        auto engine = prepared (settings);
        const auto input = Signal::noise (4800, 5);
        // Runs frame by frame to note the reduction each input frame got.
        std::vector<float> out;
        std::vector<double> reduction;
        for (size_t i = 0; i < input.left.size(); ++i)
        {
            float l = input.left[i], r = input.right[i];
            float* pointers[] = { &l, &r };
            engine.process (pointers, 2, 1);
            out.push_back (l);
            reduction.push_back (engine.gainReductionDb());
        }
        const double gain = std::pow (10.0, 6.0 / 20.0);
        for (size_t i = 32; i < out.size(); ++i)
        {
            // The gain belongs to the frame it was computed from and is applied ahead of the
            // delay: out[32] is input.left[0] cut by reduction[0], not by the reduction in force
            // when it leaves.
            const auto reduced = (float) (input.left[i - 32] * std::pow (10.0, -reduction[i - 32] / 20.0));
            ASSERT_NEAR (out[i], reduced * gain, 1e-5) << i;
        }
    }
}

/** The gain computer of the Clean style one frame at a time, each detector level through the
    standard library's logarithm. */
struct StepByStepReduction
{
    double threshold, ratio, glue;
    double meanSquare = 0.0, fast = 0.0, slow = 0.0;

    // Per-frame factor of a one-pole decay that falls to 1/e in the given time: 10 ms is 480
    // frames at 48 kHz, giving exp(-1/480), about 0.9979.
    static double coefficient (double milliseconds)
    {
        return std::exp (-1.0 / (milliseconds * rate * 0.001));
    }

    double next (float left, float right, const GlueSettings& target)
    {
        const double detector = std::exp (-1.0 / (rate * 0.01)), smoothing = std::exp (-1.0 / (rate * 0.02));
        const double peak = std::max (std::abs ((double) left), std::abs ((double) right));
        meanSquare = (meanSquare - peak * peak) * detector + peak * peak;
        threshold = (threshold - target.threshold) * smoothing + target.threshold;
        ratio = (ratio - target.ratio) * smoothing + target.ratio;
        glue = (glue - target.glue) * smoothing + target.glue;
        // The floor keeps the logarithm finite in silence: 1e-24 reads as -240 dB, far under the
        // thresholds used here.
        const double over = 10.0 / std::log (10.0) * std::log (std::max (meanSquare, 1e-24)) - threshold;
        const double slope = 1.0 - 1.0 / ratio;
        const double r = over >= 3.0   ? slope * over
                         : over > -3.0 ? slope * (over + 3.0) * (over + 3.0) / 12.0
                                       : 0.0;
        // Both envelopes chase the same r, with the short time while rising and the longer one
        // while falling. Each compares r with its own value, so one may rise while the other
        // falls.
        fast = (fast - r) * coefficient (r > fast ? 10.0 : 80.0) + r;
        slow = (slow - r) * coefficient (r > slow ? 350.0 : 700.0) + r;
        // Glue can add reduction but not take it below the fast envelope. With slow at 8, fast at
        // 3 and glue 0.5 the result is 4; with glue 0.25 the fast 3 wins.
        return std::max (slow * glue, fast);
    }
};

void expectTheStepByStepReduction()
{
    // Loud noise, a quiet stretch and silence under moving settings, in blocks that split the
    // engine's chunks anywhere; its reduction and output beside the step-by-step form.
    const GlueSettings settings[] = { { -24.0, 4.0, 0.8, 3.0, 0, false },
                                      { -6.0, 1.5, 0.0, 3.0, 0, false },
                                      { -30.0, 2.5, 1.0, 3.0, 0, false } };
    // Settings change after every fifth block while lengths repeat after seven, so the changes
    // land on different lengths. The first comes at frame 695, after 1 + 17 + 64 + 100 + 513.
    const int blocks[] = { 1, 17, 64, 100, 513, 2047, 3 };
    auto engine = prepared (settings[0]);
    StepByStepReduction reference { settings[0].threshold, settings[0].ratio, settings[0].glue };
    auto input = Signal::noise (48000, 21);
    // The scaled right sample is also assigned to the left, so both channels are equal here: 40 dB
    // down until frame 20000, then exact zeros until 24000, where the detector decays freely.
    for (size_t i = 16000; i < 24000; ++i)
        input.left[i] = input.right[i] *= i < 20000 ? 0.01f : 0.0f;
    const double outputGain = std::pow (10.0, 3.0 / 20.0);
    std::vector<double> reductions;
    double largestReduction = 0.0;
    size_t at = 0;
    for (int b = 0; at < input.left.size(); ++b)
    {
        const auto& target = settings[(size_t) (b / 5) % std::size (settings)];
        engine.setParameters (target);
        const auto n = std::min ((size_t) blocks[(size_t) b % std::size (blocks)], input.left.size() - at);
        std::vector<float> l (input.left.begin() + (long) at, input.left.begin() + (long) (at + n));
        std::vector<float> r (input.right.begin() + (long) at, input.right.begin() + (long) (at + n));
        float* pointers[] = { l.data(), r.data() };
        engine.process (pointers, 2, (int) n);
        for (size_t i = 0; i < n; ++i)
        {
            reductions.push_back (reference.next (input.left[at + i], input.right[at + i], target));
            largestReduction = std::max (largestReduction, reductions.back());
            if (at + i < 32)
                continue;
            const auto reduced =
                (float) (input.left[at + i - 32] * std::pow (10.0, -reductions[at + i - 32] / 20.0));
            // The tolerance scales with the sample, so quiet passages are held as tightly as loud
            // ones; the tiny constant allows for a zero sample.
            ASSERT_NEAR (l[i], reduced * outputGain, 1e-6 * std::abs (reduced) + 1e-30) << at + i;
        }
        at += n;
        ASSERT_NEAR (engine.gainReductionDb(), reductions.back(), 1e-9) << at;
    }
    EXPECT_GT (largestReduction, 6.0);
}

TEST (GlueEngine, TheReductionFollowsTheDetectorTakenFrameByFrameWithTheStandardLogarithm)
{
    expectTheStepByStepReduction();
    const dsp::simd::ScopedBaselineKernels baseline;
    expectTheStepByStepReduction();
}

TEST (GlueEngine, CleanAndPunchGiveTheSameBitsWithEitherKernel)
{
    // Nothing in these styles may fuse a multiply and an add, so the wide build changes no bit.
    for (const int style : { 0, 2 })
    {
        SCOPED_TRACE (style);
        const auto render = [style]
        {
            auto engine = prepared ({ -28.0, 3.5, 0.7, 4.0, style, false });
            auto s = Signal::noise (9600, 17);
            for (size_t i = 0; i < s.left.size(); ++i)
                s.right[i] *= i < 4800 ? 1.0f : 0.0f;
            run (engine, s);
            // No prepare here, so the new settings glide in from the old state, and the second
            // pass compresses the output of the first.
            engine.setParameters ({ -10.0, 1.5, 0.2, -6.0, style, false });
            run (engine, s);
            const std::vector<double> state { engine.gainReductionDb(), engine.fastEnvelopeDb(),
                                              engine.slowEnvelopeDb(), engine.outputPeak (0),
                                              engine.inputPeak (1) };
            return std::make_pair (s, state);
        };
        const auto wide = render();
        // Declared after the wide render and destroyed at the end of the loop body, so the next
        // style's wide render is not affected.
        const dsp::simd::ScopedBaselineKernels baseline;
        const auto plain = render();
        EXPECT_EQ (wide.first.left, plain.first.left);
        EXPECT_EQ (wide.first.right, plain.first.right);
        EXPECT_EQ (wide.second, plain.second);
    }
}

TEST (GlueEngine, WarmAddsTheToneBlocksColourThirtyTwoSamplesLate)
{
    // A quiet low tone gets no reduction; the shaper lifts it by 0.063 of (1.96 - 1).
    auto engine = prepared ({ 0.0, 2.0, 0.5, 0.0, 1, false });
    auto s = Signal::sine (48000, 0.01, 50.0);
    const auto input = s;
    run (engine, s);
    double in = 0.0, out = 0.0;
    // The first half second is left out so the style blend can settle. What remains is 25 whole
    // cycles of 50 Hz, which makes the root of the energy ratio a steady gain of about 1.060.
    for (size_t i = 24000; i < s.left.size(); ++i)
    {
        in += input.left[i - 32] * input.left[i - 32];
        out += s.left[i] * s.left[i];
    }
    EXPECT_NEAR (std::sqrt (out / in), 1.0 + 0.063 * 0.96, 0.005);
}

TEST (GlueEngine, StyleChangesKeepTheToneBlocksStateAsIfItHadRunThroughout)
{
    // Clean long enough for the blend to settle, then Warm, then Punch and Warm again; beside a tone
    // block fed the same gain-reduced input frame by frame.
    const int styles[] = { 0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 1 };
    const int blockFrames = 4800;
    auto engine = prepared ({ -24.0, 3.0, 0.5, 0.0, 0, false });
    dsp::ToneBlock reference;
    reference.setParameters (0.18, 0.0, 0.0);
    reference.prepare (rate);
    auto input = Signal::noise (blockFrames * (int) std::size (styles), 13);
    double largest = 0.0;
    for (size_t b = 0; b < std::size (styles); ++b)
    {
        engine.setParameters ({ -24.0, 3.0, 0.5, 0.0, styles[b], false });
        // Only the second value follows the style. The reference keeps running through Clean and
        // Punch, so its state is that of an uninterrupted block.
        reference.setParameters (0.18, styles[b] == 1 ? 0.35 : 0.0, 0.0);
        for (int i = 0; i < blockFrames; ++i)
        {
            const auto at = b * blockFrames + (size_t) i;
            float l = input.left[at], r = input.right[at];
            float* pointers[] = { &l, &r };
            engine.process (pointers, 2, 1);
            const double g = std::pow (10.0, -engine.gainReductionDb() / 20.0);
            float el = (float) (input.left[at] * g), er = (float) (input.right[at] * g);
            reference.processOversampled (&el, &er, 1, false);
            // No 32-frame shift here: the tone block's own delay has to match the engine's for the
            // same frame to agree.
            largest = std::max ({ largest, (double) std::abs (l - el), (double) std::abs (r - er) });
        }
    }
    EXPECT_LT (largest, 1e-6);
}

TEST (GlueEngine, BypassIsTheInputExactlyThirtyTwoSamplesLate)
{
    auto engine = prepared ({ -30.0, 4.0, 0.5, 12.0, 1, true });
    auto s = Signal::noise (4800 * 2, 7);
    const auto input = s;
    run (engine, s);
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        ASSERT_EQ (s.left[i], i < 32 ? 0.0f : input.left[i - 32]) << i;
        ASSERT_EQ (s.right[i], i < 32 ? 0.0f : input.right[i - 32]) << i;
    }
    ASSERT_GE (engine.historyCount(), 3u);
    EXPECT_EQ (engine.historyPoint (2).reductionDb, 0.0f);
    EXPECT_NEAR (engine.historyPoint (2).outputDb, engine.historyPoint (2).inputDb, 1e-4);
    EXPECT_NEAR (engine.outputPeak (0), engine.inputPeak (0), 0.01);
}

TEST (GlueEngine, AMonoBusLeavesTheRightMetersEmpty)
{
    auto engine = prepared();
    auto s = Signal::sine (4800, 0.5);
    run (engine, s, 1);
    EXPECT_GT (engine.inputPeak (0), 0.4);
    EXPECT_GT (engine.outputPeak (0), 0.3);
    EXPECT_EQ (engine.inputPeak (1), 0.0);
    EXPECT_EQ (engine.outputPeak (1), 0.0);
    EXPECT_EQ (s.right, Signal::sine (4800, 0.5).right) << "the right buffer is not ours to write";
}

TEST (GlueEngine, SilenceGivesTheHistoryFloorAndChannelsFromTheThirdPassUntouched)
{
    auto engine = prepared();
    std::vector<float> left (4800, 0.0f), right (4800, 0.0f), third (4800);
    for (size_t i = 0; i < third.size(); ++i)
        third[i] = (float) i * 1e-4f;
    const auto before = third;
    float* pointers[] = { left.data(), right.data(), third.data() };
    engine.process (pointers, 3, (int) left.size());
    EXPECT_EQ (third, before);
    ASSERT_EQ (engine.historyCount(), 2u);
    for (std::uint64_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ (engine.historyPoint (i).inputDb, -120.0f);
        EXPECT_FLOAT_EQ (engine.historyPoint (i).outputDb, -120.0f);
        EXPECT_EQ (engine.historyPoint (i).reductionDb, 0.0f);
    }
}

TEST (GlueEngine, NonFiniteInputAndSettingsStayFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto engine = prepared ({ nan, nan, nan, nan, 7, false });
    EXPECT_EQ (engine.settings().threshold, -12.0);
    EXPECT_EQ (engine.settings().ratio, 2.0);
    EXPECT_EQ (engine.settings().glue, 0.5);
    EXPECT_EQ (engine.settings().output, 0.0);
    EXPECT_EQ (engine.settings().style, 2);
    auto s = Signal::noise (2400, 3);
    // Both bad samples fall in the first block of 256, so the frames after them also show that
    // nothing non-finite lingers in the envelopes or the delay.
    s.left[100] = std::numeric_limits<float>::quiet_NaN();
    s.right[200] = std::numeric_limits<float>::infinity();
    run (engine, s);
    for (size_t i = 0; i < s.left.size(); ++i)
        ASSERT_TRUE (std::isfinite (s.left[i]) && std::isfinite (s.right[i])) << i;
    EXPECT_TRUE (std::isfinite (engine.gainReductionDb()));
}

TEST (GlueEngine, TheWindowFollowsTheRate)
{
    struct Case
    {
        double rate;
        int window;
    };
    // The expected window is 50 ms: 44100 * 0.05 = 2205. The extremes match 50 ms at 8000 and
    // 384000 Hz, and NaN gives the 2400 of 48000 Hz.
    for (const auto& c : { Case { 44100.0, 2205 }, Case { 1000.0, 400 }, Case { 1e9, 19200 },
                           Case { std::numeric_limits<double>::quiet_NaN(), 2400 } })
    {
        GlueEngine engine;
        engine.prepare (c.rate);
        EXPECT_EQ (engine.windowLength(), c.window) << c.rate;
    }
}
} // namespace
} // namespace corvane::bus
