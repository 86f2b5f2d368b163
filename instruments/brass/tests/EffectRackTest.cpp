/*
 * Drives an effect rack through prepare, setSettings and process and compares what comes out with
 * references worked out in the tests themselves: the untouched input, a second reverb, a
 * compressor formula and biquad responses. The audio is processed in place, so each test keeps
 * copies of whatever it compares with later. Switching a stage on or off fades its mix, so the
 * tests that need a settled stage first run silence or many equal blocks through the rack. The
 * noise is seeded, which lets a test build the same block again instead of storing it.
 */
#include "instruments/brass/EffectRack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace corvane::brass
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Changes one stage and leaves the others at the defaults of RackSettings. The tests that compare
// the rack with the reference of a single stage rely on those defaults adding nothing.
RackSettings onlyStage (int stage, int type = 0, bool on = true)
{
    RackSettings settings;
    settings.on[(std::size_t) stage] = on;
    settings.type[(std::size_t) stage] = type;
    return settings;
}

// The same seed gives the same samples again, and different seeds give the two channels unrelated
// signals. The range of half scale either side leaves headroom for stages that add to the dry
// signal.
std::vector<float> noise (int samples, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> level (-0.5f, 0.5f);
    std::vector<float> out ((std::size_t) samples);
    for (auto& sample : out)
        sample = level (random);
    return out;
}

/** Runs silence through the rack in blocks. */
void silence (EffectRack& rack, int samples, int block = 480)
{
    std::vector<float> left ((std::size_t) block), right ((std::size_t) block);
    for (int done = 0; done < samples; done += block)
    {
        // Cleared on every pass because process writes its result into these buffers; without this
        // the tail just produced would be fed back in as input.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        // The last block is cut to what is left. For 44100 samples in blocks of 512, 86 full
        // blocks cover 44032 and the last one has 68.
        rack.process (left.data(), right.data(), std::min (block, samples - done));
    }
}

TEST (EffectRack, NamesItsStagesAndTypesAndClampsTheIndices)
{
    EXPECT_STREQ (EffectRack::stageName (0), "EQ");
    EXPECT_STREQ (EffectRack::stageName (4), "Reverb");
    // Stage 9 lies past the end and gives the name of the last stage, 4.
    EXPECT_STREQ (EffectRack::stageName (9), "Reverb");
    EXPECT_STREQ (EffectRack::typeName (0, 3), "Presence");
    EXPECT_STREQ (EffectRack::typeName (1, 2), "Limiter");
    EXPECT_STREQ (EffectRack::typeName (1, 7), "Limiter");
    // A negative type is clamped up to the first one, as 7 above is clamped down to the last.
    EXPECT_STREQ (EffectRack::typeName (2, -1), "Light");
    EXPECT_STREQ (EffectRack::typeName (3, 1), "Eighth");
    EXPECT_STREQ (EffectRack::typeName (4, 2), "Hall");
    EXPECT_EQ (EffectRack::typeCount (0), 4);
    EXPECT_EQ (EffectRack::typeCount (3), 3);
}

TEST (EffectRack, PowerOffAndFadedLeavesTheAudioBitExact)
{
    EffectRack rack;
    rack.prepare (48000.0, 512);
    auto input = noise (512, 1);
    auto left = input, right = input;
    rack.process (left.data(), right.data(), 512);
    EXPECT_EQ (left, input) << "a fresh rack is asleep";

    RackSettings all;
    all.on.fill (true);
    rack.setSettings (all);
    // The seeds run from 2 to 41, so no block repeats the input of the asleep check, which has
    // seed 1.
    for (int i = 0; i < 40; ++i)
    {
        left = right = noise (512, (unsigned) i + 2);
        rack.process (left.data(), right.data(), 512);
    }
    // Seed 41 rebuilds the input of the last pass, where i was 39. A difference shows that the
    // stages really were working before the power goes off.
    EXPECT_NE (left, noise (512, 41));
    all.power = false;
    rack.setSettings (all);
    // Seven seconds outlast the longest tail of 6 s, so even the delay and the reverb have to be
    // asleep afterwards.
    silence (rack, 48000 * 7);
    for (int s = 0; s < EffectRack::stageCount; ++s)
        EXPECT_FALSE (rack.stageAwake (s)) << s;
    left = input;
    right = input;
    rack.process (left.data(), right.data(), 512);
    // Vectors are compared sample by sample without tolerance, so even a multiplication that only
    // rounds the last bit would fail here.
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}

TEST (EffectRack, AMonoBlockPassesUnchanged)
{
    EffectRack rack;
    rack.prepare (48000.0, 256);
    RackSettings all;
    all.on.fill (true);
    rack.setSettings (all);
    const auto input = noise (256, 7);
    // The buffer is not refilled between the ten calls, so even a tiny change per block would add
    // up and show at the end.
    auto left = input;
    for (int i = 0; i < 10; ++i)
        rack.process (left.data(), nullptr, 256);
    EXPECT_EQ (left, input);
}

