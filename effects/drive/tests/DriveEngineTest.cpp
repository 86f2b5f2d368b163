/*
 * Feeds known signals through the drive engine and compares the output with formulas, with a
 * second engine or with pinned hashes. Most tests prepare an engine with settled settings, run a
 * signal through it in place in short blocks, and change settings or bypass between blocks.
 * Expected values line up with the input 32 samples earlier, as the engine has that latency in
 * every mode, and switches are expected to blend over 480 samples. Engines are copied or built in
 * pairs where a test needs two runs from the same state. Some tests run with both the wide and the
 * baseline kernels.
 */
#include "effects/drive/DriveEngine.h"
#include "dsp/simd/WideKernels.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace corvane::drive
{
namespace
{
constexpr int late = DriveEngine::latencySamples;
constexpr double rate = 48000.0;
constexpr int fadeSamples = 480; // 10 ms at 48 kHz

// The phase is worked out for 48 kHz whatever rate the engine is prepared at. In an engine at 8
// kHz a tone asked for at 300 Hz therefore counts as 50 Hz.
std::vector<float> sine (int count, double frequency, double amplitude)
{
    std::vector<float> samples ((size_t) count);
    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * i / rate));
    return samples;
}

DriveEngine preparedEngine (const DriveSettings& settings, double sampleRate = rate)
{
    DriveEngine engine;
    // Settings go in before prepare, so the engine starts at rest on them and does not glide there
    // from its defaults. Tests that expect the full gain from the first delayed sample rely on
    // this.
    engine.setSettings (settings);
    engine.prepare (sampleRate);
    return engine;
}

/** Runs a mono signal in blocks of 64, calling between before each block with its first sample. */
template <typename Between>
std::vector<float> render (DriveEngine& engine, std::vector<float> signal, Between between,
                           bool bypassed = false)
{
    // The signal is overwritten with its own output, block by block, and a null second channel
    // makes the run mono. The last block may be shorter: 1200 samples give 18 blocks of 64 and one
    // of 48.
    for (int at = 0; at < (int) signal.size(); at += 64)
    {
        // The flag is passed by reference, so a callback may switch bypass from this block on; the
        // value it sets stays for the blocks after it.
        between (at, bypassed);
        engine.process (signal.data() + at, nullptr, std::min (64, (int) signal.size() - at), bypassed);
    }
    return signal;
}

std::vector<float> render (DriveEngine& engine, std::vector<float> signal)
{
    return render (engine, std::move (signal), [] (int, bool&) {});
}

TEST (DriveEngine, WithoutDriveTheOutputIsTheGainedInputLateBy32WhateverTheCurveAndOversampling)
{
    struct Case
    {
        int type, character;
        double mix;
        bool oversample4x, toggleOversampling;
    };
    const Case cases[] = {
        { 0, 1, 1.0, true, false }, { 1, 0, 0.5, false, false }, { 2, 2, 1.0, true, true },
        { 3, 1, 0.0, false, true }, { 4, 2, 0.3, true, false },
    };
    for (const auto& c : cases)
    {
        DriveSettings s;
        // The shaped signal enters with a share of drive times mix, so a drive of zero removes it.
        // The curve, the character and the mix must then leave no mark on the output.
        s.drive = 0.0;
        s.input = 6.0;
        s.driveType = c.type;
        s.character = c.character;
        s.mix = c.mix;
        s.oversample4x = c.oversample4x;
        auto engine = preparedEngine (s);
        auto input = sine (1200, 441.0, 0.4);
        input[100] = 0.9f; // an impulse on top shows the alignment
        const auto output = render (engine, input,
                                    [&] (int at, bool&)
                                    {
                                        // Switches oversampling before every fourth block, often
                                        // before the last fade has ended. Both paths must carry
                                        // the same delay for the output to stay clean throughout.
                                        if (c.toggleOversampling && at % 256 == 0)
                                        {
                                            s.oversample4x = !s.oversample4x;
                                            engine.setSettings (s);
                                        }
                                    });
        const double gain = std::pow (10.0, 6.0 / 20.0);
        // The first 32 samples must be exactly zero, not merely small, since nothing has come out
        // of the delay yet.
        for (int n = 0; n < late; ++n)
            ASSERT_EQ (output[(size_t) n], 0.0f) << c.type << " at " << n;
        for (int n = late; n < (int) input.size(); ++n)
            ASSERT_NEAR (output[(size_t) n], input[(size_t) (n - late)] * gain, 1e-6)
                << c.type << " " << c.character << " at " << n;
    }
}

