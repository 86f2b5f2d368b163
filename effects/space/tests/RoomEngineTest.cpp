/*
 * Runs prepared engines on synthetic signals and compares what comes out with closed formulas or
 * with a second render. The first tests check geometry, levels, clipping, fades and the tail one
 * frame at a time. The later ones play the same moving room twice, by frames and by blocks or with
 * the wide and the baseline kernels, and demand exact equality, so both renders must see the same
 * input and the same changes at the same frames. The last two follow a glide until it lands on its
 * target.
 */
#include "effects/space/RoomEngine.h"
#include "dsp/simd/WideKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace corvane::space
{
namespace
{
constexpr double rate = 48000.0;

// The settings go in before prepare, so the engine starts on them instead of gliding there. A test
// that wants a glide or a fade calls setSettings again on the engine it gets back.
RoomEngine preparedEngine (const RoomSettings& settings, double sampleRate = rate)
{
    RoomEngine engine;
    engine.setSettings (settings);
    engine.prepare (sampleRate);
    return engine;
}

/** The first frame recomputes the reflections from the settings reset jumped to. */
std::array<Reflection, RoomEngine::reflectionCount> reflectionsOf (const RoomSettings& settings)
{
    auto engine = preparedEngine (settings);
    engine.process (0.0f, 0.0f, false);
    return engine.currentReflections();
}

/** RMS of the left output over the last half of a steady sine, after the room has filled. */
double sineLevel (const RoomSettings& settings, double hz)
{
    auto engine = preparedEngine (settings);
    const int length = 24000;
    double sum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        // The amplitude of 0.25 stays well below the wet path's clip at 2, so the level measured
        // is that of a linear room.
        const auto x = (float) (0.25 * std::sin (2.0 * 3.14159265358979 * hz * i / rate));
        const float y = engine.process (x, x, false).first;
        // The first 12000 frames, a quarter of a second, are left out of the sum, and the divisor
        // below counts only the other 12000.
        if (i >= length / 2)
            sum += (double) y * y;
    }
    return std::sqrt (sum / (length / 2));
}

TEST (RoomEngine, GeometryFollowsSizeAndListener)
{
    struct Case
    {
        double size, listenerX, listenerY, predelay;
    };
    const Case cases[] = {
        { 0.0, 0.5, 0.5, 0.0 }, { 1.0, 0.5, 0.5, 32.0 }, { 0.4, 0.0, 1.0, 10.0 }, { 0.78, 1.0, 0.0, 250.0 }
    };
    // For the first case the room is 6 by 8 m and the listener sits at (3, 4). Source 0 has m =
    // 1.5, so its first image is at (-1.5, 1.6), the distance is hypot (-4.5, -2.4) = 5.1 m, the
    // delay about 14.87 ms and the pan about 0.059, which is nearly hard left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message()
                      << "size " << c.size << " listener " << c.listenerX << ", " << c.listenerY);
        RoomSettings s;
        s.size = c.size;
        s.listenerX = c.listenerX;
        s.listenerY = c.listenerY;
        s.predelay = c.predelay;
        const auto reflections = reflectionsOf (s);
        // Metres of the room, and the listener kept to the middle 80 % of it.
        const double w = 6.0 + 18.0 * c.size, l = 8.0 + 22.0 * c.size;
        const double lx = (0.1 + 0.8 * c.listenerX) * w, ly = (0.1 + 0.8 * c.listenerY) * l;
        for (int source = 0; source < 2; ++source)
        {
            const double m = (source == 0 ? 0.25 : 0.75) * w;
            // The source at (m, 0.2 l) is mirrored in the walls x = 0, x = w, y = 0 and y = l, in
            // that order, followed by two corner images mirrored in both directions. The order
            // matters, since each row is compared with the reflection of the same index.
            const double images[6][2] = { { -m, 0.2 * l }, { 2 * w - m, 0.2 * l }, { m, -0.2 * l },
                                          { m, 1.8 * l },  { -m, -0.2 * l },       { 2 * w - m, 1.8 * l } };
            double gainSum = 0.0;
            for (int i = 0; i < 6; ++i)
            {
                // Reflections 0 to 5 belong to the left source and 6 to 11 to the right one.
                const auto& r = reflections[(size_t) (source * 6 + i)];
                const double d = std::hypot (images[i][0] - lx, images[i][1] - ly);
                EXPECT_NEAR (r.delay, d / 343.0 * 1000.0 + c.predelay, 1e-9) << source << "/" << i;
                EXPECT_NEAR (r.pan, 0.5 + 0.5 * (images[i][0] - lx) / d, 1e-12);
                EXPECT_NEAR (std::hypot (r.dirX, r.dirY), 1.0, 1e-12);
                gainSum += r.gain;
            }
            // The gains are normalised for each source on its own, so its six reflections add up
            // to one whatever the size of the room.
            EXPECT_NEAR (gainSum, 1.0, 1e-12);
        }
    }
    EXPECT_EQ (RoomEngine::roomDimensions (0.0), std::make_pair (6.0, 8.0));
    EXPECT_EQ (RoomEngine::roomDimensions (1.0), std::make_pair (24.0, 30.0));
}

