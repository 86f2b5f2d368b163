#include "instruments/guitar/EffectChain.h"
#include "instruments/guitar/tests/CabinetLibraryFixture.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane::guitar
{
namespace
{
constexpr double rate = 48000.0;

/** Every stage off, so a test switches on only what it looks at. */
EffectSettings allOff()
{
    EffectSettings s;
    s.ampOn = false;
    s.cab = -1;
    return s;
}

EffectSettings allOn()
{
    EffectSettings s;
    s.compOn = s.driveOn = s.chorusOn = s.delayOn = s.ampOn = s.roomOn = true;
    s.ampModel = 2;
    s.ampDrive = 40.0;
    s.cab = 1;
    s.eqLow = 3.0;
    s.eqAir = -2.0;
    s.ampBlend = 0.7;
    s.roomMix = 40.0;
    s.width = 150.0;
    return s;
}

std::vector<float> sine (int n, double hz, float level)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = level * (float) std::sin (2.0 * M_PI * hz * i / rate);
    return v;
}

struct Chain
{
    explicit Chain (const EffectSettings& s)
    {
        chain.applySettings (s);
        chain.prepare (rate, 512);
    }
    EffectChain chain;
};

TEST (EffectChain, SilenceStaysSilentWithEveryStageOn)
{
    Chain c (allOn());
    std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
    for (int i = 0; i < 4096; i += 256)
    {
        c.chain.applySettings (allOn());
        c.chain.process (left.data() + i, right.data() + i, 256);
    }
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (left[i], 0.0f) << i;
        ASSERT_EQ (right[i], 0.0f) << i;
    }
}

TEST (EffectChain, NothingAllocatesOnTheAudioPath)
{
    Chain c (allOn());
    auto left = sine (48000, 220.0, 0.5f), right = sine (48000, 330.0, 0.5f);
    auto settings = allOn();
    for (int block = 0; block < 48000 / 1000; ++block)
    {
        // Settings and cabinet changing on the way, as a player turns knobs.
        settings.ampModel = block % 5;
        settings.cab = block % 5 - 1;
        settings.room = block % 4;
        settings.eqMid = block % 3;
        settings.chorusOn = block % 2 == 0;
        c.chain.selectImpulses (settings.cab, settings.room);
        const testing::CountingScope scope;
        c.chain.applySettings (settings);
        c.chain.process (left.data() + block * 1000, right.data() + block * 1000, 1000);
        c.chain.process (left.data() + block * 1000, nullptr, 0);
        EXPECT_EQ (scope.counts().allocations, 0);
        EXPECT_EQ (scope.counts().frees, 0);
        EXPECT_EQ (scope.counts().locks, 0);
    }
    for (const auto x : left)
        ASSERT_TRUE (std::isfinite (x) && std::abs (x) <= 1.0f);
}

TEST (EffectChain, WidthAtOneHundredKeepsStereoAndMonoAverages)
{
    Chain c (allOff());
    const auto l0 = sine (2000, 200.0, 0.5f), r0 = sine (2000, 310.0, 0.5f);
    auto left = l0, right = r0;
    c.chain.process (left.data(), right.data(), 2000);
    EXPECT_EQ (left, l0);
    EXPECT_EQ (right, r0);

    // A mono output averages the chain's two channels: the chorus makes them differ.
    auto s = allOff();
    s.chorusOn = true;
    Chain mono (s), stereo (s);
    auto m = l0, sl = l0, sr = l0;
    mono.chain.process (m.data(), nullptr, 2000);
    stereo.chain.process (sl.data(), sr.data(), 2000);
    for (size_t i = 0; i < m.size(); i += 97)
        EXPECT_FLOAT_EQ (m[i], (sl[i] + sr[i]) * 0.5f) << i;
    EXPECT_NE (sl, sr);
}

