#include "effects/phaser/PhaserEngine.h"
#include "dsp/simd/WideKernels.h"
#include "effects/phaser/tests/PhaserReference.h"
#include "effects/phaser/tests/PhaserSweep.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace corvane::phaser
{
namespace
{
constexpr double rate = 48000.0;

template <typename Rendering = Engine>
Rendering preparedWith (Settings settings, double sampleRate = rate)
{
    Rendering engine;
    engine.setParameters (settings);
    engine.prepare (sampleRate);
    return engine;
}

/** The signal through the engine, as left and right outputs. */
std::pair<std::vector<float>, std::vector<float>> through (Engine& engine, std::vector<float> left,
                                                           std::vector<float> right, bool bypassed = false)
{
    engine.process (left.data(), right.data(), (int) left.size(), bypassed);
    return { left, right };
}

std::vector<float> toneThrough (Settings settings, double seconds)
{
    auto engine = preparedWith (settings);
    auto signal = sweep::tone (rate, (int) (seconds * rate));
    engine.process (signal.data(), nullptr, (int) signal.size(), false);
    return signal;
}

TEST (PhaserCoefficient, MatchesTheTangentFormOverTheWholeBand)
{
    for (const double sampleRate : { 8000.0, 44100.0, 48000.0, 192000.0, 384000.0 })
        for (double f = 20.0; f <= 0.45 * sampleRate; f *= 1.037)
        {
            const double t = std::tan (3.141592653589793 * f / sampleRate);
            EXPECT_NEAR (allPassCoefficient (f, sampleRate), (t - 1.0) / (t + 1.0), 1e-14)
                << f << " Hz at " << sampleRate;
        }
}

TEST (PhaserEngine, TheSweepRunsAtTheFreeOrSyncedRate)
{
    struct Case
    {
        const char* what;
        bool sync;
        double tempo, freeRate;
        int division;
        double seconds, expected;
    };
    const Case cases[] = {
        { "120 BPM, 1/4", true, 120.0, 0.35, 1, 1.6, 2.0 },
        { "300 BPM, 1/8", true, 300.0, 0.35, 0, 0.5, 10.0 },
        { "90 BPM, 1/2: the free rate is ignored", true, 90.0, 7.0, 2, 3.0, 0.75 },
        { "free 3 Hz: the tempo is ignored", false, 240.0, 3.0, 0, 1.2, 3.0 },
    };
    for (const auto& c : cases)
    {
        Settings settings;
        settings.sync = c.sync;
        settings.tempo = c.tempo;
        settings.rate = c.freeRate;
        settings.division = c.division;
        EXPECT_NEAR (sweep::rateOf (toneThrough (settings, c.seconds), rate), c.expected, c.expected * 0.03)
            << c.what;
    }
}

TEST (PhaserEngine, SettingsThatAreNotNumbersRenderLikeTheDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Settings broken;
    for (double* field : { &broken.rate, &broken.depth, &broken.feedback, &broken.centre, &broken.spread,
                           &broken.mix, &broken.output, &broken.tempo })
        *field = nan;
    const auto noise = [] (int seed)
    {
        juce::Random random (seed);
        std::vector<float> samples (4096);
        for (auto& x : samples)
            x = random.nextFloat() - 0.5f;
        return samples;
    };
    auto expected = preparedWith (Settings {});
    auto actual = preparedWith (broken);
    EXPECT_EQ (through (actual, noise (1), noise (2)), through (expected, noise (1), noise (2)));
}

TEST (PhaserEngine, OutOfRangeSettingsAreClamped)
{
    Settings wild;
    wild.rate = 90.0;
    wild.feedback = -3.0;
    wild.centre = 1.0;
    wild.output = 40.0;
    wild.tempo = 20.0;
    wild.stages = 9;
    wild.mode = -4;
    wild.shape = 7;
    wild.division = 12;
    Engine engine;
    engine.setParameters (wild);
    const auto& s = engine.target();
    EXPECT_EQ (s.rate, 10.0);
    EXPECT_EQ (s.feedback, -0.95);
    EXPECT_EQ (s.centre, 80.0);
    EXPECT_EQ (s.output, 6.0);
    EXPECT_EQ (s.tempo, 30.0); // a host at 20 BPM acts as 30
    EXPECT_EQ (s.stages, 3);
    EXPECT_EQ (s.mode, 0);
    EXPECT_EQ (s.shape, 3);
    EXPECT_EQ (s.division, 4);
}

TEST (PhaserEngine, MoreStagesCrossFadeOverTwentyMilliseconds)
{
    // Without feedback every stage hears the same signal whatever the weights, so the output after
    // the change is the 8- and the 12-stage outputs in the weights' proportion.
    Settings eight;
    eight.feedback = 0.0;
    auto twelve = eight;
    twelve.stages = 3;
    const int before = 4800, after = 9600;
    const auto input = sweep::tone (rate, before + after);
    std::vector<float> switched = input, only8 = input, only12 = input;
    auto a = preparedWith (eight), b = preparedWith (eight), c = preparedWith (twelve);
    a.process (switched.data(), nullptr, before, false);
    a.setParameters (twelve);
    a.process (switched.data() + before, nullptr, after, false);
    b.process (only8.data(), nullptr, before + after, false);
    c.process (only12.data(), nullptr, before + after, false);

    // The share of the 12-stage output over a millisecond around each time after the change.
    const auto share = [&] (int at)
    {
        double num = 0.0, den = 0.0;
        for (int i = before + at - 24; i < before + at + 24; ++i)
        {
            const double gap = only12[(size_t) i] - only8[(size_t) i];
            num += (switched[(size_t) i] - only8[(size_t) i]) * gap;
            den += gap * gap;
        }
        return num / den;
    };
    EXPECT_LT (share (24), 0.06);                           // no jump at the change
    EXPECT_NEAR (share (960), 1.0 - std::exp (-1.0), 0.05); // one time constant at 20 ms
    EXPECT_GT (share (6000), 0.99);
    double largestStep = 0.0;
    for (int i = before - 200; i < before + 2000; ++i)
        largestStep =
            std::max (largestStep, (double) std::abs (switched[(size_t) i + 1] - switched[(size_t) i]));
    double steadyStep = 0.0;
    for (int i = 100; i < before - 200; ++i)
        steadyStep = std::max (steadyStep, (double) std::abs (only8[(size_t) i + 1] - only8[(size_t) i]));
    EXPECT_LT (largestStep, steadyStep * 1.2);
}

TEST (PhaserEngine, NoMixAtUnityPassesTheInputFromTheFirstSample)
{
    Settings dry;
    dry.mix = 0.0;
    auto engine = preparedWith (dry);
    const auto input = sweep::tone (rate, 512);
    EXPECT_EQ (through (engine, input, input), std::make_pair (input, input));
}

TEST (PhaserEngine, BypassPassesTheCleanedInputWhileTheLfoRunsOn)
{
    std::vector<float> input = sweep::tone (rate, 2048);
    input[10] = std::numeric_limits<float>::quiet_NaN();
    input[700] = std::numeric_limits<float>::infinity();
    auto expected = input;
    expected[10] = expected[700] = 0.0f;
    auto bypassed = preparedWith ({}), running = preparedWith ({});
    EXPECT_EQ (through (bypassed, input, input, true), std::make_pair (expected, expected));
    through (running, input, input);
    EXPECT_GT (bypassed.lfoPhase(), 0.0);
    EXPECT_EQ (bypassed.lfoPhase(), running.lfoPhase());
    EXPECT_FLOAT_EQ ((float) bypassed.inputPeak(), 0.5f);
    EXPECT_FLOAT_EQ ((float) bypassed.outputPeak(), 0.5f);
}

TEST (PhaserEngine, ANullLeftChannelLeavesEverythingAlone)
{
    auto engine = preparedWith ({});
    through (engine, sweep::tone (rate, 256), sweep::tone (rate, 256));
    const double in = engine.inputPeak(), out = engine.outputPeak(), phase = engine.lfoPhase();
    auto right = sweep::tone (rate, 256);
    const auto kept = right;
    engine.process (nullptr, right.data(), 256, false);
    EXPECT_EQ (right, kept);
    EXPECT_EQ (engine.inputPeak(), in);
    EXPECT_EQ (engine.outputPeak(), out);
    EXPECT_EQ (engine.lfoPhase(), phase);
}

TEST (PhaserEngine, StageFrequenciesStayBetweenTwentyHertzAndTheTopOfTheBand)
{
    // A square LFO held for half of a 50 s cycle puts chain A at the top of its sweep and chain B,
    // half a cycle on, at the bottom.
    struct Case
    {
        double centre;
        int chain;
        double pinned;
        bool highest;
    };
    const Case cases[] = { { 6000.0, 0, 0.45 * 44100.0, true }, { 80.0, 1, 20.0, false } };
    for (const auto& c : cases)
    {
        Settings settings;
        settings.centre = c.centre;
        settings.depth = 1.0;
        settings.spread = 1.0;
        settings.shape = 2;
        settings.rate = 0.02;
        auto engine = preparedWith (settings, 44100.0);
        std::vector<float> signal (22050, 0.1f);
        engine.process (signal.data(), signal.data(), (int) signal.size(), false);
        double low = 1.0, high = -1.0;
        for (int j = 0; j < maximumStages; ++j)
        {
            low = std::min (low, engine.leftCoefficient (c.chain, j));
            high = std::max (high, engine.leftCoefficient (c.chain, j));
        }
        // The coefficient rises with the frequency, so the extreme stage shows the pin.
        EXPECT_DOUBLE_EQ (c.highest ? high : low, allPassCoefficient (c.pinned, 44100.0)) << c.centre;
    }
}

TEST (PhaserEngine, InMonoTheWideRightChannelStillShapesTheLeft)
{
    Settings wide;
    wide.mode = 3;
    auto classic = wide;
    classic.mode = 0;
    const auto input = sweep::tone (rate, 4096);
    auto mono = preparedWith (wide), stereo = preparedWith (wide), plain = preparedWith (classic);
    auto monoLeft = input;
    mono.process (monoLeft.data(), nullptr, (int) monoLeft.size(), false);
    EXPECT_EQ (monoLeft, through (stereo, input, input).first);
    auto classicLeft = input;
    plain.process (classicLeft.data(), nullptr, (int) classicLeft.size(), false);
    EXPECT_NE (monoLeft, classicLeft);
}

TEST (PhaserEngine, TheWideKernelsRenderLikeTheBaseline)
{
    Settings settings;
    settings.mode = 1;
    settings.stages = 3;
    const auto render = [&settings]
    {
        auto engine = preparedWith (settings);
        auto left = sweep::tone (rate, 4096), right = left;
        std::reverse (right.begin(), right.end());
        return through (engine, left, right);
    };
    const auto wide = render();
    const dsp::simd::ScopedBaselineKernels baseline;
    const auto plain = render();
    for (size_t i = 0; i < wide.first.size(); ++i)
    {
        ASSERT_NEAR (wide.first[i], plain.first[i], 1e-6f) << i;
        ASSERT_NEAR (wide.second[i], plain.second[i], 1e-6f) << i;
    }
}
/** One case of the fingerprint table: settings for the first half, a change for the second (so the
    stage and mode cross-fades run), and a drive loud enough, with feedback, to reach the clamps.
    former is the reference engine's fingerprint, bits the engine's. */
struct Fingerprinted
{
    int mode, stages, shape;
    double feedback, drive;
    int nextMode, nextStages;
    bool mono;
    std::uint64_t former, bits;
};

/** A case rendered in blocks of uneven sizes: the outputs, and after each block the output peak
    and the left coefficients in double, where a change too small for a float still shows. */
struct Rendered
{
    std::vector<float> left, right;
    std::vector<double> afterBlocks;
};

/** The case, with moved changing more settings at the switch and broken putting non-finite samples
    into the input, when asked; resent gives the engine its settings before every block, as the
    processor does; from changes the settings it starts with. */
template <typename Rendering>
Rendered renderOf (const Fingerprinted& c, void (*moved) (Settings&) = nullptr, bool broken = false,
                   bool resent = false, void (*from) (Settings&) = nullptr)
{
    Settings settings;
    settings.mode = c.mode;
    settings.stages = c.stages;
    settings.shape = c.shape;
    settings.feedback = c.feedback;
    settings.rate = 3.0;
    settings.spread = 0.8;
    if (from != nullptr)
        from (settings);
    auto engine = preparedWith<Rendering> (settings);
    Rendered out { sweep::tone (rate, 6000), {}, {} };
    auto& left = out.left;
    auto& right = out.right = left;
    std::reverse (right.begin(), right.end());
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Loud cases are square waves: their edges ring through the chains up to the clamps.
        const auto shaped = [&c] (float v)
        { return c.drive > 1.0 ? (v < 0.0f ? -c.drive : c.drive) : (double) v; };
        left[i] = (float) shaped (left[i]);
        right[i] = (float) (shaped (right[i]) * 0.5);
    }
    if (broken)
        for (const size_t i : { 100, 2999, 3001, 4500 })
        {
            left[i] = std::numeric_limits<float>::quiet_NaN();
            right[i + 1] = -std::numeric_limits<float>::infinity();
        }
    float* r = c.mono ? nullptr : right.data();
    const int blocks[] = { 1, 64, 7, 512, 333, 33 };
    bool changed = false;
    int start = 0;
    for (int n = 0; start < (int) left.size(); ++n)
    {
        if (start >= 3000 && !changed)
        {
            settings.mode = c.nextMode;
            settings.stages = c.nextStages;
            if (moved != nullptr)
                moved (settings);
            engine.setParameters (settings);
            changed = true;
        }
        else if (resent)
            engine.setParameters (settings);
        const int count = std::min (blocks[n % 6], (int) left.size() - start);
        engine.process (left.data() + start, r == nullptr ? nullptr : r + start, count, false);
        start += count;
        out.afterBlocks.push_back (engine.outputPeak());
        for (int chain = 0; chain < 2; ++chain)
            for (int stage = 0; stage < maximumStages; ++stage)
                out.afterBlocks.push_back (engine.leftCoefficient (chain, stage));
    }
    if (c.mono)
        right.clear();
    return out;
}

/** FNV-1a over a render's bits. */
template <typename Rendering>
std::uint64_t fingerprintOf (const Fingerprinted& c)
{
    const auto rendered = renderOf<Rendering> (c);
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash] (auto value)
    {
        std::uint32_t words[sizeof value / 4];
        std::memcpy (words, &value, sizeof value);
        for (auto word : words)
            hash = (hash ^ word) * 1099511628211ull;
    };
    for (const double v : rendered.afterBlocks)
        mix (v);
    for (size_t i = 0; i < rendered.left.size(); ++i)
    {
        mix (rendered.left[i]);
        if (!c.mono)
            mix (rendered.right[i]);
    }
    return hash;
}