TEST (RoomEngine, TheLongestReflectionStaysInsideTheLine)
{
    // The largest room, the longest predelay and the four extreme listener positions give the
    // worst case. The farthest image is hypot (39.6, 51) = 64.57 m away, which is 188.2 ms, or
    // 438.2 ms with the predelay. That is about 21036 frames against a line of 33604.
    double longest = 0.0;
    for (const double x : { 0.0, 1.0 })
        for (const double y : { 0.0, 1.0 })
        {
            RoomSettings s;
            s.size = 1.0;
            s.predelay = 250.0;
            s.listenerX = x;
            s.listenerY = y;
            for (const auto& r : reflectionsOf (s))
                longest = std::max (longest, r.delay);
        }
    const auto engine = preparedEngine ({});
    EXPECT_EQ (engine.lineLength(), (int) std::ceil (0.7 * rate) + 4);
    EXPECT_LT (longest * 0.001 * rate, engine.lineLength() - 2);
}

TEST (RoomEngine, MovingTheListenerMovesEveryReflection)
{
    RoomSettings moved;
    moved.listenerX = 0.2;
    moved.listenerY = 0.7;
    const auto before = reflectionsOf ({}), after = reflectionsOf (moved);
    for (size_t k = 0; k < before.size(); ++k)
    {
        EXPECT_NE (before[k].delay, after[k].delay) << k;
        EXPECT_NE (before[k].gain, after[k].gain) << k;
        EXPECT_NE (before[k].pan, after[k].pan) << k;
    }
}

TEST (RoomEngine, SettingsAreSanitised)
{
    // Finite values are clamped to the nearest limit: 900 becomes 250, -40 becomes -18 and
    // algorithm 9 becomes 4. Values that are not finite take a fixed fallback instead, so minus
    // infinity gives a damping of 4200 and not the lowest one.
    RoomEngine engine;
    RoomSettings s;
    s.size = std::numeric_limits<double>::quiet_NaN();
    s.predelay = 900.0;
    s.damping = -std::numeric_limits<double>::infinity();
    s.output = -40.0;
    s.algorithm = 9;
    engine.setSettings (s);
    EXPECT_EQ (engine.targetSettings().size, 0.78);
    EXPECT_EQ (engine.targetSettings().predelay, 250.0);
    EXPECT_EQ (engine.targetSettings().damping, 4200.0);
    EXPECT_EQ (engine.targetSettings().output, -18.0);
    EXPECT_EQ (engine.targetSettings().algorithm, 4);
}

TEST (RoomEngine, MixZeroIsTheDryInputTimesTheOutputGain)
{
    RoomSettings s;
    s.mix = 0.0;
    s.output = -6.0;
    auto engine = preparedEngine (s);
    // -6 dB is a factor of about 0.501. It has to hold from frame 0, which works only because the
    // engine was prepared with these settings and has nothing to glide.
    const double gain = std::pow (10.0, -6.0 / 20.0);
    for (int i = 0; i < 2000; ++i)
    {
        const float x = (float) std::sin (i * 0.37), y = (float) std::cos (i * 0.11);
        const auto [l, r] = engine.process (x, y, false);
        ASSERT_FLOAT_EQ (l, (float) (x * gain)) << i;
        ASSERT_FLOAT_EQ (r, (float) (y * gain)) << i;
    }
}

TEST (RoomEngine, FullMixWithoutWidthIsMono)
{
    RoomSettings s;
    s.mix = 1.0;
    s.width = 0.0;
    auto engine = preparedEngine (s);
    double energy = 0.0;
    for (int i = 0; i < 6000; ++i)
    {
        const auto [l, r] = engine.process (i == 0 ? 1.0f : 0.0f, 0.0f, false);
        ASSERT_EQ (l, r) << i;
        energy += (double) l * l;
    }
    // Two silent channels would also be equal, so the energy check proves that the room sounded at
    // all.
    EXPECT_GT (energy, 1e-4);
}

