/*
 * Checks the engine's transfer meter, which sums input and output energy over windows of 1024
 * frames and files each window's two levels in a bin picked by its input level. Constant levels
 * probe the bin edges and the moment a window closes, a sine probes the curve, and ReferenceMeter
 * repeats the sums frame by frame beside the engine under many settings. The engine writes over
 * its input, so the comparison keeps a copy of the dry signal. The last test counts allocations
 * and locks while settings and audio change.
 */
#include "dsp/dynamics/CompressorEngine.h"
#include "dsp/dynamics/tests/CompressorTestSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace corvane::dsp
{
namespace
{
using namespace testsignals;
using Parameters = CompressorEngine::Parameters;

/** A constant level of exactly this many dB (nudged to the float on the asked side). */
float constantAt (double levelDb, bool atOrAbove)
{
    // The cast rounds to the nearest float, which can land on either side of the level. The loop
    // then steps one float at a time until db() reads on the asked side.
    auto value = (float) fromDb (levelDb);
    while (atOrAbove ? db (value) < levelDb : db (value) >= levelDb)
        value = std::nextafter (value, atOrAbove ? 2.0f : 0.0f);
    return value;
}

// Feeds one window less a frame, then the last frame, so a meter that closes its window early or
// late fails.
TEST (CompressorMeter, EachWindowFillsTheBinOfItsInputLevel)
{
    struct Case
    {
        double levelDb;
        bool atOrAbove;
        // Bins are 2 dB wide from -96 dB: -9 dB gives (-9 + 96) * 0.5 = 43.5, so bin 43. At 3 dB
        // the result is 49.5 and at 20 dB it is 58, and both are held at the last bin, 48.
        int expectedBin; // -1: no point
    };
    const Case cases[] = {
        { -95.0, true, 0 }, { -94.0, true, 1 }, { -94.0, false, 0 }, { -96.0, false, -1 },
        { -96.0, true, 0 }, { -9.0, true, 43 }, { 3.0, true, 48 },   { 20.0, true, 48 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.levelDb << (c.atOrAbove ? " or just above" : " just below"));
        Parameters p;
        p.ratio = 1.0; // output equals input
        auto engine = preparedEngine (p);
        const float value = constantAt (c.levelDb, c.atOrAbove);
        Stereo audio (CompressorEngine::meterWindow - 1, value);
        // 1023 frames in blocks of 300 leave a short last block, so the sums must carry over from
        // call to call.
        processInBlocks (engine, audio, 300);
        for (const auto& point : engine.transferPoints())
            EXPECT_FALSE (point.valid); // not before the window is full
        Stereo last (1, value);
        processInBlocks (engine, last, 1);
        // The inner check covers the whole curve: one window may mark its own bin and no other,
        // and with an expected bin of -1 none at all.
        for (int bin = 0; bin < CompressorEngine::transferPointCount; ++bin)
        {
            const auto& point = engine.transferPoints()[(std::size_t) bin];
            EXPECT_EQ (point.valid, bin == c.expectedBin) << "bin " << bin;
            if (bin == c.expectedBin)
            {
                EXPECT_NEAR (point.inputDb, c.levelDb, 1e-4);
                // The level is constant, so one processed sample has the level of the whole
                // window.
                EXPECT_NEAR (point.outputDb, db (last.left[0]), 1e-4);
            }
        }
    }
}

// The sine lies 20 dB over the threshold, and ratio 4 leaves 5 of them, so the output should read
// -25 dB. With equal channels the side is silent, so the mid alone has to carry the energy of left
// and right.
TEST (CompressorMeter, OutputLevelShowsTheCurveAndMidSideKeepsTheInputEnergy)
{
    for (bool midSide : { false, true })
    {
        SCOPED_TRACE (midSide ? "mid/side" : "left/right");
        Parameters p;
        p.threshold = -30.0;
        p.knee = 0.0;
        p.ratio = 4.0;
        p.detector = CompressorEngine::rmsDetector;
        p.attack = 1.0;
        p.midSide = midSide;
        auto engine = preparedEngine (p);
        // Left and right alike: all mid, no side. -10 dB RMS, 22 whole cycles per window.
        auto audio =
            stereoSine (22.0 * 48000.0 / 1024.0, fromDb (-10.0) * std::sqrt (2.0), 48000.0, 48 * 1024);
        // 48 windows, a little over a second, let the gain settle; the point read below is the one
        // left by the latest window in that bin.
        processInBlocks (engine, audio, 512);
        // (-10 + 96) * 0.5 = 43.
        const auto& point = engine.transferPoints()[43];
        ASSERT_TRUE (point.valid);
        EXPECT_NEAR (point.inputDb, -10.0, 0.01);
        EXPECT_NEAR (point.outputDb, -30.0 + 20.0 / 4.0, 0.15);
    }
}

/** The transfer meter as the engine first summed it: each frame's squares added channel by channel to
    one input and one output sum, read once a window is full. */
struct ReferenceMeter
{
    // Both sums hold the energy of the window in progress, averaged over the channels, and go back
    // to zero together with count.
    double inputSum = 0.0, outputSum = 0.0;
    int count = 0;
    CompressorEngine::TransferPoints points {};

    void frame (const double* dry, const float* written, int channels)
    {
        // Dividing by the channel count makes one channel and two equal ones read the same level.
        const double scale = 1.0 / channels;
        for (int c = 0; c < channels; ++c)
        {
            inputSum += dry[c] * dry[c] * scale;
            outputSum += (double) written[c] * written[c] * scale;
        }
        if (++count < CompressorEngine::meterWindow)
            return;
        // The floor of 1e-6 is -120 dB and keeps log10 away from zero when a window is silent.
        const auto windowDb = [] (double energy)
        { return 20.0 * std::log10 (std::max (std::sqrt (energy / CompressorEngine::meterWindow), 1e-6)); };
        const double inputDb = windowDb (inputSum), outputDb = windowDb (outputSum);
        // A window at or below -96 dB leaves the points as they were: it neither adds one nor
        // clears an older one.
        if (inputDb > -96.0)
        {
            const int bin =
                std::clamp ((int) ((inputDb + 96.0) * 0.5), 0, CompressorEngine::transferPointCount - 1);
            points[(std::size_t) bin] = { inputDb, outputDb, true };
        }
        // The sums restart after quiet windows too, or their energy would leak into the next
        // reading.
        inputSum = outputSum = 0.0;
        count = 0;
    }
};

// The meter may sum its squares in another order than the reference: both sum the same 2048 positive
// terms a window, each order within 2048 units in the last place of the exact sum, about 1e-12 dB. Mid
// and side carry the left and right energy to the same few units. 1e-9 dB is far below what is shown.
TEST (CompressorMeter, ReadingsAgreeWithTheFrameByFrameSumsInEveryPath)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set) (Parameters&);
        int channels;
        std::size_t block;
    };
    // 1024 is a multiple of 64 and 512 but not of 37, 65, 77, 99, 100 or 513, so windows end both
    // on block edges and inside blocks.
    const Case cases[] = {
        { "clean", [] (Parameters&) {}, 2, 64 },
        { "glue", [] (Parameters& p) { p.model = CompressorEngine::glueModel; }, 2, 100 },
        { "punch", [] (Parameters& p) { p.model = CompressorEngine::punchModel; }, 2, 37 },
        { "vintage", [] (Parameters& p) { p.model = CompressorEngine::vintageModel; }, 2, 512 },
        { "opto", [] (Parameters& p) { p.model = CompressorEngine::optoModel; }, 2, 1 },
        { "fet", [] (Parameters& p) { p.model = CompressorEngine::fetModel; }, 2, 513 },
        { "vca unlinked", [] (Parameters& p) { p.model = CompressorEngine::vcaModel, p.stereoLink = 0.3; }, 2,
          64 },
        { "vca", [] (Parameters& p) { p.model = CompressorEngine::vcaModel; }, 2, 65 },
        { "clean filtered key", [] (Parameters& p) { p.sidechainHP = 120.0, p.slope = 3; }, 2, 64 },
        { "upward expander", [] (Parameters& p) { p.mode = CompressorEngine::upwardExpanderMode; }, 2, 64 },
        { "gate", [] (Parameters& p) { p.mode = CompressorEngine::gateMode, p.threshold = -30.0; }, 2, 77 },
        { "de-esser", [] (Parameters& p) { p.mode = CompressorEngine::deEsserMode; }, 2, 64 },
        { "mid/side", [] (Parameters& p) { p.midSide = true; }, 2, 64 },
        { "listen", [] (Parameters& p) { p.listen = true; }, 2, 64 },
        { "bypass", [] (Parameters& p) { p.bypass = true; }, 2, 64 },
        { "external key", [] (Parameters& p) { p.external = true; }, 2, 64 },
        { "mono punch", [] (Parameters& p) { p.model = CompressorEngine::punchModel; }, 1, 99 },
    };
    constexpr int delay = 240; // 5 ms at 48 kHz, fixed: the settings change below keeps the lookahead
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Parameters p;
        p.lookahead = 5.0;
        p.makeup = 4.0;
        // Runs after the shared settings, so a case can override them, and before the engine is
        // prepared.
        c.set (p);
        auto engine = preparedEngine (p);
        // Bursts over and under the threshold, with a NaN and infinities among them.
        Stereo audio (7 * CompressorEngine::meterWindow + 300);
        for (std::size_t i = 0; i < audio.frames(); ++i)
        {
            // Each burst climbs from -70 dB to nearly +5 dB in 1700 frames, then drops back. That
            // period does not divide the window, so successive windows see different levels and
            // reach different bins.
            const double envelope = fromDb (-70.0 + 75.0 * (double) (i % 1700) / 1700.0);
            audio.left[i] = (float) (envelope * std::sin (0.031 * (double) i));
            audio.right[i] = (float) (0.6 * envelope * std::sin (0.017 * (double) i + 1.0));
        }
        audio.left[1500] = std::numeric_limits<float>::quiet_NaN();
        audio.right[2600] = std::numeric_limits<float>::infinity();
        audio.left[4100] = -std::numeric_limits<float>::infinity();
        // process() overwrites audio, so the dry signal the reference needs has to be copied
        // first.
        const Stereo input = audio;
        Stereo key = audio;
        ReferenceMeter reference;
        for (std::size_t at = 0; at < audio.frames(); at += c.block)
        {
            // Block starts are c.block apart, so exactly one falls in this range: 3008 for blocks
            // of 64, 3034 for blocks of 37.
            if (at >= 3000 && at < 3000 + c.block)
            {
                // Any change clears the curve, the reference's with it.
                p.threshold -= 6.0;
                p.mix = 0.7;
                engine.setParameters (p);
                reference = {};
            }
            const std::size_t count = std::min (c.block, audio.frames() - at);
            float* pointers[] = { audio.left.data() + at, audio.right.data() + at };
            const float* keyPointers[] = { key.left.data() + at, key.right.data() + at };
            engine.process (pointers, c.channels, count, keyPointers, 2);
            for (std::size_t i = at; i < at + count; ++i)
            {
                // The dry signal as the meter should see it: 240 frames late, zero until the delay
                // has filled, and zero in place of a NaN or an infinity. One non-finite value
                // would otherwise spoil the reference's sums.
                const auto dryOf = [&] (const std::vector<float>& samples)
                {
                    const double x = i >= (std::size_t) delay ? samples[i - (std::size_t) delay] : 0.0;
                    return std::isfinite (x) ? x : 0.0;
                };
                // Left and right are used in the mid/side case as well, since both forms carry the
                // same energy.
                const double dry[] = { dryOf (input.left), dryOf (input.right) };
                const float written[] = { audio.left[i], audio.right[i] };
                reference.frame (dry, written, c.channels);
            }
            // Comparing after each block, not just at the end, also catches a point that appears a
            // block too soon or too late.
            for (std::size_t bin = 0; bin < reference.points.size(); ++bin)
            {
                const auto& point = engine.transferPoints()[bin];
                const auto& expected = reference.points[bin];
                ASSERT_EQ (point.valid, expected.valid) << "bin " << bin << " after frame " << at + count;
                ASSERT_NEAR (point.inputDb, expected.inputDb, 1e-9)
                    << "bin " << bin << " after frame " << at + count;
                ASSERT_NEAR (point.outputDb, expected.outputDb, 1e-9)
                    << "bin " << bin << " after frame " << at + count;
            }
        }
    }
}