TEST (EffectChain, WidthGlidesSampleBySampleAndHoldsWhereItSettles)
{
    // From 150 to 60: the glide runs, then settles where a step no longer moves it; every sample
    // keeps the per-sample formula's bits on both sides of that.
    auto s = allOff();
    s.width = 150.0;
    Chain c (s);
    const int n = 60000, change = 1000; // settled some 37000 samples after the change
    const auto l0 = sine (n, 200.0, 0.5f), r0 = sine (n, 310.0, 0.4f);
    auto left = l0, right = r0;
    for (int done = 0, b = 0; done < n; ++b)
    {
        const auto count = std::min (b % 2 == 0 ? 512 : 37, n - done);
        s.width = done >= change ? 60.0 : 150.0;
        c.chain.applySettings (s);
        c.chain.process (left.data() + done, right.data() + done, count);
        done += count;
    }
    const auto k = 1.0 - std::exp (-1.0 / (rate * 0.02));
    double smoothed = 1.5;
    for (int done = 0, b = 0; done < n; ++b)
    {
        const auto count = std::min (b % 2 == 0 ? 512 : 37, n - done);
        const auto w = done >= change ? 0.6 : 1.5;
        for (int i = done; i < done + count; ++i)
        {
            smoothed += (w - smoothed) * k;
            const auto mid = (l0[(size_t) i] + r0[(size_t) i]) * 0.5f;
            const auto side = (float) ((l0[(size_t) i] - r0[(size_t) i]) * 0.5f * smoothed);
            ASSERT_EQ (left[(size_t) i], mid + side) << i;
            ASSERT_EQ (right[(size_t) i], mid - side) << i;
        }
        done += count;
    }
    EXPECT_EQ (smoothed + (0.6 - smoothed) * k, smoothed);
}

TEST (EffectChain, StagesRampOverTenMillisecondsWithoutClicks)
{
    // A stage switched on fades in: its first sample is near the dry one, after 480 it is fully on.
    auto off = allOff();
    auto on = allOff();
    on.driveOn = true;
    on.driveGain = 100.0;
    Chain ramping (off), full (on);
    ramping.chain.applySettings (on);
    const auto input = sine (4800, 110.0, 0.6f);
    auto a = input, aR = input, b = input, bR = input;
    ramping.chain.process (a.data(), aR.data(), 4800);
    full.chain.process (b.data(), bR.data(), 4800);
    EXPECT_NEAR (a[1], input[1], 0.01f);
    EXPECT_NE (a[1], b[1]);
    EXPECT_NEAR (a[4500], b[4500], 5e-3f); // the saturator still glides to its settings
    float jump = 0.0f;
    for (size_t i = 1; i < a.size(); ++i)
        jump = std::max (jump, std::abs (a[i] - a[i - 1]));
    float fullJump = 0.0f;
    for (size_t i = 1; i < b.size(); ++i)
        fullJump = std::max (fullJump, std::abs (b[i] - b[i - 1]));
    EXPECT_LE (jump, fullJump * 1.5f);

    // And switched off it fades out to the dry signal.
    ramping.chain.applySettings (off);
    auto c = input, cR = input;
    ramping.chain.process (c.data(), cR.data(), 4800);
    EXPECT_NE (c[1], input[1]);
    EXPECT_EQ (c[1000], input[1000]);
}

TEST (EffectChain, AmplifierModelChangesCrossfadeAndSmallDriveMovesDoNothing)
{
    auto s = allOff();
    s.ampOn = true;
    s.ampDrive = 20.0;
    const auto input = sine (4096, 150.0, 0.5f);
    const auto render = [&] (int changeAt, int model, double drive)
    {
        Chain c (s);
        auto left = input, right = input;
        for (int i = 0; i < 4096; i += 256)
        {
            auto now = s;
            if (i >= changeAt)
            {
                now.ampModel = model;
                now.ampDrive = drive;
            }
            c.chain.applySettings (now);
            c.chain.process (left.data() + i, right.data() + i, 256);
        }
        return left;
    };
    const auto steady = render (4096, 0, 20.0);
    EXPECT_EQ (render (512, 0, 20.5), steady);
    const auto changed = render (512, 2, 20.0);
    EXPECT_FLOAT_EQ (changed[512], steady[512]); // the old model still speaks fully
    const auto crossfade = (int) (rate * 0.025);
    EXPECT_NE (changed[512 + crossfade / 2], steady[512 + crossfade / 2]);
    EXPECT_NE (render (512, 0, 21.0), steady);
}

