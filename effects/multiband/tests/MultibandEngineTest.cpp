/*
 * Checks a four-band dynamics engine by feeding it signals with a predictable answer and comparing
 * its output, or the gains, delay, settings and history it reports, with expected values. Settings
 * come from neutral(), lowBand() or the defaults, and the Engine fixture applies them, prepares
 * the engine and runs buffers through it. The engine carries its delay line, gains and history
 * from one process call to the next, so comparisons between settings build a new Engine for each
 * run, while the lookahead and history tests reuse one on purpose. Exact equality is asked where
 * two routes must yield identical samples, and a tolerance where rounding or settling enters.
 */
#include "effects/multiband/MultibandEngine.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvane::multiband
{
namespace
{
using Signal = std::vector<float>;

/** Settings under which no band changes its gain: what is left is the crossover tree. */
MultibandSettings neutral()
{
    MultibandSettings s;
    // A range of 0 allows no gain change whatever the threshold and ratio say, so the other fields
    // can keep their defaults.
    for (auto& band : s.bands)
        band.range = 0.0;
    return s;
}

/** A prepared engine and stereo signals run through it, both channels alike. */
struct Engine
{
    explicit Engine (const MultibandSettings& settings, double sampleRate = 48000.0)
    {
        // Parameters go in before the sample rate is known, so any limit that depends on the rate
        // has to be in force after prepare.
        engine.setParameters (settings);
        engine.prepare (sampleRate);
    }

    // Works on copies, since the engine overwrites its channels in place. With no right signal the
    // left one feeds both channels and the processed right is dropped; with one, it is read as
    // input and then replaced by the output, and it must be at least as long as left.
    Signal process (Signal left, Signal* right = nullptr, const MultibandEngine::Audition* audition = nullptr)
    {
        Signal other = right != nullptr ? *right : left;
        float* channels[] = { left.data(), other.data() };
        engine.process (channels, 2, (int) left.size(), nullptr, 0, audition);
        if (right != nullptr)
            *right = other;
        return left;
    }

    MultibandEngine engine;
};

// The height must match the scale given to Spectrum::db (1.0e-3 in both spectrum tests), so that
// unity gain reads as 0 dB. The length must be at least 1, because the first sample is written
// unconditionally.
Signal impulse (int length, float height = 1.0e-3f)
{
    Signal s ((size_t) length, 0.0f);
    s[0] = height;
    return s;
}

Signal constant (int length, double db)
{
    return Signal ((size_t) length, (float) std::pow (10.0, db / 20.0));
}

/** The magnitude in dB of a response at each FFT bin, with the bin's frequency. */
struct Spectrum
{
    // A response shorter than the transform is padded with zeros and a longer one is cut. The
    // buffer is twice the transform size because JUCE's frequency-only transform needs that much
    // working space, though only the magnitudes at its start are read.
    Spectrum (const Signal& response, int order, double sampleRate)
        : size (1 << order)
        , rate (sampleRate)
        , data ((size_t) size * 2, 0.0f)
    {
        std::copy (response.begin(), response.begin() + std::min ((int) response.size(), size), data.begin());
        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data());
    }

    double frequency (int bin) const { return bin * rate / size; }
    double db (int bin, double scale) const { return 20.0 * std::log10 (data[(size_t) bin] / scale); }

    int size;
    double rate;
    std::vector<float> data;
};

// Splitting into bands and summing them again may turn the phase but not alter the level, so the
// impulse response must have the same magnitude at every bin from 20 Hz to 20 kHz. With 2^17
// points the bins lie about 0.34 Hz apart at 44.1 kHz, fine enough to resolve the lowest
// crossover.
TEST (MultibandEngine, NeutralBandsSumToAFlatAllpass)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto settings = neutral();
        settings.lookahead = 0.0;
        Engine run (settings, rate);
        const int order = 17;
        const auto response = run.process (impulse (1 << order));
        const Spectrum spectrum (response, order, rate);
        double worst = 0.0;
        for (int bin = 1; bin < spectrum.size / 2; ++bin)
            if (spectrum.frequency (bin) >= 20.0 && spectrum.frequency (bin) <= 20000.0)
                worst = std::max (worst, std::abs (spectrum.db (bin, 1.0e-3)));
        EXPECT_LT (worst, 0.01) << rate;
    }
}