TEST (EffectRack, TheReverbAddsAQuarterOfItsWetSignalToTheDry)
{
    for (const int type : { 0, 1, 2 })
    {
        SCOPED_TRACE (type);
        EffectRack rack;
        rack.prepare (48000.0, 480);
        rack.setSettings (onlyStage (EffectRack::reverbStage, type));
        // Silence first lets the mix reach 1 while the reverb still holds nothing.
        silence (rack, 48000);

        // One row per reverb type; the columns are decay, size, damping and pre-delay in ms, in
        // the order they are assigned below. A change to the rack's own values has to be repeated
        // here.
        static constexpr double table[3][4] = { { 0.6, 0.5, 7000, 6 },
                                                { 1.6, 0.8, 9000, 12 },
                                                { 2.6, 1.2, 5000, 24 } };
        dsp::FdnReverb reference;
        reference.prepare (48000.0);
        dsp::FdnReverb::Settings settings;
        settings.decay = table[type][0];
        settings.size = table[type][1];
        settings.damping = table[type][2];
        settings.preDelayMs = table[type][3];
        // At full mix the reference gives the wet signal alone, so the dry part and the factor
        // 0.25 can be applied in the comparison.
        settings.mix = 1.0;
        settings.width = 1.0;
        settings.diffusion = 0.9;
        reference.setParameters (settings);
        // The same history of silence as the rack's reverb.
        for (int i = 0; i < 100; ++i)
        {
            // A hundred blocks of 480 make the 48000 samples the rack has already processed, so
            // both reverbs enter the noise at the same point of their run.
            std::vector<float> l (480, 0.0f), r (480, 0.0f);
            float* channels[2] = { l.data(), r.data() };
            reference.process (channels, 2, 480);
        }

        for (int block = 0; block < 20; ++block)
        {
            const auto input = noise (480, (unsigned) (100 + block));
            auto left = input, right = noise (480, (unsigned) (200 + block));
            // The reference needs its own copies of the input, taken before the rack overwrites
            // left and right.
            auto wetLeft = left, wetRight = right;
            const auto dryRight = right;
            rack.process (left.data(), right.data(), 480);
            float* wet[2] = { wetLeft.data(), wetRight.data() };
            reference.process (wet, 2, 480);
            for (std::size_t i = 0; i < 480; ++i)
            {
                // An ASSERT leaves the test at the first wrong sample, so a mismatch is reported
                // once with its block and index and not thousands of times.
                ASSERT_NEAR (left[i], input[i] + 0.25f * wetLeft[i], 1e-6f) << block << " " << i;
                ASSERT_NEAR (right[i], dryRight[i] + 0.25f * wetRight[i], 1e-6f) << block << " " << i;
            }
        }
    }
}

TEST (EffectRack, StagesSleepAfterTheirTailsAndDelayAndReverbResumeWithinThem)
{
    // Seconds per stage, in stage order. The comparison with tailSeconds is exact, so these must
    // be the same literals as the rack's.
    const double tails[EffectRack::stageCount] = { 0.05, 0.05, 0.2, 6.0, 6.0 };
    constexpr int rate = 48000, block = 480;
    // The mix fades below 1e-4 about 0.19 s after a stage is switched off.
    constexpr double fade = 0.19;
    for (int stage = 0; stage < EffectRack::stageCount; ++stage)
    {
        SCOPED_TRACE (stage);
        EXPECT_EQ (EffectRack::tailSeconds (stage), tails[stage]);
        EffectRack rack;
        rack.prepare (rate, block);
        rack.setSettings (onlyStage (stage));
        // Thirty blocks are 0.3 s of noise, enough to wake the stage and give it something to ring
        // out.
        for (int i = 0; i < 30; ++i)
        {
            auto left = noise (block, 3), right = noise (block, 4);
            rack.process (left.data(), right.data(), block);
        }
        rack.setSettings (onlyStage (stage, 0, false));
        // A stage may sleep only when its tail has passed and its mix has faded, so the longer
        // time counts. For stage 0 that is 0.19 s, not 0.05 s: it must be awake at 0.17 s and
        // asleep at 0.21 s. For the reverb the two checks fall at 5.98 s and 6.02 s.
        const double asleepAfter = std::max (tails[stage], fade);
        silence (rack, (int) std::lround ((asleepAfter - 0.02) * rate), block);
        EXPECT_TRUE (rack.stageAwake (stage));
        silence (rack, (int) std::lround (0.04 * rate), block);
        EXPECT_FALSE (rack.stageAwake (stage));
    }

    // Switched on again 1 s after the input stopped, the echoes and the hall still ring; after 7 s
    // they were cleared.
    for (const int stage : { (int) EffectRack::delayStage, (int) EffectRack::reverbStage })
        for (const double wait : { 1.0, 7.0 })
        {
            SCOPED_TRACE (stage);
            SCOPED_TRACE (wait);
            EffectRack rack;
            rack.prepare (rate, block);
            rack.setSettings (onlyStage (stage, 2));
            for (int i = 0; i < 20; ++i)
            {
                auto left = noise (block, (unsigned) i), right = noise (block, (unsigned) i + 50);
                rack.process (left.data(), right.data(), block);
            }
            rack.setSettings (onlyStage (stage, 2, false));
            silence (rack, (int) (wait * rate), block);
            // The settings return to the same type, so what is heard next depends on the memory of
            // the stage and not on a change of type.
            rack.setSettings (onlyStage (stage, 2));
            float peak = 0.0f;
            for (int i = 0; i < 10; ++i)
            {
                // The input is zero here, so whatever reaches the peak can only come from what the
                // stage still holds.
                std::vector<float> left (block, 0.0f), right (block, 0.0f);
                rack.process (left.data(), right.data(), block);
                for (int s = 0; s < block; ++s)
                    peak = std::max (peak, std::abs (left[(std::size_t) s]));
            }
            // A wait of 1 s lies inside the 6 s tail and must leave an audible rest. After 7 s the
            // stage has slept and been cleared, so the output is exactly zero, not merely quiet.
            if (wait < 6.0)
                EXPECT_GT (peak, 1e-3f);
            else
                EXPECT_EQ (peak, 0.0f);
        }
}

