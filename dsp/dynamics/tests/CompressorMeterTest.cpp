#include "dsp/dynamics/CompressorEngine.h"
#include "dsp/dynamics/tests/CompressorTestSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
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
    auto value = (float) fromDb (levelDb);
    while (atOrAbove ? db (value) < levelDb : db (value) >= levelDb)
        value = std::nextafter (value, atOrAbove ? 2.0f : 0.0f);
    return value;
}

TEST (CompressorMeter, EachWindowFillsTheBinOfItsInputLevel)
{
    struct Case
    {
        double levelDb;
        bool atOrAbove;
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
        processInBlocks (engine, audio, 300);
        for (const auto& point : engine.transferPoints())
            EXPECT_FALSE (point.valid); // not before the window is full
        Stereo last (1, value);
        processInBlocks (engine, last, 1);
        for (int bin = 0; bin < CompressorEngine::transferPointCount; ++bin)
        {
            const auto& point = engine.transferPoints()[(std::size_t) bin];
            EXPECT_EQ (point.valid, bin == c.expectedBin) << "bin " << bin;
            if (bin == c.expectedBin)
            {
                EXPECT_NEAR (point.inputDb, c.levelDb, 1e-4);
                EXPECT_NEAR (point.outputDb, db (last.left[0]), 1e-4);
            }
        }
    }
}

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
        processInBlocks (engine, audio, 512);
        const auto& point = engine.transferPoints()[43];
        ASSERT_TRUE (point.valid);
        EXPECT_NEAR (point.inputDb, -10.0, 0.01);
        EXPECT_NEAR (point.outputDb, -30.0 + 20.0 / 4.0, 0.15);
    }
}

TEST (CompressorAllocations, ProcessSetParametersAndSetActiveDelayAllocateNothing)
{
    CompressorEngine engine;
    Parameters p;
    p.lookahead = 5.0;
    engine.setParameters (p);
    engine.prepare (48000.0);
    auto audio = stereoSine (300.0, 0.8, 48000.0, 512);
    auto key = stereoSine (900.0, 0.8, 48000.0, 512);
    testing::CountingScope scope;
    for (int mode = 0; mode <= 4; ++mode)
        for (int model = CompressorEngine::cleanModel; model <= CompressorEngine::vcaModel; ++model)
            for (int flags = 0; flags < 8; ++flags)
            {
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
    engine.reset();
    processInBlocks (engine, audio, 64);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
