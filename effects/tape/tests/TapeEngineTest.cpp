/*
 * Renders synthetic signals through the tape engine and compares the result with the delayed
 * input, with a formula, or with a second engine. A test builds its `Settings`, usually from
 * `neutral()`, has `preparedEngine` set and prepare an engine, and lets `run` feed it a `Stereo`
 * signal block by block, which is overwritten in place. So a test that needs its input afterwards
 * keeps a copy. Engines carry state from call to call, and several tests rely on that: they run,
 * change the settings, and run on with the same engine. Where outputs are compared with EXPECT_EQ,
 * equality is meant to the last bit.
 */
#include "effects/tape/TapeEngine.h"
#include "dsp/simd/WideKernels.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace corvane::tape
{
namespace
{
constexpr double rate48k = 48000.0;
const double nan = std::numeric_limits<double>::quiet_NaN();

/** Every stage at rest: what comes out is what went in, 608 samples late at 48 kHz. */
Settings neutral()
{
    // Fields not set here keep their defaults. Wow and flutter stay at 0.2 and 0.15 but do nothing
    // at quality 0, and oversampling stays at index 2, which passes audio through unchanged at
    // drive 0.
    Settings s;
    s.drive = 0.0;
    s.bump = 0.0;
    s.inputGain = 0.0;
    s.inputCharacter = false;
    s.bias = 0.0;
    s.biasMode = 1;
    s.tapeType = 0;
    s.quality = 0.0;
    s.noiseType = 0;
    s.autoGain = false;
    s.mix = 1.0;
    return s;
}

// Both channels must have the same length, because `run` takes the length from `left` alone.
struct Stereo
{
    std::vector<float> left, right;
};

// Reproducible noise: the same seed gives the same samples, so two engines can be fed alike
// without sharing a buffer. Left and right are drawn in turn from one sequence and therefore
// differ.
Stereo noise (int count, unsigned seed, float amplitude = 0.5f)
{
    Stereo signal { std::vector<float> ((size_t) count), std::vector<float> ((size_t) count) };
    std::uint32_t state = seed;
    const auto next = [&state, amplitude]
    {
        // A linear congruential step that wraps at 32 bits. Its lowest bits repeat after very
        // short periods, so the next line drops eight of them.
        state = state * 1664525u + 1013904223u;
        // The remaining 24 bits fit a float exactly and map to [-1, 1) before scaling: 0 gives -1,
        // 8388608 gives 0, and 16777215 gives just under 1.
        return amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
    };
    for (int i = 0; i < count; ++i)
    {
        signal.left[(size_t) i] = next();
        signal.right[(size_t) i] = next();
    }
    return signal;
}

// The phase is computed from the index and not accumulated, so long signals do not drift. Both
// channels are identical and start at zero.
Stereo sine (int count, double frequency, double rate, float amplitude)
{
    Stereo signal { std::vector<float> ((size_t) count), std::vector<float> ((size_t) count) };
    for (int i = 0; i < count; ++i)
        signal.left[(size_t) i] = signal.right[(size_t) i] =
            amplitude * (float) std::sin (2.0 * M_PI * frequency * i / rate);
    return signal;
}

Stereo silence (int count)
{
    return { std::vector<float> ((size_t) count), std::vector<float> ((size_t) count) };
}

/** An engine with these settings, prepared, so that every glide starts on its target. */
Engine preparedEngine (Settings settings, double rate = rate48k)
{
    Engine engine;
    // The settings come before `prepare`, or the engine would begin by gliding away from its
    // defaults. `settings` is a copy because `setParameters` writes the sanitised values back into
    // its argument.
    engine.setParameters (settings);
    engine.prepare (rate, 512);
    return engine;
}

// Processes samples [from, to) in place; a negative `to` means the end of the signal. The last
// block is cut to what is left: 300 samples in blocks of 64 give four of 64 and one of 44. Calling
// it again with adjoining ranges continues the same stream.
void run (Engine& engine, Stereo& signal, int blockSize = 512, bool bypassed = false, int from = 0,
          int to = -1)
{
    if (to < 0)
        to = (int) signal.left.size();
    for (int at = from; at < to; at += blockSize)
        engine.process (signal.left.data() + at, signal.right.data() + at, std::min (blockSize, to - at),
                        bypassed);
}

/** The input sample `delay` samples before `n`, or 0 before the start. */
float delayed (const std::vector<float>& input, int n, int delay)
{
    return n >= delay ? input[(size_t) (n - delay)] : 0.0f;
}

// Compares exactly, field by field. A NaN that slipped through sanitising fails here, since NaN is
// unequal even to itself. A field added to `Settings` needs a line here too, or differences in it
// go unnoticed.
void expectSettingsEqual (const Settings& a, const Settings& b)
{
    EXPECT_EQ (a.drive, b.drive);
    EXPECT_EQ (a.wow, b.wow);
    EXPECT_EQ (a.flutter, b.flutter);
    EXPECT_EQ (a.bump, b.bump);
    EXPECT_EQ (a.mix, b.mix);
    EXPECT_EQ (a.output, b.output);
    EXPECT_EQ (a.inputGain, b.inputGain);
    EXPECT_EQ (a.bias, b.bias);
    EXPECT_EQ (a.noise, b.noise);
    EXPECT_EQ (a.quality, b.quality);
    EXPECT_EQ (a.bumpHz, b.bumpHz);
    EXPECT_EQ (a.tapeType, b.tapeType);
    EXPECT_EQ (a.saturationMode, b.saturationMode);
    EXPECT_EQ (a.biasMode, b.biasMode);
    EXPECT_EQ (a.noiseType, b.noiseType);
    EXPECT_EQ (a.oversampling, b.oversampling);
    EXPECT_EQ (a.inputCharacter, b.inputCharacter);
    EXPECT_EQ (a.autoGain, b.autoGain);
}

TEST (TapeEngine, UnpreparedEngineHoldsTheInitSettingsAndLeavesAudioAlone)
{
    Engine engine;
    Settings init;
    init.drive = 0.2, init.wow = 0.2, init.flutter = 0.15, init.bump = 0.3, init.mix = 1.0;
    init.output = 0.0, init.inputGain = 0.0, init.bias = 0.0, init.noise = -60.0, init.quality = 0.5;
    init.bumpHz = 80.0, init.tapeType = 0, init.saturationMode = 0, init.biasMode = 1, init.noiseType = 0;
    init.oversampling = 2, init.inputCharacter = false, init.autoGain = false;
    expectSettingsEqual (engine.settings(), init);
    expectSettingsEqual (engine.smoothedSettings(), init);
    EXPECT_EQ (engine.sampleRate(), 48000.0);
    EXPECT_EQ (engine.baseDelaySamples(), 576);
    EXPECT_FALSE (engine.isPrepared());

    // Without `prepare` the buffers must come back untouched, not even delayed, although
    // `baseDelaySamples` already answers 576.
    auto signal = noise (300, 1);
    const auto untouched = signal;
    run (engine, signal, 64);
    EXPECT_EQ (signal.left, untouched.left);
    EXPECT_EQ (signal.right, untouched.right);
}

TEST (TapeEngine, PrepareSetsTheBaseDelayForTheClampedRate)
{
    struct Case
    {
        double asked, rate;
        int baseDelay;
    };
    // The base delay is 12 ms rounded to the nearest sample: 44100 Hz gives 529.2, so 529, and
    // 22050 Hz gives 264.6, so 265. Rates are held within 8000 and 384000 Hz, while NaN and
    // infinity fall back to 48000 instead of going to a limit.
    const Case cases[] = {
        { 48000.0, 48000.0, 576 }, { 44100.0, 44100.0, 529 },
        { 22050.0, 22050.0, 265 }, { 192000.0, 192000.0, 2304 },
        { 1000.0, 8000.0, 96 },    { 1.0e6, 384000.0, 4608 },
        { nan, 48000.0, 576 },     { std::numeric_limits<double>::infinity(), 48000.0, 576 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked);
        Engine engine;
        engine.prepare (c.asked, 512);
        EXPECT_EQ (engine.sampleRate(), c.rate);
        EXPECT_EQ (engine.baseDelaySamples(), c.baseDelay);
        // The 32 samples on top come from the saturation stage and are the same number at any
        // rate, so they do not scale with the 12 ms.
        EXPECT_EQ (engine.latencySamples(), c.baseDelay + 32);
    }
}

TEST (TapeEngine, SettingsAreSanitisedInPlace)
{
    // Two rules at work: a NaN becomes the field's default, such as bump 0.3, while a finite value
    // out of range goes to the nearest limit, such as output 40 to 6. Indices clamp alike: tape
    // type 9 becomes 3.
    Settings wild;
    wild.drive = nan, wild.wow = 7.0, wild.flutter = -1.0, wild.bump = nan, wild.mix = 2.0;
    wild.output = 40.0, wild.inputGain = -100.0, wild.bias = nan, wild.noise = 0.0, wild.quality = nan;
    wild.bumpHz = 5000.0, wild.tapeType = 9, wild.saturationMode = -3, wild.biasMode = 5;
    wild.noiseType = -1, wild.oversampling = 3;
    // Starts from the defaults, so the two switches left out of `wild` are expected to stay as
    // they are.
    Settings expected;
    expected.drive = 0.2, expected.wow = 1.0, expected.flutter = 0.0, expected.bump = 0.3, expected.mix = 1.0;
    expected.output = 6.0, expected.inputGain = -24.0, expected.bias = 0.0, expected.noise = -30.0;
    expected.quality = 0.5, expected.bumpHz = 300.0, expected.tapeType = 3, expected.saturationMode = 0;
    expected.biasMode = 2, expected.noiseType = 0, expected.oversampling = 2;

    Engine engine;
    engine.setParameters (wild);
    // The caller's own struct must be corrected as well as the engine's copy, so that both hold
    // what is really in use.
    expectSettingsEqual (wild, expected);
    expectSettingsEqual (engine.settings(), expected);

    // Covers the lower limit of the bump frequency, and shows that oversampling index 0 is a valid
    // choice that is not mistaken for an unset one.
    Settings low;
    low.bumpHz = -5.0;
    low.output = nan;
    low.oversampling = 0;
    engine.setParameters (low);
    EXPECT_EQ (low.bumpHz, 20.0);
    EXPECT_EQ (low.output, 0.0);
    EXPECT_EQ (low.oversampling, 0);
}

/** |H| of the head-bump filter at f Hz. */
double bumpMagnitude (double designHz, double f, double rate)
{
    // The first three coefficients are the numerator; the last two are the denominator, whose
    // leading 1 is implied. The transfer function is evaluated on the unit circle at the angle of
    // `f`.
    const auto c = peakingCoefficients (designHz, rate);
    const double w = 2.0 * M_PI * f / rate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    return std::abs ((c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2));
}

TEST (TapeEngine, HeadBumpPeaksBySixDecibelsAtItsFrequencyAtTheClampLimits)
{
    // Crosses the limits of the bump frequency with those of the sample rate. 20 Hz at 384 kHz is
    // the hardest case for precision, since the poles then lie very close to the unit circle.
    for (const double hz : { 20.0, 80.0, 300.0 })
        for (const double rate : { 8000.0, 48000.0, 384000.0 })
        {
            SCOPED_TRACE (::testing::Message() << hz << " Hz at " << rate);
            EXPECT_NEAR (20.0 * std::log10 (bumpMagnitude (hz, hz, rate)), 6.0, 1e-6);
            // Near the top of the band the filter must be back within one percent of unity, so the
            // bump stays a local peak and does not lift the highs.
            EXPECT_NEAR (bumpMagnitude (hz, rate * 0.45, rate), 1.0, 0.01);
            EXPECT_LT (bumpMagnitude (hz, hz * 2.0, rate), bumpMagnitude (hz, hz, rate));
        }

    // A frequency past either limit runs exactly as the limit.
    for (const auto& [outside, limit] : { std::pair { 5000.0, 300.0 }, std::pair { -1.0, 20.0 } })
    {
        SCOPED_TRACE (outside);
        Settings full = neutral();
        full.bump = 1.0;
        full.bumpHz = outside;
        Settings atLimit = full;
        atLimit.bumpHz = limit;
        auto a = preparedEngine (full), b = preparedEngine (atLimit);
        // `y` is copied before either run, since both runs overwrite their signal.
        auto x = noise (4000, 3), y = x;
        run (a, x);
        run (b, y);
        EXPECT_EQ (x.left, y.left);
        // The input peaks at 0.5 and the bump at most doubles a steady tone, so a value of 4 or
        // more would mean that the filter is running away.
        for (float v : x.left)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 4.0f);
    }
}

TEST (TapeEngine, NeutralSettingsDelayTheInputByTheLatency)
{
    struct Case
    {
        double rate;
        int latency;
        double wow, flutter;
        int blockSize;
    };
    // Wow and flutter at full depth do nothing at quality 0.
    const Case cases[] = {
        { 48000.0, 608, 0.2, 0.15, 512 },
        { 44100.0, 561, 0.2, 0.15, 512 },
        { 48000.0, 608, 1.0, 1.0, 37 },
        { 96000.0, 1184, 1.0, 1.0, 1 },
    };
    // Besides the rates, the cases vary the block size down to single samples, so the delay must
    // carry across calls. 96 kHz gives 1152 + 32 = 1184.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message()
                      << c.rate << " Hz, wow " << c.wow << ", blocks of " << c.blockSize);
        auto settings = neutral();
        settings.wow = c.wow;
        settings.flutter = c.flutter;
        auto engine = preparedEngine (settings, c.rate);
        ASSERT_EQ (engine.latencySamples(), c.latency);
        // Four latencies long: the first quarter of the output must be silent and the other three
        // must repeat the input.
        const auto input = noise (4 * c.latency, 5);
        auto output = input;
        run (engine, output, c.blockSize);
        for (int n = 0; n < (int) input.left.size(); ++n)
        {
            ASSERT_FLOAT_EQ (output.left[(size_t) n], delayed (input.left, n, c.latency)) << n;
            ASSERT_FLOAT_EQ (output.right[(size_t) n], delayed (input.right, n, c.latency)) << n;
        }
    }
}

