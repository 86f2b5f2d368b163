#include "effects/exciter/ExciterEngine.h"
#include "dsp/simd/WideKernels.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace corvane::exciter
{
namespace
{
constexpr double rate = 48000.0;
constexpr int latency = Engine::latencySamples;

Engine prepared (Settings settings = {}, double sampleRate = rate)
{
    Engine engine;
    engine.setSettings (settings);
    engine.prepare (sampleRate);
    return engine;
}

/** Two sines, one in the body band and one in the air band, at a level that drives the shaper. */
float tones (int n)
{
    return (float) (0.4 * std::sin (2.0 * 3.14159265358979 * 110.0 * n / rate) +
                    0.3 * std::sin (2.0 * 3.14159265358979 * 9000.0 * n / rate));
}

TEST (ExciterEngine, KernelIsSymmetricHasUnityGainAndHalvesAtItsCutOff)
{
    const auto engine = prepared();
    const auto& h = engine.kernel();
    double sum = 0.0;
    for (int n = 0; n < Engine::kernelSize; ++n)
    {
        EXPECT_DOUBLE_EQ (h[(size_t) n], h[(size_t) (Engine::kernelSize - 1 - n)]) << n;
        sum += h[(size_t) n];
    }
    EXPECT_NEAR (sum, 1.0, 1e-12);

    const auto taps = juce::File::createTempFile (".txt");
    juce::String text;
    for (const double tap : h)
        text << juce::String (tap, 17) << "\n";
    ASSERT_TRUE (taps.replaceWithText (text));
    juce::ChildProcess python;
    // 0.45 of the host rate is 0.1125 of the four-times rate the kernel runs at.
    ASSERT_TRUE (python.start (juce::StringArray { CORVANE_SYSTEM_PYTHON, CORVANE_EXCITER_KERNEL_CHECK,
                                                   taps.getFullPathName(), "0.1125" }));
    const auto said = python.readAllProcessOutput();
    python.waitForProcessToFinish (60000);
    taps.deleteFile();
    ASSERT_EQ (python.getExitCode(), 0u) << said;
    EXPECT_NEAR (said.getDoubleValue(), -6.02, 0.3) << said;
}

TEST (ExciterEngine, BeforePrepareTheDryPathWorksAndTheWetPathIsSilent)
{
    Engine engine;
    for (int n = 0; n < 200; ++n)
    {
        const auto frame = engine.processSample (tones (n), tones (n), false);
        EXPECT_EQ (frame.dryLeft, n >= latency ? tones (n - latency) : 0.0f) << n;
        EXPECT_EQ (frame.addedLeft, 0.0f) << n;
    }
}

TEST (ExciterEngine, AnImpulseOnTheDryPathComesOutExactlyLatencyLater)
{
    auto engine = prepared();
    for (int n = 0; n < 100; ++n)
    {
        const auto frame = engine.processSample (n == 3 ? 0.75f : 0.0f, n == 3 ? -0.5f : 0.0f, false);
        EXPECT_EQ (frame.dryLeft, n == 3 + latency ? 0.75f : 0.0f) << n;
        EXPECT_EQ (frame.dryRight, n == 3 + latency ? -0.5f : 0.0f) << n;
    }
}

TEST (ExciterEngine, EveryWayOfPassingGivesTheDelayedInputAndNothingAdded)
{
    struct Case
    {
        const char* name;
        double mix, excitement, harmonics;
        bool bypassed;
    };
    const Case cases[] = {
        { "mix 0", 0.0, 0.48, 0.62, false },
        { "excitement below 1e-6", 1.0, 5e-7, 0.62, false },
        { "harmonics below 1e-6", 1.0, 0.48, 5e-7, false },
        { "bypassed", 1.0, 1.0, 1.0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int mode = 0; mode < modeCount; ++mode)
        {
            Settings s;
            s.mode = mode;
            s.mix = c.mix;
            s.excitement = c.excitement;
            s.harmonics = c.harmonics;
            auto engine = prepared (s);
            for (int n = 0; n < 2000; ++n)
            {
                const auto frame = engine.processSample (tones (n), -tones (n), c.bypassed);
                const float expected = n >= latency ? tones (n - latency) : 0.0f;
                ASSERT_EQ (frame.outputLeft, expected) << n;
                ASSERT_EQ (frame.outputRight, -expected) << n;
                ASSERT_EQ (frame.addedLeft, 0.0f) << n;
                ASSERT_EQ (frame.addedRight, 0.0f) << n;
            }
        }
    }
}

TEST (ExciterEngine, EveryModeAddsSomethingAndEqualChannelsStayEqual)
{
    for (int mode = 0; mode < modeCount; ++mode)
        for (int character = 0; character < characterCount; ++character)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + " character " + std::to_string (character));
            Settings s;
            s.mode = mode;
            s.character = character;
            s.low = 0.8;
            s.high = 0.8;
            auto engine = prepared (s);
            double added = 0.0;
            for (int n = 0; n < 4800; ++n)
            {
                const auto frame = engine.processSample (tones (n), tones (n), false);
                ASSERT_EQ (frame.outputLeft, frame.outputRight) << n;
                ASSERT_TRUE (std::isfinite (frame.outputLeft)) << n;
                added += std::abs (frame.addedLeft);
            }
            EXPECT_GT (added / 4800.0, 1e-4);
        }
}

