/*
 * Drives the doubler engine with deterministic noise and impulses and checks its output, either
 * against figures worked out by hand or against a second engine. The helpers build a prepared
 * engine, feed it and collect its frames, so most cases reduce to comparing two whole signals. An
 * engine carries its delay line and gliding settings from one call to the next, so cases that need
 * equal starting states build a new engine, copy one or reset it. The later cases hold the block
 * path to the single-sample path bit for bit, and the wide kernels to the baseline ones within
 * 1e-6. Baseline kernels are chosen by a scoped object, so the wide run has to come before it in
 * the same scope.
 */
#include "effects/doubler/DoublerEngine.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace corvane::doubler
{
namespace
{
// 48 samples per millisecond. Expected positions are written for this rate, such as 384 for a
// delay of 8 ms, so changing it would break those cases.
constexpr double rate = 48000.0;

/** Nothing but the doubling: no tone filter, no auto gain, no detune. */
Settings plain()
{
    Settings s;
    s.tone = false;
    s.autoGain = false;
    // With zero detune a voice is a bare delay. Any other value puts the shifter's read window
    // behind it and moves the sample at which it is heard.
    s.detuneCents = 0.0;
    return s;
}

// Settings go in before prepare(), so the engine starts on them instead of gliding from its
// defaults. Calling setSettings() on the returned engine is what starts a glide.
Engine prepared (const Settings& settings, double sampleRate = rate)
{
    Engine engine;
    engine.setSettings (settings);
    engine.prepare (sampleRate);
    return engine;
}

// The left and right vectors repeat outLeft and outRight from the frames, so a whole channel can
// be compared with one EXPECT_EQ.
struct Output
{
    std::vector<float> left, right;
    std::vector<Engine::Frame> frames;
};

/** Runs a stereo signal through, the right channel `rightScale` times the left. */
Output run (Engine& engine, const std::vector<float>& input, float rightScale = 1.0f, bool bypass = false)
{
    Output out;
    for (const float x : input)
    {
        // The engine is taken by reference and keeps its state, so a second run() on it continues
        // with the line already filled by the first.
        const auto frame = engine.processSample (x, x * rightScale, bypass);
        out.left.push_back (frame.outLeft);
        out.right.push_back (frame.outRight);
        out.frames.push_back (frame);
    }
    return out;
}

// The same seed gives the same signal on each call, which the exact comparisons rely on. Values
// lie in [-0.5, 0.5).
std::vector<float> noise (int samples, int seed = 1)
{
    std::vector<float> signal ((size_t) samples);
    // Unsigned arithmetic wraps by definition, so overflow here and in the step below is intended.
    // The multiplication sets the starting states of neighbouring seeds far apart.
    unsigned state = (unsigned) seed * 2654435761u;
    for (auto& x : signal)
    {
        state = state * 1664525u + 1013904223u;
        // The shift keeps the upper 24 bits of a 32-bit state, and dividing by 2^24 maps them to
        // [0, 1). A state of 0x80000000 gives 8388608 / 16777216 - 0.5 = 0.
        x = (float) ((state >> 8) * (1.0 / 16777216.0) - 0.5);
    }
    return signal;
}

// The position must be below the sample count, since the write is not range checked.
std::vector<float> impulse (int samples, int at = 0)
{
    std::vector<float> signal ((size_t) samples);
    signal[(size_t) at] = 1.0f;
    return signal;
}

// An unprepared engine has a line of length zero, so it must hand the input on without touching
// the line. The mid is still reported: (0.25 - 0.5) / 2 = -0.125.
TEST (DoublerEngine, PassesTheInputThroughUntilPrepared)
{
    Engine engine;
    const auto frame = engine.processSample (0.25f, -0.5f, false);
    EXPECT_EQ (frame.outLeft, 0.25f);
    EXPECT_EQ (frame.outRight, -0.5f);
    EXPECT_EQ (frame.inputMid, -0.125f);
    EXPECT_EQ (engine.lineLength(), 0u);
}

// The expected lengths are 51 ms of samples plus four: 48000 * 0.051 = 2448 gives 2452, and 8000 *
// 0.051 = 408 gives 412. A rate of 0 is raised to 8000, 1e6 is lowered to 384000, and NaN becomes
// 48000.
TEST (DoublerEngine, SanitisesTheRateAndSizesTheLineForFiftyOneMilliseconds)
{
    struct Case
    {
        double given, used;
        std::size_t line;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& c : { Case { 48000.0, 48000.0, 2452 }, Case { 0.0, 8000.0, 412 },
                           Case { nan, 48000.0, 2452 }, Case { 1e6, 384000.0, 19588 } })
    {
        SCOPED_TRACE (c.given);
        auto engine = prepared (Settings(), c.given);
        EXPECT_EQ (engine.rate(), c.used);
        EXPECT_EQ (engine.lineLength(), c.line);
        // An engine given the corrected rate directly must render the same samples, which shows
        // that the correction reaches the processing and not just the rate() accessor.
        auto reference = prepared (Settings(), c.used);
        const auto input = noise (4000);
        EXPECT_EQ (run (engine, input, 0.5f).left, run (reference, input, 0.5f).left);
    }
}

// Two rules are at work: a finite value out of range goes to the nearest bound, while NaN or an
// infinity falls back to a fixed value inside the range. So a mix of 7 becomes 1, but a detune of
// minus infinity becomes 12 and not the lower bound.
TEST (DoublerEngine, SanitisesEverySetting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Settings wild;
    wild.voiceCount = 40;
    wild.width = nan;
    wild.mix = 7.0;
    wild.detuneCents = -inf;
    wild.lowCutHz = nan;
    wild.highCutHz = 1.0;
    wild.outputDb = inf;
    // The fields run enabled, delay in ms, pan, level in dB. Voice 0 takes the fallback for
    // non-finite values and voice 1 the bounds.
    wild.voices[0] = { true, nan, nan, nan };
    wild.voices[1] = { true, 0.0, -9.0, 3.0 };
    Engine engine;
    engine.setSettings (wild);
    const auto& s = engine.targetSettings();
    EXPECT_EQ (s.voiceCount, 8);
    EXPECT_EQ (s.width, 1.35);
    EXPECT_EQ (s.mix, 1.0);
    EXPECT_EQ (s.detuneCents, 12.0);
    EXPECT_EQ (s.lowCutHz, 80.0);
    EXPECT_EQ (s.highCutHz, 2000.0);
    EXPECT_EQ (s.outputDb, 0.0);
    EXPECT_EQ (s.voices[0].delayMs, 8.0);
    EXPECT_EQ (s.voices[0].pan, 0.0);
    EXPECT_EQ (s.voices[0].levelDb, -3.0);
    EXPECT_EQ (s.voices[1].delayMs, 1.0);
    EXPECT_EQ (s.voices[1].pan, -1.0);
    EXPECT_EQ (s.voices[1].levelDb, 0.0);
    wild.voiceCount = -3;
    engine.setSettings (wild);
    EXPECT_EQ (engine.targetSettings().voiceCount, 1);
}

TEST (DoublerEngine, AnyOneChangedSettingIsTakenAfterTheSameRecordAgain)
{
    // The same record again is skipped, so a change to any one field alone must still reach it; every
    // voice sounds and the render outlasts the longest delay, so each field shows in the output.
    const std::vector<std::pair<const char*, void (*) (Settings&)>> changes {
        { "voice count", [] (Settings& s) { s.voiceCount = 5; } },
        { "width", [] (Settings& s) { s.width = 0.5; } },
        { "mix", [] (Settings& s) { s.mix = 0.25; } },
        { "detune", [] (Settings& s) { s.detuneCents = 3.0; } },
        { "low cut", [] (Settings& s) { s.lowCutHz = 200.0; } },
        { "high cut", [] (Settings& s) { s.highCutHz = 5000.0; } },
        { "output", [] (Settings& s) { s.outputDb = -6.0; } },
        { "tone", [] (Settings& s) { s.tone = !s.tone; } },
        { "auto gain", [] (Settings& s) { s.autoGain = !s.autoGain; } },
        { "mono check", [] (Settings& s) { s.monoCheck = !s.monoCheck; } },
        { "last voice on", [] (Settings& s) { s.voices[7].enabled = false; } },
        { "last voice delay", [] (Settings& s) { s.voices[7].delayMs = 20.0; } },
        { "last voice pan", [] (Settings& s) { s.voices[7].pan = 0.1; } },
        { "last voice level", [] (Settings& s) { s.voices[7].levelDb = -12.0; } },
    };
    // 3000 samples are 62.5 ms at 48 kHz, against a longest delay of 50 ms or 2400 samples.
    const auto input = noise (3000, 3);
    for (const auto& [name, change] : changes)
    {
        Settings s;
        s.voiceCount = 8;
        auto engine = prepared (s);
        // Hands over the record the engine already holds, so the change below arrives right after
        // a skipped one.
        engine.setSettings (s);
        run (engine, input);
        auto changed = s;
        change (changed);
        engine.setSettings (changed);
        // Holds because each changed value lies within its range, so sanitising leaves it alone. A
        // new entry in the table has to stay in range too.
        EXPECT_TRUE (engine.targetSettings() == changed) << name;
        auto fresh = prepared (changed);
        // Clears the audio left by the first run and ends the glide towards the changed settings.
        // Without it the engine could not match a fresh one sample for sample.
        engine.reset();
        EXPECT_EQ (run (engine, input, 0.5f).left, run (fresh, input, 0.5f).left) << name;
    }
}

// Shifts are in semitones, so 20 cents is 0.2 and voice 3, with a share of -0.5, gets -0.1. Voices
// come in pairs with opposite shares. The targets can be read without prepare(), as they are set
// by setSettings().
TEST (DoublerEngine, EachVoiceIsShiftedByItsShareOfTheDetune)
{
    Settings s;
    s.detuneCents = 20.0;
    Engine engine;
    engine.setSettings (s);
    const double shares[] = { -1.0, 1.0, -0.5, 0.5, -0.75, 0.75, -0.25, 0.25 };
    for (int k = 0; k < maxVoices; ++k)
        EXPECT_DOUBLE_EQ (engine.shifter (k).targetShift(), shares[k] * 0.2) << "voice " << k + 1;
}

TEST (DoublerEngine, WithoutDetuneEveryVoiceIsThePureDelayedMid)
{
    auto s = plain();
    s.voiceCount = 8;
    auto engine = prepared (s);
    // The right channel is silent, so the mid is (1 + 0) / 2 = 0.5.
    const auto out = run (engine, impulse (2500, 0), 0.0f); // mid 0.5
    for (int k = 0; k < maxVoices; ++k)
    {
        SCOPED_TRACE (k);
        // A delay of 8 ms lands on sample 8 * 48 = 384. The voice values in a frame include the
        // voice's level but not its pan, the width or the mix, which is why the gain alone
        // predicts them.
        const auto at = (size_t) std::lround (voiceDefaults[(size_t) k].delayMs * 48.0);
        const float gain = (float) std::pow (10.0, voiceDefaults[(size_t) k].levelDb / 20.0);
        for (size_t i = 0; i < out.frames.size(); ++i)
            ASSERT_FLOAT_EQ (out.frames[i].voice[(size_t) k], i == at ? 0.5f * gain : 0.0f) << i;
    }
    EXPECT_EQ (out.frames[0].inputMid, 0.5f);
}

TEST (DoublerEngine, DetuneAddsTheShiftersReadWindowBehindTheBaseDelay)
{
    // Heads start a quarter and three quarters into the 40 ms window, two samples behind the
    // writer: an impulse leaves the first head after 8 ms + 0.25 * 1920 + 2 samples, a little
    // later as the slower-reading head drifts back.
    auto s = plain();
    s.voiceCount = 1;
    s.detuneCents = 12.0;
    auto engine = prepared (s);
    const auto out = run (engine, impulse (3000, 0));
    // Looks for the first sample that is not exactly zero. If the voice stayed silent the index
    // would stop at 3000 and miss the upper limit below, so the loop cannot hide a failure. The
    // accepted range is 866 to 876.
    size_t first = 0;
    while (first < out.frames.size() && out.frames[first].voice[0] == 0.0f)
        ++first;
    EXPECT_GE (first, 384u + 480u + 2u);
    EXPECT_LE (first, 384u + 480u + 12u);
    // Expected at 384 + 1440 + 2 = 1826. The search uses a threshold rather than exact zero, so
    // tiny values are not taken for the second head's impulse.
    size_t second = first + 100; // past the first head's interpolated pair
    while (second < out.frames.size() && std::abs (out.frames[second].voice[0]) < 1e-6f)
        ++second;
    EXPECT_NEAR ((double) second, 384.0 + 1440.0 + 2.0, 16.0); // the other head, half a window on
}

// Compares the same voice with and without a shift. The first 12000 samples, a quarter of a
// second, are left out so the mean is not taken while the delay lines fill.
TEST (DoublerEngine, DetunedVoicesDepartFromThePureDelay)
{
    auto s = plain();
    s.detuneCents = 25.0;
    auto shifted = prepared (s);
    auto pure = prepared (plain());
    const auto input = noise (24000);
    const auto a = run (shifted, input), b = run (pure, input);
    double difference = 0.0;
    for (size_t i = 12000; i < input.size(); ++i)
        difference += std::abs (a.frames[i].voice[0] - b.frames[i].voice[0]);
    EXPECT_GT (difference / 12000.0, 0.01);
}

// Both channels carry the impulse, so the input has a mid of 1 and no side. Whatever side appears
// at sample 384 comes from the voice alone: right is 0.068 + 0.709 = 0.777 and left is 0.068 -
// 0.709 = -0.641.
TEST (DoublerEngine, OneVoicePannedRightMostlyWidensTheSide)
{
    auto s = plain();
    s.voiceCount = 1;
    // Level 0 dB gives a gain of one, which leaves the level out of the expected sums.
    s.voices[0] = { true, 8.0, 1.0, 0.0 };
    auto engine = prepared (s);
    const auto out = run (engine, impulse (1000, 0));
    // Centre share 0.75 * 0.1 / 1.1, side share 1.35 * 0.7 * 0.75.
    const double centre = 0.75 * 0.1 / 1.1, side = 1.35 * 0.7 * 0.75;
    EXPECT_NEAR (out.right[384], centre + side, 1e-6);
    EXPECT_NEAR (out.left[384], centre - side, 1e-6);
    EXPECT_NEAR (out.right[384], 0.068 + 0.709, 1e-3);
    EXPECT_NEAR (out.left[0], 1.0 - centre, 1e-6); // the dry mid gives way by the same share
    EXPECT_NEAR (out.left[383], 0.0, 1e-9);
}

// Tone and auto gain stay as the defaults have them, and the voices keep running, to show that at
// mix 0 nothing of the wet path reaches the output. The -6 dB gives a factor of about 0.501.
TEST (DoublerEngine, MixZeroIsTheDryInputTimesTheOutputGain)
{
    auto s = Settings();
    s.mix = 0.0;
    s.outputDb = -6.0;
    auto engine = prepared (s);
    const auto input = noise (3000);
    // A right channel of -0.5 times the left gives both a mid and a side, so a fault in either one
    // would show.
    const auto out = run (engine, input, -0.5f);
    const float g = (float) std::pow (10.0, -6.0 / 20.0);
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_FLOAT_EQ (out.left[i], g * input[i]);
        ASSERT_FLOAT_EQ (out.right[i], g * input[i] * -0.5f);
    }
}

TEST (DoublerEngine, WithEveryVoiceOffTheWetSignalFadesToTheInput)
{
    auto s = Settings();
    auto engine = prepared (s);
    // The voices are switched off after prepare(), so the change has to glide. Only the samples
    // from 40000 on, about 0.83 s in, are compared, and to within 1e-4 because the glide need not
    // have ended exactly.
    for (auto& voice : s.voices)
        voice.enabled = false;
    s.outputDb = 3.0;
    engine.setSettings (s);
    const auto input = noise (48000);
    const auto out = run (engine, input, 0.25f);
    const double g = std::pow (10.0, 3.0 / 20.0);
    for (size_t i = 40000; i < input.size(); ++i)
    {
        ASSERT_NEAR (out.left[i], g * input[i], 1e-4);
        ASSERT_NEAR (out.right[i], g * input[i] * 0.25f, 1e-4);
    }
    // With the wet signal equal to the input the two powers agree, so the compensation has to find
    // its way back to one.
    EXPECT_NEAR (engine.autoGain(), 1.0, 1e-3);
}

TEST (DoublerEngine, MonoCheckSumsAndBypassOverridesIt)
{
    auto s = Settings();
    s.monoCheck = true;
    auto engine = prepared (s);
    const auto input = noise (4000);
    const auto summed = run (engine, input, -0.3f);
    EXPECT_EQ (summed.left, summed.right);
    // Same engine, with mono check still on: bypass must give back the input bit for bit, left and
    // right apart. The delay line is already full from the run before.
    const auto bypassed = run (engine, input, -0.3f, true);
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (bypassed.left[i], input[i]);
        ASSERT_EQ (bypassed.right[i], input[i] * -0.3f);
    }
    // The voices still run for the scope.
    EXPECT_NE (bypassed.frames.back().voice[0], 0.0f);
}