const Fingerprinted fingerprinted[] = {
    { 0, 2, 0, 0.45, 1.0, 0, 2, false, 11715439805127976188ull, 15640084918520766693ull },
    { 0, 0, 1, -0.9, 60.0, 1, 3, false, 14450358006784245822ull, 17978753290609433116ull },
    { 1, 3, 0, 0.6, 1.0, 1, 3, false, 7203138628155593868ull, 6929536777018328957ull },
    { 1, 1, 2, 0.95, 7.0, 3, 0, false, 12888147025296051154ull, 1269145087297181638ull },
    { 2, 3, 0, 0.45, 1.0, 2, 3, false, 17107527922542752912ull, 12776949316242246529ull },
    { 2, 2, 3, -0.95, 800.0, 0, 1, false, 16596257887240181587ull, 950209751297610999ull },
    { 3, 2, 0, 0.45, 1.0, 3, 2, false, 8103574281197842542ull, 16504925417578549028ull },
    { 3, 3, 1, 0.9, 5.0, 2, 2, false, 9979920903770156035ull, 18024442884705776925ull },
    { 3, 1, 0, 0.3, 1.0, 3, 1, true, 17073331486293215166ull, 2714179133203641841ull },
    { 0, 3, 3, 0.7, 1.0, 2, 0, true, 9279413998971745248ull, 5724354760074319840ull },
};