/** The base-rate path written out plainly for settled controls without filters, tone, dynamics or
    clipper: the gained input 32 samples late, shaped at its drive gain and mixed with itself. */
std::vector<double> plainBaseRate (const std::vector<float>& input, const DriveSettings& s)
{
    // The drive curves by type number, with tanh for type 0. The cubic is clamped to one on either
    // side and scaled by 1.5, so that it ends at 1.5 * (1 - 1/3) = 1.
    const auto curve = [&s] (double x)
    {
        switch (s.driveType)
        {
            case 1:
                return std::atan (M_PI / 2.0 * x);
            case 2:
            {
                const double v = std::clamp (x, -1.0, 1.0);
                return 1.5 * (v - v * v * v / 3.0);
            }
            case 3:
                return x >= 0.0 ? 1.0 - std::exp (-x) : -(1.0 - std::exp (x));
            case 4:
                return std::tanh (x + 0.5 * x * x * x);
            default:
                return std::tanh (x);
        }
    };
    const double factor = s.character == 0 ? 0.6 : s.character == 2 ? 1.35 : 1.0;
    // The gain is 32 to the power of factor times drive. With factor 1 a drive of 0.5 gives about
    // 5.66 and a drive of 1 gives 32; a drive of 0 gives 1, so the division by the curve's value
    // at the gain never meets zero.
    const double gain = std::exp (factor * std::log (32.0) * s.drive);
    const double inputGain = std::pow (10.0, s.input / 20.0), outputGain = std::pow (10.0, s.output / 20.0);
    std::vector<double> out (input.size(), 0.0);
    for (size_t n = (size_t) late; n < input.size(); ++n)
    {
        const double dry = input[n - (size_t) late] * inputGain;
        // Dividing by the curve at the full gain brings a dry value of 1 back to 1 whatever the
        // drive, so the drive changes the shape and not the peak of a full-scale signal.
        const double wet = curve (gain * dry) / curve (gain);
        out[n] = (dry + (wet - dry) * s.drive * s.mix) * outputGain;
    }
    return out;
}

TEST (DriveEngine, AtOneTimesTheOutputIsThePlainBaseRatePathAndSwitchingBackMeetsFourTimes)
{
    struct Case
    {
        int type, character;
        double drive, mix;
    };
    const Case cases[] = {
        { 0, 1, 0.25, 1.0 }, { 1, 0, 0.7, 0.6 }, { 2, 2, 0.5, 1.0 }, { 3, 1, 0.9, 0.8 }, { 4, 2, 0.4, 1.0 }
    };
    for (const bool wide : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message()
                          << (wide ? "wide " : "baseline ") << c.type << " " << c.character);
            // The baseline kernels stay in force as long as this object lives, which is one pass
            // of the loop; the optional lets the wide pass go without it.
            std::optional<dsp::simd::ScopedBaselineKernels> baseline;
            if (!wide)
                baseline.emplace();
            DriveSettings s;
            s.driveType = c.type;
            s.character = c.character;
            s.drive = c.drive;
            s.mix = c.mix;
            s.input = 4.0;
            s.output = -3.0;
            s.oversample4x = false;
            auto plain = preparedEngine (s);
            auto fourTimes = s;
            fourTimes.oversample4x = true;
            auto always = preparedEngine (fourTimes), switched = preparedEngine (fourTimes);
            // Four times, then one (faded out by 960), then four again from 2048.
            const int frames = 6000;
            const auto left = sine (frames, 220.0, 0.7), right = sine (frames, 1900.0, 0.4);
            auto plainLeft = left, plainRight = right, alwaysLeft = left, alwaysRight = right;
            auto switchedLeft = left, switchedRight = right;
            for (int at = 0; at < frames; at += 96)
            {
                const int count = std::min (96, frames - at);
                // Settings change only at block starts, so both positions have to be multiples of
                // 96: 5 * 96 = 480 and 21 * 96 = 2016. The flag set below is false at the first
                // and true at the second.
                if (at == 480 || at == 2016)
                {
                    auto next = s;
                    next.oversample4x = at != 480;
                    switched.setSettings (next);
                }
                plain.process (plainLeft.data() + at, plainRight.data() + at, count, false);
                always.process (alwaysLeft.data() + at, alwaysRight.data() + at, count, false);
                switched.process (switchedLeft.data() + at, switchedRight.data() + at, count, false);
            }
            const auto referenceLeft = plainBaseRate (left, s), referenceRight = plainBaseRate (right, s);
            for (int n = 0; n < frames; ++n)
            {
                ASSERT_NEAR (plainLeft[(size_t) n], referenceLeft[(size_t) n], 1e-5) << n;
                ASSERT_NEAR (plainRight[(size_t) n], referenceRight[(size_t) n], 1e-5) << n;
            }
            // Faded to the base rate the switched engine is the plain one; fading back, a blend of
            // the plain one and the one that never left four times; faded back, that one.
            for (int n = 1000; n < 2016; ++n)
                ASSERT_EQ (switchedLeft[(size_t) n], plainLeft[(size_t) n]) << n;
            for (int n = 2016; n < frames; ++n)
            {
                // A blend of two values lies between them, so this holds at each point of the fade
                // without knowing exactly when the fade began.
                const auto [low, high] = std::minmax (plainLeft[(size_t) n], alwaysLeft[(size_t) n]);
                ASSERT_GE (switchedLeft[(size_t) n], low - 1e-6f) << n;
                ASSERT_LE (switchedLeft[(size_t) n], high + 1e-6f) << n;
            }
            // The fade back does not start at once, so 160 samples are allowed for the wait and
            // 480 for the fade itself: from 2656 on, the switched engine must match the one that
            // never left four times.
            for (int n = 2016 + 160 + fadeSamples; n < frames; ++n)
            {
                ASSERT_NEAR (switchedLeft[(size_t) n], alwaysLeft[(size_t) n], 1e-6) << n;
                ASSERT_NEAR (switchedRight[(size_t) n], alwaysRight[(size_t) n], 1e-6) << n;
            }
        }
}