// The two engines differ in nothing but auto gain, so the ratio of their outputs is the gain that
// was applied. The floor is the square root of one half, about 0.707 or -3 dB.
TEST (DoublerEngine, AutoGainOnlyLowersAndByAtMostThreeDecibels)
{
    auto s = Settings();
    s.voiceCount = 1; // one loud voice, its side not averaged away
    s.width = 2.0;
    s.mix = 1.0;
    s.voices[0].levelDb = 0.0;
    s.voices[0].pan = -1.0;
    s.tone = false;
    auto compensated = prepared (s);
    s.autoGain = false;
    auto uncompensated = prepared (s);
    const auto input = noise (96000);
    double lowest = 1.0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        const auto a = compensated.processSample (input[i], input[i], false);
        const auto b = uncompensated.processSample (input[i], input[i], false);
        // autoGain() is read straight after the sample it belongs to. The ratio below holds only
        // if the accessor reports the gain used for that very frame.
        ASSERT_LE (compensated.autoGain(), 1.0);
        ASSERT_GE (compensated.autoGain(), std::sqrt (0.5));
        // Near zero the division would magnify rounding in the float outputs, so quiet samples are
        // left out.
        if (std::abs (b.outLeft) > 1e-3f)
        {
            ASSERT_NEAR (a.outLeft / b.outLeft, compensated.autoGain(), 1e-4);
        }
        lowest = std::min (lowest, compensated.autoGain());
    }
    EXPECT_NEAR (lowest, std::sqrt (0.5), 0.01); // a loud doubling meets the floor
}