TEST (PhaserEngine, EveryModeRendersTheBitsItAlwaysHas)
{
    // The four-lane form fuses its multiply-adds, so only the baseline's bits are pinned; the
    // reference comparison below holds both.
    const dsp::simd::ScopedBaselineKernels baseline;
    for (const auto& c : fingerprinted)
        EXPECT_EQ (fingerprintOf<Engine> (c), c.bits)
            << "mode " << c.mode << " stages " << c.stages << " shape " << c.shape;
}

TEST (PhaserEngine, SettingsSentAgainEveryBlockRenderTheSameBits)
{
    // Settled glides stay settled only while the targets keep their bits.
    const auto moved = [] (Settings& s)
    {
        s.depth = 0.3;
        s.output = -4.0;
    };
    for (const auto& c : fingerprinted)
        for (const auto change : { +moved, (decltype (+moved)) nullptr })
        {
            const auto once = renderOf<Engine> (c, change);
            const auto every = renderOf<Engine> (c, change, false, true);
            EXPECT_EQ (every.left, once.left) << "mode " << c.mode << " stages " << c.stages;
            EXPECT_EQ (every.right, once.right) << "mode " << c.mode << " stages " << c.stages;
            EXPECT_EQ (every.afterBlocks, once.afterBlocks) << "mode " << c.mode << " stages " << c.stages;
        }
}