TEST (DriveEngine, AFullDriveShapesOneToOneForEveryCurveAndCharacter)
{
    for (int type = 0; type < 5; ++type)
        for (int character = 0; character < 3; ++character)
            for (const bool fourTimes : { false, true })
            {
                DriveSettings s;
                s.drive = 1.0;
                s.mix = 1.0;
                s.driveType = type;
                s.character = character;
                s.oversample4x = fourTimes;
                auto engine = preparedEngine (s);
                // A constant 1 meets the curve at the gain it is divided by, so the wet value is 1
                // for each of the 30 combinations. Only the last sample is read, long after the
                // start has settled.
                const auto output = render (engine, std::vector<float> (800, 1.0f));
                // The oversampling filters ripple a little on a step; well after it the value is 1.
                EXPECT_NEAR (output.back(), 1.0f, fourTimes ? 1e-4 : 1e-6)
                    << type << " " << character << " " << fourTimes;
            }
}

TEST (DriveEngine, TransistorIsFlatBeyondOneOverTheDriveGain)
{
    DriveSettings s;
    s.drive = 1.0;
    s.driveType = 2;
    s.oversample4x = false;
    // Warm at full drive multiplies by 32.
    for (const double level : { 1.0 / 32.0, 0.1, 0.5, 1.0, 3.0 })
    {
        auto engine = preparedEngine (s);
        const auto output = render (engine, std::vector<float> (200, (float) level));
        EXPECT_NEAR (output.back(), 1.0f, 1e-6) << level;
    }
    auto engine = preparedEngine (s);
    // Just testing the flat part would pass for a hard switch. Half the corner level gives 1.5 *
    // (0.5 - 0.125 / 3) = 0.6875, well below 1.
    EXPECT_LT (render (engine, std::vector<float> (200, 0.5f / 32.0f)).back(), 0.99f);
}

TEST (DriveEngine, ChangingTheCurveBlendsTheTwoCurvesOverTenMilliseconds)
{
    DriveSettings tube;
    tube.drive = 0.6;
    tube.oversample4x = false;
    auto fuzz = tube;
    fuzz.driveType = 4;
    const auto input = sine (2400, 220.0, 0.5);
    auto tubeEngine = preparedEngine (tube), fuzzEngine = preparedEngine (fuzz),
         switching = preparedEngine (tube);
    const auto tubeOut = render (tubeEngine, input), fuzzOut = render (fuzzEngine, input);
    // Has to be a multiple of 64, because the callback sees only the first sample of each block;
    // at any other value the curve would never change.
    constexpr int switchAt = 640;
    const auto output = render (switching, input,
                                [&] (int at, bool&)
                                {
                                    if (at == switchAt)
                                        switching.setSettings (fuzz);
                                });
    int blended = 0;
    for (int n = 0; n < (int) input.size(); ++n)
    {
        // The first sample after the switch already has a share of 1/480 and sample 1119 is the
        // first with a share of 1. The engine's latency does not enter, as the fade is counted in
        // output samples.
        const double expected = std::clamp ((double) (n - switchAt + 1) / fadeSamples, 0.0, 1.0);
        const double difference = fuzzOut[(size_t) n] - tubeOut[(size_t) n];
        // Where the curves nearly meet, dividing by their difference would magnify rounding
        // errors. Those samples are compared by value, the others by their share of the blend.
        if (std::abs (difference) < 0.02)
        {
            ASSERT_NEAR (output[(size_t) n], tubeOut[(size_t) n] + difference * expected, 1e-5) << n;
            continue;
        }
        const double share = (output[(size_t) n] - tubeOut[(size_t) n]) / difference;
        ASSERT_NEAR (share, expected, 1e-3) << n;
        blended += expected > 0.0 && expected < 1.0;
    }
    // Makes sure that more than 120 samples inside the fade were judged by their share; without
    // it, two curves that were almost alike would pass with nothing measured.
    EXPECT_GT (blended, fadeSamples / 4);
}

