#include "dsp/simd/WideKernels.h"
#include "effects/shimmer/ShimmerEngine.h"
#include "effects/shimmer/tests/FormerEngine.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace corvane::shimmer
{
namespace
{
/** What a render changes at a frame. */
using Change = std::function<void (Settings&)>;

struct Render
{
    const char* what;
    Settings settings;
    double sampleRate;
    int length;
    int blockSize;
    std::vector<std::pair<int, Change>> changes;
    /** The input at a frame, left and right. */
    std::function<std::pair<float, float> (int, juce::Random&)> input;
    bool bypassedFrom = false; // the second half runs bypassed
    double earlierRate = 0.0;  // when set, the engine first renders a while prepared at this rate
};

std::pair<float, float> noise (int, juce::Random& random)
{
    return { random.nextFloat() - 0.5f, random.nextFloat() - 0.5f };
}

Settings algorithmOf (Algorithm algorithm, bool modulation = true)
{
    Settings s;
    s.algorithm = (int) algorithm;
    s.modulation = modulation;
    s.feedback = 0.85;
    s.mix = 0.7;
    return s;
}

/** How far the engine may stray from the former one. Where the processor has AVX2 and fused
    multiply-adds the shifter bank's voices round their reads and glides once where a PitchShifter
    rounds twice, and take a gliding shift's phase steps from a four-wide exponential within a few
    units in the last place: a float rounding now and then, far below this (-100 dB of full scale). Reverse's
    grain windows turn by a rotation where the former engine takes a sine, a few 1e-12 apart, which
    can tip a float rounding of what the core is given, so once Reverse has been heard the same
    bound holds. Otherwise the baseline forms are the same arithmetic throughout, so there the bits
    must agree. */
double tolerance (bool reverseHeard)
{
    return dsp::simd::hasAvx2Fma() || reverseHeard ? 1e-5 : 0.0;
}

/** Renders with the engine a block at a time and with the former engine a frame at a time, and
    expects every output and every result within tolerance(). */
void expectTheFormerOutput (const Render& render)
{
    SCOPED_TRACE (render.what);
    Engine engine;
    former::Engine reference;
    auto settings = render.settings, referenceSettings = render.settings;
    engine.setParameters (settings);
    reference.setParameters (referenceSettings);
    if (render.earlierRate > 0.0)
    {
        engine.prepare (render.earlierRate);
        std::vector<float> earlier (4096, 0.25f);
        for (int done = 0; done < (int) earlier.size();)
            done += engine.processRun (earlier.data() + done, earlier.data() + done, 4096 - done, false);
    }
    engine.prepare (render.sampleRate);
    reference.prepare (render.sampleRate);

    juce::Random random (7);
    std::vector<float> left ((size_t) render.blockSize), right ((size_t) render.blockSize);
    auto current = render.settings;
    bool reverseHeard = current.algorithm == (int) Algorithm::reverse;
    std::size_t nextChange = 0;
    for (int start = 0; start < render.length; start += render.blockSize)
    {
        const int count = std::min (render.blockSize, render.length - start);
        while (nextChange < render.changes.size() && render.changes[nextChange].first <= start)
        {
            render.changes[nextChange++].second (current);
            reverseHeard = reverseHeard || current.algorithm == (int) Algorithm::reverse;
            auto forEngine = current, forReference = current;
            engine.setParameters (forEngine);
            reference.setParameters (forReference);
        }
        const bool bypassed = render.bypassedFrom && start >= render.length / 2;
        const double near = tolerance (reverseHeard);
        for (int i = 0; i < count; ++i)
            std::tie (left[(size_t) i], right[(size_t) i]) = render.input (start + i, random);
        const auto in = std::pair { left, right };

        for (int done = 0; done < count;)
        {
            const int took =
                engine.processRun (left.data() + done, right.data() + done, count - done, bypassed);
            ASSERT_GT (took, 0);
            const auto& results = engine.runResults();
            for (int r = 0; r < took; ++r)
            {
                const int i = done + r;
                const auto [refL, refR] =
                    reference.processSample (in.first[(size_t) i], in.second[(size_t) i], bypassed);
                const auto k = (std::size_t) r;
                ASSERT_NEAR (left[(size_t) i], refL, near) << "frame " << start + i;
                ASSERT_NEAR (right[(size_t) i], refR, near) << "frame " << start + i;
                ASSERT_NEAR (results.inputPower[k], reference.inputPower(), near) << "frame " << start + i;
                ASSERT_NEAR (results.wetPower[k], reference.wetPower(), near) << "frame " << start + i;
                ASSERT_NEAR (results.shimmerPower[k], reference.shimmerPower(), near)
                    << "frame " << start + i;
                ASSERT_NEAR (results.monoInput[k], reference.monoInput(), near) << "frame " << start + i;
                ASSERT_NEAR (results.monoWet[k], reference.monoWet(), near) << "frame " << start + i;
                ASSERT_NEAR (results.shimmerSignal[k], reference.shimmerSignal(), near)
                    << "frame " << start + i;
            }
            done += took;
        }
        ASSERT_EQ (engine.isSleeping(), reference.isSleeping()) << "block at " << start;
    }
}

TEST (ShimmerEngineRuns, EveryAlgorithmGivesTheFrameByFrameOutput)
{
    const int second = 48000;
    std::vector<Render> renders;
    for (int algorithm = 0; algorithm <= 4; ++algorithm)
        for (const bool modulation : { true, false })
            renders.push_back ({ "algorithm",
                                 algorithmOf ((Algorithm) algorithm, modulation),
                                 48000.0,
                                 second / 2,
                                 algorithm % 2 == 0 ? 512 : 61,
                                 {},
                                 noise });
    for (const auto& render : renders)
        expectTheFormerOutput (render);
    // Without AVX2, bit for bit wherever Reverse is not heard.
    const dsp::simd::ScopedBaselineKernels baseline;
    for (const auto& render : renders)
        expectTheFormerOutput (render);
}

TEST (ShimmerEngineRuns, ChangesBadInputBypassAndOddBlocksGiveTheFrameByFrameOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto bursts = [=] (int i, juce::Random& random) -> std::pair<float, float>
    {
        if (i % 997 == 0)
            return { nan, 0.3f };
        if (i % 1499 == 0)
            return { -inf, inf };
        if (i % 701 == 0)
            return { 10.0f, -10.0f };
        return (i / 3000) % 2 == 0 ? noise (i, random) : std::pair { 0.0f, 0.0f };
    };
    const std::vector<Render> renders {
        { "every algorithm in turn",
          algorithmOf (Algorithm::shimmer),
          48000.0,
          24000,
          37,
          { { 4000, [] (Settings& s) { s.algorithm = 3; } },
            { 8000, [] (Settings& s) { s.algorithm = 4; } },
            { 8200, [] (Settings& s) { s.algorithm = 1; } }, // within Reverse's crossfade
            { 12000, [] (Settings& s) { s.algorithm = 2; } },
            { 16000, [] (Settings& s) { s.algorithm = 0, s.interval = -3.5; } } },
          noise },
        { "settings moving",
          algorithmOf (Algorithm::air),
          44100.0,
          22050,
          1,
          { { 3000,
              [] (Settings& s)
              {
                  s.feedback = 0.3; // below 40 %: the sustain boost takes its power
                  s.decay = 0.5;
                  s.lowCut = 900.0;
                  s.highCut = 1500.0;
              } },
            { 9000,
              [] (Settings& s)
              {
                  s.output = -7.0;
                  s.mix = 0.2;
                  s.damping = 0.9;
                  s.diffusion = 0.1;
                  s.rate = 4.0;
                  s.depth = 1.0;
              } },
            { 15000, [] (Settings& s) { s.modulation = false; } } },
          noise },
        // The grains read back from where they began: the switch falls well inside one begun after
        // the input started.
        { "Reverse heard after its grains aged unheard",
          algorithmOf (Algorithm::octave),
          48000.0,
          24000,
          64,
          { { 15000, [] (Settings& s) { s.algorithm = (int) Algorithm::reverse; } } },
          noise },
        // Grains begun inside a run, away from the control period, before Reverse is heard.
        { "Reverse heard after grains begun inside runs",
          []
          {
              auto s = algorithmOf (Algorithm::octave, false);
              s.decay = 3.31;
              return s;
          }(),
          44100.0,
          30000,
          37,
          { { 18000, [] (Settings& s) { s.algorithm = (int) Algorithm::reverse; } } },
          noise },
        { "bad input and silence", algorithmOf (Algorithm::reverse), 48000.0, 24000, 100, {}, bursts },
        // Every setting away from its default from the start, so the runs stand still throughout.
        { "steady away from the defaults",
          []
          {
              auto s = algorithmOf (Algorithm::fifth);
              s.output = -7.5;
              s.mix = 0.3;
              s.decay = 2.5;
              s.damping = 0.8;
              s.lowCut = 300.0;
              s.highCut = 6000.0;
              s.rate = 1.3;
              s.depth = 0.6;
              s.diffusion = 0.3;
              return s;
          }(),
          48000.0,
          6000,
          64,
          {},
          noise },
        // The reverse lines hold 2.2 s: the writer and the grains' backward reads wrap.
        { "Reverse past the reverse lines' end",
          algorithmOf (Algorithm::reverse),
          8000.0,
          30000,
          100,
          {},
          noise },
        { "bypassed halfway", algorithmOf (Algorithm::fifth), 96000.0, 20000, 255, {}, noise, true },
        // Nothing of the former rate's coefficients may stay behind.
        { "prepared again at another rate",
          algorithmOf (Algorithm::air),
          44100.0,
          8000,
          64,
          {},
          noise,
          false,
          96000.0 },
    };
    for (const auto& render : renders)
        expectTheFormerOutput (render);
}

TEST (ShimmerEngineRuns, ASettingMovingAloneGlidesWhileTheRestStandStill)
{
    // Everything else has reached its goal, so only this glide keeps the run from standing still.
    const std::pair<const char*, Change> moves[] {
        { "feedback", [] (Settings& s) { s.feedback = 0.3; } },
        { "mix", [] (Settings& s) { s.mix = 0.1; } },
        { "decay", [] (Settings& s) { s.decay = 1.0; } },
        { "low cut", [] (Settings& s) { s.lowCut = 500.0; } },
        { "high cut", [] (Settings& s) { s.highCut = 3000.0; } },
        { "damping", [] (Settings& s) { s.damping = 0.9; } },
        { "diffusion", [] (Settings& s) { s.diffusion = 0.1; } },
        { "output", [] (Settings& s) { s.output = -6.0; } },
        { "rate", [] (Settings& s) { s.rate = 3.0; } },
        { "depth", [] (Settings& s) { s.depth = 1.0; } },
        { "modulation off", [] (Settings& s) { s.modulation = false; } },
    };
    for (const auto& [what, move] : moves)
    {
        auto settings = algorithmOf (Algorithm::shimmer);
        settings.interval = 7.0;
        expectTheFormerOutput ({ what, settings, 48000.0, 6000, 64, { { 1024, move } }, noise });
    }
}

TEST (ShimmerEngineRuns, FallingAsleepAndWakingInsideARunGiveTheFrameByFrameOutput)
{
    // Sound, then a minute of near silence that fades the tail and sleeps, then sound again; the
    // block size puts the sleep and the wake inside runs.
    constexpr double rate = 8000.0;
    const int quietFrom = 800, wakeAt = quietFrom + (int) (Engine::sleepSeconds * rate) + 1003;
    Render render { "sleep",
                    algorithmOf (Algorithm::octave),
                    rate,
                    wakeAt + 600,
                    45,
                    {},
                    [=] (int i, juce::Random& random) -> std::pair<float, float>
                    {
                        if (i < quietFrom || i >= wakeAt)
                            return noise (i, random);
                        return { 9e-8f, -9e-8f };
                    } };
    expectTheFormerOutput (render);
}
} // namespace
} // namespace corvane::shimmer