TEST (PhaserEngine, SettledGlidesFollowAChangeOfAnyOneSetting)
{
    // Settled from the start, the engine hears one setting change while the other render is sent
    // its old settings again: whichever it is, the glides must wake and the outputs part.
    struct Case
    {
        const char* what;
        void (*change) (Settings&);
        bool synced;
    };
    const Case cases[] = {
        { "rate", [] (Settings& s) { s.rate = 1.5; }, false },
        { "depth", [] (Settings& s) { s.depth = 0.2; }, false },
        { "feedback", [] (Settings& s) { s.feedback = -0.3; }, false },
        { "centre", [] (Settings& s) { s.centre = 600.0; }, false },
        { "spread", [] (Settings& s) { s.spread = 0.1; }, false },
        { "mix", [] (Settings& s) { s.mix = 0.9; }, false },
        { "output", [] (Settings& s) { s.output = -6.0; }, false },
        { "tempo", [] (Settings& s) { s.tempo = 90.0; }, true },
        { "stages", [] (Settings& s) { s.stages = 0; }, false },
        { "mode", [] (Settings& s) { s.mode = 1; }, false },
        { "shape", [] (Settings& s) { s.shape = 1; }, false },
        { "division", [] (Settings& s) { s.division = 3; }, true },
        { "sync", [] (Settings& s) { s.sync = true; }, false },
    };
    constexpr double slowRate = 8000.0;
    constexpr int before = 400, after = 800;
    for (const auto& c : cases)
    {
        Settings settings;
        settings.sync = c.synced;
        auto changed = preparedWith (settings, slowRate), alone = preparedWith (settings, slowRate);
        auto a = sweep::tone (slowRate, before + after), b = a;
        changed.process (a.data(), nullptr, before, false);
        alone.process (b.data(), nullptr, before, false);
        auto next = settings;
        c.change (next);
        changed.setParameters (next);
        alone.setParameters (settings);
        changed.process (a.data() + before, nullptr, after, false);
        alone.process (b.data() + before, nullptr, after, false);
        EXPECT_NE (a, b) << c.what;
    }
}