TEST (DriveEngine, MixDynamicsBringsAConstantHalfAboutEightDecibelsDown)
{
    // 0.5 sits 12 dB above -18 dBFS: 3:1 takes two thirds of it away.
    const double reduced = 0.5 * std::pow (10.0, -7.9588 / 20.0);
    const struct
    {
        // A drop of 7.9588 dB is a factor of 0.4, so full compression brings 0.5 down to 0.2. An
        // amount of 0.5 is the average of both, 0.35, and an amount of 0 leaves 0.5.
        double amount, expected;
    } cases[] = { { 1.0, reduced }, { 0.5, 0.5 * (0.5 + reduced) }, { 0.0, 0.5 } };
    for (const auto& c : cases)
    {
        DriveSettings s;
        s.drive = 0.0;
        s.mixDynamics = c.amount;
        auto engine = preparedEngine (s);
        // Half a second of a constant gives the envelope time to settle before the last sample is
        // read.
        const auto output = render (engine, std::vector<float> (24000, 0.5f));
        EXPECT_NEAR (output.back(), c.expected, 1e-3) << c.amount;
    }
}

TEST (DriveEngine, TheSoftClipperLeavesLowLevelsAloneAndNeverPassesOne)
{
    DriveSettings s;
    s.drive = 0.0;
    s.softClip = true;
    auto quiet = preparedEngine (s);
    const auto input = sine (1200, 300.0, 0.7);
    const auto untouched = render (quiet, input);
    for (int n = late; n < (int) input.size(); ++n)
        ASSERT_NEAR (untouched[(size_t) n], input[(size_t) (n - late)], 1e-6) << n;

    // 24 dB multiplies by about 15.8, which drives the sine far past one. The lower bound below
    // matters too: it shows that the peaks reach the ceiling and are not just turned down.
    s.input = 24.0;
    for (const bool pre : { false, true })
    {
        s.outputPre = pre;
        s.output = pre ? 6.0 : 0.0; // before the clipper the output gain is clipped too
        auto loud = preparedEngine (s);
        float largest = 0.0f;
        for (const float x : render (loud, sine (1200, 300.0, 1.0)))
            largest = std::max (largest, std::abs (x));
        EXPECT_LE (largest, 1.0f) << pre;
        EXPECT_GT (largest, 0.99f) << pre;
    }
}

TEST (DriveEngine, FilterFrequenciesAreKeptBelowFortyFivePercentOfTheRate)
{
    DriveSettings s;
    s.preFilterOn = true;
    s.preFilterFrequency = 20000.0;
    auto engine = preparedEngine (s, 44100.0);
    // A Butterworth high pass is 3 dB down at its own frequency.
    const auto& c = engine.preFilter();
    // The response of a biquad, with c[0] to c[2] above the line and c[3] and c[4] below it after
    // the leading 1. Here z is the delay of one sample, e to the power of -jw.
    const auto magnitude = [&] (double frequency)
    {
        const auto z = std::polar (1.0, -2.0 * M_PI * frequency / 44100.0);
        return std::abs ((c[0] + c[1] * z + c[2] * z * z) / (1.0 + c[3] * z + c[4] * z * z));
    };
    // 45 percent of 44100 is 19845. Had the requested 20000 been used, the filter would be more
    // than 3 dB down at this frequency.
    EXPECT_NEAR (magnitude (19845.0), std::sqrt (0.5), 1e-6);
}