TEST (ExciterEngine, SilenceGivesSilenceAndAUnitAutoGainTarget)
{
    auto engine = prepared();
    for (int n = 0; n < 4800; ++n)
    {
        const auto frame = engine.processSample (0.0f, 0.0f, false);
        ASSERT_EQ (frame.outputLeft, 0.0f);
        ASSERT_EQ (frame.outputRight, 0.0f);
    }
    EXPECT_EQ (engine.autoGainTarget(), 1.0);
}

TEST (ExciterEngine, SettingsAreSanitisedInPlace)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double sampleRate, airHz, expectedAir;
    };
    const Case airCases[] = { { 44100.0, 20000.0, 15435.0 }, { 8000.0, 20000.0, 2800.0 },
                              { 48000.0, nan, 8000.0 },      { 8000.0, nan, 2800.0 },
                              { 96000.0, inf, 8000.0 },      { 48000.0, 10.0, 1000.0 } };
    for (const auto& c : airCases)
    {
        Engine engine;
        engine.prepare (c.sampleRate);
        Settings s;
        s.airHz = c.airHz;
        engine.setSettings (s);
        EXPECT_DOUBLE_EQ (s.airHz, c.expectedAir) << c.sampleRate << " " << c.airHz;
        EXPECT_DOUBLE_EQ (engine.settings().airHz, c.expectedAir);
    }

    Engine engine;
    engine.prepare (rate);
    Settings s;
    s.mode = 7;
    s.target = -1;
    s.character = 9;
    s.bodyHz = -inf;
    s.low = nan;
    s.high = 3.0;
    s.mix = -0.5;
    engine.setSettings (s);
    EXPECT_EQ (s.mode, air);
    EXPECT_EQ (s.target, 0);
    EXPECT_EQ (s.character, smooth);
    EXPECT_EQ (s.bodyHz, 120.0);
    EXPECT_EQ (s.low, 0.2);
    EXPECT_EQ (s.high, 1.0);
    EXPECT_EQ (s.mix, 0.0);

    // The rates themselves: not finite falls back, the rest is clamped.
    for (const auto& [given, expected] : { std::pair { nan, 48000.0 }, std::pair { 1000.0, 8000.0 },
                                           std::pair { 1e6, 384000.0 }, std::pair { 44100.0, 44100.0 } })
    {
        engine.prepare (given);
        EXPECT_EQ (engine.sampleRate(), expected) << given;
    }
}

TEST (ExciterEngine, ModeSevenRunsAsAirAndTargetMinusOneAsFullMix)
{
    Settings wild;
    wild.mode = 7;
    wild.target = -1;
    Settings tame;
    tame.mode = air;
    tame.target = 0;
    auto a = prepared (wild);
    auto b = prepared (tame);
    for (int n = 0; n < 2000; ++n)
    {
        const auto x = a.processSample (tones (n), tones (n + 7), false);
        const auto y = b.processSample (tones (n), tones (n + 7), false);
        ASSERT_EQ (x.outputLeft, y.outputLeft) << n;
        ASSERT_EQ (x.outputRight, y.outputRight) << n;
    }
}