// Compares with EXPECT_EQ, since a shortcut that is off by one bit at a bound would change the
// gain. Between the bounds the root counts: 0.7 gives about 0.837. Outside them the clamp does: a
// ratio of 0.001 gives 0.707 and a ratio of 40 gives 1. With either power under 1e-16 the target
// is 1, so 0.9e-16 over 1e-15 gives 1 and not the floor its ratio of 0.09 would give.
TEST (DoublerEngine, AutoGainTargetIsTheClampedRootOfThePowersToTheBit)
{
    // The target skips the root where the clamp takes the ratio whole: on either side of both
    // bounds, and at them, it must give what the root and the clamp give.
    const auto plainTarget = [] (double in, double out)
    { return in < 1e-16 || out < 1e-16 ? 1.0 : std::clamp (std::sqrt (in / out), std::sqrt (0.5), 1.0); };
    // The next representable double towards zero, and below it the next one upwards: the closest a
    // value can come to a bound without being on it.
    const auto below = [] (double x) { return std::nextafter (x, 0.0); };
    const auto above = [] (double x) { return std::nextafter (x, 1e300); };
    const double out = 0.37;
    const struct
    {
        const char* name;
        double in, out;
    } cases[] = {
        { "equal", out, out },
        { "just under equal", below (out), out },
        { "just over equal", above (out), out },
        { "half", 0.5 * out, out },
        { "just under half", below (0.5 * out), out },
        { "just over half", above (0.5 * out), out },
        { "a hair over half", 0.5 * out * (1.0 + 1e-9), out },
        { "a hair under equal", out * (1.0 - 1e-9), out },
        { "between", 0.7 * out, out },
        { "far below", 1e-3 * out, out },
        { "far above", 40.0 * out, out },
        { "tiny input", 0.9e-16, 1e-15 },
        { "tiny output", 1e-15, 0.9e-16 },
        { "both at the floor", 1e-16, 1e-16 },
        { "half at the floor", 1e-16, 2e-16 },
        { "loud", 1e23, 1.3e23 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (autoGainTarget (c.in, c.out), plainTarget (c.in, c.out)) << c.name;
}

// At 8 kHz the highest frequency that can be represented is 4000 Hz, so a 20000 Hz cut has no
// meaning there. The filter runs at 3600 Hz, which is 0.45 of the rate, and the two renders must
// match exactly.
TEST (DoublerEngine, HighCutAboveTheUsableBandFiltersAtItsEdge)
{
    auto s = Settings();
    s.highCutHz = 20000.0;
    auto clamped = prepared (s, 8000.0);
    s.highCutHz = 3600.0;
    auto edge = prepared (s, 8000.0);
    const auto input = noise (8000);
    EXPECT_EQ (run (clamped, input).left, run (edge, input).left);
}

// 5000 samples are about twice the 2452-sample line, so a NaN or infinity stored in it would be
// read back by the voices before the loop ends.
TEST (DoublerEngine, NonFiniteInputGivesFiniteOutput)
{
    auto engine = prepared (Settings());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 5000; ++i)
    {
        // Each seventh sample is NaN, and of the others each eleventh is infinite. The right
        // channel has the opposite sign, so adding two infinities would itself produce a NaN.
        const float x = i % 7 == 0 ? nan : (i % 11 == 0 ? inf : 0.3f);
        const auto frame = engine.processSample (x, -x, false);
        ASSERT_TRUE (std::isfinite (frame.outLeft) && std::isfinite (frame.outRight)) << i;
        for (const float v : frame.voice)
            ASSERT_TRUE (std::isfinite (v));
    }
}

TEST (DoublerEngine, SettingsGlideUnlessReset)
{
    auto s = plain();
    auto engine = prepared (s);
    s.mix = 0.5;
    s.width = 0.0;
    engine.setSettings (s);
    auto reference = prepared (s);
    const auto input = noise (100);
    // Copied before the reset, so the copy runs the glide while the original keeps its untouched
    // line for the second comparison.
    auto gliding = engine;
    EXPECT_NE (run (gliding, input, 0.2f).left, run (reference, input, 0.2f).left);
    engine.reset();
    // The reference has already taken in 100 samples and has to be cleared as well, or the two
    // lines would differ.
    reference.reset();
    EXPECT_EQ (run (engine, input, 0.2f).left, run (reference, input, 0.2f).left);
}

/** Eight detuned voices through every stage in blocks of the given sizes in turn: each voice's
    delay, pan, level and activity and the tone switch move part way through, then mono check, auto
    gain off, mix 0 and back, and bypass; a mono source feeds both sides the same. */
Output runMoving (std::vector<float> input, bool mono, std::initializer_list<int> blockSizes)
{
    // The first bad sample is at 101 and is minus infinity; the next, at 1098, is NaN. The step is
    // odd, so the two kinds take turns.
    for (std::size_t i = 101; i < input.size(); i += 997)
        input[i] =
            i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
    std::vector<float> right (input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        right[i] = mono ? input[i] : -0.5f * input[i];

    Settings s;
    s.voiceCount = 8;
    s.detuneCents = 25.0;
    auto engine = prepared (s);
    const std::vector<int> sizes (blockSizes);
    Output out;
    // Sized in advance because processBlock() writes through a raw pointer and cannot make the
    // vector grow.
    out.frames.resize (input.size());
    // Each flag lets its change happen once, in the first block that starts at or after the mark.
    // The exact frame therefore depends on the block sizes, so two runs match only when given the
    // same list.
    bool moved = false, checked = false, dry = false, wet = false;
    for (std::size_t i = 0, block = 0; i < input.size(); ++block)
    {
        if (i >= 3000 && !std::exchange (moved, true))
        {
            for (std::size_t k = 0; k < s.voices.size(); ++k)
            {
                auto& voice = s.voices[k];
                // Mirrors each voice within its range: 8 ms becomes 42 ms, -3 dB becomes -21 dB
                // and the pan changes sides. The third voice is switched off as well.
                voice = { k != 2, 50.0 - voice.delayMs, -voice.pan, -24.0 - voice.levelDb };
            }
            s.tone = false;
            s.detuneCents = 7.0;
        }
        if (i >= 5000 && !std::exchange (checked, true))
        {
            s.monoCheck = true;
            s.autoGain = false;
        }
        if (i >= 6500 && !std::exchange (dry, true))
            s.mix = 0.0;
        if (i >= 7500 && !std::exchange (wet, true))
        {
            s.mix = 0.6;
            s.tone = true;
            s.monoCheck = false;
        }
        // Called before each block, changed or not, so the skipping of an equal record is
        // exercised too.
        engine.setSettings (s);
        // The sizes are used in rotation and the last block is cut to what remains, which keeps
        // the reads and writes inside the vectors.
        const auto count = std::min ((std::size_t) sizes[block % sizes.size()], input.size() - i);
        // Bypass is decided by where a block starts and holds for the whole block.
        engine.processBlock (input.data() + i, right.data() + i, (int) count, i >= 8000 && i < 8400,
                             out.frames.data() + i);
        i += count;
    }
    for (const auto& frame : out.frames)
    {
        out.left.push_back (frame.outLeft);
        out.right.push_back (frame.outRight);
    }
    return out;
}

TEST (DoublerEngine, WideFramesAreTheBaselineKernelsWithinTheirTolerance)
{
    // The wide shifter bank reads, blends and weighs in float: a few roundings of each voice within
    // full scale, so every output and voice stays within 1e-6 (-120 dB) of the double sums.
    const auto near = [] (float a, float b) { return std::abs (a - b) <= 1e-6f; };
    const auto input = noise (9000, 4);
    // Mono and stereo sources are both run, since equal channels leave the side empty and may take
    // a different route through the engine.
    for (const bool mono : { false, true })
    {
        const auto wide = runMoving (input, mono, { 1, 7, 48, 333, 64 });
        // Switches to the baseline kernels until the end of this pass of the loop. Declared any
        // earlier, it would make both renders baseline and the comparison would prove nothing.
        const dsp::simd::ScopedBaselineKernels baseline;
        const auto plainForm = runMoving (input, mono, { 1, 7, 48, 333, 64 });
        for (std::size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_PRED2 (near, wide.left[i], plainForm.left[i]) << i << (mono ? " mono" : "");
            ASSERT_PRED2 (near, wide.right[i], plainForm.right[i]) << i << (mono ? " mono" : "");
            for (std::size_t k = 0; k < (std::size_t) maxVoices; ++k)
                ASSERT_PRED2 (near, wide.frames[i].voice[k], plainForm.frames[i].voice[k])
                    << i << " voice " << k + 1;
        }
    }
}

/** A framewise and a blockwise engine from s, both given moved 1000 frames in, frame for frame. */
void expectBlocksGiveTheFrames (const Settings& s, const Settings& moved, double sampleRate, int blockSize)
{
    // The second engine is a copy of the first, so both begin from the same state and any
    // difference must come from the way the frames are processed.
    auto framewise = prepared (s, sampleRate), blockwise = framewise;
    auto input = noise (3000, blockSize);
    input[5] = std::numeric_limits<float>::quiet_NaN();
    std::vector<Engine::Frame> blocks (input.size());
    for (std::size_t at = 0; at < input.size(); at += (std::size_t) blockSize)
    {
        // True for exactly one block, as one multiple of the block size falls in this range. With
        // 333 it is the block at 1332, with 48 the one at 1008. Both engines get the change before
        // either handles that block.
        if (at >= 1000 && at < 1000 + (std::size_t) blockSize)
        {
            framewise.setSettings (moved);
            blockwise.setSettings (moved);
        }
        const auto count = std::min ((std::size_t) blockSize, input.size() - at);
        blockwise.processBlock (input.data() + at, input.data() + at, (int) count, at > 2500, &blocks[at]);
        for (std::size_t i = at; i < at + count; ++i)
        {
            // Bypass is taken from the block's start and not from i, so both engines switch on the
            // same frame.
            const auto frame = framewise.processSample (input[i], input[i], at > 2500);
            ASSERT_EQ (frame.outLeft, blocks[i].outLeft) << sampleRate << " Hz, " << blockSize << ", " << i;
            ASSERT_EQ (frame.outRight, blocks[i].outRight) << sampleRate << " Hz, " << blockSize << ", " << i;
            ASSERT_EQ (frame.voice, blocks[i].voice) << sampleRate << " Hz, " << blockSize << ", " << i;
            ASSERT_EQ (frame.inputMid, blocks[i].inputMid) << i;
        }
    }
}

TEST (DoublerEngine, BlocksGiveTheFramesOneByOneToTheBit)
{
    // The shortest and longest delays bound how far ahead a block may write its line.
    Settings s;
    s.voiceCount = 8;
    s.detuneCents = 25.0;
    // At 1 ms the delay is 8 samples at 8 kHz, 44.1 at 44.1 kHz and 96 at 96 kHz. Blocks of 333
    // are longer than each of these, so a voice has to read samples that arrived in the same
    // block.
    s.voices[0].delayMs = 1.0;
    s.voices[7].delayMs = 50.0;
    auto moved = s;
    // Swaps the shortest and longest delays, so the limit on writing ahead passes from one voice
    // to another while the delays glide.
    moved.voices[0].delayMs = 50.0;
    moved.voices[7].delayMs = 1.0;
    moved.mix = 0.3;
    moved.monoCheck = true;
    // Two or four voices, so the others rest from the start until all eight come in: within the
    // replay's reach of the reset at the higher rates, beyond it at 8 kHz.
    auto pair = s, four = s;
    pair.voiceCount = 2;
    four.voiceCount = 4;
    const std::pair<Settings, Settings> changes[] = { { s, moved }, { pair, s }, { four, s } };
    for (const auto& [from, to] : changes)
        for (const double sampleRate : { 8000.0, 44100.0, 96000.0 })
            for (const int blockSize : { 1, 7, 48, 49, 333 })
            {
                SCOPED_TRACE (from.voiceCount);
                expectBlocksGiveTheFrames (from, to, sampleRate, blockSize);
            }
}

TEST (DoublerEngine, RestingVoicesComeInAsIfTheyHadRun)
{
    // The baseline kernels never let voices rest, so they are what the resting ones would have
    // been: coming in soon after the reset, long after it, and again after a change and a pause
    // long enough to rest anew, at a low cut near the slowest and at the fastest.
    const auto near = [] (float a, float b) { return std::abs (a - b) <= 1e-6f; };
    const auto run = [] (int voiceCount, double sampleRate, double lowCut, const std::vector<int>& changesAt)
    {
        // Renders 60000 samples in blocks of 256, switching the voice count as listed, and returns
        // the frames. It is called twice per case with the same arguments, once on the wide
        // kernels and once on the baseline.
        Settings s;
        s.voiceCount = voiceCount;
        s.lowCutHz = lowCut;
        auto engine = prepared (s, sampleRate);
        const auto input = noise (60000, 3);
        std::vector<Engine::Frame> frames (input.size());
        std::size_t next = 0;
        for (std::size_t at = 0; at < input.size(); at += 256)
        {
            // A change waits for the next block start: 20000 takes effect at 20224 and 20256 at
            // 20480. At most one is taken per block, so entries must be in rising order.
            if (next < changesAt.size() && at >= (std::size_t) changesAt[next])
            {
                // Switches between the case's own count and eight, so a list of three brings the
                // resting voices in, lets them rest and brings them in again.
                s.voiceCount = s.voiceCount == voiceCount ? 8 : voiceCount;
                engine.setSettings (s);
                ++next;
            }
            engine.processBlock (input.data() + at, input.data() + at,
                                 (int) std::min<std::size_t> (256, input.size() - at), false, &frames[at]);
        }
        return frames;
    };
    const struct
    {
        int voiceCount;
        double sampleRate, lowCut;
        std::vector<int> changesAt;
    } cases[] = {
        { 2, 48000.0, 80.0, { 512 } },
        { 2, 48000.0, 25.0, { 30000 } },
        { 2, 96000.0, 1000.0, { 20000 } },
        { 2, 44100.0, 80.0, { 2048, 2304, 40960 } },
        { 4, 48000.0, 80.0, { 20000, 20256, 40000 } },
        { 1, 96000.0, 200.0, { 25000 } },
        // At 8 kHz every resting pair's and four's heads wrap within the run, in chunks of ten.
        { 2, 8000.0, 80.0, {} },
        { 4, 8000.0, 80.0, { 40000 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.voiceCount);
        SCOPED_TRACE (c.sampleRate);
        SCOPED_TRACE (c.lowCut);
        // Has to run before the baseline object below exists, as that is what keeps voices from
        // resting.
        const auto resting = run (c.voiceCount, c.sampleRate, c.lowCut, c.changesAt);
        const dsp::simd::ScopedBaselineKernels baseline;
        const auto running = run (c.voiceCount, c.sampleRate, c.lowCut, c.changesAt);
        for (std::size_t i = 0; i < resting.size(); ++i)
        {
            ASSERT_PRED2 (near, resting[i].outLeft, running[i].outLeft) << i;
            ASSERT_PRED2 (near, resting[i].outRight, running[i].outRight) << i;
            // Compares all eight voices, including those beyond the current count, so a resting
            // voice must report what it would have had while running.
            for (std::size_t k = 0; k < (std::size_t) maxVoices; ++k)
                ASSERT_PRED2 (near, resting[i].voice[k], running[i].voice[k]) << i << " voice " << k + 1;
        }
    }
}
} // namespace
} // namespace corvane::doubler