TEST (DriveEngine, AChangeAfterEveryControlHasSettledIsHeard)
{
    // At 8 kHz every glide reaches its resting value well within 20000 samples.
    constexpr double slowRate = 8000.0;
    DriveSettings s;
    s.drive = 0.5;
    s.low = 3.0;
    s.mixDynamics = 0.5;
    s.preFilterOn = s.postFilterOn = true;
    s.postFilterFrequency = 3000.0;
    auto settled = preparedEngine (s, slowRate);
    s.drive = 0.7;
    s.mid = -4.0;
    s.preFilterFrequency = 150.0;
    // A second set of values makes the engine glide before it comes to rest, so the cases start
    // from an engine that has settled after moving and not from a freshly prepared one.
    settled.setSettings (s);
    render (settled, sine (20000, 300.0, 0.5));

    struct Case
    {
        const char* name;
        void (*change) (DriveSettings&);
    };
    const Case cases[] = {
        { "drive", [] (DriveSettings& c) { c.drive = 0.2; } },
        { "drive type", [] (DriveSettings& c) { c.driveType = 2; } },
        { "character", [] (DriveSettings& c) { c.character = 2; } },
        { "pre filter type", [] (DriveSettings& c) { c.preFilterType = 1; } },
        { "post filter type", [] (DriveSettings& c) { c.postFilterType = 0; } },
        { "post filter frequency", [] (DriveSettings& c) { c.postFilterFrequency = 500.0; } },
        { "low", [] (DriveSettings& c) { c.low = -6.0; } },
        { "mix dynamics", [] (DriveSettings& c) { c.mixDynamics = 0.0; } },
        { "soft clip", [] (DriveSettings& c) { c.softClip = true; } },
        { "oversampling", [] (DriveSettings& c) { c.oversample4x = false; } },
        { "output", [] (DriveSettings& c) { c.output = -6.0; } },
        { "mix", [] (DriveSettings& c) { c.mix = 0.5; } },
        { "input", [] (DriveSettings& c) { c.input = -6.0; } },
        { "mid", [] (DriveSettings& c) { c.mid = 0.0; } },
        { "pre filter on", [] (DriveSettings& c) { c.preFilterOn = false; } },
        { "post filter on", [] (DriveSettings& c) { c.postFilterOn = false; } },
        { "pre filter frequency", [] (DriveSettings& c) { c.preFilterFrequency = 400.0; } },
    };
    const auto signal = sine (2000, 700.0, 0.9);
    // Copying the engine copies its whole state, so the reference and each case go on from the
    // same moment and can differ only through the change.
    auto unchanged = settled;
    const auto reference = render (unchanged, signal);
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.name);
        auto changed = settled;
        auto next = s;
        item.change (next);
        changed.setSettings (next);
        const auto output = render (changed, signal);
        double difference = 0.0;
        // Skips the first 1000 samples, 125 ms at 8 kHz, so the change must last and not only show
        // while its switch fades.
        for (size_t i = 1000; i < output.size(); ++i)
            difference = std::max (difference, (double) std::abs (output[i] - reference[i]));
        // A change that went unheard would leave every sample as it was.
        EXPECT_GT (difference, 1e-6);
    }
}

TEST (DriveEngine, SettingsAreSanitised)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    DriveSettings s;
    // Two rules are mixed here. A value that is not finite falls back to its default, so an
    // infinite mixDynamics becomes 0 and not its maximum; a finite value out of range moves to the
    // nearest limit, so a mix of 3 becomes 1.
    s.drive = nan;
    s.mix = 3.0;
    s.output = -inf;
    s.input = 99.0;
    s.low = -40.0;
    s.mixDynamics = inf;
    s.preFilterFrequency = 5.0;
    s.postFilterFrequency = nan;
    DriveEngine engine;
    engine.setSettings (s);
    const auto& t = engine.settings();
    EXPECT_EQ (t.drive, 0.25);
    EXPECT_EQ (t.mix, 1.0);
    EXPECT_EQ (t.output, 0.0);
    EXPECT_EQ (t.input, 24.0);
    EXPECT_EQ (t.low, -12.0);
    EXPECT_EQ (t.mixDynamics, 0.0);
    EXPECT_EQ (t.preFilterFrequency, 20.0);
    EXPECT_EQ (t.postFilterFrequency, 12000.0);

    // The rate follows the same rules: NaN gives 48000 and a rate that is too high gives the top
    // limit.
    engine.prepare (nan);
    EXPECT_EQ (engine.sampleRate(), 48000.0);
    engine.prepare (1.0e7);
    EXPECT_EQ (engine.sampleRate(), 384000.0);
}