TEST (EffectChain, SoftClipHoldsLoudSignalsBelowOne)
{
    auto s = allOff();
    s.compOn = true; // any stage that can raise the level makes the clip run
    s.compSustain = 100.0;
    s.compLevel = 100.0;
    Chain loud (s);
    auto big = sine (4800, 200.0, 3.0f), bigR = big;
    loud.chain.process (big.data(), bigR.data(), 4800);
    float peak = 0.0f;
    for (const auto x : big)
        peak = std::max (peak, std::abs (x));
    EXPECT_GT (peak, 0.9f);
    EXPECT_LE (peak, 1.0f);
}
TEST (EffectChain, EqualiserMatchesItsCookbookFilters)
{
    // The cookbook designs' responses at 48 kHz, computed apart from the suite's filters.
    struct Response
    {
        double hz, db;
    };
    const Response expected[] { { 60, 3.956 },   { 200, 1.661 },  { 1000, 1.727 },
                                { 2400, 5.997 }, { 5000, 2.106 }, { 12000, -1.627 } };
    auto s = allOff();
    s.eqLow = 4.0;
    s.eqMid = 6.0;
    s.eqAir = -3.0;
    for (const auto& r : expected)
    {
        Chain c (s);
        auto left = sine (48000, r.hz, 0.01f), right = left;
        c.chain.process (left.data(), right.data(), 48000);
        const auto input = sine (48000, r.hz, 0.01f);
        double in = 0.0, out = 0.0;
        for (size_t i = 24000; i < input.size(); ++i)
        {
            in += (double) input[i] * input[i];
            out += (double) left[i] * left[i];
        }
        EXPECT_NEAR (10.0 * std::log10 (out / in), r.db, 0.05) << r.hz;
    }
}

TEST (EffectChain, ALoadedCabinetReplacesTheBuiltInFilters)
{
    auto s = allOff();
    s.cab = 2;
    Chain c (s);
    std::vector<float> taps (8, 0.0f);
    taps[0] = 0.5f;
    ASSERT_TRUE (c.chain.impulseStages().fir().write (taps, 2));
    std::vector<float> left (64, 0.0f), right (64, 0.0f);
    left[0] = right[0] = 1.0f;
    c.chain.process (left.data(), right.data(), 64);
    EXPECT_FLOAT_EQ (left[0], 0.5f * CabinetFir::outputGain);
    EXPECT_EQ (left[1], 0.0f);

    // Taps for another model leave this one on its built-in filters, which ring on.
    ASSERT_TRUE (c.chain.impulseStages().fir().write (taps, 1));
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    left[0] = right[0] = 1.0f;
    c.chain.process (left.data(), right.data(), 64);
    EXPECT_NE (left[1], 0.0f);
}
TEST (EffectChain, ALoadedRoomAddsTheConvolvedTailToTheFullDry)
{
    Library library;
    auto s = allOff();
    s.roomOn = true;
    s.room = 0;
    s.roomMix = 50.0;
    Chain c (s);
    c.chain.loadRoomLibrary (library.folder);
    c.chain.selectImpulses (-1, 0);
    ASSERT_TRUE (c.chain.impulseStages().isRoomReady (0));
    std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
    left[0] = right[0] = 0.5f;
    c.chain.process (left.data(), right.data(), 4096);
    EXPECT_FLOAT_EQ (left[0], 0.5f);
    // The response's first sample, 1024 samples late, at the mix's share of 0.8.
    EXPECT_NEAR (left[RoomConvolver::latency], 0.5f * 0.5f * 0.4f, 1e-4f);
    EXPECT_NEAR (right[RoomConvolver::latency + 100], 0.5f * 0.25f * 0.4f, 1e-4f);
}
} // namespace
} // namespace corvane::guitar

namespace corvane::guitar
{
TEST (EffectChain, ADriveToneMovedWhileTheDriveIsOffOrOnReachesItsFilter)
{
    // The drive's filters are designed only when its tone moves; a chain brought to tone 90 by
    // way of other tones, some while the drive was off, sounds as one set to 90 from the start.
    auto s = allOff();
    s.driveOn = true;
    s.driveTone = 90.0;
    Chain fresh (s);
    Chain moved (s);
    for (const auto& [on, tone] :
         { std::pair { true, 10.0 }, std::pair { false, 40.0 }, std::pair { true, 90.0 } })
    {
        auto step = s;
        step.driveOn = on;
        step.driveTone = tone;
        moved.chain.applySettings (step);
        // Long enough for a switched-off drive to fade out and stop.
        std::vector<float> silence (1024, 0.0f), other = silence;
        moved.chain.process (silence.data(), other.data(), (int) silence.size());
    }
    moved.chain.reset();
    fresh.chain.applySettings (s);
    auto a = sine (2048, 3000.0, 0.5f), b = a, c = a, d = a;
    fresh.chain.process (a.data(), b.data(), (int) a.size());
    moved.chain.process (c.data(), d.data(), (int) c.size());
    EXPECT_EQ (a, c);
    EXPECT_EQ (b, d);
}
} // namespace corvane::guitar
