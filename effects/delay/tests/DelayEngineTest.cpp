/*
 * Runs audio through the delay engine directly and checks the samples that come out, often as an
 * impulse whose echoes can be located to the sample. echoesOnly strips the settings down to bare
 * repeats, impulseResponse plays a click through a fresh engine, and soundingSamples turns the
 * result into indexes. Other tests run two engines side by side and compare them. The usual order
 * is setSettings, prepare, then processBlock, which works in place, so buffers are copied or
 * refilled before they serve again.
 */
#include "effects/delay/DelayEngine.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace corvane::delay
{
namespace
{
// 48 samples make a millisecond, so round delays land on whole samples: 50 ms is 2400 and 100 ms
// is 4800.
constexpr double rate = 48000.0;

/** Echoes only, straight through: no dry, no feedback filter, no modulation. */
Settings echoesOnly (double timeMs)
{
    Settings s;
    s.time = timeMs;
    s.outputMode = wetOnlyOutput;
    s.filterOn = false;
    s.modOn = false;
    return s;
}

struct Response
{
    std::vector<float> left, right;
};

/** The engine's answer to an impulse on the chosen sides at sample 0. */
Response impulseResponse (const Settings& settings, int length, bool left = true, bool right = true)
{
    Engine engine;
    // Set before prepare, so the engine starts on these values. Set afterwards they would be
    // glided to, and early echoes would miss their exact positions and levels.
    engine.setSettings (settings);
    engine.prepare (rate, 512);
    Response response { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    response.left[0] = left ? 1.0f : 0.0f;
    response.right[0] = right ? 1.0f : 0.0f;
    engine.processBlock (response.left.data(), response.right.data(), length);
    return response;
}

/** Samples louder than 1e-6, by index. */
std::vector<int> soundingSamples (const std::vector<float>& samples)
{
    std::vector<int> indexes;
    // The threshold skips rounding residue, so a list compared with EXPECT_EQ fails on an echo
    // that is missing, extra or one sample off.
    for (int i = 0; i < (int) samples.size(); ++i)
        if (std::abs (samples[(size_t) i]) > 1e-6f)
            indexes.push_back (i);
    return indexes;
}

// Exact equality: no gain, mix or width may touch the input until prepare has run.
TEST (DelayEngine, BeforePrepareTheAudioPassesThrough)
{
    Engine engine;
    const auto frame = engine.processSample (0.25f, -0.5f);
    EXPECT_EQ (frame.left, 0.25f);
    EXPECT_EQ (frame.right, -0.5f);
}

// The default taps sit at quarters of the delay, so 4800 samples give 1200, 2400, 3600 and 4800,
// and each tap's gain is 1 / tapCount. Without a pattern tapCount is ignored, and one echo of gain
// 1 comes at the full 4800.
TEST (DelayEngine, WithoutFeedbackEachSoundingTapEchoesOnce)
{
    struct Case
    {
        const char* what;
        bool pattern;
        int tapCount;
        std::vector<int> echoes; // samples at 100 ms = 4800
        float gain;
    };
    const Case cases[] = {
        { "no pattern: tap 1 at the whole delay", false, 4, { 4800 }, 1.0f },
        { "three taps of four", true, 3, { 1200, 2400, 3600 }, 1.0f / 3.0f },
        { "all four", true, 4, { 1200, 2400, 3600, 4800 }, 0.25f },
        { "one tap", true, 1, { 1200 }, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto settings = echoesOnly (100.0);
        settings.feedbackOn = false;
        settings.pattern = c.pattern;
        settings.tapCount = c.tapCount;
        const auto response = impulseResponse (settings, 20000);
        EXPECT_EQ (soundingSamples (response.left), c.echoes);
        EXPECT_EQ (soundingSamples (response.right), c.echoes);
        for (const int at : c.echoes)
            EXPECT_NEAR (response.left[(size_t) at], c.gain, 1e-6f) << at;
    }
}

// The impulse enters on the left alone, so whatever sounds on the right has crossed over. Levels
// halve per pass: 1 at 2400, 0.5 at 4800, 0.25 at 7200. With ping-pong the 0.5 is on the right and
// the 0.25 is back on the left.
TEST (DelayEngine, PingPongFeedsEachLineFromTheOtherSidesRepeat)
{
    for (const bool pingPong : { false, true })
    {
        SCOPED_TRACE (pingPong ? "ping-pong" : "straight");
        auto settings = echoesOnly (50.0); // 2400 samples
        settings.feedback = 0.5;
        settings.pingPong = pingPong;
        const auto response = impulseResponse (settings, 7300, true, false);
        EXPECT_NEAR (response.left[2400], 1.0f, 1e-6f);
        EXPECT_EQ (response.right[2400], 0.0f);
        // The second repeat comes back from the line it was fed into.
        EXPECT_NEAR (response.left[4800], pingPong ? 0.0f : 0.5f, 1e-6f);
        EXPECT_NEAR (response.right[4800], pingPong ? 0.5f : 0.0f, 1e-6f);
        EXPECT_NEAR (response.left[7200], 0.25f, 1e-6f); // back on the left after two crossings
        EXPECT_NEAR (response.right[7200], 0.0f, 1e-6f);
    }
}

// Shaping belongs to the feedback path: the echo at 2400 must equal the input in each case, and
// the change may first appear in the repeat at 4800.
TEST (DelayEngine, TheFirstEchoIsCleanAndLaterRepeatsAreShaped)
{
    struct Case
    {
        const char* what;
        std::function<void (Settings&)> change;
    };
    const Case cases[] = {
        { "band filter", [] (Settings& s) { s.filterOn = true, s.highCut = 1500.0, s.lowCut = 300.0; } },
        { "damping", [] (Settings& s) { s.damping = 0.6; } },
        { "saturation", [] (Settings& s) { s.satOn = true, s.drive = 0.9; } },
        { "shift", [] (Settings& s) { s.shift = 7.0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto settings = echoesOnly (50.0);
        settings.feedback = 0.5;
        c.change (settings);
        const auto response = impulseResponse (settings, 4900);
        EXPECT_NEAR (response.left[2400], 1.0f, 1e-6f);
        EXPECT_EQ (soundingSamples (response.left).front(), 2400);
        // Unshaped, the second repeat would be a lone 0.5 at 4800.
        EXPECT_GT (std::abs (response.left[4800] - 0.5f), 0.02f);
    }
}

// At sample 0 no echo has arrived, so the left output is the dry part alone: 0.7 under the default
// mix. Wet only gives 0, and mono averages 0.7 with the silent right side to 0.35.
TEST (DelayEngine, WetOnlyDropsTheDryAndMonoGivesEqualSides)
{
    Settings settings;
    // Offset, ping-pong and a one-sided impulse make the sides differ, so their equality in mono
    // mode proves the averaging.
    settings.offset = 7.0;
    settings.pingPong = true;
    for (const int mode : { normalOutput, wetOnlyOutput, monoOutput })
    {
        SCOPED_TRACE (mode);
        settings.outputMode = mode;
        const auto response = impulseResponse (settings, 40000, true, false);
        EXPECT_NEAR (response.left[0],
                     mode == normalOutput ? 0.7f
                     : mode == monoOutput ? 0.35f
                                          : 0.0f,
                     1e-6f);
        if (mode == monoOutput)
            EXPECT_EQ (response.left, response.right);
        else
            EXPECT_NE (response.left, response.right);
    }
}

TEST (DelayEngine, BaseDelayFromTimeOrTempo)
{
    struct Case
    {
        bool sync;
        double time, tempo;
        int division, feel;
        double expectedMs;
    };
    // A quarter note, division 3, lasts 60000 / tempo ms; feel 1 multiplies by 3/2 and feel 2 by
    // 2/3. At 300 BPM a quarter is 200 ms, division 0 an eighth of that, 25 ms, and feel 2 makes
    // it 50/3. At 30 BPM division 5 is 8000 ms, and feel 1 would give 12000, which is held to
    // 8000. A NaN time falls back to 375 ms, an infinite tempo to 120 BPM.
    const Case cases[] = {
        { false, 250.0, 120.0, 3, 0, 250.0 },
        { false, std::numeric_limits<double>::quiet_NaN(), 120.0, 3, 0, 375.0 },
        { false, 20000.0, 120.0, 3, 0, 8000.0 },
        { true, 375.0, 120.0, 3, 0, 500.0 },
        { true, 375.0, 300.0, 0, 2, 50.0 / 3.0 },
        { true, 375.0, 30.0, 5, 1, 8000.0 },
        { true, 375.0, 90.0, 2, 1, 500.0 },
        { true, 375.0, std::numeric_limits<double>::infinity(), 3, 0, 500.0 },
    };
    for (const auto& c : cases)
    {
        Settings settings;
        settings.sync = c.sync;
        settings.time = c.time;
        settings.tempo = c.tempo;
        settings.division = c.division;
        settings.feel = c.feel;
        Engine engine;
        engine.setSettings (settings);
        EXPECT_NEAR (engine.baseDelayMs(), c.expectedMs, 1e-9) << c.time << " ms, " << c.tempo << " BPM";
    }
}

// Cut frequencies are limited to 0.45 of the sample rate: 21600 Hz at 48000, so 20000 passes, but
// 14400 Hz at 32000.
TEST (DelayEngine, TheSameSettingsAfterANewRateAreSanitisedForIt)
{
    Settings settings;
    settings.highCut = 20000.0;
    settings.lowCut = 19000.0;
    Engine engine;
    engine.setSettings (settings);
    engine.prepare (48000.0, 512);
    engine.setSettings (settings);
    EXPECT_EQ (engine.settings().highCut, 20000.0);
    engine.prepare (32000.0, 512);
    EXPECT_EQ (engine.settings().highCut, 0.45 * 32000.0);
    // These settings equal those of the last call, so a shortcut for unchanged input must not
    // bring back values limited for the old rate. lowCut is held down too, from 19000 to 14400.
    engine.setSettings (settings);
    EXPECT_EQ (engine.settings().highCut, 0.45 * 32000.0);
    EXPECT_EQ (engine.settings().lowCut, 0.45 * 32000.0);
}

// 8000 ms is 384000 samples, and the offset pushes the right side further still. The line holds
// 384004 samples, so the read is held at 384002, two short of its length. A read that ran past the
// end would put the echo at another index.
TEST (DelayEngine, TheLongestDelayReadsTheRightLineAtItsEnd)
{
    auto settings = echoesOnly (8000.0);
    settings.offset = 100.0;
    settings.feedbackOn = false;
    Engine engine;
    engine.setSettings (settings);
    engine.prepare (rate, 512);
    const auto length = (int) engine.lineLength();
    EXPECT_EQ (length, 8 * 48000 + 4);
    std::vector<float> left ((size_t) length), right ((size_t) length);
    right[0] = 1.0f;
    engine.processBlock (left.data(), right.data(), length);
    EXPECT_EQ (soundingSamples (right), std::vector<int> { length - 2 });
}

// 5 ms is 240 samples, so 4800 samples go round the line twenty times at 0.95 feedback with an
// input of 1000 on top. What is written must stop at 32, with its sign kept.
TEST (DelayEngine, LinesHoldNoMoreThan32AndNaNLeavesNoTrace)
{
    Settings settings;
    settings.feedback = 0.95;
    settings.filterOn = false;
    settings.time = 5.0;
    Engine engine;
    engine.setSettings (settings);
    engine.prepare (rate, 512);
    std::vector<float> left (4800, 1000.0f), right (4800, -1000.0f);
    engine.processBlock (left.data(), right.data(), 4800);
    EXPECT_EQ (engine.lastWritten (0), 32.0f);
    EXPECT_EQ (engine.lastWritten (1), -32.0f);

    std::fill (left.begin(), left.end(), std::numeric_limits<float>::quiet_NaN());
    std::fill (right.begin(), right.end(), std::numeric_limits<float>::infinity());
    engine.processBlock (left.data(), right.data(), 512);
    // The buffers hold output by now, so they are filled anew with plain values. A NaN or infinity
    // kept in a line or a filter state would go on circulating and be caught in these 4800
    // samples.
    std::fill (left.begin(), left.end(), 0.1f);
    std::fill (right.begin(), right.end(), 0.1f);
    engine.processBlock (left.data(), right.data(), 4800);
    for (size_t i = 0; i < left.size(); ++i)
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;
}

// With a null right pointer the one channel feeds both inputs and receives the mean of both
// outputs. The 3 ms offset makes the sides differ, so returning just one of them would fail.
TEST (DelayEngine, AMonoBlockIsTheAverageOfBothSides)
{
    Settings settings;
    settings.offset = 3.0;
    settings.modDepth = 4.0;
    Engine stereo, mono;
    for (auto* engine : { &stereo, &mono })
    {
        engine->setSettings (settings);
        engine->prepare (rate, 512);
    }
    std::vector<float> samples (6000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (float) std::sin ((double) i * 0.01) * 0.5f;
    auto left = samples, right = samples;
    stereo.processBlock (left.data(), right.data(), (int) samples.size());
    mono.processBlock (samples.data(), nullptr, (int) samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ (samples[i], (left[i] + right[i]) * 0.5f) << i;
}

// Compares processBlock with processSample for exact equality, with both kernel choices, in stereo
// and mono, over twelve settings changes: 48 runs in all.
TEST (DelayEngine, BlocksGiveWhatSampleStepsGive)
{
    struct Case
    {
        const char* what;
        std::function<void (Settings&)> change; // made after 4000 samples; glides settle within 50000
    };
    const Case cases[] = {
        { "defaults", [] (Settings&) {} },
        { "pattern, ping-pong and width",
          [] (Settings& s) { s.pattern = s.pingPong = s.widthOn = true, s.tapCount = 3, s.offset = -40.0; } },
        { "damping, a shift and no filter",
          [] (Settings& s) { s.damping = 0.4, s.shift = 5.0, s.filterOn = false; } },
        { "wet only and a shift that ends",
          [] (Settings& s) { s.outputMode = wetOnlyOutput, s.shift = 0.0; } },
        { "mono output and gains",
          [] (Settings& s) { s.outputMode = monoOutput, s.masterGain = 6.0, s.outputGain = -3.0; } },
        { "a delay shorter than a run",
          [] (Settings& s) { s.time = 1.0, s.feedback = 0.9, s.offset = 0.5; } },
        { "the longest delay", [] (Settings& s) { s.time = 8000.0, s.offset = 100.0; } },
        { "synced, modulated time", [] (Settings& s) { s.sync = true, s.modDepth = 3.0, s.division = 0; } },
        { "filter modulation", [] (Settings& s) { s.modTarget = modulatesFilter, s.modShape = 3; } },
        { "saturation and ducking", [] (Settings& s) { s.satOn = s.duckOn = true; } },
        { "feedback off", [] (Settings& s) { s.feedbackOn = false, s.time = 20.0; } },
        { "delays between samples",
          [] (Settings& s) { s.time = 33.337, s.offset = -0.01, s.pattern = true; } },
    };
    std::vector<float> left (64000), right (64000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = (float) std::sin ((double) i * 0.013) * 0.6f;
        right[i] = (float) std::sin ((double) i * 0.029 + 1.0) * 0.4f;
    }
    left[1000] = std::numeric_limits<float>::quiet_NaN();
    // In mono runs the right vectors are not processed and keep this value. Infinity equals
    // itself, so the final comparison still holds; a NaN here would make it fail.
    right[2000] = std::numeric_limits<float>::infinity();
    for (size_t i = 30000; i < 30100; ++i) // lines held at +-32
        left[i] = right[i] = i % 2 == 0 ? 900.0f : -700.0f;
    // Then silence, so that filter states fade until they are flushed to 0.
    std::fill (left.begin() + 36000, left.end(), 0.0f);
    std::fill (right.begin() + 36000, right.end(), 0.0f);
    for (const bool baseline : { false, true })
        for (const bool stereo : { true, false })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (std::string (c.what) + (stereo ? ", stereo" : ", mono") +
                              (baseline ? ", baseline" : ""));
                // The optional lets this object be made conditionally and still live to the end of
                // the case. It comes before the engines, so the choice of kernels is in place when
                // they are prepared.
                std::optional<dsp::simd::ScopedBaselineKernels> plainKernels;
                if (baseline)
                    plainKernels.emplace();
                Settings settings;
                settings.time = 90.0;
                settings.shift = -3.0;
                Engine blocked, stepped;
                for (auto* engine : { &blocked, &stepped })
                {
                    engine->setSettings (settings);
                    engine->prepare (rate, 512);
                }
                c.change (settings);
                auto blockLeft = left, blockRight = right;
                auto stepLeft = left, stepRight = right;
                // From a single sample to 2048, four times the 512 given to prepare, so block
                // edges fall at irregular places.
                const int sizes[] = { 512, 64, 1, 300, 2048 };
                size_t start = 0;
                for (int n = 0; start < left.size(); ++n)
                {
                    const auto count = std::min ((size_t) sizes[n % 5], left.size() - start);
                    // True for one block, the one that holds sample 4000. With these sizes it
                    // starts at 3802, and both engines change there, since blocked can take new
                    // settings only between blocks.
                    if (start <= 4000 && 4000 < start + count)
                        for (auto* engine : { &blocked, &stepped })
                            engine->setSettings (settings);
                    blocked.processBlock (blockLeft.data() + start,
                                          stereo ? blockRight.data() + start : nullptr, (int) count);
                    for (auto i = start; i < start + count; ++i)
                    {
                        // Mono is rebuilt by hand: the same sample on both sides, then the mean of
                        // the frame. stepRight keeps its input, as blockRight does when a null
                        // pointer is passed.
                        const auto frame =
                            stepped.processSample (stepLeft[i], stereo ? stepRight[i] : stepLeft[i]);
                        stepLeft[i] = stereo ? frame.left : (frame.left + frame.right) * 0.5f;
                        stepRight[i] = stereo ? frame.right : stepRight[i];
                    }
                    start += count;
                }
                // NaN is unequal to itself, so this also fails if both paths let the same NaN
                // through. The lastWritten checks below go further and compare what went into the
                // lines.
                ASSERT_EQ (blockLeft, stepLeft);
                ASSERT_EQ (blockRight, stepRight);
                EXPECT_EQ (blocked.lastWritten (0), stepped.lastWritten (0));
                EXPECT_EQ (blocked.lastWritten (1), stepped.lastWritten (1));
            }
}

// Two engines hear the same input and differ in one setting from sample 2000 on. An engine that
// has settled on constant values must still take up a late change; otherwise the outputs would be
// equal.
TEST (DelayEngine, ASettingChangedOnceSteadyStillGlides)
{
    struct Case
    {
        const char* what;
        std::function<void (Settings&)> change;
    };
    const Case cases[] = {
        { "mix", [] (Settings& s) { s.mix = 0.8; } },
        { "feedback", [] (Settings& s) { s.feedback = 0.7; } },
        { "feedback switch", [] (Settings& s) { s.feedbackOn = false; } },
        { "low cut", [] (Settings& s) { s.lowCut = 900.0; } },
        { "master gain", [] (Settings& s) { s.masterGain = -6.0; } },
        { "output gain", [] (Settings& s) { s.outputGain = 4.0; } },
        { "width", [] (Settings& s) { s.width = 0.2; } },
        { "damping", [] (Settings& s) { s.damping = 0.8; } },
        { "time", [] (Settings& s) { s.time = 12.0; } },
        { "offset", [] (Settings& s) { s.offset = 3.0; } },
        { "tap count", [] (Settings& s) { s.tapCount = 2; } },
        { "ping-pong", [] (Settings& s) { s.pingPong = true; } },
    };
    std::vector<float> input (3000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float) std::sin ((double) i * 0.05) * (float) std::sin ((double) i * 0.0071);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Settings settings;
        settings.time = 20.0;
        settings.offset = 1.0;
        // On from the start, so that the width and tap count cases have something to act on.
        settings.widthOn = settings.pattern = true;
        Engine changed, kept;
        std::vector<float> outputs[2][2];
        for (auto* engine : { &changed, &kept })
        {
            engine->setSettings (settings);
            engine->prepare (rate, 512);
            auto& out = outputs[engine == &changed ? 0 : 1];
            out[0] = out[1] = input;
            engine->processBlock (out[0].data(), out[1].data(), 2000);
        }
        // kept is given its old settings again, so both engines get a call at the same moment and
        // the changed value alone separates them.
        kept.setSettings (settings);
        c.change (settings);
        changed.setSettings (settings);
        for (auto* engine : { &changed, &kept })
        {
            auto& out = outputs[engine == &changed ? 0 : 1];
            engine->processBlock (out[0].data() + 2000, out[1].data() + 2000, 1000);
        }
        EXPECT_NE (outputs[0][0], outputs[1][0]);
    }
}

// All 36 combinations of shape, target and character run at 0.95 feedback. 30 ms is 1440 samples,
// so 24000 samples give an unstable loop some sixteen repeats in which to build up.
TEST (DelayEngine, EveryModuleAndShapeStaysFinite)
{
    for (int shape = 0; shape < 4; ++shape)
        for (int target = 0; target < 3; ++target)
            for (int character = 0; character < 3; ++character)
            {
                Settings settings;
                settings.modShape = shape;
                settings.modTarget = target;
                settings.character = character;
                settings.modDepth = 10.0;
                settings.modRate = 10.0;
                settings.satOn = settings.duckOn = settings.widthOn = settings.pingPong = settings.pattern =
                    true;
                settings.feedback = 0.95;
                settings.damping = 0.5;
                settings.shift = -12.0;
                settings.time = 30.0;
                const auto response = impulseResponse (settings, 24000);
                for (size_t i = 0; i < response.left.size(); ++i)
                    ASSERT_TRUE (std::isfinite (response.left[i]) && std::isfinite (response.right[i]))
                        << shape << " " << target << " " << character << " at " << i;
            }
}
} // namespace
} // namespace corvane::delay