TEST (DriveEngine, NonFiniteInputIsSilenceAndLeavesNoTrace)
{
    DriveSettings s;
    s.low = 6.0;
    s.mixDynamics = 0.5;
    s.postFilterOn = true;
    auto engine = preparedEngine (s);
    std::vector<float> input (600, 0.25f);
    // The filters and the envelope remember earlier samples, so one bad value that got into them
    // would spoil all that follow. The 548 samples after the two bad ones would show it.
    input[50] = std::numeric_limits<float>::quiet_NaN();
    input[51] = std::numeric_limits<float>::infinity();
    for (const float x : render (engine, input))
        ASSERT_TRUE (std::isfinite (x));
}

TEST (DriveEngine, MonoBlocksLeaveTheSecondChannelAsItWas)
{
    // Unlinked, with the compressor working, a right channel that sat out mono blocks goes on as a
    // fresh one; a whole number of filter periods keeps both engines in the same phase.
    DriveSettings s;
    s.mixDynamics = 1.0;
    s.stereoLink = false;
    auto played = preparedEngine (s), fresh = preparedEngine (s);
    // The output is not used; the run is only there to give the left channel a history while the
    // right one sits out.
    render (played, sine (1024, 220.0, 0.5));
    auto left = sine (512, 330.0, 0.5), right = sine (512, 440.0, 0.5);
    auto freshLeft = left, freshRight = right;
    played.process (left.data(), right.data(), 512, false);
    fresh.process (freshLeft.data(), freshRight.data(), 512, false);
    // Only the right channels are compared. The left ones have different histories, and with the
    // link off those must not reach the right.
    EXPECT_EQ (right, freshRight);
}

TEST (DriveEngine, HostBypassIsTheUntouchedInputLateBy32)
{
    DriveSettings s;
    s.input = 24.0;
    s.low = 6.0;
    s.softClip = true;
    auto engine = preparedEngine (s);
    const auto input = sine (1500, 500.0, 0.5);
    // Bypass is on from the first block and must hold at once, with no fade from the processed
    // sound. The comparison is exact, so the gain, the tone and the clipper may not touch the
    // signal.
    const auto output = render (
        engine, input, [] (int, bool&) {}, true);
    for (int n = 0; n < (int) input.size(); ++n)
        ASSERT_EQ (output[(size_t) n], n < late ? 0.0f : input[(size_t) (n - late)]) << n;
}

TEST (DriveEngine, BypassBlendsLinearlyOverTenMillisecondsBothWays)
{
    DriveSettings s;
    s.input = 24.0;
    const auto input = sine (4096, 700.0, 0.5);
    auto reference = preparedEngine (s), switching = preparedEngine (s);
    const auto processed = render (reference, input);
    // Both are multiples of 64, 16 and 40 blocks in, because bypass is handed over once per block.
    constexpr int onAt = 1024, offAt = 2560;
    // Stereo, so both channels share the blend.
    auto left = input, right = input;
    for (int at = 0; at < (int) input.size(); at += 64)
        switching.process (left.data() + at, right.data() + at, 64, at >= onAt && at < offAt);
    for (int n = late; n < (int) input.size(); ++n)
    {
        // Going in, the share is 1/480 at 1024 and reaches 1 at 1503; coming out, it falls from
        // 2560 and is 0 at 3039. The processed side comes from an engine that was never bypassed,
        // so the switching one must keep its state running underneath.
        const double bypassed = n < offAt
                                    ? std::clamp ((double) (n - onAt + 1) / fadeSamples, 0.0, 1.0)
                                    : std::clamp (1.0 - (double) (n - offAt + 1) / fadeSamples, 0.0, 1.0);
        const double dry = input[(size_t) (n - late)];
        const double expected = processed[(size_t) n] + (dry - processed[(size_t) n]) * bypassed;
        ASSERT_NEAR (left[(size_t) n], expected, 1e-5) << n;
        ASSERT_EQ (left[(size_t) n], right[(size_t) n]) << n;
    }
}

/** Tone, dynamics, the clipper and both filters on. */
DriveSettings everythingOn (double drive, double mixDynamics)
{
    DriveSettings s;
    s.drive = drive;
    s.low = 3.0;
    s.mid = -2.0;
    s.high = 4.0;
    s.mixDynamics = mixDynamics;
    s.softClip = s.preFilterOn = s.postFilterOn = true;
    return s;
}

/** Stereo then mono runs in uneven blocks, both channels' outputs in a row, while every control
    glides, every switch ramps and the curves morph, bypass included; a NaN, and with infinities set
    an infinite sample on each processed side, in the input. */