// Solo leaves one band in the output, and its measured spectrum is held against the magnitude
// computed from separately initialised splitter coefficients. This catches bands that are wrong
// one by one yet still sum to a flat response.
TEST (MultibandEngine, EachSoloedBandMatchesItsDesignedMagnitude)
{
    const double rate = 48000.0;
    for (int band = 0; band < 4; ++band)
    {
        auto settings = neutral();
        settings.lookahead = 0.0;
        settings.bands[(size_t) band].solo = true;
        Engine run (settings, rate);
        const int order = 16;
        const Spectrum spectrum (run.process (impulse (1 << order)), order, rate);
        BandSplitter designed;
        initSplitters (designed, rate, settings.crossovers);
        for (int bin = 1; bin < spectrum.size / 2; bin += 7)
        {
            const double expected =
                20.0 * std::log10 (bandMagnitudes (designed, spectrum.frequency (bin), rate)[(size_t) band]);
            // Further down, the level nears the rounding noise of the float response and
            // transform, where a tolerance of 0.05 dB would mean little.
            if (expected > -60.0)
            {
                ASSERT_NEAR (spectrum.db (bin, 1.0e-3), expected, 0.05)
                    << "band " << band << " at " << spectrum.frequency (bin);
            }
        }
    }
}

TEST (MultibandEngine, MixZeroIsTheAlignedAllpassAndBypassTheDelayedInput)
{
    juce::Random random (5);
    Signal input (4000);
    for (auto& x : input)
        x = random.nextFloat() - 0.5f;

    // Deliberately heavy settings: had any of this processing leaked into the dry share or the
    // bypass path, the comparisons below would fail.
    auto squeezing = neutral();
    for (auto& band : squeezing.bands)
        band = { -60.0, 20.0, 0.01, 5.0, 12.0, 0.0, 60.0, 1, 3, 1000.0, 2.0, 6.0, false, false, true, 2 };
    const auto allpassed = Engine (neutral()).process (input);

    auto dryOnly = squeezing;
    dryOnly.mix = 0.0;
    EXPECT_EQ (Engine (dryOnly).process (input), allpassed) << "the dry share is the recombined bands";
    // Guards the check above: if these settings changed nothing, mix 0 would match the allpass for
    // the wrong reason.
    EXPECT_NE (Engine (squeezing).process (input), allpassed);

    auto bypassed = squeezing;
    bypassed.bypass = true;
    const auto out = Engine (bypassed).process (input);
    // The default lookahead of 3 ms at 48 kHz gives 3 x 48 = 144 samples. Bypass keeps that delay,
    // so the first 144 outputs are the zeros of a fresh delay line and the input follows bit for
    // bit.
    ASSERT_EQ (Engine (bypassed).engine.targetDelay(), 144);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (out[i], i < 144 ? 0.0f : input[i - 144]) << i;

    bypassed.lookahead = 0.0;
    EXPECT_EQ (Engine (bypassed).process (input), input) << "a lookahead of 0 reads the frame just written";
}