TEST (EffectRack, TheCompressorSettlesOnItsCurveForASteppedLevel)
{
    const double amounts[3] = { 0.25, 0.5, 0.85 };
    for (int type = 0; type < 3; ++type)
    {
        SCOPED_TRACE (type);
        const double a = amounts[type];
        // For an amount of 0.5 the threshold is -18 dB, the ratio 3.5, the slope about 0.714 and
        // the make-up gain about 5.14 dB.
        const double threshold = -6.0 - 24.0 * a, ratio = 5.0 * a + 1.0;
        const double slope = 1.0 - 1.0 / ratio, makeUp = -threshold * slope * 0.4;
        const auto curve = EffectRack::compressorCurve (a);
        EXPECT_NEAR (curve.thresholdDb, threshold, 1e-12);
        EXPECT_NEAR (curve.slope, slope, 1e-12);
        EXPECT_NEAR (curve.makeUpDb, makeUp, 1e-12);

        EffectRack rack;
        rack.prepare (48000.0, 512);
        rack.setSettings (onlyStage (EffectRack::compressorStage, type));
        // A quiet level, then a step to a loud one; each measured once settled.
        for (const double levelDb : { -40.0, -3.0, -20.0 })
        {
            // The rack is kept across the three levels, so the gain has to move down for the loud
            // one and recover for the last. At -20 dB only the third type, with its threshold of
            // -26.4 dB, still compresses.
            const auto level = (float) std::pow (10.0, levelDb / 20.0);
            std::vector<float> left (512), right (512);
            // Two hundred blocks of 512 last about 2.1 s, which gives the gain time to settle
            // before the last sample is read.
            for (int i = 0; i < 200; ++i)
            {
                std::fill (left.begin(), left.end(), level);
                // The right channel is the mirror of the left, so one gain shared by both must
                // keep them mirrored, which is checked after the measurement.
                std::fill (right.begin(), right.end(), -level);
                rack.process (left.data(), right.data(), 512);
            }
            const double measured = 20.0 * std::log10 (left.back() / level);
            // With the amount 0.5 and a level of -3 dB, 15 dB lie above the threshold: -0.714 * 15
            // + 5.14 gives about -5.57 dB. At or below the threshold only the make-up gain
            // remains.
            const double expected = (levelDb > threshold ? -slope * (levelDb - threshold) : 0.0) + makeUp;
            EXPECT_NEAR (measured, expected, 0.01) << levelDb;
            EXPECT_NEAR (right.back(), -left.back(), 1e-7f);
        }
    }
}

/** |H(f)| of a cookbook biquad (b0, b1, b2, a0, a1, a2) at the frequency. */
double magnitude (const std::array<double, 6>& c, double frequency, double rate)
{
    // This is one sample of delay at the given frequency, so its powers weight the delayed
    // coefficients. Dividing by the whole denominator means a0 need not be normalised to 1.
    const auto z = std::polar (1.0, -2.0 * pi * frequency / rate);
    return std::abs ((c[0] + c[1] * z + c[2] * z * z) / (c[3] + c[4] * z + c[5] * z * z));
}

