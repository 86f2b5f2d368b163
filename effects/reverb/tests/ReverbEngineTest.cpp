/*
 * Tests the reverb engine's sections around a feedback delay network core by rendering known
 * signals and comparing the samples. Most tests run two reverbs on the same input that differ in
 * one section, so that a difference or ratio of the outputs isolates that section; others compare
 * with a recorded hash, a closed formula or a second impulse. Signals are processed in place, so a
 * test that needs its input afterwards keeps a copy. The engine glides to new settings, which is
 * why many tests let time pass before they measure.
 */
#include "effects/reverb/ReverbEngine.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace corvane::reverb
{
namespace
{
constexpr double pi = 3.14159265358979323846;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (std::size_t length)
        : left (length, 0.0f)
        , right (length, 0.0f)
    {
    }
};

// The seed makes the signal repeatable, with samples from -0.5 up to but not including 0.5. Left
// and right are drawn in turn from one generator, so changing the order of the draws changes the
// signal and with it the recorded hash.
Stereo noise (std::size_t length, int seed)
{
    Stereo signal (length);
    juce::Random random (seed);
    for (std::size_t i = 0; i < length; ++i)
    {
        signal.left[i] = random.nextFloat() - 0.5f;
        signal.right[i] = random.nextFloat() - 0.5f;
    }
    return signal;
}

/** A core and an engine prepared together, as the processor holds them. */
struct Reverb
{
    dsp::FdnReverb core;
    Engine engine;

    Reverb (double rate, const dsp::FdnReverb::Settings& coreSettings, const Settings& settings)
    {
        // The core gets its settings before it is prepared, the engine only afterwards, so the
        // engine's settings arrive as a change to an engine that is already prepared.
        core.setParameters (coreSettings);
        core.prepare (rate);
        engine.prepare (rate);
        engine.setParameters (settings);
    }

    /** Processes [from, to) of the signal in place, in blocks of 256. */
    void run (Stereo& signal, std::size_t from, std::size_t to, bool withEngine = true)
    {
        const juce::ScopedNoDenormals noDenormals;
        for (std::size_t start = from; start < to; start += 256)
        {
            // The last block may be shorter: 24000 samples are 93 blocks of 256 and one of 192.
            const int count = (int) std::min<std::size_t> (256, to - start);
            float* channels[] = { signal.left.data() + start, signal.right.data() + start };
            if (withEngine)
                engine.process (core, channels, 2, count);
            else
                core.process (channels, 2, count);
        }
    }
};

dsp::FdnReverb::Settings wetCore (double decay = 0.5)
{
    dsp::FdnReverb::Settings settings;
    settings.decay = decay;
    settings.mix = 1.0;
    return settings;
}

TEST (ReverbEngine, EverySectionOnGivesTheRecordedOutput)
{
    // Both of the core's hooks at once, hashed bit for bit as the engine rendered them before the
    // core's frame loop was restructured.
    Settings settings;
    settings.output = -3.0;
    settings.outputPre = true;
    settings.toneOn = true;
    settings.earlyOn = true;
    settings.modOn = true;
    settings.modMode = 1;
    settings.duck = 40.0;
    Reverb reverb (48000.0, wetCore (2.0), settings);
    auto signal = noise (24000, 5);
    reverb.run (signal, 0, 24000);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < signal.left.size(); ++i)
        for (const float value : { signal.left[i], signal.right[i] })
        {
            // Hashing the bit pattern is stricter than comparing values: 0.0 and -0.0 compare
            // equal but hash differently. The samples go in frame by frame, left before right, and
            // the result depends on that order.
            std::uint32_t bits = 0;
            std::memcpy (&bits, &value, sizeof bits);
            hash = (hash ^ bits) * 0x100000001b3ull;
        }
    EXPECT_EQ (hash, 0x50d41dd4c5f6430bull);
}