TEST (MultibandEngine, LookaheadIsHeldToTheLineAndMovesWithACrossfade)
{
    // Under bypass the output is the delayed input alone, so the delay can be read straight from
    // the samples.
    auto settings = neutral();
    settings.bypass = true;
    for (const double rate : { 44100.0, 48000.0, 192000.0 })
    {
        Engine run (settings, rate);
        run.engine.setLookaheadFromOutside (true);
        // Requests beyond the line are held to 20 ms, rounded up to whole samples: 960 at 48 kHz.
        // Negative ones are held to 0.
        run.engine.setLookahead (1 << 20, false);
        EXPECT_EQ (run.engine.currentDelay(), (int) std::ceil (0.02 * rate)) << rate;
        run.engine.setLookahead (-5, false);
        EXPECT_EQ (run.engine.currentDelay(), 0);
    }

    Engine run (settings);
    run.engine.setLookaheadFromOutside (true);
    Signal ramp (2000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i * 1.0e-3f;
    // Without a crossfade the new delay counts at once: output 999 is input 999 - 100 = 899.
    run.engine.setLookahead (100, false);
    auto first = run.process (Signal (ramp.begin(), ramp.begin() + 1000));
    EXPECT_FLOAT_EQ (first[999], ramp[899]);
    run.engine.setLookahead (0, true);
    run.engine.setLookahead (0, true); // the same value again leaves the crossfade running
    const auto moved = run.process (Signal (ramp.begin() + 1000, ramp.end()));
    for (int j = 0; j < 300; ++j)
    {
        // The old delay fades out linearly over 240 samples, 5 ms at 48 kHz. At j = 120 both reads
        // weigh one half: 0.5 x ramp[1020] + 0.5 x ramp[1120] = 0.51 + 0.56 = 1.07. A restarted
        // fade or a jump would miss these values.
        const double h = j < 240 ? (240.0 - j) / 240.0 : 0.0;
        const double expected = h * ramp[(size_t) (1000 + j - 100)] + (1.0 - h) * ramp[(size_t) (1000 + j)];
        ASSERT_NEAR (moved[(size_t) j], expected, 1.0e-6) << j;
    }
}

TEST (MultibandEngine, SoloAndBandBypass)
{
    juce::Random random (9);
    Signal input (3000);
    for (auto& x : input)
        x = (random.nextFloat() - 0.5f) * 0.5f;
    auto soloNeutral = neutral();
    soloNeutral.bands[2].solo = true;
    const auto thirdBand = Engine (soloNeutral).process (input);

    // The dry share carries only the soloed band too.
    auto dryOnly = soloNeutral;
    dryOnly.mix = 0.0;
    // Every band now compresses hard, so equality with the neutral solo shows that mix 0 takes the
    // band before its gain is applied.
    for (auto& band : dryOnly.bands)
        band.range = 60.0, band.threshold = -60.0;
    EXPECT_EQ (Engine (dryOnly).process (input), thirdBand);

    // A bypassed band passes at unity: no reduction, makeup, band gain or character.
    auto bypassedBand = dryOnly;
    bypassedBand.mix = 1.0;
    bypassedBand.autoMakeup = true;
    // The initialiser replaces the whole band, so solo has to be set again beside bypass.
    bypassedBand.bands[2] = { -60.0, 20.0, 0.01,  5.0, 12.0, 0.0,  60.0, 1,
                              0,     60.0, 0.707, 0.0, true, true, true, 2 };
    const auto out = Engine (bypassedBand).process (input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (out[i], thirdBand[i], 1.0e-7) << i;
}

/** The low band hears a constant level (the crossover tree passes it whole to the low band); the
    engine runs until its gains are at rest. */
MultibandEngine settledOnLevel (const MultibandSettings& settings, double db, Signal* output = nullptr)
{
    // One second at 48 kHz is far longer than the attack of 1 ms and release of 5 ms that
    // lowBand() sets. The engine is returned as a copy, so its gains can still be read after the
    // local fixture is gone.
    Engine run (settings);
    auto out = run.process (constant (48000, db));
    if (output != nullptr)
        *output = out;
    return run.engine;
}

MultibandSettings lowBand (double threshold, double ratio, double knee, double range = 60.0)
{
    // All four bands get the same law, although a constant level reaches only the lowest. The
    // linking test relies on this, as the other bands need a range of their own to follow it.
    MultibandSettings s;
    for (auto& band : s.bands)
        band = {
            threshold, ratio, 1.0, 5.0, 0.0, knee, range, 0, 0, 60.0, 0.707, 0.0, false, false, true, 0
        };
    return s;
}

TEST (MultibandEngine, StaticLaws)
{
    // With ratio 4 the reduction is 1 - 1/4 = 0.75 dB per dB above the threshold, so 1 dB over
    // gives 0.75 and 10 dB over gives 7.5. Within a 6 dB knee the curve is quadratic: at the
    // threshold, 0.75 x 3^2 / (2 x 6) = 0.5625. In the last case 0.95 x 34 = 32.3 dB is cut to the
    // range of 9.
    const struct
    {
        const char* what;
        MultibandSettings settings;
        double levelDb, appliedDb;
    } cases[] = {
        { "hard knee above", lowBand (-20.0, 4.0, 0.0), -19.0, -0.75 },
        { "hard knee below", lowBand (-20.0, 4.0, 0.0), -20.5, 0.0 },
        { "soft knee at the threshold", lowBand (-20.0, 4.0, 6.0), -20.0, -0.5625 },
        { "soft knee well above", lowBand (-20.0, 4.0, 6.0), -10.0, -7.5 },
        { "range 0 holds the gain", lowBand (-40.0, 20.0, 0.0, 0.0), -6.0, 0.0 },
        { "range limits the reduction", lowBand (-40.0, 20.0, 0.0, 9.0), -6.0, -9.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (settledOnLevel (c.settings, c.levelDb).appliedGain (0), c.appliedDb, 1.0e-4) << c.what;
}

TEST (MultibandEngine, UpwardNeverBoostsPast24DecibelsNorColours)
{
    // The level is 30 dB over the threshold, and at ratio 20 the slope is 0.95, which makes 28.5
    // dB. The range of 60 would let that through, so the result of 24 comes from the boost limit
    // itself.
    auto settings = lowBand (-40.0, 20.0, 0.0);
    settings.upward = true;
    settings.bands[0].character = 2;
    Signal out;
    const auto engine = settledOnLevel (settings, -10.0, &out);
    EXPECT_NEAR (engine.appliedGain (0), 24.0, 1.0e-6);
    EXPECT_NEAR (out.back() / std::pow (10.0, -10.0 / 20.0), std::pow (10.0, 24.0 / 20.0), 1.0e-3)
        << "the boost alone, no character";
}

TEST (MultibandEngine, LinkTakesTheDeepestReductionWithinEachRange)
{
    // Only band 0 hears the signal, 10 dB over, so 7.5 dB is the deepest reduction. Band 2 takes
    // it over in full, band 1 stops at its range of 3, and bypassed band 3 stays at exactly 0.
    auto settings = lowBand (-20.0, 4.0, 0.0);
    settings.link = true;
    settings.bands[1].range = 3.0;
    settings.bands[3].bypass = true;
    const auto linked = settledOnLevel (settings, -10.0);
    EXPECT_NEAR (linked.appliedGain (0), -7.5, 1.0e-4);
    EXPECT_NEAR (linked.appliedGain (1), -3.0, 1.0e-4);
    EXPECT_NEAR (linked.appliedGain (2), -7.5, 1.0e-4);
    EXPECT_EQ (linked.appliedGain (3), 0.0);

    // A bypassed band must not drive the others either, so with band 0 out nothing is left to link
    // to.
    settings.bands[0].bypass = true; // the only band that hears anything
    const auto unheard = settledOnLevel (settings, -10.0);
    for (int band = 0; band < 4; ++band)
        EXPECT_NEAR (unheard.appliedGain (band), 0.0, 1.0e-9) << band;
}

TEST (MultibandEngine, AutomaticMakeupLiftsWhatA0DbfsSignalWouldLose)
{
    const struct
    {
        double threshold, ratio, knee, range;
        bool upward;
        double makeup;
    } cases[] = {
        { -20.0, 4.0, 0.0, 60.0, false, 15.0 },  // (1 - 1/4) x 20
        { -20.0, 4.0, 0.0, 10.0, false, 10.0 },  // the range
        { -60.0, 20.0, 0.0, 60.0, false, 24.0 }, // at most 24
        { -20.0, 4.0, 0.0, 60.0, true, 0.0 },    // never in upward mode
    };
    for (const auto& c : cases)
    {
        auto settings = lowBand (c.threshold, c.ratio, c.knee, c.range);
        settings.autoMakeup = true;
        settings.upward = c.upward;
        settings.bands[0].gain = 2.0;
        // At -120 dB no band reaches its threshold, so the total gain is makeup plus the band's
        // own 2 dB. The third case expects 24 + 2 = 26, which shows that the limit of 24 applies
        // to the makeup alone.
        const auto engine = settledOnLevel (settings, -120.0);
        EXPECT_NEAR (engine.totalGain (0), c.makeup + 2.0, 1.0e-3) << c.threshold << " " << c.range;
    }
}

TEST (MultibandEngine, SettingsAreHeldToTheirLimits)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    MultibandSettings wild;
    // NaN falls back to 120, 1.0e6 is held to 3000, and -1.0 is raised to 3001, just above its
    // neighbour, so the crossovers stay in ascending order.
    wild.crossovers = { nan, 1.0e6, -1.0 };
    wild.mix = 7.0;
    wild.lookahead = nan;
    wild.output = -99.0;
    wild.detection = 9;
    // Mixes two kinds of bad input: finite values land on the nearest limit, as ratio 0 on 1,
    // while NaN and infinities land on a finite fallback, as the infinite attack on 20.
    wild.bands[0] = { nan, 0.0, inf, 1.0, nan, 99.0, -1.0, -4, 17, nan, 100.0, -inf, false, false, true, 8 };
    Engine run (wild);
    const auto& s = run.engine.settings();
    EXPECT_EQ (s.crossovers, (std::array<double, 3> { 120.0, 3000.0, 3001.0 }));
    EXPECT_EQ (s.mix, 1.0);
    EXPECT_EQ (s.lookahead, 3.0);
    EXPECT_EQ (s.output, -24.0);
    EXPECT_EQ (s.detection, 2);
    const auto& b = s.bands[0];
    EXPECT_EQ (b.threshold, -24.0);
    EXPECT_EQ (b.ratio, 1.0);
    EXPECT_EQ (b.attack, 20.0);
    EXPECT_EQ (b.release, 5.0);
    EXPECT_EQ (b.gain, 0.0);
    EXPECT_EQ (b.knee, 24.0);
    EXPECT_EQ (b.range, 0.0);
    EXPECT_EQ (b.detector, 0);
    EXPECT_EQ (b.keyFilterType, 3);
    EXPECT_EQ (b.keyFrequency, 60.0);
    EXPECT_EQ (b.keyQ, 10.0);
    EXPECT_EQ (b.keyGain, 0.0);
    EXPECT_EQ (b.character, 3);

    // The top crossover also depends on the sample rate and is lowered to 3600 here, while the
    // middle one already fits and keeps its 1200.
    Engine low (MultibandSettings {}, 8000.0);
    EXPECT_DOUBLE_EQ (low.engine.settings().crossovers[2], 3600.0) << "0.45 x 8 kHz";
    EXPECT_EQ (low.engine.settings().crossovers[1], 1200.0);
    Engine lowest (MultibandSettings {}, nan);
    EXPECT_EQ (lowest.engine.sampleRate(), 48000.0);
    Engine tiny (MultibandSettings {}, 100.0);
    EXPECT_EQ (tiny.engine.sampleRate(), 8000.0);
}

TEST (MultibandEngine, NonFiniteSamplesCountAsSilence)
{
    juce::Random random (2);
    Signal input (2000);
    for (auto& x : input)
        x = random.nextFloat() - 0.5f;
    // One NaN kept in a recursive filter would spoil all later output, so the bad samples must act
    // exactly like zeros, even two in a row. The comparison also rules out NaN in the output,
    // since NaN never equals itself.
    auto poisoned = input, zeroed = input;
    for (const size_t i : { 10u, 300u, 301u })
    {
        poisoned[i] =
            i == 300 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
        zeroed[i] = 0.0f;
    }
    EXPECT_EQ (Engine (MultibandSettings {}).process (poisoned),
               Engine (MultibandSettings {}).process (zeroed));
}

// An unprepared engine, three channels, no channels and a null channel list must each return
// without writing a sample.
TEST (MultibandEngine, UnsupportedBuffersAreLeftUntouched)
{
    Signal a (64, 0.3f), b (64, -0.2f), c (64, 0.1f);
    float* channels[] = { a.data(), b.data(), c.data() };
    MultibandEngine unprepared;
    unprepared.process (channels, 2, 64, nullptr, 0, nullptr);
    Engine run (MultibandSettings {});
    run.engine.process (channels, 3, 64, nullptr, 0, nullptr);
    run.engine.process (channels, 0, 64, nullptr, 0, nullptr);
    run.engine.process (nullptr, 2, 64, nullptr, 0, nullptr);
    EXPECT_EQ (a, Signal (64, 0.3f));
    EXPECT_EQ (b, Signal (64, -0.2f));
    EXPECT_EQ (c, Signal (64, 0.1f));
}

TEST (MultibandEngine, HistoryHoldsTheMeanReductionPer10MillisecondsAndClearsOnAnyChange)
{
    auto settings = lowBand (-20.0, 4.0, 0.0);
    Engine run (settings);
    EXPECT_EQ (run.engine.historySlotLength(), 480);
    // 48000 samples fill 48000 / 480 = 100 slots, so the newest is at index 99. Reduction is
    // stored as a positive number, unlike appliedGain(), which reports it as negative.
    run.process (constant (48000, -10.0));
    EXPECT_EQ (run.engine.historyCount(), 100);
    const auto& last = run.engine.history()[99];
    EXPECT_NEAR (last[0], 7.5f, 1.0e-4f);
    EXPECT_NEAR (last[1], 0.0f, 1.0e-6f);
    // An unfinished slot is not counted: 479 samples leave it one short, and the single sample
    // after them completes it across the block boundary.
    run.process (constant (479, -10.0));
    EXPECT_EQ (run.engine.historyCount(), 100);
    run.process (constant (1, -10.0));
    EXPECT_EQ (run.engine.historyCount(), 101);

    run.engine.setParameters (settings);
    EXPECT_EQ (run.engine.historyCount(), 101) << "the same settings";
    // Even a key filter value of a band that hears nothing counts as a change, and the stored
    // slots are zeroed along with the count.
    settings.bands[3].keyQ = 1.0;
    run.engine.setParameters (settings);
    EXPECT_EQ (run.engine.historyCount(), 0);
    EXPECT_EQ (run.engine.history()[99][0], 0.0f);
}

TEST (MultibandEngine, TheAuditionedBandsFilteredKeyIsWrittenForEverySample)
{
    auto settings = neutral();
    settings.bands[1].keyFilterType = 2; // high-pass
    settings.bands[1].keyFrequency = 2000.0;
    settings.bands[1].keyGain = 6.0;
    Engine run (settings);
    const auto input = constant (2048, -6.0);
    // The buffers start at 9, a marker that any skipped sample would still show, and are as long
    // as the block because the engine writes one key value per sample.
    Signal left (2048, 9.0f), right (2048, 9.0f);
    const MultibandEngine::Audition audition { 1, left.data(), right.data() };
    run.process (input, nullptr, &audition);
    EXPECT_EQ (left, right);
    EXPECT_EQ (std::count (left.begin(), left.end(), 9.0f), 0);
    // A constant level leaves the high-passed key of the low-mid band silent in the end.
    EXPECT_NEAR (left.back(), 0.0f, 1.0e-4f);
    // The onset of the constant level does pass the filter for a moment, so a key that was merely
    // zero throughout would fail here.
    EXPECT_GT (*std::max_element (left.begin(), left.end()), 0.0f);
}
} // namespace
} // namespace corvane::multiband