TEST (RoomEngine, BrightnessTiltsAboveTwoKilohertz)
{
    // Brightness 0.5 is the flat setting. Each level below is divided by the flat one at the same
    // frequency, which cancels the room's own response and leaves only the tilt.
    auto withBrightness = [] (double b)
    {
        RoomSettings s;
        s.mix = 1.0;
        s.brightness = b;
        return s;
    };
    // A one-pole split reaches the full ±6 dB only well above its corner.
    const double flatHigh = sineLevel (withBrightness (0.5), 15000.0);
    const double flatLow = sineLevel (withBrightness (0.5), 120.0);
    EXPECT_NEAR (20.0 * std::log10 (sineLevel (withBrightness (0.0), 15000.0) / flatHigh), -6.0, 1.5);
    EXPECT_NEAR (20.0 * std::log10 (sineLevel (withBrightness (1.0), 15000.0) / flatHigh), 6.0, 1.5);
    EXPECT_NEAR (20.0 * std::log10 (sineLevel (withBrightness (0.0), 120.0) / flatLow), 0.0, 0.5);
}

TEST (RoomEngine, SwitchingTheLowCutOnFadesOverTwentyMilliseconds)
{
    // The engine is prepared with the cut off and switched afterwards, because settings given
    // before prepare would take effect without a fade.
    auto engine = preparedEngine ({});
    RoomSettings on;
    on.lowCut = true;
    engine.setSettings (on);
    std::vector<double> amounts;
    for (int i = 0; i < 4800; ++i)
    {
        engine.process (0.0f, 0.0f, false);
        amounts.push_back (engine.cutAmounts().first);
    }
    EXPECT_LT (amounts.front(), 0.01);
    // Index 959 is the 960th frame, 20 ms at 48 kHz. The fade is exponential with that time
    // constant, so it has reached 1 - 1/e, about 0.632. The 4800 frames are five time constants,
    // which gives about 0.993 at the end.
    EXPECT_NEAR (amounts[959], 1.0 - std::exp (-1.0), 0.01);
    EXPECT_GT (amounts.back(), 0.99);
    EXPECT_TRUE (std::is_sorted (amounts.begin(), amounts.end()));
}

TEST (RoomEngine, InputBeyondTwoIsClippedInTheWetPathOnly)
{
    RoomSettings s;
    s.mix = 1.0;
    // Two engines with equal settings get the raw and the already bounded input, and their outputs
    // must match exactly. The third plays only the dry signal, where 3.5 and -5 have to come
    // through unchanged.
    auto clipped = preparedEngine (s), atTwo = preparedEngine (s);
    RoomSettings dry;
    dry.mix = 0.0;
    auto dryOnly = preparedEngine (dry);
    for (int i = 0; i < 3000; ++i)
    {
        const float x = i % 100 < 50 ? 3.5f : -5.0f, bounded = std::clamp (x, -2.0f, 2.0f);
        ASSERT_EQ (clipped.process (x, -x, false), atTwo.process (bounded, -bounded, false)) << i;
        ASSERT_EQ (dryOnly.process (x, x, false).first, x) << i;
    }
}

TEST (RoomEngine, BypassGivesTheDryInputAndNonFiniteInputIsSilence)
{
    auto engine = preparedEngine ({});
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ (engine.process (0.25f, -0.5f, true), std::make_pair (0.25f, -0.5f));
    // Even in bypass a NaN or an infinity is replaced by zero, not passed through.
    EXPECT_EQ (engine.process (nan, -inf, true), std::make_pair (0.0f, 0.0f));
    for (int i = 0; i < 4000; ++i)
    {
        // The right input is infinite on every frame and the left is NaN on every seventh. A
        // non-finite value kept in a feedback path would spoil later frames too, so the whole run
        // is watched.
        const auto [l, r] = engine.process (i % 7 == 0 ? nan : 0.1f, inf, false);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
    }
}