TEST (ReverbEngine, EverySectionOffAddsNothingToTheCore)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        dsp::FdnReverb::Settings coreSettings;
        coreSettings.decay = 3.0;
        coreSettings.mix = 0.6;
        Reverb withEngine (rate, coreSettings, Settings {});
        Reverb alone (rate, coreSettings, Settings {});
        auto a = noise (20000, 3);
        auto b = a;
        withEngine.run (a, 0, a.left.size());
        alone.run (b, 0, b.left.size(), false);
        // Compared without a tolerance: sections that are off must not even cause a rounding
        // difference. The mix of 0.6 brings both dry and wet sound into the comparison.
        EXPECT_EQ (a.left, b.left);
        EXPECT_EQ (a.right, b.right);
    }
}

/** The early sound alone: the same input through the same core with and without the section. */
Stereo earlySound (double rate, const Settings& settings, const Stereo& input)
{
    Settings without = settings;
    without.earlyOn = false;
    // Both reverbs start fresh with equal core settings, so their tails are identical and cancel
    // in the subtraction.
    Reverb on (rate, wetCore(), settings), off (rate, wetCore(), without);
    auto a = input, b = input;
    on.run (a, 0, a.left.size());
    off.run (b, 0, b.left.size());
    Stereo difference (a.left.size());
    for (std::size_t i = 0; i < a.left.size(); ++i)
    {
        difference.left[i] = a.left[i] - b.left[i];
        difference.right[i] = a.right[i] - b.right[i];
    }
    return difference;
}

TEST (ReverbEngine, EarlyReflectionsOfTheRoomTable)
{
    // At 50 kHz and size 0 every tap of the first room falls on a whole sample.
    constexpr double rate = 50000.0;
    constexpr std::size_t impulseAt = 50000; // after the size and gains have settled
    Settings settings;
    settings.earlyOn = true;
    settings.earlyLevel = 0.0;
    settings.earlySize = 0.0;
    Stereo input (impulseAt + 10000);
    input.left[impulseAt] = input.right[impulseAt] = 1.0f;
    const auto early = earlySound (rate, settings, input);

    // The settings leave earlyRoom at its default, so the expected taps hold only while that
    // default selects the first room.
    const auto& taps = Engine::rooms()[0];
    double gainSum = 0.0;
    for (const auto& tap : taps)
        gainSum += tap.gain;
    double accounted = 0.0;
    for (const auto& tap : taps)
    {
        SCOPED_TRACE (tap.timeMs);
        // Size 0 scales the tap times by 0.4. A tap at 10 ms would land 10 × 0.001 × 50000 × 0.4 =
        // 200 samples after the impulse.
        const auto at = impulseAt + (std::size_t) std::lround (tap.timeMs * 0.001 * rate * 0.4);
        double left = 0.0, right = 0.0;
        // Summing six samples, from three before to two after, collects the tap's whole gain even
        // if it is spread over neighbouring samples. Taps must lie further apart than this window,
        // or one would be counted in another's sum.
        for (std::size_t i = at - 3; i <= at + 2; ++i)
        {
            left += early.left[i];
            right += early.right[i];
        }
        // Constant-power panning: pan -1 gives angle 0 and all the sound on the left, pan 1 gives
        // π/2 and all of it on the right. The level is the tap's share of the summed gains times
        // √2, so a centred tap with half the sum gives 0.7071 × 0.5 × 1.4142 = 0.5 on each side.
        const double angle = (tap.pan + 1.0) * pi / 4.0;
        const double level = tap.gain / gainSum * std::sqrt (2.0);
        EXPECT_NEAR (left, std::cos (angle) * level, 1e-5);
        EXPECT_NEAR (right, std::sin (angle) * level, 1e-5);
        accounted += std::abs (left) + std::abs (right);
    }
    double total = 0.0;
    for (std::size_t i = impulseAt; i < early.left.size(); ++i)
        total += std::abs (early.left[i]) + std::abs (early.right[i]);
    EXPECT_NEAR (total, accounted, 1e-5); // nothing between the taps

    // The bottom of the level range has to mean silence. A plain -60 dB would be a gain of 0.001,
    // leaving taps far above the 1e-12 allowed here.
    settings.earlyLevel = -60.0;
    const auto silenced = earlySound (rate, settings, input);
    for (std::size_t i = impulseAt; i < silenced.left.size(); ++i)
        ASSERT_LT (std::abs (silenced.left[i]), 1e-12f) << i;
}