TEST (PhaserEngine, TheReferenceRendersTheBitsTheEngineFirstHad)
{
    for (const auto& c : fingerprinted)
        EXPECT_EQ (fingerprintOf<reference::Engine> (c), c.former)
            << "mode " << c.mode << " stages " << c.stages << " shape " << c.shape;
}

TEST (PhaserEngine, AStageDrivenPastItsBoundRendersLikeTheReference)
{
    // The signs of the twelve-stage chain's own impulse response, reversed, add up at its last
    // stages to near seven times the input's bound of 4: far past a stage's bound of 16.
    Settings settings;
    settings.depth = 0.0;
    settings.feedback = 0.0;
    settings.mix = 1.0;
    settings.stages = 3;
    constexpr int length = 2048;
    std::vector<float> response (length, 0.0f);
    response[0] = 1e-3f;
    auto probe = preparedWith (settings);
    probe.process (response.data(), nullptr, length, false);
    std::vector<float> drive (length);
    for (int i = 0; i < length; ++i)
        drive[(size_t) i] = response[(size_t) (length - 1 - i)] < 0.0f ? -4.0f : 4.0f;
    for (const bool baseline : { false, true })
    {
        std::optional<dsp::simd::ScopedBaselineKernels> forced;
        if (baseline)
            forced.emplace();
        auto fast = preparedWith (settings);
        auto former = preparedWith<reference::Engine> (settings);
        auto a = drive, b = drive;
        fast.process (a.data(), nullptr, length, false);
        former.process (b.data(), nullptr, length, false);
        float peak = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            ASSERT_NEAR (a[(size_t) i], b[(size_t) i], 4e-6)
                << (baseline ? "baseline" : "four lanes") << " at " << i;
            peak = std::max (peak, std::abs (b[(size_t) i]));
        }
        EXPECT_EQ (peak, 16.0f); // the last stage held at its bound
    }
}