std::vector<float> renderedScenes (bool infinities)
{
    struct Change
    {
        int at;
        void (*apply) (DriveSettings&);
    };
    // Each entry alters the settings left by the ones before it, so the order of the table is part
    // of the signal.
    const Change changes[] = {
        { 300, [] (DriveSettings& s) { s.driveType = 4; } },
        { 700, [] (DriveSettings& s) { s.character = 2, s.drive = 0.9; } },
        { 1100, [] (DriveSettings& s) { s.oversample4x = false, s.outputPre = true; } },
        { 1500, [] (DriveSettings& s) { s.driveType = 2, s.softClip = false, s.stereoLink = false; } },
        { 1900,
          [] (DriveSettings& s) { s.oversample4x = true, s.preFilterOn = false, s.postFilterType = 2; } },
        { 2300,
          [] (DriveSettings& s) { s.driveType = 3, s.character = 0, s.input = 12.0, s.output = -6.0; } },
        { 2700, [] (DriveSettings& s) { s.driveType = 1, s.low = -4.0, s.mid = 0.0, s.high = 0.0; } },
        { 3300, [] (DriveSettings& s) { s.mixDynamics = 0.0, s.mix = 0.4, s.postFilterOn = false; } },
    };
    // Seven sizes that share no rhythm with the changes, from a single sample to 512, so ramps are
    // cut at many different places.
    const int sizes[] = { 1, 37, 64, 100, 512, 3, 200 };
    std::vector<float> outputs;
    for (const bool stereo : { true, false })
    {
        auto s = everythingOn (0.5, 0.6);
        s.input = 6.0;
        auto engine = preparedEngine (s);
        auto left = sine (4000, 220.0, 0.8), right = sine (4000, 1700.0, 0.3);
        left[999] = std::numeric_limits<float>::quiet_NaN();
        if (infinities)
        {
            // The mono run leaves its right input as it was, so only a processed side takes one.
            left[1777] = -std::numeric_limits<float>::infinity();
            if (stereo)
                right[3111] = std::numeric_limits<float>::infinity();
        }
        for (int at = 0, block = 0; at < (int) left.size(); ++block)
        {
            // A change takes effect at the start of the block that contains it. The block from 202
            // to 713 holds the changes at 300 and 700, so both apply from sample 202, in table
            // order.
            for (const auto& change : changes)
                if (change.at >= at && change.at < at + sizes[block % 7])
                {
                    change.apply (s);
                    engine.setSettings (s);
                }
            const int count = std::min (sizes[block % 7], (int) left.size() - at);
            const bool bypassed = at >= 2000 && at < 2600;
            engine.process (left.data() + at, stereo ? right.data() + at : nullptr, count, bypassed);
            at += count;
        }
        // The right channel is added in the mono run too. It should still hold its input there, so
        // a stray write to it would show in the result.
        for (const auto* channel : { &left, &right })
            outputs.insert (outputs.end(), channel->begin(), channel->end());
    }
    return outputs;
}

/** A linked stereo pair after a stretch unlinked, so that its channels' envelopes differ when the
    link comes back: both channels in a row. */