TEST (ExciterEngine, NonFiniteInputIsSilence)
{
    auto poisoned = prepared();
    auto silent = prepared();
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (int n = 0; n < 3000; ++n)
    {
        const bool poison = n >= 100 && n < 400;
        const float x = poison ? bad[n % 3] : 0.0f;
        const auto a = poisoned.processSample (x, x, false);
        const auto b = silent.processSample (0.0f, 0.0f, false);
        ASSERT_EQ (a.outputLeft, b.outputLeft) << n;
        ASSERT_EQ (a.outputRight, b.outputRight) << n;
    }
}

TEST (ExciterEngine, HarmonicToAirGlidesWithoutAStep)
{
    Settings harmonicSettings;
    harmonicSettings.low = 1.0;
    harmonicSettings.high = 1.0;
    harmonicSettings.excitement = 1.0;
    harmonicSettings.harmonics = 1.0;
    harmonicSettings.autoGain = false; // its slow follower would hide the bands' own glide
    auto airSettings = harmonicSettings;
    airSettings.mode = air;
    auto switched = prepared (harmonicSettings);
    auto steadyHarmonic = prepared (harmonicSettings);
    auto steadyAir = prepared (airSettings);

    constexpr int switchAt = 9600, length = 2 * switchAt;
    double steadyStep = 0.0, switchedStep = 0.0, bodyBefore = 0.0, bodyAfter = 0.0;
    Engine::Frame previous, previousHarmonic, previousAir;
    std::vector<float> added, airAdded;
    for (int n = 0; n < length; ++n)
    {
        if (n == switchAt)
            switched.setSettings (airSettings);
        const auto frame = switched.processSample (tones (n), tones (n), false);
        const auto harmonicFrame = steadyHarmonic.processSample (tones (n), tones (n), false);
        const auto airFrame = steadyAir.processSample (tones (n), tones (n), false);
        if (n > switchAt - 4800)
        {
            steadyStep = std::max (
                { steadyStep, (double) std::abs (harmonicFrame.outputLeft - previousHarmonic.outputLeft),
                  (double) std::abs (airFrame.outputLeft - previousAir.outputLeft) });
            switchedStep =
                std::max (switchedStep, (double) std::abs (frame.outputLeft - previous.outputLeft));
        }
        previous = frame;
        previousHarmonic = harmonicFrame;
        previousAir = airFrame;
        // What the body band adds: the difference to the Air engine, before and well after the switch.
        const double body = frame.addedLeft - airFrame.addedLeft;
        (n < switchAt ? bodyBefore : bodyAfter) +=
            n >= switchAt - 4800 && n < switchAt + 4800 ? 0.0 : body * body;
        if (n >= switchAt + 4800)
        {
            added.push_back (frame.addedLeft);
            airAdded.push_back (airFrame.addedLeft);
        }
    }
    // Across the switch the output moves no faster than either mode does on its own.
    EXPECT_LE (switchedStep, steadyStep * 1.02);

    // 100 ms on, the switched engine sounds as one that was in Air mode all along.
    double difference = 0.0, energy = 0.0;
    for (size_t i = 0; i < added.size(); ++i)
    {
        difference += (added[i] - airAdded[i]) * (added[i] - airAdded[i]);
        energy += airAdded[i] * airAdded[i];
    }
    ASSERT_GT (energy, 0.0);
    EXPECT_LT (std::sqrt (difference / energy), 0.01);
    EXPECT_GT (bodyBefore, 1000.0 * bodyAfter);
}