TEST (PhaserEngine, RendersLikeTheReferenceWithinAMillionthOfItsLevel)
{
    // The series sine and exp2 are within a few units in the last place of the library's, and a
    // fused multiply-add within one rounding of the pair, so the coefficients agree to about 1e-14
    // and the float output to its rounding: -120 dB of the level leaves room for a rounding that
    // tips the other way and nothing audible.
    constexpr size_t perBlock = 1 + 2 * maximumStages; // the output peak, then the coefficients
    const auto moved = [] (Settings& s)
    {
        s.centre = 2500.0;
        s.depth = 0.3;
        s.spread = 0.2;
        s.rate = 7.0;
        s.output = -4.0;
        s.mix = 0.8;
    };
    // A settled sweep's coefficients are found between exact ones where it is smooth: the cases'
    // own sweep is just inside that, the fastest and widest far outside, and a higher centre puts
    // some stages on the clamp. Slower still, as at the defaults, they come from cubics over a
    // stretch, most widely at the widest depth.
    using Start = void (*) (Settings&);
    const Start starts[] = { nullptr,
                             [] (Settings& s)
                             {
                                 s.rate = 10.0;
                                 s.depth = 1.0;
                             },
                             [] (Settings& s) { s.centre = 6000.0; },
                             [] (Settings& s) { s.rate = Settings {}.rate; },
                             [] (Settings& s)
                             {
                                 s.rate = 0.2;
                                 s.depth = 1.0;
                             } };
    const auto compare = [&moved] (const Fingerprinted& c, bool more, Start from)
    {
        const auto fast = renderOf<Engine> (c, more ? +moved : nullptr, more, false, from);
        const auto former = renderOf<reference::Engine> (c, more ? +moved : nullptr, more, false, from);
        const double level = std::max (1.0, c.drive);
        for (const auto channel : { &Rendered::left, &Rendered::right })
            for (size_t i = 0; i < (fast.*channel).size(); ++i)
                ASSERT_NEAR ((fast.*channel)[i], (former.*channel)[i], 1e-6 * level)
                    << "mode " << c.mode << " shape " << c.shape << " moved " << more << " at " << i;
        for (size_t i = 0; i < fast.afterBlocks.size(); ++i)
            ASSERT_NEAR (fast.afterBlocks[i], former.afterBlocks[i],
                         1e-12 * (i % perBlock == 0 ? level : 1.0))
                << "mode " << c.mode << " shape " << c.shape << " moved " << more << " after block "
                << i / perBlock;
    };
    for (const bool baseline : { false, true })
    {
        SCOPED_TRACE (baseline ? "baseline" : "four lanes");
        std::optional<dsp::simd::ScopedBaselineKernels> forced;
        if (baseline)
            forced.emplace();
        for (const auto& c : fingerprinted)
            for (const bool more : { false, true })
                for (size_t start = 0; start < std::size (starts); ++start)
                {
                    SCOPED_TRACE (testing::Message() << "start " << start);
                    compare (c, more, starts[start]);
                }
    }
}
} // namespace
} // namespace corvane::phaser