// Allocation or locking on the audio path could stall it, so the calls made while audio runs must
// do neither.
TEST (CompressorAllocations, ProcessSetParametersAndSetActiveDelayAllocateNothing)
{
    CompressorEngine engine;
    Parameters p;
    p.lookahead = 5.0;
    engine.setParameters (p);
    engine.prepare (48000.0);
    auto audio = stereoSine (300.0, 0.8, 48000.0, 512);
    auto key = stereoSine (900.0, 0.8, 48000.0, 512);
    // Counting starts here, after construction, prepare() and the test buffers, which are free to
    // allocate.
    testing::CountingScope scope;
    for (int mode = 0; mode <= 4; ++mode)
        for (int model = CompressorEngine::cleanModel; model <= CompressorEngine::vcaModel; ++model)
            for (int flags = 0; flags < 8; ++flags)
            {
                // The bits of flags are reused to mix settings. With flags 5, external is on,
                // detector is 1, slope is 6 and sidechainHP is 100, while midSide, listen and
                // bypass are off.
                p.mode = mode;
                p.model = model;
                p.external = (flags & 1) != 0;
                p.midSide = (flags & 2) != 0;
                p.listen = flags == 4;
                p.bypass = flags == 6;
                p.detector = flags & 1;
                p.slope = 1 + flags;
                p.sidechainHP = flags * 20.0;
                engine.setParameters (p);
                engine.setExternalLatency ((flags & 4) != 0);
                engine.setActiveDelay (flags * 30, (flags & 1) != 0);
                processInBlocks (engine, audio, 512, 1 + (flags & 1), &key, flags % 3);
            }
    // reset() comes under the same count, followed by another pass in smaller blocks.
    engine.reset();
    processInBlocks (engine, audio, 64);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