TEST (ExciterEngine, AResetSnapsToTheSettingsAndForgetsTheSignal)
{
    Settings s;
    s.mode = tube;
    auto used = prepared();
    for (int n = 0; n < 3000; ++n)
        used.processSample (tones (n), tones (n), false);
    used.setSettings (s);
    used.reset();
    auto fresh = prepared (s);
    for (int n = 0; n < 3000; ++n)
    {
        const auto a = used.processSample (tones (n), tones (n), false);
        const auto b = fresh.processSample (tones (n), tones (n), false);
        ASSERT_EQ (a.outputLeft, b.outputLeft) << n;
    }
}
TEST (ExciterEngine, PreparingAtAnotherRateRetunesUnchangedSettings)
{
    // The same settings arrive again after the rate changes, as a host's next block brings them.
    Settings s;
    s.airHz = 3000.0;
    auto moved = prepared (s, 44100.0);
    moved.prepare (96000.0);
    Engine fresh;
    fresh.prepare (96000.0);
    auto first = s;
    fresh.setSettings (first);
    fresh.reset();
    std::vector<float> input (600);
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = tones ((int) n);
    std::vector<Engine::Frame> a (input.size()), b (input.size());
    for (auto* engine : { &moved, &fresh })
    {
        auto again = s;
        engine->setSettings (again);
    }
    moved.processBlock (input.data(), input.data(), (int) input.size(), false, a.data());
    fresh.processBlock (input.data(), input.data(), (int) input.size(), false, b.data());
    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_EQ (a[n].addedLeft, b[n].addedLeft) << n;
}

TEST (ExciterEngine, SettingsChangedLongAfterTheGlidesSettledStillGlideIn)
{
    // Long enough at a low rate for every smoothed value to come to rest on its goal.
    constexpr double lowRate = 8000.0;
    auto engine = prepared ({}, lowRate);
    int n = 0;
    for (; n < 16000; ++n)
        engine.processSample (tones (n), tones (n), false);
    Settings quiet;
    quiet.mix = 0.0;
    engine.setSettings (quiet);
    const auto first = engine.processSample (tones (n), tones (n), false);
    EXPECT_NE (first.addedLeft, 0.0f) << "the mix glides, it does not jump";
    for (++n; n < 20000; ++n)
        engine.processSample (tones (n), tones (n), false);
    const auto late = engine.processSample (tones (n), tones (n), false);
    EXPECT_EQ (late.addedLeft, 0.0f);
    EXPECT_EQ (late.outputLeft, late.dryLeft);
}

enum class Feed
{
    samples,
    blocks,
    /** Blocks with one buffer for both channels, as a mono bus feeds it. */
    mono
};

/** Each output of a run; the auto-gain target in double at the end of each block, where a rounding
    the float outputs would hide still shows. The settings change halfway, at the end of a block.
    Blocks of uneven lengths, fed sample by sample or as blocks. */
std::vector<double> run (Settings first, Settings second, double sampleRate, int length, Feed feed)
{
    auto engine = prepared (first, sampleRate);
    std::vector<double> values;
    constexpr int blockLengths[] = { 1, 5, 16, 17, 64, 3, 40, 33 };
    std::vector<float> left, right;
    std::vector<Engine::Frame> frames;
    bool switched = false;
    for (int n = 0, b = 0; n < length; n += (int) left.size(), ++b)
    {
        if (!switched && n >= length / 2)
        {
            engine.setSettings (second);
            switched = true;
        }
        left.clear();
        right.clear();
        for (int i = n; i < std::min (length, n + blockLengths[b % 8]); ++i)
        {
            // Loud enough for both clamps, the channels apart, and a few samples that are not finite.
            left.push_back (i % 701 == 5 ? std::numeric_limits<float>::quiet_NaN() : 5.0f * tones (i));
            right.push_back (i % 977 == 11 ? std::numeric_limits<float>::infinity()
                                           : 2.0f * tones (3 * i + 7) - 0.3f);
        }
        frames.resize (left.size());
        if (feed == Feed::samples)
            for (size_t i = 0; i < left.size(); ++i)
                frames[i] = engine.processSample (left[i], right[i], false);
        else
            engine.processBlock (left.data(), feed == Feed::mono ? left.data() : right.data(),
                                 (int) left.size(), false, frames.data());
        for (const auto& frame : frames)
            for (const float value : { frame.outputLeft, frame.outputRight, frame.dryLeft, frame.dryRight,
                                       frame.addedLeft, frame.addedRight })
                values.push_back (value);
        values.push_back (engine.autoGainTarget());
    }
    return values;
}