TEST (TapeEngine, WowAndFlutterSwingTheDelayAtQualityOne)
{
    // `depthMs` is the peak swing to either side of the resting delay. At 48 samples per
    // millisecond, full wow swings by 96 samples, half wow by 48 and full flutter by 9.6.
    struct Case
    {
        const char* what;
        double wow, flutter, depthMs, rateHz;
    };
    const Case cases[] = {
        { "wow", 1.0, 0.0, 2.0, 0.5 },
        { "flutter", 0.0, 1.0, 0.2, 7.0 },
        { "half wow", 0.5, 0.0, 1.0, 0.5 },
    };
    // A slow ramp in: the output tells the delay of every sample, the interpolation being linear.
    constexpr int length = 2 * 48000;
    // Keeps the ramp below full scale: 96000 samples at 1e-5 reach 0.96. An output sample divided
    // by the slope is the input position it was read from.
    constexpr float slope = 1.0e-5f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto s = neutral();
        s.quality = 1.0;
        s.wow = c.wow;
        s.flutter = c.flutter;
        auto engine = preparedEngine (s);
        Stereo ramp { std::vector<float> (length), std::vector<float> (length) };
        for (int n = 0; n < length; ++n)
            ramp.left[(size_t) n] = ramp.right[(size_t) n] = slope * (float) n;
        run (engine, ramp, 300);
        // The wear low-pass at full blend lags a ramp by (1 - k) / k samples.
        const double k = 1.0 - std::exp (-2.0 * M_PI * 8000.0 / rate48k);
        const double lag = (1.0 - k) / k;
        // Skips the first 100 ms, where the output still starts from an empty line and the
        // low-pass is settling. The step of 7 merely thins out the checks.
        for (int n = 4800; n < length; n += 7)
        {
            // What remains is the modulation alone, a sine whose phase is zero at the first
            // sample. For full wow at n = 24000 the sine is at its top, so 96 samples are
            // expected.
            const double measured = n - ramp.left[(size_t) n] / slope - lag - 608.0;
            const double expected = std::sin (2.0 * M_PI * c.rateHz * n / rate48k) * c.depthMs * 48.0;
            ASSERT_NEAR (measured, expected, 0.05) << n;
        }
    }
}