/** The cookbook's shelf (slope 1) and peaking filter, written out afresh. */
std::array<double, 6> cookbook (int shape, double f0, double gainDb, double q, double rate)
{
    // The exponent is divided by 40 because a is the square root of the linear gain. At 0 dB a is
    // 1, numerator and denominator become equal and the filter is flat.
    const double a = std::pow (10.0, gainDb / 40.0), w0 = 2.0 * pi * f0 / rate;
    const double cw = std::cos (w0), sw = std::sin (w0);
    if (shape == 0)
    {
        const double alpha = sw / (2.0 * q);
        return { 1 + alpha * a, -2 * cw, 1 - alpha * a, 1 + alpha / a, -2 * cw, 1 - alpha / a };
    }
    // With the slope at 1 the first term vanishes and the root is that of 2. The shelves ignore q,
    // which is why their callers may pass 0; the peak above divides by it.
    const double alpha = sw / 2.0 * std::sqrt ((a + 1 / a) * (1 / 1.0 - 1) + 2);
    const double s = 2 * std::sqrt (a) * alpha;
    if (shape == 1)
        return { a * ((a + 1) - (a - 1) * cw + s), 2 * a * ((a - 1) - (a + 1) * cw),
                 a * ((a + 1) - (a - 1) * cw - s), (a + 1) + (a - 1) * cw + s,
                 -2 * ((a - 1) + (a + 1) * cw),    (a + 1) + (a - 1) * cw - s };
    // Reached for shape 2, the high shelf; it mirrors the low shelf with the signs of the cosine
    // terms turned.
    return { a * ((a + 1) + (a - 1) * cw + s), -2 * a * ((a - 1) + (a + 1) * cw),
             a * ((a + 1) + (a - 1) * cw - s), (a + 1) - (a - 1) * cw + s,
             2 * ((a - 1) - (a + 1) * cw),     (a + 1) - (a - 1) * cw - s };
}

TEST (EffectRack, EachEqTypeMatchesTheCookbookAtATableOfFrequencies)
{
    struct Type
    {
        double lowGain, peakHz, peakGain, peakQ, highHz, highGain;
    };
    // One row per type. A gain of 0, such as the peak of the first type, makes that filter flat,
    // so its frequency has no effect.
    const Type types[4] = { { 2, 1000, 0, 1.0, 6000, -2 },
                            { 0, 2500, 1.5, 1.0, 4000, 3 },
                            { 0, 3000, -2.5, 0.9, 8000, -4 },
                            { -1, 2000, 3, 1.1, 7000, 0 } };
    const double frequencies[] = { 40, 200, 700, 1000, 2000, 3000, 5000, 8000, 12000, 16000 };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (int type = 0; type < 4; ++type)
        {
            SCOPED_TRACE (rate);
            SCOPED_TRACE (type);
            constexpr int length = 16384;
            EffectRack rack;
            // The largest block is the whole response, because the impulse is rendered in a single
            // call.
            rack.prepare (rate, length);
            rack.setSettings (onlyStage (EffectRack::eqStage, type));
            // A second of silence lets the stage's mix settle before the impulse; otherwise the
            // fade would colour the response.
            silence (rack, (int) rate, 512);
            std::vector<float> left (length, 0.0f), right (length, 0.0f);
            // A single 1 followed by zeros makes the output the impulse response, from which the
            // gain at each frequency can be read.
            left[0] = right[0] = 1.0f;
            rack.process (left.data(), right.data(), length);

            const auto& t = types[type];
            // At the three rates used the limit never applies: even at 44100 Hz, 0.45 of the rate
            // is 19845 Hz, so the corner stays at 200 Hz.
            const auto low = cookbook (1, std::min (200.0, 0.45 * rate), t.lowGain, 0.0, rate);
            const auto peak = cookbook (0, t.peakHz, t.peakGain, t.peakQ, rate);
            const auto high = cookbook (2, t.highHz, t.highGain, 0.0, rate);
            for (const double f : frequencies)
            {
                // Sums the Fourier transform at this one frequency directly, so the table need not
                // fall on the bins of an FFT.
                std::complex<double> response = 0.0;
                for (int n = 0; n < length; ++n)
                    response += (double) left[(std::size_t) n] * std::polar (1.0, -2.0 * pi * f * n / rate);
                // The filters run one after another, so their magnitudes multiply.
                const double expectedDb =
                    20.0 * std::log10 (magnitude (low, f, rate) * magnitude (peak, f, rate) *
                                       magnitude (high, f, rate));
                EXPECT_NEAR (20.0 * std::log10 (std::abs (response)), expectedDb, 0.05) << f << " Hz";
                EXPECT_EQ (left, right);
            }
        }
}
} // namespace
} // namespace corvane::brass