/** As bits, so a sign of zero or a last-bit rounding counts. */
void expectSameBits (const std::vector<double>& first, const std::vector<double>& second)
{
    ASSERT_EQ (first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ (0, std::memcmp (&first[i], &second[i], sizeof (double))) << "value " << i;
}

/** The largest difference of two runs, infinite where only one is finite. */
double largestDifference (const std::vector<double>& first, const std::vector<double>& second)
{
    EXPECT_EQ (first.size(), second.size());
    double largest = 0.0;
    for (size_t i = 0; i < std::min (first.size(), second.size()); ++i)
        largest = std::max (largest, std::isfinite (first[i]) && std::isfinite (second[i])
                                         ? std::abs (first[i] - second[i])
                                         : std::numeric_limits<double>::infinity());
    return largest;
}

/** Every mode and character, and halfway every setting moves, so the glides run through the fast
    paths too. */
template <typename Check>
void forEveryModeAndCharacter (Check&& check)
{
    for (int mode = 0; mode < modeCount; ++mode)
        for (int character = 0; character < characterCount; ++character)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + " character " + std::to_string (character));
            Settings first;
            first.mode = mode;
            first.character = character;
            first.target = (mode + character) % targetCount;
            first.low = 0.9;
            first.high = 0.7;
            auto second = first;
            second.mode = (mode + 1) % modeCount;
            second.character = (character + 2) % characterCount;
            second.target = (first.target + 1) % targetCount;
            second.bodyHz = 400.0;
            second.airHz = 3000.0;
            second.harmonics = 1.0;
            second.autoGain = character % 2 == 0;
            check (first, second);
        }
}

// The wide path fuses multiply-adds, runs the filters in state-space form with states in units of
// its own and interpolates and decimates in single precision, so it rounds apart from the plain path: by a
// few of the float outputs' last bits at these loud levels, and at most 1e-5 of full scale (−100 dB), below
// hearing.
/** Runs `body` with the widest kernels the processor has and again with AVX2 at most where it has
    AVX-512, so each wide form is checked on one machine. */
template <typename Body>
void forEachWideForm (Body&& body)
{
    for (const bool capped : { false, true })
    {
        if (capped && !dsp::simd::hasAvx512())
            continue;
        SCOPED_TRACE (capped ? "AVX2 kernels at most" : "the widest kernels available");
        std::optional<dsp::simd::ScopedAvx2Kernels> cap;
        if (capped)
            cap.emplace();
        body();
    }
}

TEST (ExciterEngine, WidePathStaysWithinARoundingOfThePlainPath)
{
    static constexpr double tolerance = 1e-5;
    if (!dsp::simd::hasAvx2Fma())
        GTEST_SKIP() << "the processor has no AVX2 and FMA";
    forEveryModeAndCharacter (
        [] (const Settings& first, const Settings& second)
        {
            for (const Feed feed : { Feed::samples, Feed::blocks, Feed::mono })
            {
                std::vector<double> plain;
                {
                    const dsp::simd::ScopedBaselineKernels baseline;
                    plain = run (first, second, rate, 2400, feed);
                }
                forEachWideForm (
                    [&]
                    {
                        EXPECT_LT (largestDifference (run (first, second, rate, 2400, feed), plain),
                                   tolerance)
                            << "feed " << (int) feed;
                    });
            }
        });
}

TEST (ExciterEngine, BlocksOfSettledFramesEqualTheSameFramesSampleBySampleBitForBit)
{
    // At a low rate the glides settle within each half, so the settled runs take most frames.
    constexpr double lowRate = 8000.0;
    forEachWideForm (
        []
        {
            forEveryModeAndCharacter (
                [] (const Settings& first, const Settings& second)
                {
                    expectSameBits (run (first, second, lowRate, 16000, Feed::blocks),
                                    run (first, second, lowRate, 16000, Feed::samples));
                });
        });
}

