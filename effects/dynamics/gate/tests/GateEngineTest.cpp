/*
 * Checks the engine on its own with single samples, reading its gain, level and delay directly.
 * Most tests start from settings that remove the filter, smoothing and hold, so one sample is
 * enough to see a result, and then switch on the one part under test. The engine keeps its state
 * between calls, so the steps within a test form one continuous signal and their order matters.
 */
#include "effects/dynamics/gate/engine/GateEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::gate
{
namespace
{
/** Level in, gain out: no key filter, peak detection, instant attack and release, no hold. */
GateSettings plainSettings()
{
    GateSettings s;
    s.keyFilterEnabled = false;
    s.attack = 0.0;
    s.release = 0.0;
    s.hold = 0.0;
    s.rms = 0;
    return s;
}

// prepare comes first because setSettings works out its times and coefficients at the engine's
// current rate, and a prepare afterwards would leave them at the old one.
GateEngine preparedEngine (const GateSettings& settings, double rate = 48000.0)
{
    GateEngine engine;
    engine.prepare (rate);
    engine.setSettings (settings);
    return engine;
}

// Feeds the same level to both sides and returns the last gain. Further calls on one engine carry
// on from its open state and hold counter.
float gainAfter (GateEngine& engine, float level, int samples = 1)
{
    GateEngine::Step step;
    for (int i = 0; i < samples; ++i)
        step = engine.processSample (level, level);
    return step.gain;
}

TEST (GateEngine, HysteresisOpensAtTheThresholdAndClosesBelowItsLowerEdge)
{
    auto s = plainSettings();
    s.threshold = -24.0;
    s.hysteresis = 6.0;
    auto engine = preparedEngine (s);
    EXPECT_NEAR (engine.openThreshold(), 0.0631, 1e-4);
    EXPECT_NEAR (engine.closeThreshold(), 0.0316, 1e-4);

    // The gain starts at the engine's initial 0.0001, but with release 0 the first quiet sample
    // already brings it to the floor of these settings.
    const float floor = (float) engine.floorGain();
    EXPECT_FLOAT_EQ (gainAfter (engine, 0.0625f), floor)
        << "below the open threshold a closed gate stays shut";
    EXPECT_FLOAT_EQ (gainAfter (engine, 0.0635f), 1.0f) << "attack 0 jumps in the crossing sample";
    EXPECT_FLOAT_EQ (gainAfter (engine, 0.0320f, 1000), 1.0f) << "between the edges an open gate stays open";
    EXPECT_FLOAT_EQ (gainAfter (engine, 0.0310f), floor) << "release 0 drops at once without hold";
    EXPECT_FLOAT_EQ (gainAfter (engine, 0.0500f), floor) << "and it needs the open threshold again";
}

TEST (GateEngine, HoldKeepsTheGateOpenFor50MsThenReleaseZeroDrops)
{
    auto s = plainSettings();
    s.hold = 50.0;
    auto engine = preparedEngine (s);
    ASSERT_EQ (engine.holdLength(), 2400u);
    // The loud sample loads the counter with 2400, and each silent one takes one off while the
    // gate stays open. The 2400th brings it to 0, so the 2401st closes the gate.
    gainAfter (engine, 0.5f);
    EXPECT_FLOAT_EQ (gainAfter (engine, 0.0f, 2400), 1.0f);
    EXPECT_FLOAT_EQ (gainAfter (engine, 0.0f), (float) engine.floorGain());
}

TEST (GateEngine, RangeSetsTheClosedGain)
{
    struct Case
    {
        double range, floor;
    };
    // NaN falls back to 80 dB, a gain of 0.0001, while 200 is merely held to 96 dB, which is 10 ^
    // -4.8 = 1.5849e-5.
    for (const auto c :
         { Case { 0.0, 1.0 }, Case { 60.0, 0.001 }, Case { 96.0, 1.5849e-5 },
           Case { std::numeric_limits<double>::quiet_NaN(), 1.0e-4 }, Case { 200.0, 1.5849e-5 } })
    {
        auto s = plainSettings();
        s.range = c.range;
        auto engine = preparedEngine (s);
        EXPECT_NEAR (engine.floorGain() / c.floor, 1.0, 1e-4) << c.range;
        EXPECT_NEAR (gainAfter (engine, 0.0f), c.floor, c.floor * 1e-4) << c.range;
    }
}

TEST (GateEngine, ExpanderFollowsItsRatioBelowTheThreshold)
{
    struct Case
    {
        double ratio;
        float levelDb, gainDb;
    };
    // Below the threshold the gain in dB is the distance to it times (ratio - 1): -45 dB is 5
    // below -40, and ratio 3 doubles that to -10. Ratio 1 gives an exponent of 0 and so no
    // reduction, and above the threshold the gain is capped at 1.
    for (const auto c : { Case { 2.0, -50.0f, -10.0f }, Case { 2.0, -30.0f, 0.0f },
                          Case { 3.0, -45.0f, -10.0f }, Case { 1.0, -90.0f, 0.0f } })
    {
        auto s = plainSettings();
        s.expander = 1;
        s.threshold = -40.0;
        // The widest range keeps the floor far below the expected gains, so it cannot cut them
        // short.
        s.range = 96.0;
        s.ratio = c.ratio;
        auto engine = preparedEngine (s);
        const float gain = gainAfter (engine, std::pow (10.0f, c.levelDb / 20.0f));
        EXPECT_NEAR (20.0f * std::log10 (gain), c.gainDb, 1e-3f) << c.ratio << " at " << c.levelDb;
    }
}

TEST (GateEngine, DetectorChannelPicksTheSideAndCopiesItForListening)
{
    struct Case
    {
        int channel;
        float level, left, right;
    };
    // Channel 0 takes the larger magnitude, so -0.5 gives 0.5, and keeps the two key sides apart.
    // Channels 1 and 2 return their side twice, with its sign.
    for (const auto c :
         { Case { 0, 0.5f, 0.2f, -0.5f }, Case { 1, 0.2f, 0.2f, 0.2f }, Case { 2, 0.5f, -0.5f, -0.5f } })
    {
        auto s = plainSettings();
        s.channel = c.channel;
        auto engine = preparedEngine (s);
        const auto step = engine.processSample (0.2f, -0.5f);
        EXPECT_FLOAT_EQ (step.level, c.level) << c.channel;
        EXPECT_FLOAT_EQ (step.keyLeft, c.left) << c.channel;
        EXPECT_FLOAT_EQ (step.keyRight, c.right) << c.channel;
    }
}

TEST (GateEngine, RmsDetectionSettlesOnTheMeanSquare)
{
    auto s = plainSettings();
    s.rms = 1;
    auto engine = preparedEngine (s);
    GateEngine::Step step;
    // The square is 0.25 on each sample despite the changing sign, and one second is 100 time
    // constants of 10 ms. The silent right side does not pull the level down, since the louder
    // side counts and not the average.
    for (int i = 0; i < 48000; ++i)
        step = engine.processSample (i % 2 == 0 ? 0.5f : -0.5f, 0.0f);
    EXPECT_NEAR (step.level, 0.5f, 1e-3f);
}

TEST (GateEngine, KeyFilterFrequenciesAreHeldTo20kHzBeforeTheRateLimit)
{
    constexpr double pi = 3.14159265358979323846;
    auto s = plainSettings();
    s.keyFilterEnabled = true;
    s.keyHighpass = 30000.0;
    s.keyLowpass = 20000.0;
    auto engine = preparedEngine (s);
    // 30000 Hz is held to 20000, which lies below 0.45 x 48000 = 21600. Without that first clamp
    // the coefficient would come from 21600 Hz.
    EXPECT_NEAR (engine.keyFilter().highPassCoefficient, 1.0 - std::exp (-2.0 * pi * 20000.0 / 48000.0),
                 1e-12);
    EXPECT_EQ (engine.keyFilter().lowPassCoefficient, 0.0) << "20 kHz switches the low-pass off";

    s.keyHighpass = 0.0;
    s.keyLowpass = 8000.0;
    engine.setSettings (s);
    EXPECT_EQ (engine.keyFilter().highPassCoefficient, 0.0);
    EXPECT_NEAR (engine.keyFilter().lowPassCoefficient, 1.0 - std::exp (-2.0 * pi * 8000.0 / 48000.0), 1e-12);

    s.keyFilterEnabled = false;
    engine.setSettings (s);
    EXPECT_EQ (engine.keyFilter().lowPassCoefficient, 0.0);
}

TEST (GateEngine, NonFiniteKeysAndSettingsNeverReachTheState)
{
    GateSettings s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s.threshold = s.hysteresis = s.attack = s.hold = s.release = s.keyHighpass = s.keyLowpass = nan;
    s.ratio = s.lookahead = nan;
    s.lookaheadEnabled = true;
    auto engine = preparedEngine (s);
    // The fallbacks for NaN are the engine's own, not the defaults of GateSettings: -40 dB instead
    // of -24, and 30 ms of hold instead of 50, which makes 1440 samples.
    EXPECT_NEAR (engine.openThreshold(), 0.01, 1e-12);
    EXPECT_NEAR (engine.closeThreshold(), std::pow (10.0, -46.0 / 20.0), 1e-12);
    EXPECT_EQ (engine.holdLength(), 1440u);
    EXPECT_EQ (engine.targetLookahead(), 48);

    for (const float bad :
         { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        const auto step = engine.processSample (bad, bad);
        EXPECT_TRUE (std::isfinite (step.gain) && std::isfinite (step.level));
        EXPECT_EQ (step.keyLeft, 0.0f);
    }
    // A finite sample after the bad ones shows that they left nothing in the running state that
    // would spoil later gains.
    EXPECT_TRUE (std::isfinite (engine.processSample (0.5f, 0.5f).gain));

    // With no delay the line returns the frame it has just stored, so the zeros seen here are what
    // it holds.
    engine.setLookaheadSamples (0, false);
    EXPECT_EQ (
        engine.delay (std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()),
        std::make_pair (0.0f, 0.0f));
}

TEST (GateEngine, LookaheadLineHoldsTwentyMilliseconds)
{
    auto s = plainSettings();
    s.lookaheadEnabled = true;
    s.lookahead = 20.0;
    auto engine = preparedEngine (s, 44100.0);
    EXPECT_EQ (engine.targetLookahead(), 882);
    EXPECT_EQ (engine.lineFrames(), 883);
    EXPECT_EQ (engine.currentDelay(), 882) << "before the processor takes over, settings move the delay";

    engine.setLookaheadSamples (5000, false);
    EXPECT_EQ (engine.currentDelay(), 882) << "held to the line";
    s.lookaheadEnabled = false;
    // This must come before setSettings, or switching lookahead off would move the delay to 0
    // there.
    engine.setLookaheadFromOutside (true);
    engine.setSettings (s);
    EXPECT_EQ (engine.targetLookahead(), 0);
    EXPECT_EQ (engine.currentDelay(), 882) << "once set from outside, only the hand-over moves it";
}

/** Feeds frame n of a ramp (n, -n) and tells the delay it came out at. */
struct Ramp
{
    GateEngine& engine;
    int n = 0;

    float delayNow()
    {
        // The sample's value is its frame number, so input minus output is the delay: frame 500
        // coming out as 490 means 10. During a blend the result is the weighted mean of both
        // delays. Until the line has filled that far, it returns zeros and the figure means
        // nothing.
        const float value = (float) n;
        const float out = engine.delay (value, -value).first;
        ++n;
        return value - out;
    }
};

TEST (GateEngine, DelayCrossfadesOver240SamplesAndAMoveRestartsIt)
{
    GateEngine engine;
    engine.prepare (48000.0);
    Ramp ramp { engine };
    EXPECT_EQ (ramp.delayNow(), 0.0f) << "no delay returns the frame just written";
    engine.setLookaheadSamples (10, false);
    for (int i = 0; i < 500; ++i)
        ramp.delayNow();
    EXPECT_FLOAT_EQ (ramp.delayNow(), 10.0f);

    engine.setLookaheadSamples (100, true);
    EXPECT_FLOAT_EQ (ramp.delayNow(), 10.0f) << "the first blended sample is the old tap";
    for (int i = 0; i < 99; ++i)
        ramp.delayNow();
    engine.setLookaheadSamples (100, true);
    // 100 samples in, the same delay keeps the blend running: the old tap weighs 140 / 240.
    EXPECT_NEAR (ramp.delayNow(), (10.0f * 140.0f + 100.0f * 100.0f) / 240.0f, 1e-2f);

    // The blend stood near 47.5 samples, but the new one starts from 100, the delay the last move
    // was heading for.
    engine.setLookaheadSamples (200, true);
    EXPECT_FLOAT_EQ (ramp.delayNow(), 100.0f) << "a move restarts from the current delay";
    // With the frame above, these use up all 240 steps of the countdown, so the next one is the
    // new tap alone.
    for (int i = 0; i < 239; ++i)
        ramp.delayNow();
    EXPECT_FLOAT_EQ (ramp.delayNow(), 200.0f);
    // Calls delay directly, so ramp.n is not advanced and still numbers this frame; 200 frames
    // back the right side held -(n - 200).
    const auto frame = engine.delay (0.0f, 0.0f);
    EXPECT_FLOAT_EQ (frame.second, -(float) (ramp.n - 200)) << "the right channel is delayed alike";
}

TEST (GateEngine, PrepareClosesTheGateAndClampsTheRate)
{
    struct Case
    {
        double asked, used;
    };
    // Infinity is not held to the upper limit like 1.0e6 but replaced by 48000, as a rate that is
    // not finite says nothing about its size.
    for (const auto c :
         { Case { 500.0, 1000.0 }, Case { 1.0e6, 768000.0 },
           Case { std::numeric_limits<double>::infinity(), 48000.0 }, Case { 96000.0, 96000.0 } })
    {
        GateEngine engine;
        engine.prepare (c.asked);
        EXPECT_EQ (engine.sampleRate(), c.used) << c.asked;
        EXPECT_EQ (engine.lineFrames(), (int) std::ceil (0.02 * c.used) + 1) << c.asked;
    }
    auto engine = preparedEngine (plainSettings());
    gainAfter (engine, 0.9f);
    engine.prepare (48000.0);
    EXPECT_FLOAT_EQ (gainAfter (engine, 0.0f), (float) engine.floorGain());
}
TEST (GateEngine, TheSameSettingsAtANewRateAreWorkedOutAgain)
{
    GateSettings s;
    s.hold = 50.0;
    s.keyHighpass = 500.0;
    auto engine = preparedEngine (s);
    ASSERT_EQ (engine.holdLength(), 2400u);
    // prepare does not work the levels out again; the setSettings call after it does, because the
    // rate differs from the one last used, although the settings are equal. A second engine built
    // straight at 96000 Hz gives the coefficients to compare with.
    engine.prepare (96000.0);
    engine.setSettings (s);
    const auto fresh = preparedEngine (s, 96000.0);
    EXPECT_EQ (engine.holdLength(), 4800u);
    EXPECT_EQ (engine.keyFilter().highPassCoefficient, fresh.keyFilter().highPassCoefficient);
    EXPECT_EQ (engine.keyFilter().lowPassCoefficient, fresh.keyFilter().lowPassCoefficient);

    // And a changed setting after repeated ones takes effect.
    engine.setSettings (s);
    s.threshold = -12.0;
    engine.setSettings (s);
    EXPECT_DOUBLE_EQ (engine.openThreshold(), std::pow (10.0, -12.0 / 20.0));
}
} // namespace
} // namespace corvane::gate