TEST (TapeEngine, MixZeroAndBypassGiveExactlyTheDelayedInput)
{
    // Settings far from neutral, so that any leak of the wet path shows.
    Settings busy;
    busy.drive = 0.9, busy.bump = 1.0, busy.inputGain = 12.0, busy.inputCharacter = true, busy.bias = 0.5;
    busy.tapeType = 3, busy.quality = 1.0, busy.noiseType = 2, busy.noise = -30.0, busy.autoGain = true;
    busy.output = -6.0;
    const double outputGain = std::pow (10.0, -6.0 / 20.0);

    // `gain` is what the delayed input is multiplied by. At mix 0 the output level still applies,
    // -6 dB or about 0.501, while bypass leaves that out too.
    struct Case
    {
        const char* what;
        double mix;
        bool bypassed;
        double gain;
    };
    const Case cases[] = {
        { "mix 0", 0.0, false, outputGain },
        { "bypassed at mix 100", 1.0, true, 1.0 },
        { "bypassed at mix 0", 0.0, true, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        busy.mix = c.mix;
        auto engine = preparedEngine (busy);
        const auto input = noise (3000, 11);
        auto output = input;
        run (engine, output, 256, c.bypassed);
        for (int n = 0; n < (int) input.left.size(); ++n)
        {
            // The product is formed in double and rounded to float once; exact equality holds
            // because the engine's dry path must arrive at the same rounding.
            ASSERT_EQ (output.left[(size_t) n], (float) (delayed (input.left, n, 608) * c.gain)) << n;
            ASSERT_EQ (output.right[(size_t) n], (float) (delayed (input.right, n, 608) * c.gain)) << n;
        }
    }
}

/** Saturating settings where every stage after the tone block is linear and at rest. */
Settings saturating (int oversampling)
{
    // Oversampling is an index, not a factor: 0 is the plain path and 2 is four times.
    auto s = neutral();
    s.drive = 0.8;
    s.oversampling = oversampling;
    return s;
}

TEST (TapeEngine, AtOneTimesTheOutputIsThePlainSaturationWrittenOut)
{
    // The rest of the chain at rest: the drive stage, then tanh at 32^amount normalised and blended
    // by the amount, level restored, 608 samples late; for Hot and Clean, both amounts' clamps.
    constexpr int late = 608, length = 8192;
    const auto input = noise (length, 127, 0.6f);
    for (const bool wide : { true, false })
        for (const bool hot : { false, true })
            for (const double drive : { 0.2, 0.55, 1.0 })
                for (const int mode : { 0, 2 })
                {
                    SCOPED_TRACE (::testing::Message() << wide << " " << hot << " " << drive << " " << mode);
                    // Holds the baseline kernels in force until the end of the iteration. It is
                    // declared before the engine, so it is destroyed after it.
                    std::optional<dsp::simd::ScopedBaselineKernels> baseline;
                    if (!wide)
                        baseline.emplace();
                    auto s = neutral();
                    s.oversampling = 0;
                    s.drive = drive;
                    s.saturationMode = mode;
                    s.inputGain = 3.0;
                    s.inputCharacter = hot;
                    auto engine = preparedEngine (s);
                    auto output = input;
                    run (engine, output, 480);
                    // Mode 2 doubles the amount, and the clamp catches the excess: drive 0.55
                    // would give 1.1 and becomes 1, while 0.2 gives 0.4.
                    const double amount = std::min (1.0, drive * (mode == 2 ? 2.0 : 1.0));
                    // Amount 0.2 gives a gain of 2, 0.4 gives 4 and 1 gives 32. Hot doubles the
                    // level going into the curve, and the closing division takes that back.
                    const double gain = std::exp (std::log (32.0) * amount), boost = hot ? 2.0 : 1.0;
                    const auto plain = [&] (float x)
                    {
                        // Rounded to float before shaping, then widened again. The input gain is
                        // not undone later, unlike the boost.
                        const double u = (float) (x * std::pow (10.0, 3.0 / 20.0) * boost);
                        // Dividing by tanh(gain) keeps an input of 1 at 1. With gain 2 and u = 0.5
                        // the shaped value is about 0.790, and blending it in by 0.2 gives about
                        // 0.558.
                        const double shaped = std::tanh (gain * u) / std::tanh (gain);
                        return (u + (shaped - u) * amount) / boost;
                    };
                    for (int n = 0; n < length; ++n)
                    {
                        const double wantLeft = n < late ? 0.0 : plain (input.left[(size_t) (n - late)]);
                        const double wantRight = n < late ? 0.0 : plain (input.right[(size_t) (n - late)]);
                        ASSERT_NEAR (output.left[(size_t) n], wantLeft, 1e-5) << n;
                        ASSERT_NEAR (output.right[(size_t) n], wantRight, 1e-5) << n;
                    }
                }
}

TEST (TapeEngine, OversamplingCrossfadesOverTwentyMillisecondsWithoutATimingJump)
{
    constexpr int switchAt = 4800, length = 4800 * 6, baseDelay = 576;
    // A loud 3100 Hz tone makes the two paths clearly different, since harmonics of the saturation
    // fold back at one times and are largely filtered out at four times.
    const auto input = sine (length, 3100.0, rate48k, 0.8f);
    // Two engines that do not switch serve as end points; the third starts like the first and
    // changes over midway. All three get the same input.
    auto plainOnly = preparedEngine (saturating (0)), oversampledOnly = preparedEngine (saturating (2)),
         switching = preparedEngine (saturating (0));
    auto plain = input, oversampled = input, switched = input;
    run (plainOnly, plain);
    run (oversampledOnly, oversampled);
    run (switching, switched, 480, false, 0, switchAt);
    // A named variable is needed, because `setParameters` takes its argument by non-const
    // reference.
    auto toFourTimes = saturating (2);
    switching.setParameters (toFourTimes);
    run (switching, switched, 480, false, switchAt, length);

    // Every sample lies on the line from the plain to the oversampled result, at a share that
    // rises from 0 to 1 as a 20 ms one-pole does: the two paths stay aligned.
    double previousShare = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double p = plain.left[(size_t) n], o = oversampled.left[(size_t) n],
                     s = switched.left[(size_t) n];
        // Both paths come out of the saturation stage 32 samples late, then the wet line adds the
        // base delay: the crossfade shows a base delay after the switch, and after the two runs of
        // 64 frames that fill the resting oversampler's rings again.
        const double k = n - switchAt - baseDelay + 1 - 128;
        const double expectedShare = k <= 0 ? 0.0 : 1.0 - std::exp (-k / 960.0);
        // Where the two paths nearly meet, dividing by their difference would magnify rounding
        // errors, so the sample itself is compared and the share is left alone.
        if (std::abs (o - p) < 1e-3)
        {
            ASSERT_NEAR (s, p + (o - p) * expectedShare, 2e-6) << n;
            continue;
        }
        const double share = (s - p) / (o - p);
        ASSERT_NEAR (share, expectedShare, 2e-3) << n;
        ASSERT_GE (share, previousShare - 2e-3) << n;
        previousShare = share;
    }
    EXPECT_EQ (switched.left.back(), oversampled.left.back()); // at rest on the oversampled path alone
    // Exactly 1, not merely close to it: the glide has to land on its target, otherwise a trace of
    // the plain path would remain in the mix.
    EXPECT_EQ (switching.oversamplingAmount(), 1.0);
}