TEST (ReverbEngine, EarlyOffFadesOutAndOnAgainStartsEmpty)
{
    constexpr double rate = 48000.0;
    Settings on;
    on.earlyOn = true;
    on.earlyLevel = 0.0;
    Settings off = on;
    off.earlyOn = false;
    Reverb toggled (rate, wetCore(), on), plain (rate, wetCore(), off);

    auto a = noise (72000, 5);
    auto b = a;
    // Both reverbs must advance over the same ranges, otherwise their cores drift apart and the
    // difference is no longer the early sound alone.
    const auto runBoth = [&] (std::size_t from, std::size_t to)
    {
        toggled.run (a, from, to);
        plain.run (b, from, to);
    };
    // RMS of the difference between the two left channels, which is the early sound over that
    // range.
    const auto earlyLevel = [&] (std::size_t from, std::size_t to)
    {
        double sum = 0.0;
        for (std::size_t i = from; i < to; ++i)
            sum += std::pow (a.left[i] - b.left[i], 2.0);
        return std::sqrt (sum / (double) (to - from));
    };
    runBoth (0, 24000);
    const double before = earlyLevel (23000, 24000);
    // The later limits are fractions of this level, so it must be clearly above zero for them to
    // mean anything.
    ASSERT_GT (before, 0.01);

    toggled.engine.setParameters (off);
    runBoth (24000, 24000 + 4800);
    EXPECT_GT (earlyLevel (24000, 24000 + 240), 0.5 * before);          // still sounding 5 ms in
    EXPECT_LT (earlyLevel (24000 + 4320, 24000 + 4800), 0.03 * before); // gone after 100 ms

    // Once faded out (about 0.32 s), silence in and early switched on again: whatever the buffer
    // held before must not come out.
    std::fill (a.left.begin() + 48000, a.left.end(), 0.0f);
    std::fill (a.right.begin() + 48000, a.right.end(), 0.0f);
    // The copy also overwrites what b has already rendered, which is not read again. Samples from
    // 28800 to 48000 are still unprocessed noise in both, so the reverbs keep receiving equal
    // input.
    b = a;
    // This brings the time since switching off to 24000 samples, or 0.5 s, well past the fade.
    runBoth (24000 + 4800, 48000);
    toggled.engine.setParameters (on);
    runBoth (48000, 72000);
    // With silent input, the early section could add only sound left over in its buffer, so the
    // outputs must match exactly.
    for (std::size_t i = 48000; i < 72000; ++i)
        ASSERT_EQ (a.left[i], b.left[i]) << i;
}

/** The frequency response of the coefficients at f. */
std::complex<double> responseOf (const dsp::BiquadCoefficients& c, double f, double rate)
{
    // Evaluates the transfer function on the unit circle. c[0] to c[2] are the numerator, c[3] and
    // c[4] the denominator, whose leading coefficient is taken as 1. At f = 0 both powers are 1,
    // which leaves the ratio of the coefficient sums.
    const auto z1 = std::polar (1.0, -2.0 * pi * f / rate);
    const auto z2 = z1 * z1;
    return (c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2);
}

// One frequency of a Fourier transform, summed directly, so f need not fall on a bin. Time zero is
// the sample at from, which keeps the phase relative to the impulse.
std::complex<double> transformAt (const std::vector<float>& samples, std::size_t from, double f, double rate)
{
    std::complex<double> sum;
    for (std::size_t i = from; i < samples.size(); ++i)
        sum += (double) samples[i] * std::polar (1.0, -2.0 * pi * f * (double) (i - from) / rate);
    return sum;
}

