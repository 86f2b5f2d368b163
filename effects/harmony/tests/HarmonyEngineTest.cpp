/*
 * Runs the harmony engine on synthetic tones and checks pitch, timing, mix and robustness. Most
 * cases follow one path: take settings from oneVoice or busy, start the engine with them, render a
 * buffer in place in blocks, then read the samples or the engine's display and voice state.
 * Because the dry path is a pure delay of latency() samples, tests can subtract or predict it
 * exactly. Random voice movement begins the same in every new engine, which is why exact
 * comparisons construct a fresh one for each render.
 */
#include "effects/harmony/HarmonyEngine.h"
#include "effects/harmony/tests/HarmonyTestSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvane::harmony
{
namespace
{
using namespace test;
namespace signals = dsp::pitch_test;

// Equal temperament from note 69 at 440 Hz, so note 60 gives about 261.6 Hz.
double noteHz (double note)
{
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

// The offset is what the display should report, in semitones from the input note; outputHz is the
// pitch that should be heard. They are kept apart because they can differ, as in the last case.
struct TargetCase
{
    const char* what;
    int mode;
    double interval, inputHz, offset, outputHz;
};

TEST (HarmonyEngine, VoicesSoundTheirTargets)
{
    // E4 is note 64. The Scale rows fit a conversion of semitones to steps of a seven-note scale
    // by 7/12: +4 is 2.33, so 2 steps, E to G; +6 is 3.5, so 4 steps, E to B. In the Chord row 64
    // + 7 is B, which moves to the chord's C. The last row aims at note 72, about 523 Hz, but 100
    // Hz may only rise to 300 Hz, while the display still shows the full offset.
    const TargetCase cases[] = {
        { "Scale +4 on E4 gives G4", Engine::scaleMode, 4, e4, 3, noteHz (67) },
        { "Scale -3 on E4 gives C4", Engine::scaleMode, -3, e4, -4, noteHz (60) },
        { "a half step up rounds away from zero", Engine::scaleMode, 6, e4, 7, noteHz (71) },
        { "a half step down rounds away from zero", Engine::scaleMode, -6, e4, -7, noteHz (57) },
        { "Chord I +7 on E4 gives C5", Engine::chordMode, 7, e4, 8, noteHz (72) },
        { "Interval +7 sits 7 semitones up", Engine::intervalMode, 7, e4, 7,
          e4 * std::pow (2.0, 7.0 / 12.0) },
        { "Fixed -12 gives C3", Engine::fixedMode, -12, e4, 48 - 64, noteHz (48) },
        { "Fixed +12 on 100 Hz stops at three times it", Engine::fixedMode, 12, 100.0,
          72 - (69 + 12 * std::log2 (100.0 / 440.0)), 300.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Engine engine;
        const auto s = oneVoice (c.mode, c.interval);
        start (engine, s);
        const auto input = signals::sawtooth (rate / c.inputHz, 96000);
        // Rendering overwrites its buffer, so the input is kept apart for the subtraction below.
        auto output = input;
        render (engine, s, output, nullptr, 512);

        ASSERT_TRUE (engine.display().voiced);
        EXPECT_NEAR (engine.display().offsets[0], c.offset, 0.05);
        // The dry path is the input delayed exactly, so what is left is the voice.
        std::vector<float> voice (output.size(), 0.0f);
        // Starting at the latency keeps the unsigned index i - latency() from wrapping; the
        // samples before it stay zero.
        for (std::size_t i = engine.latency(); i < output.size(); ++i)
            voice[i] = output[i] - input[i - engine.latency()];
        // Grains are laid whole samples apart, so the voice sounds the nearest whole-sample period.
        const double sounding = rate / std::round (rate / c.outputHz);
        EXPECT_NEAR (cents (peakNear (voice, c.outputHz), sounding), 0.0, 5.0) << engine.display().note;
    }
}

// With no usable pitch the voice must fall back to a plain copy of the input, so the check is on
// the level of the sum and not on a frequency.
TEST (HarmonyEngine, UnvoicedOrOutOfRangeInputLeavesTheVoicesUnshifted)
{
    struct Case
    {
        const char* what;
        std::vector<float> input;
        bool steady; ///< noise is found voiced now and then, so its voice only ends unshifted
    };
    // The fixed seed gives the same noise on every run, which matters because the pitch detector
    // sometimes takes a stretch of it as voiced.
    juce::Random random (7);
    std::vector<float> noise (48000);
    for (auto& x : noise)
        x = random.nextFloat() * 0.4f - 0.2f;
    const Case cases[] = { { "noise", noise, false },
                           { "70 Hz, below the voices' range", signals::sawtooth (rate / 70.0, 48000),
                             true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Engine engine;
        const auto s = oneVoice (Engine::intervalMode, 7);
        start (engine, s);
        auto output = c.input;
        render (engine, s, output, nullptr, 256);
        EXPECT_FALSE (engine.display().voiced);
        EXPECT_FALSE (engine.voice (0).shifter.isVoiced());
        // The voice is the input as it came, at its level, on top of the dry path.
        if (!c.steady)
            continue;
        // Dry path at 1 plus the voice at -3.2 dB, 0.692, makes 1.692. The two add up this simply
        // only because the unshifted voice has the same delay as the dry path.
        const double both = 1.0 + std::pow (10.0, -3.2 / 20.0);
        for (std::size_t i = output.size() - 4096; i < output.size(); ++i)
            ASSERT_NEAR (output[i], c.input[i - engine.latency()] * both, 1e-4) << i;
    }
}

// hopPhase counts the samples since the last 128-sample hop, whatever the host's blocks are: 100
// and then 28 complete one hop and return it to 0, and 1000 more make 7 hops and 104 over.
TEST (HarmonyEngine, ChunksEndOnTheAnalysisHops)
{
    Engine engine;
    Engine::Settings s;
    start (engine, s, 4096);
    std::vector<float> block (1000, 0.1f);
    engine.process (block.data(), nullptr, 100, false);
    EXPECT_EQ (engine.hopPhase(), 100u);
    engine.process (block.data(), nullptr, 28, false);
    EXPECT_EQ (engine.hopPhase(), 0u);
    engine.process (block.data(), nullptr, 1000, false);
    EXPECT_EQ (engine.hopPhase(), 1000u % 128u);
}

/** A busy setting: every voice, Choir's vibrato, Ambient's feedback, full humanising. */
Engine::Settings busy()
{
    Engine::Settings s;
    s.enabled = true;
    s.style = Engine::choir;
    s.space = Engine::ambient;
    // The engine takes this as a fraction, so 1.0 is the parameter's 100 %.
    s.humanize = 1.0;
    s.timing = 40.0;
    s.pan = { -60.0, 40.0, 100.0 };
    return s;
}

// Builds a new engine for each call, so that two calls draw the same random values and can be
// compared exactly. The right channel is optional and gets a slightly different pitch, so that
// mixing up the channels would show.
std::vector<float> busyRender (unsigned prepared, unsigned block, std::vector<float>* right = nullptr)
{
    Engine engine;
    const auto s = busy();
    start (engine, s, prepared);
    auto left = signals::sawtooth (rate / 220.0, 24000);
    if (right != nullptr)
        *right = signals::sawtooth (rate / 221.0, 24000);
    render (engine, s, left, right, block);
    return left;
}

TEST (HarmonyEngine, OutputDoesNotDependOnTheBlockSize)
{
    std::vector<float> rightWhole;
    const auto whole = busyRender (24000, 24000, &rightWhole);
    // The sizes lie on and around the 128-sample hop: single samples, one short of a hop, exactly
    // one, and blocks spanning several. The comparison is exact, so state that advanced per block
    // instead of per sample would fail it.
    for (unsigned block : { 1u, 127u, 128u, 1000u, 4096u })
    {
        SCOPED_TRACE (block);
        std::vector<float> right;
        EXPECT_EQ (busyRender (4096, block, &right), whole);
        EXPECT_EQ (right, rightWhole);
    }
    // Prepared for blocks of nothing, longer ones are still taken in pieces.
    EXPECT_EQ (busyRender (0, 4096), busyRender (4096, 4096));
}

TEST (HarmonyEngine, TheVoiceMixKeepsItsSamplesBitForBit)
{
    // An FNV-1a hash of both channels' bits under every space, Subtle's and Wide's pans, voices
    // coming and going and the width away from 100, so that a faster voice mix must give exactly
    // the samples it gave before.
    std::uint64_t hash = 1469598103934665603ull;
    for (const int space : { Engine::subtle, Engine::wide, Engine::big, Engine::ambient })
    {
        Engine engine;
        auto s = busy();
        s.space = space;
        s.width = 150.0;
        start (engine, s, 512);
        auto left = signals::sawtooth (rate / 220.0, 12000);
        auto right = signals::sawtooth (rate / 221.0, 12000);
        render (engine, s, left, &right, 300);
        // Changed on the running engine without another start, so the second render covers a voice
        // leaving and pans moving.
        s.voices = 2;
        s.pan = { 30.0, -100.0, 0.0 };
        auto moreLeft = signals::sawtooth (rate / 196.0, 6000), moreRight = moreLeft;
        render (engine, s, moreLeft, &moreRight, 512);
        for (const auto* channel : { &left, &right, &moreLeft, &moreRight })
            for (const float sample : *channel)
            {
                // Copying the bits compares representations and not values, so even 0.0 against
                // -0.0 changes the hash. Order counts too: another order of spaces or channels, or
                // other test signals, needs another expected number.
                std::uint32_t bits = 0;
                std::memcpy (&bits, &sample, sizeof (bits));
                hash = (hash ^ bits) * 1099511628211ull;
            }
    }
    EXPECT_EQ (hash, 11897246691677799480ull);
}

TEST (HarmonyEngine, SwitchedOffOrBypassedTheOutputIsTheDelayedInput)
{
    struct Case
    {
        const char* what;
        bool enabled, bypass;
        double gain;
    };
    // Both cases set the output to -6 dB. Switched off still applies it, a gain of 0.501; bypass
    // must ignore it, as well as the voices that are enabled there.
    const Case cases[] = { { "switched off: times the output level", false, false,
                             std::pow (10.0, -6.0 / 20.0) },
                           { "bypassed: at unity after the glide", true, true, 1.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Engine engine;
        auto s = busy();
        s.output = -6.0;
        s.enabled = c.enabled;
        start (engine, s);
        EXPECT_EQ (engine.latency(), 1714u);
        const auto input = signals::sawtooth (rate / 220.0, 24000);
        auto left = input, right = input;
        // Calls process directly in order to pass the bypass flag. The 24000 samples are exactly
        // 48 blocks of 500, so no block runs past the end.
        for (std::size_t at = 0; at < left.size(); at += 500)
        {
            engine.setSettings (s);
            engine.process (left.data() + at, right.data() + at, 500, c.bypass);
        }
        // The first half is skipped because the gain is still gliding there.
        for (std::size_t i = 12000; i < input.size(); ++i)
        {
            ASSERT_NEAR (left[i], input[i - engine.latency()] * c.gain, 1e-5) << i;
            ASSERT_NEAR (right[i], input[i - engine.latency()] * c.gain, 1e-5) << i;
        }
    }
}

TEST (HarmonyEngine, NonFiniteInputIsTakenAsSilence)
{
    Engine engine;
    const auto s = busy();
    start (engine, s);
    auto left = signals::sawtooth (rate / 220.0, 12000);
    // One infinity or NaN in a feedback path would circulate for good, and busy uses a space with
    // feedback. So the whole output is checked, well past the 100 bad samples.
    for (std::size_t i = 3000; i < 3100; ++i)
        left[i] = i % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    render (engine, s, left, nullptr, 512);
    for (auto x : left)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (HarmonyEngine, HumanizeZeroGlidesDelaysAndDriftsToZero)
{
    Engine engine;
    auto s = busy();
    start (engine, s);
    std::vector<float> tone = signals::sawtooth (rate / 220.0, 48000);
    render (engine, s, tone, nullptr, 512);
    double largest = 0.0;
    for (int j = 0; j < Engine::voiceCount; ++j)
        largest = std::max (largest, engine.voice (j).timing);
    // Proves that the delays had really moved; otherwise the checks for zero below would pass on
    // an engine that never humanised.
    ASSERT_GT (largest, 1.0);

    s.humanize = 0.0;
    for (int second = 0; second < 4; ++second)
        render (engine, s, tone, nullptr, 512);
    for (int j = 0; j < Engine::voiceCount; ++j)
    {
        // The targets drop to exactly 0, but the current values only approach them, hence the
        // small limit on those.
        EXPECT_EQ (engine.voice (j).timingTarget, 0.0);
        EXPECT_EQ (engine.voice (j).driftTarget, 0.0);
        EXPECT_LT (engine.voice (j).timing, 0.01);
        EXPECT_LT (std::abs (engine.voice (j).drift), 0.01);
    }
}

TEST (HarmonyEngine, ModernHalvesTheLongestOnsetDelay)
{
    Engine engine;
    auto s = busy();
    s.style = Engine::modern;
    s.timing = 50.0;
    start (engine, s);
    std::vector<float> tone = signals::sawtooth (rate / 220.0, 128);
    double largest = 0.0;
    for (int hop = 0; hop < 3000; ++hop)
    {
        render (engine, s, tone, nullptr, 128);
        // Reads the target and not the gliding value, which might not reach a target before the
        // next is drawn. The draws are random, so 3000 hops are run to come near the limit: at
        // most 50 / 2 = 25 ms, and more than 20 to show that the range is used.
        for (int j = 0; j < Engine::voiceCount; ++j)
            largest = std::max (largest, engine.voice (j).timingTarget);
    }
    EXPECT_LE (largest, 25.0);
    EXPECT_GT (largest, 20.0);
}

TEST (HarmonyEngine, SubtlePanHalvesTheFarSide)
{
    Engine engine;
    auto s = oneVoice (Engine::intervalMode, 7);
    s.pan[0] = 100.0;
    s.space = Engine::subtle;
    start (engine, s);
    std::vector<float> tone = signals::sawtooth (rate / 220.0, 24000);
    render (engine, s, tone, nullptr, 512);
    // A pan fully to the right leaves the near side at 1 and takes the far side only down to 0.5,
    // not to silence.
    EXPECT_NEAR (engine.voice (0).gainLeft, 0.5, 1e-6);
    EXPECT_NEAR (engine.voice (0).gainRight, 1.0, 1e-6);
}

TEST (HarmonyEngine, WidthScalesOnlyTheSideOfTheVoiceMix)
{
    // The same input on both sides: whatever differs between them is the voices' side signal.
    auto sides = [] (double width)
    {
        Engine engine;
        auto s = oneVoice (Engine::intervalMode, 7);
        s.pan[0] = -70.0;
        s.width = width;
        start (engine, s);
        auto left = signals::sawtooth (rate / 220.0, 12000);
        auto right = left;
        render (engine, s, left, &right, 512);
        std::vector<double> mid (left.size()), side (left.size());
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            mid[i] = left[i] + right[i];
            side[i] = left[i] - right[i];
        }
        return std::pair { mid, side };
    };
    const auto [midNone, sideNone] = sides (0.0);
    const auto [mid, side] = sides (100.0);
    const auto [midDouble, sideDouble] = sides (200.0);
    double sideSize = 0.0;
    for (std::size_t i = 0; i < mid.size(); ++i)
    {
        ASSERT_NEAR (sideNone[i], 0.0, 1e-6);
        ASSERT_NEAR (midNone[i], mid[i], 1e-5);
        ASSERT_NEAR (midDouble[i], mid[i], 1e-5);
        ASSERT_NEAR (sideDouble[i], 2.0 * side[i], 1e-5);
        sideSize = std::max (sideSize, std::abs (side[i]));
    }
    // Without this a silent side would pass, since zero is also twice zero.
    EXPECT_GT (sideSize, 0.05);
}

TEST (HarmonyEngine, TheRandomSequenceStartsAtConstructionOnly)
{
    // Takes the engine by reference so that the same one can be started twice; its random sequence
    // then goes on where the first render left it.
    auto renderWith = [] (Engine& engine)
    {
        const auto s = busy();
        start (engine, s);
        auto left = signals::sawtooth (rate / 220.0, 48000);
        render (engine, s, left, nullptr, 512);
        return left;
    };
    Engine first, second;
    const auto once = renderWith (first);
    EXPECT_EQ (renderWith (second), once);
    // A prepare resets the audio state but draws on from where the sequence was.
    EXPECT_NE (renderWith (first), once);
}

TEST (HarmonyEngine, SettingsAreSanitised)
{
    Engine::Settings s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    s.key = 40;
    s.voices = 0;
    s.space = -2;
    s.humanize = nan;
    s.timing = inf;
    s.drift = 80.0;
    s.interval = { 2.5, -2.5, nan };
    s.level = { nan, 9.0, -30.0 };
    s.pan = { -inf, 150.0, 3.0 };
    s.width = nan;
    s.output = -inf;
    // Finite values go to the nearest limit, as key 40 to 11 and drift 80 to 50. Values that are
    // not finite take a fallback instead: an infinite timing becomes 12 and not the limit of 50,
    // and an output of minus infinity becomes 0 dB. Intervals are also rounded to whole semitones,
    // halves away from zero.
    Engine::sanitise (s);
    EXPECT_EQ (s.key, 11);
    EXPECT_EQ (s.voices, 1);
    EXPECT_EQ (s.space, 0);
    EXPECT_EQ (s.humanize, 0.0);
    EXPECT_EQ (s.timing, 12.0);
    EXPECT_EQ (s.drift, 50.0);
    EXPECT_EQ (s.interval, (std::array<double, 3> { 3.0, -3.0, 0.0 }));
    EXPECT_EQ (s.level, (std::array<double, 3> { -6.0, 6.0, -24.0 }));
    EXPECT_EQ (s.pan, (std::array<double, 3> { 0.0, 100.0, 3.0 }));
    EXPECT_EQ (s.width, 100.0);
    EXPECT_EQ (s.output, 0.0);
}

TEST (HarmonyEngine, ProcessingAllocatesAndLocksNothing)
{
    Engine engine;
    auto s = busy();
    start (engine, s, 512);
    auto tone = signals::sawtooth (rate / 220.0, 4096);
    auto right = tone;
    // Counting begins after the engine and the buffers exist, so only processing is measured.
    // Blocks of 4096 on an engine prepared for 512 include the splitting of long blocks.
    const testing::CountingScope scope;
    for (int mode = 0; mode < 4; ++mode)
        for (int space = 0; space < 4; ++space)
        {
            s.mode = mode;
            s.space = space;
            s.style = (mode + space) % 4;
            s.voices = 1 + (space % 3);
            render (engine, s, tone, space % 2 ? &right : nullptr, 4096);
        }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}

TEST (HarmonyEngine, ProcessingBeforePrepareChangesNothing)
{
    // Without a start the engine has no buffers set up, so process has to return with the block
    // untouched.
    Engine engine;
    std::vector<float> block (256, 0.25f);
    engine.process (block.data(), nullptr, 256, false);
    EXPECT_EQ (block, std::vector<float> (256, 0.25f));
}
} // namespace
} // namespace corvane::harmony