TEST (TapeEngine, SwitchingBackToThePlainPathNeverReplaysOldAudio)
{
    // Loud through the plain path, then silence on the oversampled one: the crossfade back to the
    // plain path must bring nothing but the silence of now.
    auto engine = preparedEngine (saturating (0));
    auto loud = sine (9600, 440.0, rate48k, 0.9f);
    run (engine, loud);
    auto fourTimes = saturating (2);
    engine.setParameters (fourTimes);
    // One second at four times, long enough for the crossfade to finish, which the assertion below
    // confirms. The last audio that the plain path had to shape by itself was loud.
    auto stillLoud = sine (48000, 440.0, rate48k, 0.9f);
    run (engine, stillLoud);
    ASSERT_EQ (engine.oversamplingAmount(), 1.0);
    auto quiet = silence (48000);
    run (engine, quiet);
    ASSERT_EQ (engine.oversamplingAmount(), 1.0);
    // The silence must have drained everything before the switch back, so that a sound after it
    // can come only from state the plain path kept.
    ASSERT_EQ (quiet.left.back(), 0.0f);

    auto plainAgain = saturating (0);
    engine.setParameters (plainAgain);
    auto after = silence (48000);
    run (engine, after);
    for (size_t n = 0; n < after.left.size(); ++n)
        ASSERT_EQ (after.left[n], 0.0f) << n;
    EXPECT_EQ (engine.oversamplingAmount(), 0.0);
}

