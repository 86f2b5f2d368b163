/*
 * Runs noise, impulses and tones through the stereo imaging engine and compares the output with
 * closed-form gains, with a rebuilt all-pass chain and with filter responses computed by an
 * external script. Most checks go through run(), which builds a fresh engine for each signal, so
 * filter state never carries over between two runs. Tests that need a change of settings in
 * mid-stream, or need to count allocations, hold an engine of their own. Bit-exact comparison is
 * used where the engine must return its input or repeat a result, and tolerances where filters and
 * rounding take part.
 */
#include "effects/imager/ImagerEngine.h"
#include "testing/AllocationCounter.h"
#include "testing/ReferenceScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace corvane::imager
{
namespace
{
// gainDb(), allPassed() and the reference input all assume this rate, so a response measured with
// them has to be run at it.
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

struct Stereo
{
    std::vector<float> left, right;
};

// The same seed gives the same signal, so two runs can be compared sample by sample. Left and
// right draw alternately from one generator, which makes them independent and gives both mid and
// side content.
Stereo noise (int count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    Stereo s { std::vector<float> ((size_t) count), std::vector<float> ((size_t) count) };
    for (int i = 0; i < count; ++i)
    {
        s.left[(size_t) i] = uniform (random);
        s.right[(size_t) i] = uniform (random);
    }
    return s;
}

Stereo run (const ImagerSettings& settings, Stereo signal, double sampleRate = rate)
{
    ImagerEngine engine;
    // Settings go in before prepare(), so the engine starts at them; a change made after prepare()
    // glides in instead. The signal arrives by value and is processed in place, which leaves the
    // caller's input untouched for comparison.
    engine.setSettings (settings);
    engine.prepare (sampleRate);
    engine.process (signal.left.data(), signal.right.data(), (int) signal.left.size(), false);
    return signal;
}

/** The response of the left output to a unit impulse on both channels. */
std::vector<float> impulseResponse (const ImagerSettings& settings, int length = 16384)
{
    Stereo impulse { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    // Equal channels have no side signal, so the left output shows the band filters alone as long
    // as the mid gain is 1.
    impulse.left[0] = impulse.right[0] = 1.0f;
    return run (settings, impulse).left;
}

double gainDb (const std::vector<float>& h, double frequency)
{
    // Evaluates the Fourier sum at one frequency, which need not fall on an FFT bin. The impulse
    // has unit height, so the magnitude is the gain without any scaling.
    std::complex<double> sum;
    for (size_t n = 0; n < h.size(); ++n)
        sum += (double) h[n] * std::polar (1.0, -2.0 * pi * frequency / rate * (double) n);
    return 20.0 * std::log10 (std::abs (sum));
}

/** scipy's squared second-order Butterworth designs at the three crossovers, per band, in dB at the
    frequencies: imager_reference.py beside this file. */
std::vector<std::vector<double>> referenceBandsDb (const std::array<double, 3>& xover,
                                                   const std::vector<double>& frequencies)
{
    std::ostringstream input;
    // Seventeen significant digits carry a double through text unchanged, so the script designs
    // its filters at exactly the same crossovers.
    input.precision (17);
    input << "case " << rate << ' ' << xover[0] << ' ' << xover[1] << ' ' << xover[2] << "\nfreqs";
    for (double f : frequencies)
        input << ' ' << f;
    input << '\n';
    std::string failure;
    auto rows = testing::runReferenceScript (testing::scriptBeside (__FILE__, "imager_reference.py"),
                                             input.str(), failure);
    EXPECT_TRUE (failure.empty()) << failure;
    return rows;
}

ImagerSettings soloed (int band)
{
    ImagerSettings s;
    s.solo[(size_t) band] = true;
    return s;
}

/** The three crossovers' all-passes on a signal: what the network does to a band it leaves alone. */
std::vector<float> allPassed (const std::vector<float>& x, const ImagerSettings& s)
{
    // Each split adds its low and high outputs back together, which changes phase but not level.
    // One filter per crossover runs through the whole signal in series, in double precision, and
    // only the result is rounded to float.
    std::array<dsp::Crossover, 3> splits;
    for (size_t k = 0; k < 3; ++k)
        splits[k].setDesign (dsp::Crossover::design (rate, s.xover[k]));
    std::vector<float> y (x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        double v = x[i];
        for (auto& split : splits)
            v = split.sum (v);
        y[i] = (float) v;
    }
    return y;
}

TEST (ImagerEngine, NeutralSettingsHandTheInputThroughFromTheFirstSample)
{
    const std::array<double, 3> crossovers[] = { { 120, 1200, 8000 },
                                                 { 40, 300, 2000 },
                                                 { 400, 4000, 16000 } };
    for (int mode : { multiBand, tilt, midSide, panLaw })
        for (const auto& xover : crossovers)
        {
            ImagerSettings s;
            s.mode = mode;
            s.xover = xover;
            const auto input = noise (4096, 3);
            const auto output = run (s, input);
            // Exact equality, not a tolerance: even the all-pass phase of the crossovers would
            // fail here. Neutral settings therefore have to return the dry samples themselves, in
            // each mode and at each set of crossovers.
            EXPECT_EQ (output.left, input.left) << mode;
            EXPECT_EQ (output.right, input.right) << mode;
        }
}

TEST (ImagerEngine, ReturnsToTheExactInputOnceTheWetAmountSnaps)
{
    ImagerEngine engine;
    ImagerSettings s;
    engine.setSettings (s);
    engine.prepare (rate);
    // Changed after prepare(), so the engine glides to the new width; 4800 samples give it 100 ms
    // to leave the dry path.
    s.width[2] = 1.6;
    engine.setSettings (s);
    auto signal = noise (4800, 5);
    engine.process (signal.left.data(), signal.right.data(), 4800, false);

    engine.setSettings (ImagerSettings {});
    constexpr int block = 480; // 10 ms
    // Index of the first block that comes through bit for bit. It stays -1 if none does within 100
    // blocks, or one second, and then fails the lower bound. With a 10 ms time constant, 1e-7
    // takes about 16 time constants, hence a block near 16.
    int exactAfter = -1;
    for (int b = 0; b < 100 && exactAfter < 0; ++b)
    {
        const auto input = noise (block, 100 + (unsigned) b);
        auto output = input;
        engine.process (output.left.data(), output.right.data(), block, false);
        if (output.left == input.left && output.right == input.right)
            exactAfter = b;
    }
    // The 10 ms glide lands within 1e-7 after about 160 ms.
    EXPECT_GE (exactAfter, 12);
    EXPECT_LE (exactAfter, 20);
}

TEST (ImagerEngine, BandsSumToAFlatAllPassAndFollowTheirCrossovers)
{
    const std::array<double, 3> crossovers[] = { { 120.0, 1200.0, 8000.0 }, { 400.0, 4000.0, 16000.0 } };
    for (const auto& xover : crossovers)
    {
        SCOPED_TRACE (xover[0]);
        std::array<std::vector<float>, 4> bands;
        for (int b = 0; b < 4; ++b)
        {
            auto s = soloed (b);
            s.xover = xover;
            bands[(size_t) b] = impulseResponse (s);
        }
        // Soloing is linear, so the four impulse responses can be added to get the response of the
        // whole network. Its level must be flat, although its phase is not.
        std::vector<float> sum (bands[0].size());
        for (const auto& band : bands)
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += band[i];
        for (double f : { 30.0, 120.0, 500.0, 1200.0, 3000.0, 8000.0, 15000.0 })
            EXPECT_NEAR (gainDb (sum, f), 0.0, 0.01) << f;

        // The crossovers are measured themselves, along with points between and beyond them. In
        // the second case 400 appears twice, which only repeats a check.
        const std::vector<double> frequencies { 60.0, xover[0], 400.0, xover[1], 3000.0, xover[2], 12000.0 };
        const auto reference = referenceBandsDb (xover, frequencies);
        // A failed script returns no usable rows; stopping here keeps the loops below from
        // indexing into them.
        ASSERT_EQ (reference.size(), 4u);
        for (size_t b = 0; b < 4; ++b)
            for (size_t k = 0; k < frequencies.size(); ++k)
            {
                const double expected = reference[b][k], measured = gainDb (bands[b], frequencies[k]);
                // Deep in a stop band the float output's own noise floor takes over: there it only has
                // to be deep.
                if (expected > -60.0)
                    EXPECT_NEAR (measured, expected, 0.05) << "band " << b << " at " << frequencies[k];
                else
                    EXPECT_LT (measured, -55.0) << "band " << b << " at " << frequencies[k];
            }
    }
}

TEST (ImagerEngine, WidthsFoldAndSwapTheChannelsThroughTheAllPass)
{
    const auto input = noise (2048, 9);
    std::vector<float> sum (input.left.size());
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = (input.left[i] + input.right[i]) * 0.5f;
    struct Case
    {
        double width;
        std::vector<float> left, right;
    };
    const ImagerSettings defaults;
    // Width scales the side signal. At 0 both channels become the mid, (L + R) / 2. At -1 the side
    // changes sign and the channels swap: L = 0.4, R = 0.2 has mid 0.3 and side 0.1, which gives
    // 0.2 and 0.4. Both still pass through the crossovers' phase shift.
    const Case cases[] = {
        { 0.0, allPassed (sum, defaults), allPassed (sum, defaults) },
        { -1.0, allPassed (input.right, defaults), allPassed (input.left, defaults) },
    };
    for (const auto& c : cases)
    {
        ImagerSettings s;
        s.width = { c.width, c.width, c.width, c.width };
        const auto output = run (s, input);
        for (size_t i = 0; i < sum.size(); ++i)
        {
            ASSERT_NEAR (output.left[i], c.left[i], 1.0e-5f) << c.width << " at " << i;
            ASSERT_NEAR (output.right[i], c.right[i], 1.0e-5f) << c.width << " at " << i;
        }
    }
}

TEST (ImagerEngine, LawsTurnAWidthIntoMidAndSideGains)
{
    const double root2 = std::sqrt (2.0);
    const struct
    {
        int mode;
        double width, mid, side;
    } cases[] = {
        { multiBand, 1.5, 1.0, 1.5 },  { tilt, -0.5, 1.0, -0.5 },    { 7, 0.3, 1.0, 0.3 },
        { midSide, 2.0, 0.0, 1.0 },    { midSide, 1.5, 0.5, 1.0 },   { midSide, 0.4, 1.0, 0.4 },
        { panLaw, 2.0, 0.0, root2 },   { panLaw, 0.0, root2, 0.0 },  { panLaw, 1.0, 1.0, 1.0 },
        { panLaw, -2.0, 0.0, -root2 }, { multiBand, 5.0, 1.0, 2.0 },
    };
    // Mode 7 is unknown and acts like multiBand, and a width of 5 is limited to 2. In midSide the
    // side stops at 1 and the mid falls beyond that: 1.5 gives mid 0.5 and side 1. In the panLaw
    // rows the squares of the two gains add up to 2.
    for (const auto& c : cases)
    {
        const auto [mid, side] = ImagerEngine::bandGains (c.mode, c.width);
        EXPECT_NEAR (mid, c.mid, 1.0e-12) << c.mode << " " << c.width;
        EXPECT_NEAR (side, c.side, 1.0e-12) << c.mode << " " << c.width;
    }
}

TEST (ImagerEngine, TiltPlacesTheInnerBandsOnTheLogLine)
{
    ImagerSettings s;
    s.mode = tilt;
    s.width = { 0.4, 1.0, 1.0, 1.6 };
    const auto widths = ImagerEngine::effectiveWidths (s);
    // A band's centre is the geometric mean of its edges, with 20 Hz and 20 kHz as the outer ones.
    // With widths of 0.4 and 1.6 at the ends, the inner bands come out near 0.842 and 1.296; the
    // 1.0 stored for them is ignored.
    const double low = std::log (std::sqrt (20.0 * 120.0)), high = std::log (std::sqrt (20000.0 * 8000.0));
    const double centres[] = { std::sqrt (120.0 * 1200.0), std::sqrt (1200.0 * 8000.0) };
    for (int b : { 1, 2 })
        EXPECT_NEAR (widths[(size_t) b], 0.4 + 1.2 * (std::log (centres[b - 1]) - low) / (high - low),
                     1.0e-12);
    EXPECT_EQ (widths[0], 0.4);
    EXPECT_EQ (widths[3], 1.6);
    s.mode = multiBand;
    EXPECT_EQ (ImagerEngine::effectiveWidths (s)[1], 1.0);
}

TEST (ImagerEngine, SanitisesItsSettingsAndRate)
{
    ImagerEngine engine;
    ImagerSettings s;
    s.xover = { 400.0, 300.0, 2000.0 };
    s.width[0] = std::numeric_limits<double>::quiet_NaN();
    s.width[1] = 9.0;
    s.outputDb = std::numeric_limits<double>::infinity();
    engine.setSettings (s);
    // The second crossover lies below the first and is raised to 480, 1.2 times 400. A width that
    // is not a number becomes the neutral 1, one out of range stops at 2, and an infinite output
    // level becomes 0 dB.
    EXPECT_EQ (engine.settings().xover, (std::array<double, 3> { 400.0, 480.0, 2000.0 }));
    EXPECT_EQ (engine.settings().width[0], 1.0);
    EXPECT_EQ (engine.settings().width[1], 2.0);
    EXPECT_EQ (engine.settings().outputDb, 0.0);

    // Rates are held between 8 and 384 kHz, and one that is not a number falls back to 48 kHz.
    const std::pair<double, double> rates[] = { { 4000.0, 8000.0 },
                                                { 500000.0, 384000.0 },
                                                { std::numeric_limits<double>::quiet_NaN(), 48000.0 },
                                                { 44100.0, 44100.0 } };
    for (const auto& [given, used] : rates)
    {
        engine.prepare (given);
        EXPECT_EQ (engine.rate(), used) << given;
    }
}

TEST (ImagerEngine, SoloPassesOnlyTheSoloedBands)
{
    ImagerSettings both;
    both.solo[1] = both.solo[3] = true;
    both.width = { 0.2, 1.5, 0.7, 0.4 };
    // Keeps the widths of "both" and solos one band, so the two single runs must add up to the
    // joint run, sample by sample.
    auto single = [&both] (int band)
    {
        auto s = both;
        s.solo = {};
        s.solo[(size_t) band] = true;
        return s;
    };
    const auto input = noise (2048, 11);
    const auto together = run (both, input), lowMid = run (single (1), input), high = run (single (3), input);
    for (size_t i = 0; i < input.left.size(); ++i)
    {
        ASSERT_NEAR (together.left[i], lowMid.left[i] + high.left[i], 1.0e-5f) << i;
        ASSERT_NEAR (together.right[i], lowMid.right[i] + high.right[i], 1.0e-5f) << i;
    }
    // A low tone sits in the Low band alone, so the two soloed bands leave almost nothing of it.
    Stereo tone { std::vector<float> (9600), std::vector<float> (9600) };
    for (size_t i = 0; i < tone.left.size(); ++i)
        tone.left[i] = tone.right[i] = (float) std::sin (2.0 * pi * 30.0 * (double) i / rate);
    const auto out = run (both, tone);
    float peak = 0.0f;
    // Starts 100 ms in, once the filters have settled. At 30 Hz, a quarter of the 120 Hz
    // crossover, the band above keeps about 1/257 of the level, or 0.004, which is under the
    // limit.
    for (size_t i = 4800; i < out.left.size(); ++i)
        peak = std::max (peak, std::abs (out.left[i]));
    EXPECT_LT (peak, 0.01f);
}

TEST (ImagerEngine, MonoCheckFoldsBothOutputsTogether)
{
    ImagerSettings s;
    s.monoCheck = true;
    // Four different widths, one of them negative, would leave the channels unequal if the fold
    // did not come after them.
    s.width = { 1.3, 0.6, 1.8, -0.4 };
    const auto output = run (s, noise (2048, 13));
    for (size_t i = 0; i < output.left.size(); ++i)
        ASSERT_FLOAT_EQ (output.left[i], output.right[i]) << i;
}

TEST (ImagerEngine, AnInputThatIsNotANumberCountsAsSilence)
{
    ImagerSettings s;
    // Widths away from neutral keep the band filters running, where one bad sample would otherwise
    // stay in their state. Only the affected channel's sample counts as zero; the other channel
    // keeps its value at that index.
    s.width = { 0.5, 0.5, 1.5, 1.5 };
    auto input = noise (1024, 17);
    auto damaged = input;
    damaged.left[100] = std::numeric_limits<float>::quiet_NaN();
    damaged.right[200] = std::numeric_limits<float>::infinity();
    input.left[100] = 0.0f;
    input.right[200] = 0.0f;
    // A single NaN in the output would fail this comparison, because NaN never equals itself.
    EXPECT_EQ (run (s, damaged).left, run (s, input).left);
    EXPECT_EQ (run (s, damaged).right, run (s, input).right);
}

TEST (ImagerEngine, ProcessAllocatesNothing)
{
    ImagerEngine engine;
    ImagerSettings s;
    s.width = { 0.5, 1.2, 1.5, 0.0 };
    engine.setSettings (s);
    engine.prepare (rate);
    auto signal = noise (512, 19);
    // Counting starts after the buffers exist and prepare() has run, since those may allocate.
    // setSettings() is inside the loop, so it has to do without allocations and locks just like
    // process().
    const testing::CountingScope counting;
    for (int block = 0; block < 8; ++block)
    {
        engine.setSettings (s);
        engine.process (signal.left.data(), signal.right.data(), 512, false);
    }
    EXPECT_EQ (counting.counts().allocations, 0);
    EXPECT_EQ (counting.counts().locks, 0);
}
} // namespace
} // namespace corvane::imager
