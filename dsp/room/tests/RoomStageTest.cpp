/*
 * Checks RoomStage's three parts, reverb, reflections and width, against formulas worked out in
 * the tests or against a second stage. Whether a level glides depends on call order: settings
 * given before prepare are landed on at once by its reset, while settings given afterwards glide
 * from the current level, or from 0 for a reverb or reflections part that was off. The tests
 * choose the order to get a settled or a moving stage. Processing is in place, so dry copies are
 * taken first.
 */
#include "dsp/room/RoomStage.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace corvane::dsp
{
namespace
{
using Settings = RoomStage::Settings;

struct Stereo
{
    std::vector<float> left, right;

    // Seed 0, the default, means silence; any other seed fills both channels with repeatable
    // noise.
    explicit Stereo (std::size_t frames, unsigned seed = 0)
        : left (frames, 0.0f)
        , right (frames, 0.0f)
    {
        if (seed == 0)
            return;
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-0.5f, 0.5f);
        for (std::size_t i = 0; i < frames; ++i)
        {
            left[i] = value (random);
            right[i] = value (random);
        }
    }

    // Exact, without tolerance, so one differing bit in a nonzero sample is enough to make two
    // renders unequal.
    bool operator== (const Stereo& other) const { return left == other.left && right == other.right; }
};

// The settings go in before prepare, whose reset sets each level to its target, so the stage
// returned does not glide. A test that needs a glide prepares with other settings and calls
// setParameters afterwards.
RoomStage preparedStage (const Settings& settings, double rate = 48000.0, int block = 512)
{
    RoomStage stage;
    stage.setParameters (settings);
    stage.prepare (rate, block);
    return stage;
}

void processInBlocks (RoomStage& stage, Stereo& audio, std::size_t block)
{
    for (std::size_t at = 0; at < audio.left.size(); at += block)
        stage.process (audio.left.data() + at, audio.right.data() + at,
                       (int) std::min (block, audio.left.size() - at));
}

// The share of the distance to the target that is left after one sample, the complement of the
// stage's own glide factor. At 48000 Hz it is exp(-1/960), so 960 samples leave exp(-1), about 37
// %.
double glideKeep (double rate)
{
    return std::exp (-1.0 / (0.02 * rate));
}

TEST (RoomStage, LevelsAtOrBelowMinus59Point9DecibelsLeaveTheSignalAsItIs)
{
    // Exactly -59.9 is off because the stage asks for more than that, and a NaN level counts as 0.
    // With all three flags false, process returns without touching the buffers.
    for (const Settings& settings :
         { Settings {}, Settings { -59.9, -59.9, 100.0, 2 },
           Settings { -120.0, std::numeric_limits<double>::quiet_NaN(), 100.0, 3 } })
    {
        auto stage = preparedStage (settings);
        EXPECT_FALSE (stage.reverbActive() || stage.reflectionsActive() || stage.widthActive());
        Stereo audio (4096, 7);
        const auto dry = audio;
        processInBlocks (stage, audio, 512);
        EXPECT_TRUE (audio == dry) << settings.reverbDb;
    }
}

TEST (RoomStage, PartsSwitchedOnGlideInFromClearedState)
{
    const double rate = 48000.0, target = std::pow (10.0, -20.0 / 20.0);
    const Settings on { -20.0, -20.0, 100.0, 1 };
    const Settings off { -60.0, -60.0, 100.0, 1 };

    // Played, then switched off until both parts are off again.
    auto used = preparedStage (on, rate);
    Stereo played (9600, 3);
    processInBlocks (used, played, 512);
    used.setParameters (off);
    Stereo tail (512);
    // Switching off depends on the gains, not on the signal, so the buffer needs no clearing
    // between calls. From 0.1 to a millionth takes 960 * ln(100000), about 11053 samples or 22
    // blocks, far below the cap of 1000.
    for (int block = 0; block < 1000 && (used.reverbActive() || used.reflectionsActive()); ++block)
        used.process (tail.left.data(), tail.right.data(), 512);
    ASSERT_FALSE (used.reverbActive() || used.reflectionsActive());

    used.setParameters (on);
    EXPECT_TRUE (used.reverbActive() && used.reflectionsActive());
    EXPECT_EQ (used.reverbLevel(), 0.0);
    EXPECT_EQ (used.reflectionsLevel(), 0.0);
    // Prepared off and switched on afterwards, so this stage also glides up from 0. Prepared with
    // the on settings it would start at the target and could not match.
    auto fresh = preparedStage (off, rate);
    fresh.setParameters (on);

    Stereo a (960, 5), b = a;
    processInBlocks (used, a, 512);
    processInBlocks (fresh, b, 512);
    // Nothing of what played before is heard: the reverb and the rings start empty.
    EXPECT_TRUE (a == b);
    // Each sample closes a fixed share of the gap, so n samples reach target * (1 - keep^n): here
    // 0.1 * (1 - 0.368), about 0.063.
    const double expected = target * (1.0 - std::pow (glideKeep (rate), 960));
    EXPECT_NEAR (used.reverbLevel(), expected, 1e-12);
    EXPECT_NEAR (used.reflectionsLevel(), expected, 1e-12);
    EXPECT_NEAR (used.reverbLevel(), target * (1.0 - std::exp (-1.0)), 1e-4);
}

// Delays are 0.7 ms and 1.2 ms, rounded: at 48000 Hz, 33.6 becomes 34 and 57.6 becomes 58. At
// 384000 Hz, 268.8 is held to 255, because a delay of 256 would wrap round the 256-sample ring to
// the sample just written. At 1000 Hz both come to 1, and rates of 0 or below run as 48000.
TEST (RoomStage, ReflectionDelaysFollowTheRateUpTo255Samples)
{
    const struct
    {
        double rate;
        int left, right;
    } cases[] = { { 48000.0, 34, 58 },    { 44100.0, 31, 53 }, { 96000.0, 67, 115 }, { 384000.0, 255, 255 },
                  { 192000.0, 134, 230 }, { 1000.0, 1, 1 },    { 0.0, 34, 58 },      { -5.0, 34, 58 } };
    for (const auto& c : cases)
    {
        const auto stage = preparedStage ({}, c.rate);
        EXPECT_EQ (stage.leftDelay(), c.left) << c.rate;
        EXPECT_EQ (stage.rightDelay(), c.right) << c.rate;
    }
}

TEST (RoomStage, AnImpulseOnTheLeftReflectsHighPassedOnBothSides)
{
    const double rate = 48000.0;
    auto stage = preparedStage ({ -60.0, -20.0, 100.0, 0 }, rate);
    ASSERT_TRUE (stage.reflectionsActive());
    Stereo audio (1024);
    audio.left[0] = 1.0f;
    processInBlocks (stage, audio, 512);

    // The one-pole high-pass at 250 Hz of a unit impulse.
    const double c = 1.0 - std::exp (-2.0 * M_PI * 250.0 / rate);
    std::vector<double> highPassed;
    // x is 1 for the first pass only, which makes the input an impulse. The stage writes the same
    // filter as low * (1 - c) + x * c, so agreement is within a tolerance rather than exact.
    for (double low = 0.0, x = 1.0; highPassed.size() < audio.left.size(); x = 0.0)
    {
        low += (x - low) * c;
        highPassed.push_back (x - low);
    }
    const double level = std::pow (10.0, -20.0 / 20.0);
    for (std::size_t i = 0; i < audio.left.size(); ++i)
    {
        // Each ring takes 0.8 of its own channel and 0.35 of the other. An impulse on the left
        // therefore returns at 0.8 on the left after 34 samples and at 0.35 on the right after 58,
        // with the dry impulse left in place.
        const double left = (i == 0 ? 1.0 : 0.0) + (i >= 34 ? 0.8 * highPassed[i - 34] * level : 0.0);
        const double right = i >= 58 ? 0.35 * highPassed[i - 58] * level : 0.0;
        ASSERT_NEAR (audio.left[i], left, 1e-6) << i;
        ASSERT_NEAR (audio.right[i], right, 1e-6) << i;
    }
    // The first reflected sample is the high-pass's first output, 1 - c or about 0.968, giving
    // roughly 0.0774 on the left and 0.0339 on the right.
    EXPECT_NEAR (audio.left[34], 0.8 * (1.0 - c) * level, 1e-6);
    EXPECT_NEAR (audio.right[58], 0.35 * (1.0 - c) * level, 1e-6);
}

TEST (RoomStage, WidthScalesTheSide)
{
    for (const double width : { 0.0, 50.0, 200.0, 350.0 })
    {
        auto stage = preparedStage ({ -60.0, -60.0, width, 0 });
        EXPECT_TRUE (stage.widthActive());
        Stereo audio (2048, 9);
        const auto dry = audio;
        processInBlocks (stage, audio, 512);
        // Widths above 200 are clamped, so 350 acts as a factor of 2. A pair of 0.4 and 0.2 has
        // mid 0.3 and side 0.1, and comes out as 0.5 and 0.1.
        const double factor = std::min (width, 200.0) / 100.0;
        for (std::size_t i = 0; i < audio.left.size(); ++i)
        {
            const double mid = 0.5 * ((double) dry.left[i] + dry.right[i]);
            const double side = 0.5 * ((double) dry.left[i] - dry.right[i]);
            ASSERT_NEAR (audio.left[i], mid + side * factor, 1e-6) << width << " at " << i;
            ASSERT_NEAR (audio.right[i], mid - side * factor, 1e-6) << width << " at " << i;
            // With no side left, both channels are computed as the same mid, so they must be equal
            // exactly and not just nearly.
            if (width == 0.0)
            {
                ASSERT_EQ (audio.left[i], audio.right[i]) << i;
            }
        }
    }
}

// The flags are updated only after a whole piece has been processed, so a part stays active up to
// the end of the block in which its level comes within 1e-6 of rest. Falling from 0.1 takes about
// 11053 samples, so with blocks of 256 the part is still on after block 43 and off after block 44.
TEST (RoomStage, APartSwitchesOffAtTheEndOfTheBlockWhereItFallsWithinAMillionth)
{
    const double rate = 48000.0, keep = glideKeep (rate);
    const struct
    {
        const char* name;
        Settings on;
        // The level the part starts at and the one it rests at: 0 for the two gains, but 1 for the
        // width, where the signal is unchanged.
        double from, to;
        // Pointers to the getters let one loop follow whichever part the case names.
        bool (RoomStage::*active)() const;
        double (RoomStage::*level)() const;
    } cases[] = {
        { "reverb", { -20.0, -60.0, 100.0, 0 }, 0.1, 0.0, &RoomStage::reverbActive, &RoomStage::reverbLevel },
        { "reflections",
          { -60.0, -20.0, 100.0, 0 },
          0.1,
          0.0,
          &RoomStage::reflectionsActive,
          &RoomStage::reflectionsLevel },
        { "width", { -60.0, -60.0, 150.0, 0 }, 1.5, 1.0, &RoomStage::widthActive, &RoomStage::width },
    };
    for (const auto& c : cases)
    {
        auto stage = preparedStage (c.on, rate);
        // Default settings switch every part off. Given after prepare, they start a glide instead
        // of landing at once.
        stage.setParameters ({});
        Stereo audio (256, 4);
        int blocks = 0;
        while ((stage.*c.active)() && blocks < 10000)
        {
            stage.process (audio.left.data(), audio.right.data(), 256);
            ++blocks;
            // Worked out from the start each time, not from the previous block, so an error that
            // builds up over the blocks is not hidden.
            const double distance = std::abs (c.from - c.to) * std::pow (keep, 256.0 * blocks);
            EXPECT_NEAR ((stage.*c.level)(), c.to + (c.from > c.to ? distance : -distance), 1e-12) << c.name;
            EXPECT_EQ ((stage.*c.active)(), distance > 1e-6) << c.name << " after block " << blocks;
        }
        EXPECT_LT (blocks, 10000) << c.name;
        EXPECT_FALSE (stage.reverbActive() || stage.reflectionsActive() || stage.widthActive()) << c.name;

        Stereo after (512, 8);
        const auto dry = after;
        stage.process (after.left.data(), after.right.data(), 512);
        EXPECT_TRUE (after == dry) << c.name;
    }
}

TEST (RoomStage, EachModeHandsTheReverbItsRoomFullyWet)
{
    const struct
    {
        int mode;
        double decay, size, damping, preDelayMs;
    } rooms[] = { { 0, 0.55, 0.55, 7000.0, 6.0 }, { 1, 0.9, 0.75, 5500.0, 10.0 },
                  { 2, 1.4, 1.0, 4500.0, 14.0 },  { 3, 2.6, 1.4, 3800.0, 24.0 },
                  { 9, 2.6, 1.4, 3800.0, 24.0 },  { -4, 0.55, 0.55, 7000.0, 6.0 } };
    auto stage = preparedStage ({ -10.0, -60.0, 100.0, 0 });
    for (const auto& room : rooms)
    {
        // The stage is already running, so a mode is loaded because it differs from the current
        // one. Mode 9 follows 3 and clamps to it, so nothing is reloaded and the settings must
        // simply still be those of mode 3.
        stage.setParameters ({ -10.0, -60.0, 100.0, room.mode });
        const auto& settings = stage.reverb().settings();
        EXPECT_EQ (settings.decay, room.decay) << room.mode;
        EXPECT_EQ (settings.size, room.size) << room.mode;
        EXPECT_EQ (settings.damping, room.damping) << room.mode;
        EXPECT_EQ (settings.preDelayMs, room.preDelayMs) << room.mode;
        EXPECT_EQ (settings.mix, 1.0);
        EXPECT_EQ (settings.width, 1.0);
        EXPECT_EQ (settings.diffusion, 0.9);
        EXPECT_FALSE (settings.freeze);
    }
}

TEST (RoomStage, ABlockLongerThanTheScratchEqualsTheSameSignalInScratchSizedBlocks)
{
    const Settings on { -12.0, -18.0, 160.0, 2 };
    // Both stages are prepared with every part off and switched on afterwards, so the comparison
    // covers gliding levels. A call of 4096 is worked as eight pieces of 512, with the same
    // boundaries as the separate calls.
    auto whole = preparedStage ({}, 48000.0, 512);
    auto pieces = preparedStage ({}, 48000.0, 512);
    whole.setParameters (on);
    pieces.setParameters (on);
    Stereo a (4096 * 3, 11), b = a;
    processInBlocks (whole, a, 4096);
    processInBlocks (pieces, b, 512);
    EXPECT_TRUE (a == b);
    // Guards against an empty pass: the two outputs would also agree if neither stage had changed
    // the noise.
    EXPECT_FALSE (a == Stereo (4096 * 3, 11));
}

// At 0 dB and full width nothing is attenuated, so even a small offset added to the signal inside
// a part would show up in one second of zeros.
TEST (RoomStage, SilenceStaysSilentWithEveryPartOn)
{
    auto stage = preparedStage ({ 0.0, 0.0, 200.0, 3 });
    Stereo audio (48000);
    processInBlocks (stage, audio, 512);
    EXPECT_TRUE (audio == Stereo (48000));
}

TEST (RoomStage, ResetClearsTheTailsAndLandsTheLevels)
{
    const Settings on { -6.0, -10.0, 140.0, 1 };
    auto used = preparedStage (on);
    Stereo played (20000, 2);
    processInBlocks (used, played, 512);
    used.reset();
    // reset sets the width straight to its target, 140 / 100, so the value is exact.
    EXPECT_EQ (used.width(), 1.4);
    auto fresh = preparedStage (on);
    // Another seed than the one played before; leftovers in the reverb, the rings or the filter
    // states would break the exact match.
    Stereo a (4096, 6), b = a;
    processInBlocks (used, a, 512);
    processInBlocks (fresh, b, 512);
    EXPECT_TRUE (a == b);
}

TEST (RoomStage, NothingHappensBeforePrepareOrWithOneChannel)
{
    RoomStage unprepared;
    // This switches the parts on even before prepare, so process does go on to the working code,
    // which turns back because the scratch buffers are still empty.
    unprepared.setParameters ({ -6.0, -6.0, 0.0, 0 });
    Stereo audio (512, 3);
    const auto dry = audio;
    unprepared.process (audio.left.data(), audio.right.data(), 512);
    EXPECT_TRUE (audio == dry);

    auto stage = preparedStage ({ -6.0, -6.0, 0.0, 0 });
    // The missing channel is noticed before anything is written, so the left one stays dry too.
    stage.process (audio.left.data(), nullptr, 512);
    EXPECT_TRUE (audio == dry);
}

TEST (RoomStage, ProcessAndSetParametersAllocateNothing)
{
    auto stage = preparedStage ({}, 48000.0, 256);
    Stereo audio (1024, 5);
    // Counting starts after prepare and the buffer's construction, both of which allocate.
    const testing::CountingScope counting;
    for (int block = 0; block < 40; ++block)
    {
        // Levels, width and mode take periods of 4 and 3 blocks, so their combinations vary. The
        // width climbs to 390, past its limit of 200, and each call of 1024 is four times the
        // scratch length.
        stage.setParameters ({ block % 4 == 3 ? -60.0 : -15.0, block % 3 == 0 ? -60.0 : -9.0,
                               (double) (block * 10), block % 4 });
        stage.process (audio.left.data(), audio.right.data(), 1024);
    }
    EXPECT_EQ (counting.counts().allocations, 0);
    EXPECT_EQ (counting.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