/** Root mean square of samples [from, to). */
double rms (const std::vector<float>& x, int from, int to)
{
    // The range must not be empty, as the sum is divided by its length.
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / (to - from));
}

TEST (TapeEngine, CassetteToStudioAFadesTheLowPassOut)
{
    // The window is 5 ms, or 60 full cycles of the 12 kHz tone, so the measured level does not
    // depend on where in a cycle it starts.
    constexpr int switchAt = 9600, length = 48000, latency = 608, window = 240;
    auto cassette = neutral();
    cassette.tapeType = 3;
    auto engine = preparedEngine (cassette);
    const auto input = sine (length, 12000.0, rate48k, 0.5f);
    auto output = input;
    run (engine, output, 512, false, 0, switchAt);
    auto studioA = neutral();
    engine.setParameters (studioA);
    run (engine, output, 512, false, switchAt, length);

    // Output minus delayed input is what the low-pass changes, in level and in phase, and is zero
    // when the stage does nothing.
    std::vector<float> residual ((size_t) length);
    for (int n = 0; n < length; ++n)
        residual[(size_t) n] = output.left[(size_t) n] - delayed (input.left, n, latency);
    const int heard = switchAt + latency; // the first output of the switched settings
    const double cassetteResidual = rms (residual, heard - 2 * window, heard);
    const double atSwitch = rms (residual, heard, heard + window / 4);
    // Centred 20 ms after the switch is heard, while the window before it is centred 30 samples
    // in. The 930 samples between them give a ratio of about 0.380 instead of 0.368, well within
    // the tolerance of 0.08.
    const double after20ms = rms (residual, heard + 960 - window / 8, heard + 960 + window / 8);
    ASSERT_GT (cassetteResidual, 0.1);
    // At once the cutoff is 16 kHz, which takes less of 12 kHz than 8 kHz did.
    EXPECT_LT (atSwitch, 0.8 * cassetteResidual);
    EXPECT_NEAR (after20ms / atSwitch, std::exp (-1.0), 0.08);
    // Faded out, the stage rests and the signal is exact again.
    EXPECT_EQ (rms (residual, length - 4800, length), 0.0);
}