/** The frames, at 24 kHz, until the tail's energy first exceeds a floor after one impulse. */
int firstTailFrame (double predelay)
{
    RoomSettings s;
    s.predelay = predelay;
    auto engine = preparedEngine (s);
    for (int i = 0; i < 24000; ++i)
    {
        engine.process (i == 0 ? 1.0f : 0.0f, i == 0 ? 1.0f : 0.0f, false);
        if (engine.lateEnergy() > 1e-12)
            return i;
    }
    // No tail within the 24000 frames gives -1, which the caller's ASSERT_GE catches for the
    // render without predelay.
    return -1;
}

TEST (RoomEngine, PredelayDelaysTheTail)
{
    const int without = firstTailFrame (0.0), with = firstTailFrame (250.0);
    ASSERT_GE (without, 0);
    // preparedEngine runs at 48 kHz here, so 250 ms are exactly 12000 frames.
    EXPECT_EQ (with - without, 12000);
}

/** Tail energy over a window starting `from` seconds after a burst stops. */
double tailEnergyAfter (int algorithm, double from)
{
    constexpr double slowRate = 16000.0;
    RoomSettings s;
    s.algorithm = algorithm;
    auto engine = preparedEngine (s, slowRate);
    // The burst lasts 3200 frames and the window 1600, a tenth of a second. With `from` at 0.3 the
    // window starts at frame 8000, and with 3.0 at frame 51200.
    const int burst = (int) (0.2 * slowRate), start = burst + (int) (from * slowRate), end = start + 1600;
    double energy = 0.0;
    for (int i = 0; i < end; ++i)
    {
        const float x = i < burst ? (float) std::sin (i * 0.3) * 0.5f : 0.0f;
        engine.process (x, x, false);
        if (i >= start)
            energy += engine.lateEnergy();
    }
    return energy;
}

TEST (RoomEngine, InfiniteHoldsTheTail)
{
    // Dividing by the energy at 0.3 s removes each algorithm's own level, so only the decay over
    // the next 2.7 s counts. A ratio of 1e-6 is a fall of 60 dB.
    const double infiniteRatio = tailEnergyAfter (4, 3.0) / tailEnergyAfter (4, 0.3);
    const double roomRatio = tailEnergyAfter (1, 3.0) / tailEnergyAfter (1, 0.3);
    EXPECT_GT (infiniteRatio, 0.1);
    EXPECT_LT (roomRatio, 1e-6);
}
} // namespace
} // namespace corvane::space

