/*
 * Checks the shimmer engine sample by sample, mostly against a signal worked out separately. Where
 * the result can be predicted, a bare reverb core or a second engine gets matching samples in step
 * and the outputs are compared; elsewhere a spectrum, a level or a state is measured. Apart from
 * the last, the cases set the engine up through one helper that hands over the settings before
 * preparing, because a change made later crossfades in. Each case starts with a fresh engine,
 * since tails, fades and the count of silent samples carry over from one sample to the next.
 */
#include "effects/shimmer/ShimmerEngine.h"
#include "dsp/reverb/FdnReverb.h"
#include "dsp/spectrum/Fft.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace corvane::shimmer
{
namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// Takes the dry signal out of the output, so that what a test hears is the tail alone. Fields not
// set here keep the defaults of Settings.
Settings allWet (Algorithm algorithm, double feedback = 0.45)
{
    Settings s;
    s.algorithm = (int) algorithm;
    s.feedback = feedback;
    s.mix = 1.0;
    return s;
}

// The settings go in first, so that the engine starts at them and no crossfade runs into the
// measurement. They are taken by value because setParameters() writes corrected values back into
// its argument; the caller's copy stays as it was.
void prepare (Engine& engine, Settings settings, double sampleRate = rate)
{
    engine.setParameters (settings);
    engine.prepare (sampleRate);
}

/** The mono wet signal of a 100 ms 440 Hz burst followed by silence. */
std::vector<double> burstTail (Settings settings, int length)
{
    Engine engine;
    prepare (engine, settings);
    std::vector<double> wet ((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        // The burst covers 4800 samples or 44 whole periods of 440 Hz, so it stops near a zero
        // crossing and adds no loud click of its own to the spectrum.
        const float x =
            i < (int) (rate * 0.1) ? (float) (0.5 * std::sin (2.0 * pi * 440.0 * i / rate)) : 0.0f;
        engine.processSample (x, x, false);
        wet[(size_t) i] = engine.monoWet();
    }
    return wet;
}

/** The Hann-windowed power near a frequency of the samples from `start`, beside their whole power. */
double powerShareNear (const std::vector<double>& signal, int start, double hz)
{
    // The signal must hold at least start + 8192 samples.
    constexpr int n = 8192;
    dsp::Fft fft;
    fft.prepare (n);
    std::vector<std::complex<double>> bins (n);
    for (int i = 0; i < n; ++i)
        bins[(size_t) i] = signal[(size_t) (start + i)] * (0.5 - 0.5 * std::cos (2.0 * pi * i / n));
    fft.forward (bins.data(), bins.size());
    double near = 0.0, total = 0.0;
    // A bin is 48000 / 8192 = 5.86 Hz wide, so 880 Hz lies at 150.19 and bins 147 to 153 count as
    // near it. The Hann window spreads a steady line over about four bins, which these seven cover
    // even when the line falls between two bins.
    const int centre = (int) std::round (hz * n / rate);
    // The input is real, so the bins above n / 2 mirror the lower ones and would not change the
    // share.
    for (int k = 1; k < n / 2; ++k)
    {
        const double p = std::norm (bins[(size_t) k]);
        total += p;
        if (std::abs (k - centre) <= 3)
            near += p;
    }
    // Pure silence gives a share of 0 instead of the NaN of 0 / 0.
    return total > 0.0 ? near / total : 0.0;
}

TEST (ShimmerEngine, TheShiftedFeedbackPutsTheIntervalIntoTheLaterTail)
{
    struct Case
    {
        Algorithm algorithm;
        double hz;
    };
    const int length = (int) (rate * 1.2);
    // Centres the window on 0.9 s: samples 39104 to 47295, long after the burst ended at 0.1 s and
    // well inside the 57600 rendered.
    const int late = (int) (rate * 0.9) - 4096;
    for (const auto& c : { Case { Algorithm::octave, 880.0 }, Case { Algorithm::fifth, 659.26 } })
    {
        SCOPED_TRACE (c.hz);
        auto settings = allWet (c.algorithm, 0.85);
        settings.modulation = false;
        const double fed = powerShareNear (burstTail (settings, length), late, c.hz);
        settings.feedback = 0.0;
        const double bare = powerShareNear (burstTail (settings, length), late, c.hz);
        EXPECT_GT (fed, 0.003);
        EXPECT_LT (bare, 0.01);
        // Spread from the burst itself also puts some power near the interval, so the run without
        // feedback is the yardstick. If fed were just above 0.003, bare would have to stay below
        // about 0.0003.
        EXPECT_GT (fed, 10.0 * bare);
    }
}

TEST (ShimmerEngine, AnOctaveIntervalPutsASteadyToneOctavesUp)
{
    // The shifters' heads once jumped blindly: a 220 Hz tone's first pass came out at 420 Hz beside
    // 470 Hz with the octave itself cancelled, the next at 820, 870 and 920 Hz.
    auto settings = allWet (Algorithm::shimmer);
    // Each trip round the feedback loop raises the tone by 12 semitones, so 220 Hz gives 440 Hz
    // after the first pass and 880 Hz after the second.
    settings.interval = 12.0;
    settings.modulation = false;
    Engine engine;
    prepare (engine, settings);
    constexpr int n = 16384;
    // Two seconds let the passes build up before the window opens, so the spectrum shows the
    // settled sound.
    const int settle = (int) (rate * 2.0);
    std::vector<std::complex<double>> bins (n);
    for (int i = 0; i < settle + n; ++i)
    {
        const auto x = (float) (0.3 * std::sin (2.0 * pi * 220.0 * i / rate));
        engine.processSample (x, x, false);
        if (i >= settle)
            bins[(size_t) (i - settle)] =
                engine.monoWet() * (0.5 - 0.5 * std::cos (2.0 * pi * (i - settle) / n));
    }
    dsp::Fft fft;
    fft.prepare (n);
    fft.forward (bins.data(), bins.size());
    const double binWidth = rate / n;
    // Bins are 2.93 Hz wide here: 440 Hz reads bin 150, 420 Hz bin 143 and 470 Hz bin 160. A Hann
    // line reaches two bins to either side, so the strays are read clear of the octave's own line.
    const auto level = [&] (double hz) { return std::abs (bins[(size_t) std::lround (hz / binWidth)]); };
    struct Pass
    {
        double octave, low, high; // the band the pass is the loudest line of
        std::vector<double> strays;
    };
    // The tone itself, reverberated unshifted, stands below each band.
    for (const auto& pass :
         { Pass { 440.0, 300.0, 660.0, { 420.0, 470.0 } }, Pass { 880.0, 700.0, 1300.0, { 820.0, 920.0 } } })
    {
        std::size_t loudest = (std::size_t) (pass.low / binWidth);
        for (auto k = loudest; (double) k * binWidth < pass.high; ++k)
            if (std::abs (bins[k]) > std::abs (bins[loudest]))
                loudest = k;
        // One percent of 440 Hz is 4.4 Hz or one and a half bins, so the nearest bin, 150 at 439.5
        // Hz, passes.
        EXPECT_NEAR ((double) loudest * binWidth, pass.octave, pass.octave * 0.01);
        for (const double hz : pass.strays)
            EXPECT_LT (20.0 * std::log10 (level (hz) / std::abs (bins[loudest])), -20.0) << hz;
    }
}

TEST (ShimmerEngine, WithoutFeedbackTheWetSignalIsTheBareCore)
{
    for (const auto algorithm : { Algorithm::shimmer, Algorithm::octave, Algorithm::air })
    {
        Engine engine;
        prepare (engine, allWet (algorithm, 0.0));
        dsp::FdnReverb core;
        core.prepare (rate);
        // Taking the settings from the engine keeps its conversion of them out of the comparison;
        // what is tested is that nothing else reaches the output.
        core.setParameters (engine.coreSettings());
        core.reset();
        juce::Random random (3);
        for (int i = 0; i < 4000; ++i)
        {
            // The 1000 samples of noise are followed by 3000 of silence, so the decay is compared
            // as well.
            float l = i < 1000 ? random.nextFloat() - 0.5f : 0.0f,
                  r = i < 1000 ? random.nextFloat() - 0.5f : 0.0f;
            // The engine has to run first: core.process() overwrites l and r with its output, and
            // from then on they are the expected values.
            const auto [outL, outR] = engine.processSample (l, r, false);
            float* channels[] = { &l, &r };
            core.process (channels, 2, 1);
            ASSERT_EQ (outL, l) << i;
            ASSERT_EQ (outR, r) << i;
        }
    }
}

TEST (ShimmerEngine, ReverseFeedsTheCoreTheInputReadBackwardsAGrainLater)
{
    // Two clicks, the louder first; a grain that starts half a grain after them reads them back in
    // the other order and ends one grain length after the first.
    auto settings = allWet (Algorithm::reverse, 0.0);
    settings.modulation = false;
    Engine engine;
    prepare (engine, settings);
    // The grain lasts 0.12 of the decay time, held between 0.2 and 0.9 s. A decay of 4 s gives
    // 0.48 s or 23040 samples; a decay of 1 s would give 0.12 s and is raised to 0.2 s.
    const int grain = (int) (juce::jlimit (0.2, 0.9, settings.decay * 0.12) * rate);

    dsp::FdnReverb core;
    core.prepare (rate);
    core.setParameters (engine.coreSettings());
    core.reset();
    // A squared sine: 0 at both ends of the grain, 1 in its middle.
    const auto weight = [grain] (int age)
    {
        const double w = std::sin (pi * age / grain);
        return w * w;
    };
    for (int i = 0; i < grain + 3000; ++i)
    {
        const float x = i == 0 ? 1.0f : i == 100 ? 0.5f : 0.0f;
        const auto [outL, outR] = engine.processSample (x, x, false);
        float reversed = 0.0f;
        // The grain starts at sample grain / 2 and reads backwards from there, so at age a it
        // plays input sample grain / 2 - a. Input sample 100 therefore comes out at sample grain -
        // 100, just before the window's peak, and input sample 0 at sample grain, where the weight
        // is 1.
        if (i == grain - 100)
            reversed = (float) (0.5 * weight (grain / 2 - 100));
        else if (i == grain)
            reversed = (float) weight (grain / 2);
        float l = reversed, r = reversed;
        float* channels[] = { &l, &r };
        core.process (channels, 2, 1);
        // The window is computed here apart from the engine's, hence a small tolerance instead of
        // equality.
        ASSERT_NEAR (outL, l, 1e-6f) << i;
        ASSERT_NEAR (outR, r, 1e-6f) << i;
    }
}

TEST (ShimmerEngine, ReverseAndAirCrossfadeOverTenMilliseconds)
{
    struct Case
    {
        Algorithm algorithm;
        double (Engine::*amount)() const noexcept;
    };
    for (const auto& c :
         { Case { Algorithm::reverse, &Engine::reverseAmount }, Case { Algorithm::air, &Engine::airAmount } })
    {
        SCOPED_TRACE ((int) c.algorithm);
        Engine engine;
        prepare (engine, allWet (Algorithm::shimmer));
        auto in = allWet (c.algorithm);
        engine.setParameters (in);
        // Ten milliseconds are 480 samples at 48000 Hz. An amount of 479 / 480 after 479 samples
        // means a linear ramp that moves with the first sample after the change.
        for (int i = 0; i < 479; ++i)
            engine.processSample (0.1f, 0.1f, false);
        EXPECT_NEAR ((engine.*c.amount)(), 479.0 / 480.0, 1e-9);
        engine.processSample (0.1f, 0.1f, false);
        EXPECT_DOUBLE_EQ ((engine.*c.amount)(), 1.0);

        auto out = allWet (Algorithm::octave);
        engine.setParameters (out);
        for (int i = 0; i < 240; ++i)
            engine.processSample (0.1f, 0.1f, false);
        EXPECT_NEAR ((engine.*c.amount)(), 0.5, 1e-9);
        for (int i = 0; i < 240; ++i)
            engine.processSample (0.1f, 0.1f, false);
        // Compared exactly, so the ramp has to end on zero itself and not on a rounding remainder.
        EXPECT_EQ ((engine.*c.amount)(), 0.0);
    }
}

TEST (ShimmerEngine, AfterAMinuteOfSilenceTheTailFadesOutAndTheEngineSleepsUntilTheNextSound)
{
    // A level just below 1e-7 still counts as silence yet keeps the tail at a steady level, so the
    // fade shows.
    constexpr double slow = 8000.0;
    constexpr float quiet = 9e-8f;
    Engine engine;
    prepare (engine, allWet (Algorithm::shimmer), slow);
    const auto at = [] (double seconds) { return (int) (seconds * slow); };
    double before = 0.0, halfway = 0.0;
    // Counting from 1 makes i the number of samples processed so far, so at (60.0) - 1 is the last
    // moment at which the engine must still be awake.
    for (int i = 1; i <= at (60.0); ++i)
    {
        engine.processSample (quiet, quiet, false);
        if (i == at (57.0))
            before = engine.monoWet();
        if (i == at (59.0))
            halfway = engine.monoWet();
        if (i == at (60.0) - 1)
        {
            EXPECT_FALSE (engine.isSleeping());
        }
    }
    // Guards the division below: a tail that had already died would make the ratio meaningless.
    ASSERT_GT (std::abs (before), 1e-9);
    // Full level at 57 s and half of it at 59 s fit a linear fade over the last two seconds before
    // sleep.
    EXPECT_NEAR (halfway / before, 0.5, 0.01);
    EXPECT_TRUE (engine.isSleeping());
    engine.processSample (quiet, quiet, false);
    EXPECT_EQ (engine.monoWet(), 0.0);

    // A single channel above the threshold is enough to wake the engine.
    engine.processSample (2e-7f, 0.0f, false);
    EXPECT_FALSE (engine.isSleeping());
    // The tail was cleared: nothing of the last minute comes back.
    for (int i = 0; i < 200; ++i)
        engine.processSample (0.0f, 0.0f, false);
    EXPECT_LT (std::abs (engine.monoWet()), 1e-6);
}

TEST (ShimmerEngine, BadInputIsSilencedOrClampedForTheTailWhileTheDryPartKeepsIt)
{
    struct Case
    {
        const char* what;
        // What goes in, what the dry part should carry and what the reverb should be fed.
        float input, dry, tail;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "not a number", nan, 0.0f, 0.0f },
        { "infinity", inf, 0.0f, 0.0f },
        { "ten", 10.0f, 10.0f, 2.0f },
        { "minus ten", -10.0f, -10.0f, -2.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto settings = allWet (Algorithm::octave);
        settings.mix = 0.5;
        Engine engine, reference;
        prepare (engine, settings);
        prepare (reference, settings);
        for (int i = 0; i < 3000; ++i)
        {
            const bool first = i == 0;
            const auto [outL, outR] =
                engine.processSample (first ? c.input : 0.1f, first ? c.input : 0.1f, false);
            // The reference gets the value the tail should have seen, and from the second sample
            // on both engines get the same input. A later difference could only stem from the bad
            // first sample.
            const auto [refL, refR] =
                reference.processSample (first ? c.tail : 0.1f, first ? c.tail : 0.1f, false);
            ASSERT_TRUE (std::isfinite (outL) && std::isfinite (outR)) << i;
            // At half mix the dry part counts half, so an input of ten must differ by 0.5 * (10 -
            // 2) = 4 on the first sample and by nothing afterwards.
            const float dryDifference = first ? 0.5f * (c.dry - c.tail) : 0.0f;
            ASSERT_NEAR (outL - refL, dryDifference, 1e-5f) << i;
            ASSERT_NEAR (outR - refR, dryDifference, 1e-5f) << i;
        }
    }
}

TEST (ShimmerEngine, BypassedTheSanitisedInputComesBackWhileTheResultsRunOn)
{
    Engine engine;
    auto settings = allWet (Algorithm::shimmer);
    // With a fully wet mix and a cut of 12 dB, an output that had passed through either stage
    // could not equal the input. Opposite signs on the two sides also make swapped channels show.
    settings.output = -12.0;
    prepare (engine, settings);
    double wet = 0.0;
    for (int i = 0; i < 2000; ++i)
    {
        const float x = (float) std::sin (i * 0.05);
        const auto [l, r] = engine.processSample (x, -x, true);
        ASSERT_EQ (l, x);
        ASSERT_EQ (r, -x);
        wet += engine.wetPower();
    }
    EXPECT_GT (wet, 0.0);
    // Each side is sanitised on its own: the NaN on the left becomes 0 and the right keeps its
    // value.
    const auto [l, r] = engine.processSample (std::numeric_limits<float>::quiet_NaN(), 0.25f, true);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.25f);
}

TEST (ShimmerEngine, EveryAlgorithmStaysBoundedAtFullFeedbackAndLongestDecay)
{
    constexpr double slow = 8000.0;
    for (int algorithm = 0; algorithm <= 4; ++algorithm)
    {
        SCOPED_TRACE (algorithm);
        auto settings = allWet ((Algorithm) algorithm, 0.85);
        // A long decay, no damping and wide cuts take the least energy out of the loop. At 8000 Hz
        // the high cut also lies far above half the sample rate, 4000 Hz, and has to be coped
        // with.
        settings.decay = 8.0;
        settings.damping = 0.0;
        settings.highCut = 20000.0;
        settings.lowCut = 20.0;
        Engine engine;
        prepare (engine, settings, slow);
        juce::Random random (algorithm);
        double loudest = 0.0, lastSecond = 0.0;
        const int length = (int) (60.0 * slow);
        for (int i = 0; i < length; ++i)
        {
            const float l = random.nextFloat() * 2.0f - 1.0f, r = random.nextFloat() * 2.0f - 1.0f;
            const auto [outL, outR] = engine.processSample (l, r, false);
            loudest = std::max ({ loudest, (double) std::abs (outL), (double) std::abs (outR) });
            if (i >= length - (int) slow)
                lastSecond += engine.wetPower();
        }
        EXPECT_LT (loudest, 30.0);
        // wetPower() summed over the 8000 samples of the last second and divided by 8000 is the
        // mean power, and its root an RMS level. A loop that grows slowly would show here rather
        // than early on.
        EXPECT_LT (std::sqrt (lastSecond / slow), 8.0);
    }
}

TEST (ShimmerEngine, SettingsAreSanitisedInPlace)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Settings s;
    s.interval = nan;
    s.feedback = 1.0;
    s.decay = 100.0;
    s.lowCut = -5.0;
    s.output = nan;
    s.algorithm = 9;
    Engine engine;
    engine.setParameters (s);
    // Finite values move to the nearest end of their range, so a feedback of 1.0 becomes 0.85 and
    // algorithm 9 becomes 4. NaN has no nearest end and is replaced by a fixed value, 12 for the
    // interval and 0 for the output.
    EXPECT_EQ (s.interval, 12.0);
    EXPECT_EQ (s.feedback, 0.85);
    EXPECT_EQ (s.decay, 8.0);
    EXPECT_EQ (s.lowCut, 20.0);
    EXPECT_EQ (s.output, 0.0);
    EXPECT_EQ (s.algorithm, 4);
    s.algorithm = -3;
    engine.setParameters (s);
    EXPECT_EQ (s.algorithm, 0);
    // Unprepared, the input comes back untouched.
    const auto [l, r] = engine.processSample (0.3f, -0.7f, false);
    EXPECT_EQ (l, 0.3f);
    EXPECT_EQ (r, -0.7f);
}
} // namespace
} // namespace corvane::shimmer