std::vector<float> relinkedPair()
{
    DriveSettings s;
    s.mixDynamics = 1.0;
    s.stereoLink = false;
    auto engine = preparedEngine (s);
    // The levels are far apart so that the two envelopes are too, and the return of the link at
    // 1500 has a real difference to deal with.
    auto left = sine (3000, 220.0, 0.9), right = sine (3000, 1700.0, 0.1);
    for (int at = 0; at < (int) left.size(); at += 100)
    {
        if (at == 1500)
        {
            s.stereoLink = true;
            engine.setSettings (s);
        }
        engine.process (left.data() + at, right.data() + at, 100, false);
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

/** An FNV-1a hash of every output sample's bits. */
std::uint64_t hashOf (const std::vector<float>& samples)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (const float sample : samples)
    {
        std::uint32_t bits = 0;
        // Works on the bits and not the values, so even a zero that changes its sign alters the
        // hash. The order of the samples counts as well.
        std::memcpy (&bits, &sample, sizeof (bits));
        hash = (hash ^ bits) * 1099511628211ull;
    }
    return hash;
}

TEST (DriveEngine, OutputKeepsItsBitsWithEitherKernel)
{
    // The scenes pinned since the switch back to four times waits for the oversampler's rings to
    // fill (the same bits as before up to that switch); the relinked pair from before linked
    // channels shared their compressor gains. The baseline scenes were pinned again when the filters
    // moved onto the shared designs: one sample of the 22000 moved by one step of a float.
    struct Pinned
    {
        bool wide;
        std::uint64_t scenes, relinked;
    };
    for (const auto& pinned : { Pinned { true, 2594571253576025702ull, 5480300076871994341ull },
                                Pinned { false, 13387624188586344346ull, 2399066546838628416ull } })
    {
        SCOPED_TRACE (pinned.wide ? "wide" : "baseline");
        std::optional<dsp::simd::ScopedBaselineKernels> baseline;
        if (!pinned.wide)
            baseline.emplace();
        // The hashes cover the test signals as much as the engine: changing a scene, a block size
        // or the order of the outputs changes them too. A mismatch says that something moved, not
        // where or by how much.
        EXPECT_EQ (hashOf (renderedScenes (false)), pinned.scenes);
        EXPECT_EQ (hashOf (relinkedPair()), pinned.relinked);
    }
}

/** Stereo then mono, every other control settled, so the curves morph over long stretches of
    frames: each type after each, a change of character among them, in uneven blocks. */
std::vector<float> settledMorphs()
{
    const int types[] = { 4, 0, 1, 0, 2, 4, 3, 4, 0 };
    const int sizes[] = { 512, 37, 3, 100, 64 };
    std::vector<float> outputs;
    for (const bool stereo : { true, false })
    {
        auto s = everythingOn (0.6, 0.5);
        auto engine = preparedEngine (s);
        auto left = sine (600 * 10, 220.0, 0.8), right = sine (600 * 10, 1700.0, 0.3);
        for (int at = 0, block = 0; at < (int) left.size(); ++block)
        {
            // The last term ends a block at each multiple of 600, so the changes fall exactly
            // there. The first segment runs as 512, 37, 3 and then 48 of the next 100.
            const int count = std::min ({ sizes[block % 5], (int) left.size() - at, 600 - at % 600 });
            if (at % 600 == 0 && at > 0)
            {
                // The first segment keeps the default type; the nine entries then start at 600,
                // 1200 and so on. As 600 is longer than the fade of 480, each morph ends before
                // the next begins.
                s.driveType = types[at / 600 - 1];
                // The character differs for the one segment from 3600 to 4199, so it morphs once
                // on the way in and once on the way back.
                s.character = at == 600 * 6 ? 2 : 1;
                engine.setSettings (s);
            }
            engine.process (left.data() + at, stereo ? right.data() + at : nullptr, count, false);
            at += count;
        }
        outputs.insert (outputs.end(), left.begin(), left.end());
        if (stereo)
            outputs.insert (outputs.end(), right.begin(), right.end());
    }
    return outputs;
}

TEST (DriveEngine, TheWideKernelStaysWithinAMillionthOfFullScaleOfTheBaseline)
{
    // Without these instructions both runs would use the baseline kernels and the comparison would
    // prove nothing.
    if (!dsp::simd::hasAvx2Fma())
        GTEST_SKIP() << "no AVX2 with FMA here";
    const auto scenes = []
    {
        auto outputs = renderedScenes (true), morphs = settledMorphs();
        outputs.insert (outputs.end(), morphs.begin(), morphs.end());
        return outputs;
    };
    const auto wide = scenes();
    // The function is called on the spot, so the baseline kernels are in force only while this
    // second set is rendered.
    const auto baseline = [&]
    {
        const dsp::simd::ScopedBaselineKernels scope;
        return scenes();
    }();
    ASSERT_EQ (wide.size(), baseline.size());
    double largest = 0.0;
    for (std::size_t i = 0; i < wide.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (wide[i])) << i;
        largest = std::max (largest, std::abs ((double) wide[i] - baseline[i]));
    }
    // The single-precision curves are within 3e-7 of the double ones; -120 dB leaves room for the
    // filters and gains after them, and is far below any broken lane, blend or tap.
    EXPECT_LE (largest, 1e-6);
}

TEST (DriveEngine, ProcessingAllocatesNothing)
{
    DriveSettings s;
    s.low = 3.0;
    s.mixDynamics = 0.7;
    s.preFilterOn = s.postFilterOn = s.softClip = true;
    auto engine = preparedEngine (s);
    auto left = sine (512, 300.0, 0.5), right = left;
    // Opened after the engine and buffers exist, so their own allocations are not counted, only
    // what happens while settings change and blocks run.
    const testing::CountingScope scope;
    for (int block = 0; block < 8; ++block)
    {
        // Eight blocks reach all five curves, a switch of oversampling at each block, mono at
        // blocks 0, 3 and 6, and bypass at block 5.
        s.driveType = block % 5;
        s.oversample4x = block % 2 == 0;
        engine.setSettings (s);
        engine.process (left.data(), block % 3 == 0 ? nullptr : right.data(), 512, block == 5);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::drive