// Wow and flutter are switched off and the noise is at the top of its range. With silence going
// in, the output is the noise alone.
Settings noisy (int type)
{
    auto s = neutral();
    s.quality = 1.0;
    s.wow = s.flutter = 0.0;
    s.noiseType = type;
    s.noise = -30.0;
    return s;
}

/** Correlation of neighbouring samples: near 1 for low-passed noise, negative for high-passed. */
double lagOneCorrelation (const std::vector<float>& x, int from)
{
    // Starts one sample after `from`, because each term looks back one. Silence would divide 0 by
    // 0, and the resulting NaN fails both comparisons made by the caller.
    double product = 0.0, energy = 0.0;
    for (size_t i = (size_t) from + 1; i < x.size(); ++i)
    {
        product += (double) x[i] * x[i - 1];
        energy += (double) x[i] * x[i];
    }
    return product / energy;
}

TEST (TapeEngine, NoiseTypesDifferBetweenChannelsAndRepeatFromTheirSeeds)
{
    struct Case
    {
        const char* what;
        int type;
        double minCorrelation, maxCorrelation;
    };
    // The bounds tell the two colours apart: Tape must be smooth from sample to sample, and Hiss
    // must tend to change sign.
    const Case cases[] = { { "Tape", 1, 0.8, 1.0 }, { "Hiss", 2, -1.0, -0.2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The two engines use blocks of 512 and 100, so the equality below shows repeatable seeds
        // as well as noise that does not depend on how the audio is cut up.
        auto first = preparedEngine (noisy (c.type)), second = preparedEngine (noisy (c.type));
        auto a = silence (9600), b = silence (9600);
        run (first, a, 512);
        run (second, b, 100);
        EXPECT_EQ (a.left, b.left);
        EXPECT_EQ (a.right, b.right);
        EXPECT_NE (a.left, a.right);
        EXPECT_GT (rms (a.left, 1000, 9600), 1e-3);
        const double correlation = lagOneCorrelation (a.left, 1000);
        EXPECT_GT (correlation, c.minCorrelation);
        EXPECT_LT (correlation, c.maxCorrelation);

        first.reset(); // the generators start again from their seeds
        auto again = silence (9600);
        run (first, again, 333);
        EXPECT_EQ (again.left, a.left);
    }
}

TEST (TapeEngine, NoiseSwitchedOffIsSilentOnceFaded)
{
    auto engine = preparedEngine (noisy (1));
    auto before = silence (4800);
    run (engine, before);
    ASSERT_GT (rms (before.left, 1000, 4800), 1e-3);
    auto off = noisy (0);
    engine.setParameters (off);
    auto after = silence (48000);
    run (engine, after);
    // Covers the first 20 ms after the switch. From half a second onwards the output must be
    // exactly zero, so the fade has to end and not just become very small.
    EXPECT_GT (rms (after.left, 0, 960), 1e-4); // it fades rather than stops
    EXPECT_EQ (rms (after.left, 24000, 48000), 0.0);
    EXPECT_EQ (rms (after.right, 24000, 48000), 0.0);
}

/** Runs an engine over `signal` in blocks of 480, returning the smallest and largest auto gain seen. */
std::pair<double, double> autoGainRange (Engine& engine, const std::function<Stereo (int)>& signal,
                                         int blocks)
{
    // Starts from the factor before the first block, so the opening value counts towards the
    // range. After that the factor is read once per block, at its end.
    double lowest = engine.autoGainFactor(), highest = lowest;
    for (int b = 0; b < blocks; ++b)
    {
        auto block = signal (480);
        engine.process (block.left.data(), block.right.data(), 480, false);
        lowest = std::min (lowest, engine.autoGainFactor());
        highest = std::max (highest, engine.autoGainFactor());
    }
    return { lowest, highest };
}

TEST (TapeEngine, AutoGainStaysWithinAQuarterAndFour)
{
    {
        // The noise makes the output louder than the silent input, so the gain is pulled down for
        // 5 seconds until it meets the lower bound.
        SCOPED_TRACE ("silent input, noise on: falls to 0.25 and no lower");
        auto s = noisy (2);
        s.autoGain = true;
        auto engine = preparedEngine (s);
        const auto [lowest, highest] = autoGainRange (engine, silence, 500);
        EXPECT_GE (lowest, 0.25);
        EXPECT_LE (highest, 1.0);
        EXPECT_NEAR (engine.autoGainFactor(), 0.25, 1e-4);
    }
    {
        // With no level on either side there is nothing to compare, and the factor must hold at
        // exactly 1 instead of drifting or dividing by zero.
        SCOPED_TRACE ("silence everywhere: stays 1");
        auto s = neutral();
        s.autoGain = true;
        auto engine = preparedEngine (s);
        const auto [lowest, highest] = autoGainRange (engine, silence, 200);
        EXPECT_EQ (lowest, 1.0);
        EXPECT_EQ (highest, 1.0);
    }
    {
        // Making up 24 dB would take a factor of about 15.8, so the upper bound of 4 is what stops
        // it.
        SCOPED_TRACE ("input turned down by 24 dB: rises to 4 and no higher");
        auto s = neutral();
        s.autoGain = true;
        s.inputGain = -24.0;
        auto engine = preparedEngine (s);
        // Counts up with the blocks, so that fresh noise goes in instead of one block repeated.
        unsigned seed = 1;
        const auto [lowest, highest] = autoGainRange (
            engine, [&seed] (int n) { return noise (n, seed++); }, 500);
        EXPECT_GE (lowest, 1.0);
        EXPECT_LE (highest, 4.0);
        EXPECT_NEAR (engine.autoGainFactor(), 4.0, 1e-3);

        // Switched off, it glides back and rests on exactly 1.
        s.autoGain = false;
        engine.setParameters (s);
        // Called just to let 10 seconds pass; the range it returns is not needed.
        autoGainRange (
            engine, [&seed] (int n) { return noise (n, seed++); }, 1000);
        EXPECT_EQ (engine.autoGainFactor(), 1.0);
    }
}

TEST (TapeEngine, NonFiniteInputGivesFiniteOutputAndCountsAsSilence)
{
    Settings busy;
    busy.drive = 0.7, busy.tapeType = 2, busy.quality = 0.9, busy.noiseType = 1, busy.autoGain = true;
    busy.bias = -0.4, busy.oversampling = 0;
    for (const float bad : { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (bad);
        // Both engines have the same settings. One gets the bad values, the other gets zeros in
        // their place, and the outputs must be identical.
        auto poisoned = preparedEngine (busy), clean = preparedEngine (busy);
        auto x = noise (6000, 21), y = x;
        // Two bad samples in a row and one later on, in another block. The right channel gets its
        // own 7 samples later, so a bad sample on one side must leave the good one on the other
        // side as it is.
        for (const int at : { 100, 101, 2000 })
        {
            x.left[(size_t) at] = bad;
            x.right[(size_t) (at + 7)] = bad;
            y.left[(size_t) at] = 0.0f;
            y.right[(size_t) (at + 7)] = 0.0f;
        }
        run (poisoned, x, 128);
        run (clean, y, 128);
        for (size_t n = 0; n < x.left.size(); ++n)
        {
            ASSERT_TRUE (std::isfinite (x.left[n]) && std::isfinite (x.right[n])) << n;
            ASSERT_EQ (x.left[n], y.left[n]) << n;
            ASSERT_EQ (x.right[n], y.right[n]) << n;
        }
    }
}

TEST (TapeEngine, OutputDoesNotDependOnTheBlockSizeOrTheMonoBusShape)
{
    Settings busy;
    busy.drive = 0.6, busy.wow = 0.7, busy.flutter = 0.8, busy.quality = 0.8, busy.noiseType = 1;
    busy.tapeType = 1, busy.biasMode = 2, busy.autoGain = true, busy.inputCharacter = true, busy.mix = 0.7;
    auto reference = preparedEngine (busy);
    auto whole = noise (5000, 31);
    // One block of 5000, although the engine was prepared for 512, so larger blocks than announced
    // must work too. This is the reference for the smaller sizes, with modulation, noise and auto
    // gain all running.
    run (reference, whole, 5000);
    for (const int blockSize : { 1, 7, 64, 511 })
    {
        SCOPED_TRACE (blockSize);
        auto engine = preparedEngine (busy);
        auto pieces = noise (5000, 31);
        run (engine, pieces, blockSize);
        EXPECT_EQ (pieces.left, whole.left);
        EXPECT_EQ (pieces.right, whole.right);
    }

    // A mono bus runs the engine as stereo with the same signal on both sides.
    auto mono = preparedEngine (busy), doubled = preparedEngine (busy);
    auto signal = noise (5000, 41);
    auto twin = signal;
    twin.right = twin.left;
    // A null right channel stands for the mono bus. The left result must match that of an engine
    // given the same signal twice, although auto gain and noise are on.
    mono.process (signal.left.data(), nullptr, 5000, false);
    doubled.process (twin.left.data(), twin.right.data(), 5000, false);
    EXPECT_EQ (signal.left, twin.left);
}

TEST (TapeEngine, TheWideLineReadsGiveThePlainOnesBits)
{
    // With drive 0 either tone block passes its input through unchanged, so the outputs of the two
    // kernels can differ only where the lines are read.
    struct Case
    {
        // `set` changes the default settings for the case, and `blocks` is a list of sizes that is
        // repeated until the signal is used up.
        const char* what;
        bool mono, bypassed;
        std::vector<int> blocks;
        std::function<void (Settings&)> set;
    };
    const Case cases[] = {
        { "defaults, blocks of 512", false, false, { 512 }, [] (Settings&) {} },
        { "deepest wow and flutter, uneven blocks",
          false,
          false,
          { 1, 3, 61, 100, 7, 250, 5 },
          [] (Settings& s) { s.wow = 1.0, s.flutter = 1.0, s.quality = 1.0; } },
        { "mix, output, auto gain and noise, blocks of 64",
          false,
          false,
          { 64 },
          [] (Settings& s)
          {
              s.mix = 0.4, s.output = -5.0, s.autoGain = true, s.noiseType = 2, s.quality = 0.9;
              s.tapeType = 2, s.bias = 0.5, s.bump = 1.0, s.inputCharacter = true;
          } },
        { "plain path, mono bus, odd blocks",
          true,
          false,
          { 37, 2, 129, 9 },
          [] (Settings& s) { s.oversampling = 0, s.wow = 0.6, s.quality = 0.7; } },
        { "bypassed, blocks of 63", false, true, { 63 }, [] (Settings& s) { s.wow = 0.8; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Settings settings;
        c.set (settings);
        // Comes after `set`, so no case can bring the saturation back in, where the kernels may
        // differ.
        settings.drive = 0.0;
        // Renders the same noise with a new engine each time. The baseline scope ends with the
        // call, so the choice of kernels does not carry over to the next one.
        const auto render = [&] (bool wide)
        {
            std::optional<dsp::simd::ScopedBaselineKernels> baseline;
            if (!wide)
                baseline.emplace();
            auto engine = preparedEngine (settings);
            auto signal = noise (6000, 61);
            for (int at = 0, b = 0; at < 6000; ++b)
            {
                const int count = std::min (c.blocks[(size_t) b % c.blocks.size()], 6000 - at);
                engine.process (signal.left.data() + at, c.mono ? nullptr : signal.right.data() + at, count,
                                c.bypassed);
                at += count;
            }
            return signal;
        };
        const auto wide = render (true), plain = render (false);
        EXPECT_EQ (wide.left, plain.left);
        // In the mono case the right buffer is not handed to the engine and still holds the input,
        // so comparing it would show nothing.
        if (!c.mono)
        {
            EXPECT_EQ (wide.right, plain.right);
        }
    }
}

TEST (TapeEngine, ProcessingAndSettingParametersAllocateNothing)
{
    Settings busy;
    busy.drive = 0.6, busy.quality = 0.9, busy.noiseType = 2, busy.autoGain = true, busy.oversampling = 0;
    auto engine = preparedEngine (busy);
    auto signal = noise (2048, 51);
    // Consecutive phases change the oversampling, filters, noise and mix while the engine runs. It
    // was prepared at oversampling index 0, so going to index 2 must find its buffers already
    // there. The NaN frequency takes the sanitising path as well.
    std::vector<Settings> phases (5, busy);
    phases[1].oversampling = 2, phases[1].bumpHz = 150.0, phases[1].tapeType = 3;
    phases[2].noiseType = 1, phases[2].autoGain = false, phases[2].inputCharacter = true;
    phases[3].mix = 0.0, phases[3].bias = 1.0, phases[3].biasMode = 0, phases[3].bumpHz = nan;
    phases[4] = neutral();

    // Counting starts after the signal, the phases and the engine have been built, since those do
    // allocate. What follows must stay free of allocations and locks, `reset` included.
    const testing::CountingScope scope;
    for (auto& phase : phases)
        for (const bool bypassed : { false, true })
        {
            engine.setParameters (phase);
            run (engine, signal, 256, bypassed);
            // Goes from stereo to mono with another block size, which must not cause buffers to be
            // resized.
            engine.process (signal.left.data(), nullptr, 100, bypassed);
        }
    engine.reset();
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::tape
