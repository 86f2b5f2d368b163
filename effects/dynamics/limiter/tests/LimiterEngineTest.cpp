/*
 * Tests the limiter engine sample by sample, with no plug-in around it. preparedEngine sets an
 * engine up, run feeds it a signal in blocks and overwrites that signal with the output, and the
 * tests compare the result with values worked out independently or with a second engine. Two
 * tables of programs drive the broad ceiling tests: one for sample peaks, one for peaks between
 * samples. The remaining tests pin single behaviours such as the gain ramp, bypass and bad input.
 */
#include "effects/dynamics/limiter/LimiterEngine.h"
#include "effects/dynamics/limiter/tests/LimiterSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace corvane::limiter
{
namespace
{
using Signal = std::vector<std::vector<float>>;

/** The largest float not above the ceiling, worked out apart from the engine. */
float ceilingFloat (double ceilingDb)
{
    const double level = std::pow (10.0, ceilingDb / 20.0);
    float f = (float) level;
    // Converting to float rounds to the nearest value, which may lie just above the exact level.
    // Stepping towards zero makes the limit one that no correct sample can pass, and the
    // comparison is in double so that it is exact.
    while ((double) f > level)
        f = std::nextafterf (f, 0.0f);
    return f;
}

/** Runs the engine over the channels in blocks of blockSize. */
void run (Engine& engine, Signal& signal, int blockSize)
{
    const int length = (int) signal[0].size();
    for (int start = 0; start < length; start += blockSize)
    {
        std::vector<float*> pointers;
        for (auto& channel : signal)
            pointers.push_back (channel.data() + start);
        // The last block may be shorter: 1500 samples in blocks of 97 end with one of 45.
        // Processing is in place, and the channels must all be as long as the first.
        engine.process (pointers.data(), (int) pointers.size(), std::min (blockSize, length - start));
    }
}

Engine preparedEngine (const Settings& settings, double sampleRate)
{
    Engine engine;
    engine.setParameters (settings);
    engine.prepare (sampleRate);
    return engine;
}

float peakOf (const Signal& signal)
{
    float peak = 0.0f;
    for (const auto& channel : signal)
        for (const float s : channel)
            peak = std::max (peak, std::abs (s));
    return peak;
}

/** The kinds of program the ceiling must hold over, two channels each. */
struct SignalKind
{
    const char* name;
    double drive;
    std::function<float (std::mt19937&, int, int)> sample; // generator, channel, index
};

const std::vector<SignalKind>& signalKinds()
{
    static const std::vector<SignalKind> kinds {
        { "white noise", 24.0,
          [] (std::mt19937& random, int, int)
          { return std::uniform_real_distribution<float> (-1.0f, 1.0f) (random); } },
        { "random bursts", 12.0,
          [] (std::mt19937& random, int, int i)
          {
              // Loud and quiet stretches are 97 samples each, with one loud in three: samples 97
              // to 193 are loud, then 388 to 484. The ceiling test also uses blocks of 97, so the
              // jumps fall on block boundaries.
              const bool loud = (i / 97) % 3 == 1;
              return std::uniform_real_distribution<float> (-1.0f, 1.0f) (random) * (loud ? 1.0f : 0.05f);
          } },
        { "single impulse", 6.0, [] (std::mt19937&, int c, int i) { return i == 300 + c ? 1.0f : 0.0f; } },
        { "impulse train", 18.0,
          [] (std::mt19937&, int c, int i) { return i % 61 == 0 ? (c == 0 ? 1.0f : -0.8f) : 0.0f; } },
        { "alternating full scale", 0.0,
          [] (std::mt19937&, int, int i) { return i % 2 == 0 ? 1.0f : -1.0f; } },
    };
    return kinds;
}

// Runs each program at three rates, 16 modes and eight ceilings, 1920 runs in all, and allows no
// tolerance: one sample a single float step above the ceiling fails.
TEST (LimiterEngine, NoSampleExceedsTheCeilingForAnySignalRateOrMode)
{
    constexpr int length = 1500;
    const double ceilings[] = { -0.1, -0.3, -0.5, -1.0, -1.5, -3.0, -6.0, -24.0 };
    int cases = 0;
    for (const auto& kind : signalKinds())
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (int mode = 0; mode < 16; ++mode)
                for (const double ceiling : ceilings)
                {
                    Settings s;
                    s.drive = kind.drive;
                    s.ceiling = ceiling;
                    // The four bits of mode are four switches, so 0 to 15 covers each combination;
                    // mode 5, for example, is soft knee with auto release.
                    s.softKnee = (mode & 1) != 0;
                    s.truePeak = (mode & 2) != 0;
                    s.autoRelease = (mode & 4) != 0;
                    s.softClip = (mode & 8) != 0;
                    // Cycles through 5, 45, 85, 125 and 165 ms. As eight ceilings do not divide by
                    // five, each ceiling meets different releases.
                    s.release = 5.0 + 40.0 * (cases % 5); // short releases let the gain rise into peaks
                    s.threshold = ceiling - 6.0;
                    auto engine = preparedEngine (s, rate);
                    // Seeding with the case number makes each run repeatable while giving the
                    // noise different values from case to case.
                    std::mt19937 random ((unsigned) cases);
                    Signal signal (2, std::vector<float> (length));
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < length; ++i)
                            signal[(size_t) c][(size_t) i] = kind.sample (random, c, i);
                    run (engine, signal, 97);
                    const float limit = ceilingFloat (ceiling);
                    ASSERT_LE (peakOf (signal), limit)
                        << kind.name << " at " << rate << " Hz, mode " << mode << ", ceiling " << ceiling;
                    ++cases;
                }
}

/** Programs whose peaks fall between their samples, one channel each. */
struct InterSampleKind
{
    const char* name;
    double drive;
    std::function<std::vector<float> (double rate)> make;
};

std::vector<float> generated (double rate, double seconds, const std::function<float (int)>& sample)
{
    // The length is cut to whole samples: half a second at 44100 Hz gives 22050.
    std::vector<float> out ((size_t) (rate * seconds));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = sample ((int) i);
    return out;
}

const std::vector<InterSampleKind>& interSampleKinds()
{
    // The quarter-rate sine shows the problem best: started at 45 degrees its samples are all
    // 0.707 in size, while the wave between them reaches 1, about 3 dB more. The squares and edges
    // overshoot between samples at their jumps instead.
    static const std::vector<InterSampleKind> kinds {
        { "drums", 12.0, [] (double rate) { return testing::drumLoop (rate); } },
        { "fs/4 sine at 45 degrees", 0.0,
          [] (double rate) {
              return generated (rate, 0.5, [] (int i) { return (float) std::sin (M_PI / 2 * i + M_PI / 4); });
          } },
        { "driven fs/4 sine at 45 degrees", 12.0,
          [] (double rate) {
              return generated (rate, 0.5,
                                [] (int i) { return 0.5f * (float) std::sin (M_PI / 2 * i + M_PI / 4); });
          } },
        { "fs/4 sine bursts at 45 degrees", 0.0,
          [] (double rate)
          {
              return generated (
                  rate, 0.5,
                  [] (int i) { return i % 1500 < 300 ? (float) std::sin (M_PI / 2 * i + M_PI / 4) : 0.0f; });
          } },
        { "full-scale square, 64 samples", 0.0,
          [] (double rate)
          { return generated (rate, 0.5, [] (int i) { return i % 64 < 32 ? 1.0f : -1.0f; }); } },
        { "full-scale square, 7 samples", 0.0,
          [] (double rate)
          { return generated (rate, 0.5, [] (int i) { return i % 7 < 3 ? 1.0f : -1.0f; }); } },
        { "full-scale edges between silences", 0.0,
          [] (double rate)
          {
              return generated (
                  rate, 0.5, [] (int i) { return i % 2000 < 400 ? (i % 2000 < 200 ? 1.0f : -1.0f) : 0.0f; });
          } },
    };
    return kinds;
}

TEST (LimiterEngine, TruePeakModeHoldsTheCeilingBetweenSamples)
{
    for (const auto& kind : interSampleKinds())
        for (const double rate : { 16000.0, 44100.0, 48000.0, 96000.0 })
            for (int mode = 0; mode < 4; ++mode)
            {
                Settings s;
                s.drive = kind.drive;
                s.ceiling = -1.0;
                s.truePeak = true;
                s.softKnee = (mode & 1) != 0;
                s.autoRelease = (mode & 2) != 0;
                auto engine = preparedEngine (s, rate);
                auto input = kind.make (rate);
                input.resize (input.size() + 4096); // so the output ends in silence, not cut off
                Signal signal { input, input };
                for (auto& sample : signal[1])
                    sample *= -0.5f; // the link takes the louder channel
                run (engine, signal, 512);
                // Only the first channel is measured, as the second is the same signal at half
                // size and inverted.
                const double peakDb = 20.0 * std::log10 (testing::eightTimesPeak (signal[0]));
                // Peaks between samples, estimated at eight times the rate, may pass the ceiling
                // by 0.1 dB. The samples themselves, checked next, get no allowance.
                EXPECT_LE (peakDb, -1.0 + 0.1) << kind.name << " at " << rate << " Hz, mode " << mode;
                EXPECT_LE (peakOf (signal), ceilingFloat (-1.0)) << kind.name;
            }
}

TEST (LimiterEngine, InTruePeakModeOneChannelComesOutAsTwoEqualOnes)
{
    // A mono input is estimated once: it must limit exactly as the same program on both channels.
    for (const auto& kind : interSampleKinds())
    {
        Settings s;
        s.drive = kind.drive;
        s.truePeak = true;
        s.softKnee = true;
        auto mono = preparedEngine (s, 48000.0);
        auto stereo = preparedEngine (s, 48000.0);
        const auto input = kind.make (48000.0);
        Signal one { input }, two { input, input };
        run (mono, one, 333);
        run (stereo, two, 333);
        // Compares for exact equality: any difference in how the two cases are computed would
        // show, even a rounding one.
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (one[0][i], two[0][i]) << kind.name << ", sample " << i;
    }
}

TEST (LimiterEngine, ALoneFullScaleSampleLeavesAtTheCeilingAfterALinearRamp)
{
    Settings s; // ceiling -1, drive 0, hard knee
    auto engine = preparedEngine (s, 48000.0);
    ASSERT_EQ (engine.lookaheadSamples(), 240);
    // A quiet steady level shows the gain the delayed samples get; the lone sample sits on it.
    constexpr int at = 1000;
    constexpr float level = 0.01f;
    Signal signal (1, std::vector<float> (2000, level));
    signal[0][at] = 1.0f;
    run (engine, signal, 64);

    // The peak enters at 1000 and leaves 240 samples later at 1240, by which time the gain has
    // come all the way down to the ceiling.
    EXPECT_EQ (signal[0][at + 240], ceilingFloat (-1.0));
    const double c = std::pow (10.0, -1.0 / 20.0);
    // Output at t carries input t - 240 with the mean of the last 241 gains: a ramp from the peak's
    // arrival down to c when it leaves the delay line.
    for (int k = 0; k < 240; ++k)
    {
        // Each step adds one more reduced gain to the mean of 241. With c about 0.891, the gain is
        // 0.99955 at k = 0 and 0.8917 at k = 239, and reaches c one sample later, together with
        // the peak.
        const double expected = level * (1.0 - (k + 1) * (1.0 - c) / 241.0);
        ASSERT_NEAR (signal[0][(size_t) (at + k)], expected, 1e-6) << k;
    }
    // The sample before the peak's arrival still has full gain, so the ramp does not start early.
    EXPECT_FLOAT_EQ (signal[0][at - 1], level);
}

TEST (LimiterEngine, LookaheadFollowsTheRate)
{
    // The lookahead is 5 ms rounded to whole samples: 44100 Hz gives 220.5 and so 221. The extreme
    // rows show the rate being limited, as 40 samples match 8000 Hz and 1920 match 384000 Hz. A
    // rate that is not a number is treated as 48000 Hz.
    const std::pair<double, int> cases[] = {
        { 48000.0, 240 }, { 44100.0, 221 }, { 96000.0, 480 },
        { 1000.0, 40 },   { 1.0e6, 1920 },  { std::numeric_limits<double>::quiet_NaN(), 240 },
    };
    for (const auto& [rate, lookahead] : cases)
    {
        Engine engine;
        engine.prepare (rate);
        EXPECT_EQ (engine.lookaheadSamples(), lookahead) << rate;
    }
}

TEST (LimiterEngine, SettingsAreSanitisedAndConverted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    Settings s;
    s.ceiling = nan;
    s.release = 5.0;
    s.outputTrim = 0.0004;
    s.drive = inf;
    s.threshold = -100.0;
    auto engine = preparedEngine (s, 48000.0);
    // Values that are not finite fall back to the defaults, here -1 for the ceiling and 0 for the
    // drive, whereas a finite one out of range, the threshold of -100, is moved to the nearest
    // limit.
    EXPECT_EQ (engine.settings().ceiling, -1.0);
    EXPECT_EQ (engine.ceilingLinear(), (double) ceilingFloat (-1.0));
    // A trim as small as 0.0004 dB is taken as zero, giving a gain of exactly 1; 0.0006 dB, tried
    // below, is kept.
    EXPECT_EQ (engine.settings().outputTrim, 0.0);
    EXPECT_EQ (engine.trimTargetGain(), 1.0);
    EXPECT_EQ (engine.settings().drive, 0.0);
    EXPECT_EQ (engine.settings().threshold, -48.0);
    // A release of 5 ms is 240 samples at 48 kHz. The fast one is 0.3 of that, 72 samples or 1.5
    // ms.
    EXPECT_DOUBLE_EQ (engine.releaseCoefficient(), std::exp (-1.0 / 240.0));
    EXPECT_DOUBLE_EQ (engine.fastReleaseCoefficient(), std::exp (-1.0 / 72.0));

    s.outputTrim = 0.0006;
    engine.setParameters (s);
    EXPECT_GT (engine.trimTargetGain(), 1.0);
}

TEST (LimiterEngine, ANotANumberSampleCountsAsSilence)
{
    Settings s;
    // True peak mode brings in a detector that remembers earlier samples, where a bad value could
    // linger after its own sample has gone.
    s.truePeak = true;
    auto withNaN = preparedEngine (s, 48000.0), withZero = preparedEngine (s, 48000.0);
    Signal a (2, std::vector<float> (1200)), b;
    std::mt19937 random (3);
    for (auto& channel : a)
        for (auto& sample : channel)
            sample = std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
    b = a;
    a[0][100] = std::numeric_limits<float>::quiet_NaN();
    a[1][101] = std::numeric_limits<float>::infinity();
    b[0][100] = 0.0f;
    b[1][101] = 0.0f;
    run (withNaN, a, 256);
    run (withZero, b, 256);
    // The comparison also proves that no NaN reaches the output, because a NaN is not equal even
    // to itself.
    EXPECT_EQ (a, b);
}

TEST (LimiterEngine, DeltaWithoutReductionIsSilent)
{
    Settings s;
    s.delta = true;
    auto engine = preparedEngine (s, 48000.0);
    Signal signal (2, std::vector<float> (1000));
    for (int i = 0; i < 1000; ++i)
        signal[0][(size_t) i] = signal[1][(size_t) i] = 0.5f * (float) std::sin (0.05 * i);
    run (engine, signal, 128);
    // A peak of 0.5 is below the default ceiling, so the limited signal and the delayed input must
    // cancel to exactly zero.
    EXPECT_EQ (peakOf (signal), 0.0f);
}

TEST (LimiterEngine, BypassDelaysTheInputWhileTheReductionMeterFalls)
{
    Settings s;
    s.drive = 12.0;
    auto engine = preparedEngine (s, 48000.0);
    Signal loud (2, std::vector<float> (4800, 0.9f));
    run (engine, loud, 480);
    const double reduction = engine.reductionHold();
    // The level of 0.9 is about -0.9 dB; with 12 dB of drive it stands some 12.1 dB above the
    // ceiling of -1, so the meter must read more than 10.
    ASSERT_GT (reduction, 10.0);

    s.bypass = true;
    engine.setParameters (s);
    constexpr int length = 12000; // a quarter of a second
    Signal input (2, std::vector<float> (length));
    for (int i = 0; i < length; ++i)
    {
        input[0][(size_t) i] = 0.9f * (float) std::sin (0.01 * i);
        input[1][(size_t) i] = -0.7f * (float) std::sin (0.02 * i);
    }
    auto output = input;
    run (engine, output, 333);
    for (int c = 0; c < 2; ++c)
        for (int i = 240; i < length; ++i)
            ASSERT_EQ (output[(size_t) c][(size_t) i], input[(size_t) c][(size_t) (i - 240)])
                << c << " " << i;
    // The meter falls at 24 dB per second, so a quarter of a second takes off 6 dB. The further
    // second below is more than enough for the rest, and the reading stops at 0.
    EXPECT_NEAR (engine.reductionHold(), reduction - 6.0, 1e-6);
    Signal more (2, std::vector<float> (48000, 0.0f));
    run (engine, more, 512);
    EXPECT_EQ (engine.reductionHold(), 0.0);
}

TEST (LimiterEngine, SwitchingTruePeakOffAndOnClearsTheDetector)
{
    // A level just under a -3 dBFS ceiling: its sample peaks pass, but the ringing of its falling
    // edge in a detector that remembers it reads above the ceiling.
    Settings s;
    s.ceiling = -3.0;
    s.release = 5.0;
    s.truePeak = true;
    auto switched = preparedEngine (s, 48000.0), steady = preparedEngine (s, 48000.0);
    for (auto* engine : { &switched, &steady })
    {
        Signal level (2, std::vector<float> (6000, 0.7f));
        run (*engine, level, 512);
        Signal one (2, std::vector<float> (1, 0.7f));
        // One engine processes a single sample with true peak off before it is turned on again;
        // the other receives the same sample with the mode left on, so the switch is the sole
        // difference.
        if (engine == &switched)
        {
            auto off = s;
            off.truePeak = false;
            engine->setParameters (off);
        }
        run (*engine, one, 1);
        engine->setParameters (s);
    }
    Signal a (2, std::vector<float> (240, 0.0f)), b = a;
    // While 240 samples of silence go in, the 240 held samples of 0.7 come out, showing the gain
    // each engine applies to them.
    run (switched, a, 240);
    run (steady, b, 240);
    for (int i = 0; i < 240; ++i)
        ASSERT_EQ (a[0][(size_t) i], 0.7f) << i;
    // The engine that was not switched still hears the falling edge ring above the ceiling and
    // turns the level down. Without this check the test could pass on a signal that never rang.
    EXPECT_LT (*std::min_element (b[0].begin(), b[0].end()), 0.69f);
}

TEST (LimiterEngine, UnpreparedOrEmptyCallsLeaveTheBufferAlone)
{
    Engine unprepared;
    // The level of 2 is far above any ceiling, so a single processed sample would show.
    Signal signal (2, std::vector<float> (64, 2.0f));
    run (unprepared, signal, 64);
    EXPECT_EQ (signal[0][10], 2.0f);

    auto engine = preparedEngine ({}, 48000.0);
    // A missing channel list, no channels and no samples must each return without touching memory.
    engine.process (nullptr, 2, 64);
    float sample = 2.0f;
    float* one[] = { &sample };
    engine.process (one, 0, 1);
    engine.process (one, 1, 0);
    EXPECT_EQ (sample, 2.0f);
}
} // namespace
} // namespace corvane::limiter