TEST (ReverbEngine, ToneIsTheFourCookbookFilters)
{
    constexpr double rate = 48000.0;
    constexpr double q = 0.70710678118654752;
    using dsp::BiquadShape;
    const auto design = [] (BiquadShape shape, double f, double gainDb) {
        return dsp::Biquad::coefficients ({ (std::int32_t) shape, f, gainDb, q }, rate);
    };

    struct Case
    {
        const char* what;
        double hpf, lpf, brightness, air;
        // The shelf gains that the two percentages should produce. Brightness has its zero at 18
        // %: below it 18 points span 9 dB, above it 82 points span 9 dB, so 59 % gives 41 / 82 × 9
        // = 4.5 dB. Air is 0.12 dB per point, so 10 % gives 1.2 dB.
        double brightnessDb, airDb;
    };
    const Case cases[] = {
        { "brightness 18 % and air 0 % leave the shelves flat", 180.0, 9500.0, 18.0, 0.0, 0.0, 0.0 },
        { "dark", 400.0, 4000.0, 0.0, 10.0, -9.0, 1.2 },
        { "bright", 60.0, 16000.0, 100.0, 100.0, 9.0, 12.0 },
        { "widest band still has second-order edges", 20.0, 20000.0, 59.0, 50.0, 4.5, 6.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Settings settings;
        settings.toneOn = true;
        settings.hpf = c.hpf;
        settings.lpf = c.lpf;
        settings.brightness = c.brightness;
        settings.air = c.air;
        Reverb toned (rate, wetCore (0.1), settings), plain (rate, wetCore (0.1), Settings {});

        // One second of silence lets the tone settle, then an impulse rings out completely.
        constexpr std::size_t at = 48000;
        Stereo a (at + 96000);
        a.left[at] = 1.0f;
        auto b = a;
        toned.run (a, 0, a.left.size());
        plain.run (b, 0, b.left.size());

        for (const double f : { 50.0, 200.0, 1000.0, 3000.0, 7000.0, 12000.0, 18000.0 })
        {
            SCOPED_TRACE (f);
            const auto expected =
                responseOf (design (BiquadShape::highPass, c.hpf, 0.0), f, rate) *
                responseOf (design (BiquadShape::lowPass, c.lpf, 0.0), f, rate) *
                responseOf (design (BiquadShape::highShelf, 3000.0, c.brightnessDb), f, rate) *
                responseOf (design (BiquadShape::highShelf, 10000.0, c.airDb), f, rate);
            // The impulse enters on the left only. The right can be measured because the core
            // carries sound across; without that the ratio would divide by zero.
            for (std::vector<float> Stereo::*channel : { &Stereo::left, &Stereo::right })
            {
                // Dividing by the plain reverb's spectrum cancels the core's own response and
                // leaves the tone filters. This needs the fully wet core, since a dry part could
                // bypass the filters.
                const auto ratio =
                    transformAt (a.*channel, at, f, rate) / transformAt (b.*channel, at, f, rate);
                // Only magnitudes are compared, not phase. The small absolute term keeps the
                // tolerance usable where the filters cut deeply.
                EXPECT_NEAR (std::abs (ratio), std::abs (expected), 2e-4 * std::abs (expected) + 1e-6);
            }
        }
    }
}

TEST (ReverbEngine, FullDuckSilencesTheWetWhileTheInputIsLoud)
{
    constexpr double rate = 48000.0;
    Settings settings;
    settings.duck = 100.0;
    settings.duckAttack = 0.0;
    dsp::FdnReverb::Settings coreSettings;
    coreSettings.mix = 0.4;
    Reverb ducked (rate, coreSettings, settings);

    Stereo signal (30000);
    for (std::size_t i = 0; i < signal.left.size(); ++i)
    {
        signal.left[i] = i % 2 == 0 ? 0.25f : -0.25f; // an envelope of exactly 0.25
        signal.right[i] = 0.1f;
    }
    const auto input = signal;
    ducked.run (signal, 0, signal.left.size());
    // The duck amount takes about 0.32 s to settle on 1.
    for (std::size_t i = 20000; i < signal.left.size(); ++i)
    {
        // With the wet part fully ducked, only the dry share of 1 - 0.4 = 0.6 remains: a left
        // sample of 0.25 comes out as 0.15.
        ASSERT_NEAR (signal.left[i], input.left[i] * 0.6f, 1e-6f) << i;
        ASSERT_NEAR (signal.right[i], input.right[i] * 0.6f, 1e-6f) << i;
    }
}

/** Two impulses a second apart into a short, modulated reverb: whether the two responses match. */
double responseDifference (const std::function<void (Engine&)>& change, double rateHz)
{
    Settings settings;
    settings.modOn = true;
    settings.modDepth = 100.0;
    settings.modRate = rateHz;
    Reverb reverb (48000.0, wetCore (0.1), settings);
    Stereo warmUp (48000);
    reverb.run (warmUp, 0, warmUp.left.size());
    // Applied after a second of settling and half a second before the first impulse, so the change
    // has time to take effect as well.
    change (reverb.engine);

    Stereo signal (3 * 48000);
    signal.left[24000] = 1.0f;
    signal.left[24000 + 48000] = 1.0f;
    reverb.run (signal, 0, signal.left.size());
    double largest = 0.0;
    // Each response is compared over the full second up to the next impulse. The decay of 0.1 s
    // lets the first die away before the second starts.
    for (std::size_t i = 0; i < 48000; ++i)
        largest = std::max (largest, (double) std::abs (signal.left[24000 + i] - signal.left[72000 + i]));
    return largest;
}

TEST (ReverbEngine, ModulationAtRateZeroHoldsItsOffsets)
{
    const auto unchanged = [] (Engine&) {};
    EXPECT_LT (responseDifference (unchanged, 0.0), 1e-7) << "Chorus at rate 0";
    const auto holdRandom = [] (Engine& engine)
    {
        auto settings = engine.settings();
        settings.modMode = 1;
        settings.modRate = 0.0;
        engine.setParameters (settings);
    };
    // The random offsets first move for a second, then hold where they are.
    EXPECT_LT (responseDifference (holdRandom, 7.0), 1e-7) << "Random stopped at rate 0";
    // The control case. In the second between the impulses a 1.3 Hz cycle advances 1.3 turns, so
    // the second meets it 0.3 of a turn further on; a whole number of Hz would bring the same
    // phase round again.
    EXPECT_GT (responseDifference (unchanged, 1.3), 1e-3) << "a moving modulation changes the response";
}

TEST (ReverbEngine, SettingsThatAreNotFiniteTakeTheDefaults)
{
    Engine engine;
    engine.prepare (48000.0);
    Settings settings;
    const double nan = std::nan ("");
    settings.output = settings.brightness = settings.hpf = settings.lpf = settings.air = nan;
    settings.earlyLevel = settings.earlySize = settings.earlySpread = nan;
    settings.modDepth = settings.modRate = settings.modStereo = nan;
    settings.duck = settings.duckAttack = settings.duckRelease = nan;
    settings.earlyRoom = 9;
    engine.setParameters (settings);
    Settings expected;
    // An out-of-range room is limited to the last one, 9 becoming 3, rather than reset to the
    // default as the NaN fields are.
    expected.earlyRoom = 3;
    // NaN equals nothing, itself included, so a NaN kept in a compared field makes this fail.
    EXPECT_TRUE (engine.settings() == expected);
}
} // namespace
} // namespace corvane::reverb