namespace corvane::space
{
namespace
{
/** A room whose settings move while it plays, heard in blocks of `blockSize`, each block through
    one block call or, `frameByFrame`, through the one-frame call: the outputs of both channels,
    then each block's energies. */
struct MovingRoomRender
{
    std::vector<float> left, right;
    std::vector<RoomEngine::Energies> energies;
};

MovingRoomRender renderMovingRoom (int blockSize, bool frameByFrame, bool mono = false)
{
    const int length = 4000;
    RoomSettings initial;
    initial.predelay = 0.0; // the tail sounds from the first frame
    auto engine = preparedEngine (initial);
    MovingRoomRender out;
    out.left.resize ((std::size_t) length);
    out.right.resize ((std::size_t) length);
    for (int i = 0; i < length; ++i)
    {
        // Every 97th sample is ten times larger and can pass the clip at 2, and frame 1234 is a
        // NaN. The two paths must therefore agree on clipping and on replaced input as well.
        const auto x = (float) (std::sin (i * 0.031) * (i % 97 == 0 ? 3.0 : 0.3));
        out.left[(std::size_t) i] = i == 1234 ? std::numeric_limits<float>::quiet_NaN() : x;
        out.right[(std::size_t) i] = mono ? out.left[(std::size_t) i] : (float) std::cos (i * 0.017) * 0.2f;
    }
    for (int start = 0; start < length; start += blockSize)
    {
        // The change comes at the start of the block that holds frame 1000, so its exact frame
        // depends on blockSize: frame 960 for blocks of 64, frame 512 for blocks of 512. Renders
        // can be compared only when they share a block size. The bypass below is also decided once
        // per block.
        if (start <= 1000 && 1000 < start + blockSize)
        {
            RoomSettings moved;
            moved.size = 0.3;
            moved.predelay = 20.0;
            moved.listenerX = 0.15;
            moved.brightness = 0.9;
            moved.width = 0.4;
            moved.lowCut = true;
            moved.algorithm = 4;
            engine.setSettings (moved);
        }
        const int count = std::min (blockSize, length - start);
        const bool bypassed = start >= 3000 && start < 3300;
        if (!frameByFrame)
        {
            // The buffers are processed in place, so the input is gone after the call. In mono the
            // right buffer isn't handed over and keeps its input, which is why the mono test
            // compares the left one alone.
            out.energies.push_back (engine.process (
                out.left.data() + start, mono ? nullptr : out.right.data() + start, count, bypassed));
            continue;
        }
        RoomEngine::Energies sums;
        for (auto i = (std::size_t) start; i < (std::size_t) (start + count); ++i)
        {
            std::tie (out.left[i], out.right[i]) = engine.process (out.left[i], out.right[i], bypassed);
            // The one-frame call reports energies for its own frame, so they are added up in
            // playing order to match the sums a block call returns.
            sums.early += engine.earlyEnergy();
            sums.late += engine.lateEnergy();
        }
        out.energies.push_back (sums);
    }
    return out;
}

TEST (RoomEngine, BlocksSoundAsSingleFramesDo)
{
    // Apart from 32, these sizes don't divide 4000, so the last block is a short one: 3 frames for
    // 7, 40 for 45 and 416 for 512.
    for (const int blockSize : { 7, 32, 45, 512 })
    {
        const auto frames = renderMovingRoom (blockSize, true);
        const auto blocks = renderMovingRoom (blockSize, false);
        for (std::size_t i = 0; i < frames.left.size(); ++i)
        {
            ASSERT_EQ (blocks.left[i], frames.left[i]) << blockSize << " at " << i;
            ASSERT_EQ (blocks.right[i], frames.right[i]) << blockSize << " at " << i;
        }
        for (std::size_t b = 0; b < frames.energies.size(); ++b)
        {
            ASSERT_EQ (blocks.energies[b].early, frames.energies[b].early) << blockSize << " block " << b;
            ASSERT_EQ (blocks.energies[b].late, frames.energies[b].late) << blockSize << " block " << b;
        }
    }
}

TEST (RoomEngine, AMonoBlockTakesTheAverageOfBothOutputs)
{
    // Both renders feed the same signal to the two inputs. The first keeps two outputs, and their
    // average is what the one-channel block call has to write.
    const auto stereo = renderMovingRoom (64, true, true);
    const auto mono = renderMovingRoom (64, false, true);
    for (std::size_t i = 0; i < stereo.left.size(); ++i)
        ASSERT_EQ (mono.left[i], (stereo.left[i] + stereo.right[i]) * 0.5f) << i;
}

TEST (RoomEngine, WideTapsSoundAsThePlainOnes)
{
    // The wide render has to come before the baseline object exists, because that object holds the
    // plain kernels in place until its scope ends.
    const auto wide = renderMovingRoom (64, false);
    const dsp::simd::ScopedBaselineKernels baseline;
    const auto plain = renderMovingRoom (64, false);
    for (std::size_t i = 0; i < plain.left.size(); ++i)
    {
        ASSERT_EQ (wide.left[i], plain.left[i]) << i;
        ASSERT_EQ (wide.right[i], plain.right[i]) << i;
    }
}

/** Noise bursts at 8 kHz through a room that moves, settles, moves again and settles, long enough for
    the lines to wrap several times, in blocks of `blockSize`: both channels' outputs, then each
    block's early and late energies. */
std::vector<double> renderSettlingRoom (int blockSize, bool mono)
{
    const double lowRate = 8000.0;
    // At 8 kHz a line of 0.7 s is about 5604 frames, so 24000 frames wrap it four times.
    const int length = 24000;
    auto engine = preparedEngine ({}, lowRate);
    std::vector<float> left ((std::size_t) length), right ((std::size_t) length);
    std::uint32_t seed = 7;
    for (int i = 0; i < length; ++i)
    {
        // The unsigned product wraps by definition, and the fixed seed gives the same noise in
        // every render. The top 24 bits fit a float exactly and land in -0.5 up to just under 0.5.
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float) (seed >> 8) / 16777216.0f - 0.5f;
        // Bursts of 700 frames alternate with 1400 silent ones. The 2.5 added to the right channel
        // every 3000 frames goes past the clip at 2.
        left[(std::size_t) i] = (i / 700) % 3 == 0 ? noise : 0.0f;
        right[(std::size_t) i] = left[(std::size_t) i] * -0.7f + (i % 3000 == 0 ? 2.5f : 0.0f);
    }
    RoomSettings moved;
    moved.size = 0.35;
    moved.predelay = 110.0;
    moved.listenerX = 0.9;
    moved.listenerY = 0.2;
    moved.highCut = true;
    RoomSettings again = moved;
    again.algorithm = 2;
    again.listenerY = 0.6;
    std::vector<double> energies;
    for (int start = 0; start < length; start += blockSize)
    {
        // From here on the settings are handed over before every block, mostly unchanged, and a
        // repeat must not disturb a settled room. With blocks of 64 the two real changes fall at
        // frames 2048 and 13056.
        if (start >= 2000)
            engine.setSettings (start >= 13000 ? again : moved);
        const int count = std::min (blockSize, length - start);
        const auto sums =
            engine.process (left.data() + start, mono ? nullptr : right.data() + start, count, false);
        energies.insert (energies.end(), { sums.early, sums.late });
    }
    std::vector<double> out (left.begin(), left.end());
    if (!mono)
        out.insert (out.end(), right.begin(), right.end());
    out.insert (out.end(), energies.begin(), energies.end());
    return out;
}

TEST (RoomEngine, SettledTapsSoundAsThePlainOnesThroughTheLinesWrapping)
{
    for (const auto& [blockSize, mono] : { std::pair { 64, false }, { 45, false }, { 512, true } })
    {
        const auto wide = renderSettlingRoom (blockSize, mono);
        // The baseline object lives for one pass of the loop, so the next pass renders with the
        // wide kernels again first.
        const dsp::simd::ScopedBaselineKernels baseline;
        const auto plain = renderSettlingRoom (blockSize, mono);
        for (std::size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ (wide[i], plain[i]) << blockSize << " at " << i;
    }
}

TEST (RoomEngine, ASettledGlideHasTheTargetsOwnGeometry)
{
    RoomSettings moved;
    moved.size = 0.3;
    moved.listenerX = 0.8;
    auto engine = preparedEngine ({});
    engine.process (0.0f, 0.0f, false);
    engine.setSettings (moved);
    std::vector<float> silence (48000);
    engine.process (silence.data(), nullptr, (int) silence.size(), false);
    // The glide must land on the target exactly, not just close to it. Otherwise the geometry
    // could not equal that of an engine that started there.
    ASSERT_EQ (engine.currentSettings().size, moved.size);
    const auto expected = reflectionsOf (moved);
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_EQ (engine.currentReflections()[k].delay, expected[k].delay) << k;
        EXPECT_EQ (engine.currentReflections()[k].gain, expected[k].gain) << k;
        EXPECT_EQ (engine.currentReflections()[k].pan, expected[k].pan) << k;
    }

    // The algorithm alone moves no glide, yet the tail takes it.
    moved.algorithm = 4;
    engine.setSettings (moved);
    engine.process (silence.data(), nullptr, 64, false);
    EXPECT_TRUE (engine.tailSettings().longDecay);
    EXPECT_EQ (engine.tailSettings().decay, 4.0);
    moved.algorithm = 1;
    engine.setSettings (moved);
    engine.process (silence.data(), nullptr, 64, false);
    EXPECT_FALSE (engine.tailSettings().longDecay);
    EXPECT_EQ (engine.tailSettings().decay, 1.2);
}

TEST (RoomEngine, AnArrivedGlideStartsAgainForANewTarget)
{
    auto engine = preparedEngine ({});
    for (int i = 0; i < 2000; ++i)
        engine.process (0.1f, 0.1f, false);
    RoomSettings smaller;
    smaller.size = 0.2;
    engine.setSettings (smaller);
    engine.process (0.1f, 0.1f, false);
    // The first frame covers only a small part of the way from 0.78 to 0.2, under 0.01 of the
    // 0.58. This shows that the glide restarted and did not jump.
    const double firstStep = engine.currentSettings().size;
    EXPECT_LT (firstStep, 0.78);
    EXPECT_GT (firstStep, 0.77);
    for (int i = 0; i < 48000; ++i)
        engine.process (0.1f, 0.1f, false);
    EXPECT_EQ (engine.currentSettings().size, 0.2); // arrived exactly, and stays
    const auto before = engine.currentReflections()[0].delay;
    // Setting the target already reached must leave the reflections bit for bit as they were.
    engine.setSettings (smaller);
    for (int i = 0; i < 64; ++i)
        engine.process (0.1f, 0.1f, false);
    EXPECT_EQ (engine.currentReflections()[0].delay, before);
}
} // namespace
} // namespace corvane::space