// The wide path first runs without the shaper's clamp and goes again with it where a band reached
// the bound, so a band reaching it alone, amid quieter runs, must still come out clamped.
TEST (ExciterEngine, ABandReachingTheShapersBoundAloneIsClamped)
{
    static constexpr double tolerance = 1e-5;
    if (!dsp::simd::hasAvx2Fma())
        GTEST_SKIP() << "the processor has no AVX2 and FMA";
    for (const double hz : { 110.0, 9000.0 })
        for (const int mode : { 0, 2 })
        {
            SCOPED_TRACE (std::to_string (hz) + " Hz, mode " + std::to_string (mode));
            const auto feed = [&]
            {
                Settings settings;
                settings.mode = mode;
                auto engine = prepared (settings);
                std::vector<double> values;
                std::array<float, 64> input {};
                std::array<Engine::Frame, 64> frames {};
                for (int n = 0; n < 3072; n += 64)
                {
                    // Quiet, then loud enough for the clamp, then quiet again.
                    const float level = n >= 1024 && n < 2048 ? 3.0f : 0.05f;
                    for (int i = 0; i < 64; ++i)
                        input[(size_t) i] =
                            level * (float) std::sin (2.0 * 3.14159265358979 * hz * (n + i) / rate);
                    engine.processBlock (input.data(), input.data(), 64, false, frames.data());
                    for (const auto& frame : frames)
                        values.push_back (frame.addedLeft);
                }
                return values;
            };
            std::vector<double> plain;
            {
                const dsp::simd::ScopedBaselineKernels baseline;
                plain = feed();
            }
            forEachWideForm ([&] { EXPECT_LT (largestDifference (feed(), plain), tolerance); });
        }
}

// Only a test can change the kernels' form in mid-stream; the plain path then takes the band and dc
// states over from the wide path's own form. After a tone and a silence long enough to clear the
// input histories, the band filters still ring, and the plain path must ring on as the wide one.
TEST (ExciterEngine, ThePlainPathTakesTheBandFiltersOverFromTheWidePath)
{
    if (!dsp::simd::hasAvx2Fma())
        GTEST_SKIP() << "the processor has no AVX2 and FMA";
    Settings settings;
    settings.bodyHz = 40.0;
    settings.low = 1.0;
    const auto ringing = [&] (bool switched)
    {
        auto engine = prepared (settings);
        for (int n = 0; n < 2000; ++n)
        {
            const auto x = (float) (0.6 * std::sin (2.0 * 3.14159265358979 * 40.0 * n / rate));
            engine.processSample (x, x, false);
        }
        for (int n = 0; n < 100; ++n)
            engine.processSample (0.0f, 0.0f, false);
        std::optional<dsp::simd::ScopedBaselineKernels> baseline;
        if (switched)
            baseline.emplace();
        std::vector<double> added;
        for (int n = 0; n < 200; ++n)
        {
            const auto frame = engine.processSample (0.0f, 0.0f, false);
            // Past the decimator's window, which the plain path's own history has not seen.
            if (n >= 40)
                added.push_back (frame.addedLeft);
        }
        return added;
    };
    const auto wide = ringing (false);
    EXPECT_GT (largestDifference (wide, std::vector<double> (wide.size())), 1e-3)
        << "the band filters still ring";
    EXPECT_LT (largestDifference (ringing (true), wide), 1e-5);
}

// Each lane of the AVX-512 kernels adds what the AVX2 kernels' lanes add, in the same order, so a
// tap dropped or a lane crossed shows even where the tolerance above would hide it.
TEST (ExciterEngine, WidestKernelsGiveTheAvx2KernelsBitsExactly)
{
    if (!dsp::simd::hasAvx512())
        GTEST_SKIP() << "the processor has no AVX-512";
    forEveryModeAndCharacter (
        [] (const Settings& first, const Settings& second)
        {
            for (const Feed feed : { Feed::samples, Feed::blocks })
            {
                const auto widest = run (first, second, rate, 2400, feed);
                const dsp::simd::ScopedAvx2Kernels capped;
                expectSameBits (widest, run (first, second, rate, 2400, feed));
            }
        });
}
} // namespace
} // namespace corvane::exciter
