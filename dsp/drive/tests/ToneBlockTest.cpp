/*
 * Checks the oversampled drive block, which raises the rate fourfold, shapes, filters back down
 * and blends the result with a dry path 32 frames late. Helpers build a block already settled on
 * its settings and run a buffer through it in place, in blocks of a chosen size.
 * FormerOversampledRun is a slow reference with the same taps and glide; it gets the same blocks
 * and settings as the fast run, so the outputs can be compared frame by frame.
 */
#include "dsp/drive/ToneBlock.h"
#include "dsp/simd/WideKernels.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

namespace corvane::dsp
{
namespace
{
// Delay in frames, shared by the dry and wet paths. The wet path goes twice through 129 symmetric
// taps centred on tap 64: 64 + 64 = 128 values at four times the rate, or 32 frames.
constexpr int late = ToneBlock::latencySamples;

ToneBlock preparedBlock (double drive, double mix, double trimDb, double rate = 48000.0)
{
    ToneBlock block;
    block.setParameters (drive, mix, trimDb);
    block.prepare (rate);
    return block;
}

std::vector<float> sine (int count, double frequency, double rate, double amplitude)
{
    std::vector<float> samples ((std::size_t) count);
    for (int i = 0; i < count; ++i)
        samples[(std::size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * i / rate));
    return samples;
}

// Works in place and cuts the last block to what is left. A null right is passed on as null, not
// offset, so the block sees mono in each call.
void runOversampled (ToneBlock& block, std::vector<float>& left, std::vector<float>* right, int blockSize,
                     bool dryOnly = false)
{
    for (int at = 0; at < (int) left.size(); at += blockSize)
        block.processOversampled (left.data() + at, right != nullptr ? right->data() + at : nullptr,
                                  std::min (blockSize, (int) left.size() - at), dryOnly);
}

TEST (ToneBlock, FilterIsASymmetricUnityGainLowPassAtFortyFivePercentOfTheRate)
{
    const auto block = preparedBlock (0.25, 1.0, 0.0);
    const auto& h = block.filter().h;
    double sum = 0.0;
    for (const double tap : h)
        sum += tap;
    EXPECT_NEAR (sum, 1.0, 1e-12);
    // Mirrored taps must match to the last bit, since a run that folds the taps uses one
    // coefficient for both: 0 with 128, down to 63 with 65. Tap 64 is the centre and has no
    // partner.
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (h[(std::size_t) i], h[(std::size_t) (128 - i)]) << "tap " << i;

    // Response at the fourfold rate, in fractions of the base rate.
    constexpr int order = 12, size = 1 << order;
    std::vector<float> data (2 * size, 0.0f);
    for (std::size_t i = 0; i < h.size(); ++i)
        data[i] = (float) h[i];
    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());
    // The taps run at four times the base rate, so the bin is fraction / 4 × 4096: 0.45 gives
    // 460.8, rounded to 461, and 2.0 gives 2048, the highest frequency the fourfold rate holds.
    const auto gainDbAt = [&] (double ofBaseRate)
    { return 20.0 * std::log10 (data[(std::size_t) std::lround (ofBaseRate / 4.0 * size)]); };
    EXPECT_NEAR (gainDbAt (0.1), 0.0, 0.01);
    EXPECT_NEAR (gainDbAt (0.3), 0.0, 0.1);
    EXPECT_NEAR (gainDbAt (0.45), -6.0, 1.0);
    for (const double image : { 0.6, 1.0, 1.5, 2.0 })
        EXPECT_LT (gainDbAt (image), -60.0) << image;
}

class ToneBlockRates : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P (ToneBlockRates, DryOnlyImpulseReappearsExactly32FramesLater)
{
    const auto [rate, blockSize] = GetParam();
    auto block = preparedBlock (1.0, 1.0, -6.0, rate);
    std::vector<float> left (200, 0.0f), right (200, 0.0f);
    // Impulses of opposite sign, one frame apart, show up a swap or leak between channels. Frame
    // 10 returns at 42 and frame 11 at 43, both at full height: a dry-only run does not apply the
    // -6 dB trim.
    left[10] = 1.0f;
    right[11] = -1.0f;
    runOversampled (block, left, &right, blockSize, true);
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ (left[(std::size_t) i], i == 10 + late ? 1.0f : 0.0f) << i;
        ASSERT_EQ (right[(std::size_t) i], i == 11 + late ? -1.0f : 0.0f) << i;
    }
}

TEST_P (ToneBlockRates, WithoutBlendTheOutputIsTheDelayedInputTimesTheTrim)
{
    const auto [rate, blockSize] = GetParam();
    struct Case
    {
        double drive, mix, trimDb;
    };
    // The wet share is mix × drive, so a single zero removes it: 0.7 × 0 and 0 × 1 both leave the
    // delayed input. The trim still applies; 4.5 dB is a gain of about 1.679.
    for (const auto& c : { Case { 0.7, 0.0, -6.0 }, Case { 0.0, 1.0, 4.5 }, Case { 0.0, 0.0, 0.0 } })
    {
        SCOPED_TRACE (::testing::Message()
                      << "drive " << c.drive << " mix " << c.mix << " trim " << c.trimDb);
        auto block = preparedBlock (c.drive, c.mix, c.trimDb, rate);
        const auto input = sine (3000, 997.0, rate, 0.8);
        auto left = input;
        runOversampled (block, left, nullptr, blockSize);
        const double gain = std::pow (10.0, c.trimDb / 20.0);
        for (int i = 0; i < (int) left.size(); ++i)
        {
            const double delayed = i >= late ? (double) input[(std::size_t) (i - late)] : 0.0;
            ASSERT_EQ (left[(std::size_t) i], (float) (delayed * gain)) << i;
        }
    }
}

TEST_P (ToneBlockRates, OutputDoesNotDependOnTheBlockSize)
{
    const auto [rate, blockSize] = GetParam();
    // Both kernels on every processor, since the block run picks its own; the settings glide
    // throughout, and the runs of frames the block run takes fall differently in each.
    for (const bool wide : { true, false })
    {
        SCOPED_TRACE (wide ? "wide" : "baseline");
        std::optional<dsp::simd::ScopedBaselineKernels> baseline;
        if (!wide)
            baseline.emplace();
        auto whole = preparedBlock (0.1, 1.0, 0.0, rate);
        auto blocked = preparedBlock (0.1, 1.0, 0.0, rate);
        whole.setParameters (0.9, 0.7, -3.0);
        blocked.setParameters (0.9, 0.7, -3.0);
        auto referenceLeft = sine (4000, 440.0, rate, 0.9), referenceRight = sine (4000, 3000.0, rate, 0.5);
        auto left = referenceLeft, right = referenceRight;
        runOversampled (whole, referenceLeft, &referenceRight, (int) referenceLeft.size());
        runOversampled (blocked, left, &right, blockSize);
        EXPECT_EQ (left, referenceLeft);
        EXPECT_EQ (right, referenceRight);
        // The channel state must agree too: a difference still inside the rings would reach the
        // output only in later frames.
        EXPECT_EQ (blocked.leftState().saturated, whole.leftState().saturated);
        EXPECT_EQ (blocked.rightState().input, whole.rightState().input);
        EXPECT_EQ (blocked.rightState().saturatedIndex, whole.rightState().saturatedIndex);
    }
}

// Twelve runs per test. Size 1 puts a block edge at every frame, and 63 shifts the edges against
// multiples of 64.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, ToneBlockRates,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (1, 63, 64, 512)));

TEST (ToneBlock, ShaperMapsFullScaleToFullScaleAndLiftsQuietValues)
{
    // 32^0.18 is about 1.866 and its tanh about 0.953. Small values are lifted by their ratio,
    // about 1.96, while ±1 gives tanh divided by itself and stays at full scale.
    const double driveGain = std::exp (std::log (32.0) * 0.18), normaliser = std::tanh (driveGain);
    double values[] = { 1.0, -1.0, 1e-4, -0.5 };
    ToneBlock::Oversampler::saturate (values, driveGain, normaliser);
    EXPECT_NEAR (values[0], 1.0, 1e-15);
    EXPECT_NEAR (values[1], -1.0, 1e-15);
    EXPECT_NEAR (values[2] / 1e-4, 1.96, 0.01);
    EXPECT_NEAR (values[3], std::tanh (-0.5 * driveGain) / normaliser, 1e-15);
}

TEST (ToneBlock, WarmBlendMakesAQuietLowToneAboutSixPercentLouderAnd32SamplesLate)
{
    auto block = preparedBlock (0.18, 0.35, 0.0);
    const auto input = sine (48000, 50.0, 48000.0, 0.01);
    auto output = input;
    runOversampled (block, output, nullptr, 512);
    const double driveGain = std::exp (std::log (32.0) * 0.18);
    // At an amplitude of 0.01 the curve is almost straight, so the wet path is a plain gain of
    // about 1.958. With a wet share of 0.35 × 0.18 = 0.063, the blend gives 1 + 0.063 × 0.958,
    // about 1.06.
    const double lift = 1.0 + 0.35 * 0.18 * (driveGain / std::tanh (driveGain) - 1.0);
    EXPECT_NEAR (lift, 1.06, 0.005);
    double worst = 0.0;
    // Starting at 1000 lets the filters fill and the tone's onset pass, and keeps the index i -
    // late from going below zero.
    for (std::size_t i = 1000; i < output.size(); ++i)
        worst = std::max (worst, std::abs (output[i] - lift * input[i - late]));
    EXPECT_LT (worst, 1e-5);
}

TEST (ToneBlock, OneStepAtATimeGivesWhatTheBlockRunGives)
{
    // The block run may take a wider instruction set than the step; both must make the same sound.
    auto block = preparedBlock (0.7, 0.6, -2.0);
    const auto input = sine (2000, 1234.0, 48000.0, 0.9);
    auto output = input;
    runOversampled (block, output, nullptr, 256);
    ToneBlock::Oversampler state;
    // The settings do not glide here, so fixed gains fit the whole run. step returns wet and dry
    // unblended; the check adds 0.6 × 0.7 = 0.42 of their difference to dry, then applies the
    // trim.
    const double driveGain = std::exp (std::log (32.0) * 0.7), trimGain = std::pow (10.0, -2.0 / 20.0);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const auto out = state.step (input[i], block.filter(), driveGain, std::tanh (driveGain));
        ASSERT_NEAR (output[i], ((out.wet - out.dry) * 0.6 * 0.7 + out.dry) * trimGain, 1e-6) << i;
    }
}

/** The oversampled run as the block first computed it, one frame at a time in the plain form: the
    input zero-stuffed to four times the rate through the 129 taps, the curve, the same taps again
    at every fourth value, the settings gliding as the block's do. */
class FormerOversampledRun
{
public:
    // k gives the glide a 20 ms time constant: about 1/960 of the remaining distance per frame at
    // 48 kHz. The taps come from a prepared ToneBlock, so a comparison tests the processing, not
    // the filter design.
    FormerOversampledRun (double drive, double mix, double trimDb, double rate)
        : k (1.0 - std::exp (-1.0 / (0.02 * rate)))
    {
        ToneBlock designed;
        designed.prepare (rate);
        h = designed.filter().h;
        setParameters (drive, mix, trimDb);
        driveNow = driveTarget, mixNow = mixTarget, trimNow = trimTarget;
    }

    void setParameters (double drive, double mix, double trimDb)
    {
        // Nothing is clamped or defaulted here, so callers must pass settings within the block's
        // ranges.
        driveTarget = drive, mixTarget = mix, trimTarget = trimDb;
    }

    void process (float* left, float* right, int count, bool dryOnly)
    {
        for (int n = 0; n < count; ++n)
        {
            // The settings move before the frame is computed, so the first frame after a change
            // already uses one step. Both channels share the result.
            driveNow += (driveTarget - driveNow) * k;
            mixNow += (mixTarget - mixNow) * k;
            trimNow += (trimTarget - trimNow) * k;
            const double driveGain = std::exp (std::log (32.0) * driveNow);
            for (int c = 0; c < 2; ++c)
            {
                float* samples = c == 0 ? left : right;
                if (samples == nullptr)
                    continue;
                auto& channel = channels[(std::size_t) c];
                // A NaN let into the history would spoil each output until it had passed through.
                const double x = std::isfinite (samples[n]) ? (double) samples[n] : 0.0;
                std::rotate (channel.input.begin(), channel.input.begin() + 1, channel.input.end());
                channel.input.back() = x;
                double wet = 0.0;
                for (int p = 0; p < 4; ++p)
                {
                    double v = 0.0;
                    // Three of four stuffed values are zero, so phase p needs only taps p, p + 4
                    // and so on, and the factor 4 makes up the lost level. The newest input, m =
                    // 32, meets tap p; the oldest, m = 0, meets tap 128 + p, which exists only for
                    // p = 0, hence the bound.
                    for (int m = 0; m < ToneBlock::inputLength; ++m)
                        if (const int tap = 4 * (32 - m) + p; tap < ToneBlock::taps)
                            v += 4.0 * h[(std::size_t) tap] * channel.input[(std::size_t) m];
                    std::rotate (channel.saturated.begin(), channel.saturated.begin() + 1,
                                 channel.saturated.end());
                    channel.saturated.back() = std::tanh (driveGain * v) / std::tanh (driveGain);
                    // The output is taken at phase 0, with the first of the four new values just
                    // added; the other three count from the next frame on. Summing after phase 3
                    // would shift wet against dry by three quarters of a frame.
                    if (p == 0)
                        for (int i = 0; i < ToneBlock::taps; ++i)
                            wet += h[(std::size_t) i] * channel.saturated[(std::size_t) i];
                }
                // The front of 33 inputs is 32 frames old, which lines it up with the wet path.
                const double dry = channel.input.front();
                // Dry-only output skips blend and trim, but the rings and the glide have advanced,
                // so blending can resume without a gap.
                samples[n] =
                    dryOnly
                        ? (float) dry
                        : (float) (((wet - dry) * mixNow * driveNow + dry) * std::pow (10.0, trimNow / 20.0));
            }
        }
    }

private:
    struct Channel
    {
        std::array<double, ToneBlock::inputLength> input {};
        std::array<double, ToneBlock::taps> saturated {};
    };
    std::array<double, ToneBlock::taps> h {};
    std::array<Channel, 2> channels;
    double k;
    double driveTarget = 0.0, mixTarget = 0.0, trimTarget = 0.0;
    double driveNow = 0.0, mixNow = 0.0, trimNow = 0.0;
};

TEST (ToneBlock, OversampledRunsStayWithinAMillionthOfThePlainForm)
{
    // The fast runs fold the taps, sum in their own order and take their curve in single
    // precision, within 3e-7 of tanh: through the decimator and a blend and trim of at most 2,
    // under a millionth of full scale (-120 dB) for any output, where a wrong tap or lane costs
    // far more.
    struct Case
    {
        const char* what;
        bool stereo;
        std::vector<int> blocks;
    };
    // The rings hold 33 inputs and 129 shaped values; lengths just below, at and above these move
    // the wrap to different places within a block.
    const Case cases[] = {
        { "stereo, blocks of 512 and 64", true, { 512, 64 } },
        { "stereo, uneven blocks", true, { 1, 3, 61, 100, 7, 250, 5 } },
        { "mono, uneven blocks", false, { 37, 2, 129, 64, 9 } },
        { "stereo, blocks about the rings' lengths", true, { 33, 34, 35, 36, 32, 31, 129, 128, 127 } },
    };
    struct Change
    {
        int at;
        double drive, mix, trimDb;
        bool dryOnly;
    };
    // The block must keep its wet history and glide going through the dry-only stretch, or the
    // frames after it would differ from the reference.
    const Change changes[] = { { 0, 0.18, 0.35, 0.0, false },    { 900, 1.0, 1.0, 6.0, false },
                               { 1700, 0.0, 0.5, -18.0, false }, { 2300, 0.6, 0.8, -3.0, true },
                               { 2700, 0.6, 0.8, -3.0, false },  { 3500, 0.95, 0.2, 2.0, false } };
    for (const bool wide : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (::testing::Message() << c.what << (wide ? ", wide" : ", baseline"));
            std::optional<dsp::simd::ScopedBaselineKernels> baseline;
            if (!wide)
                baseline.emplace();
            auto block = preparedBlock (0.18, 0.35, 0.0);
            FormerOversampledRun former (0.18, 0.35, 0.0, 48000.0);
            auto left = sine (4400, 220.0, 48000.0, 2.5), right = sine (4400, 5100.0, 48000.0, 0.7);
            left[1000] = std::numeric_limits<float>::quiet_NaN();
            right[2000] = -std::numeric_limits<float>::infinity();
            auto formerLeft = left, formerRight = right;
            bool dryOnly = false;
            for (int at = 0, b = 0; at < (int) left.size(); ++b)
            {
                const int count =
                    std::min (c.blocks[(std::size_t) b % c.blocks.size()], (int) left.size() - at);
                // A change applies from the start of the block that holds its frame: with blocks
                // of 512 and 64, the one at 900 takes effect at 576. Both runs get it at the same
                // point and so glide alike.
                for (const auto& change : changes)
                    if (change.at >= at && change.at < at + count)
                    {
                        block.setParameters (change.drive, change.mix, change.trimDb);
                        former.setParameters (change.drive, change.mix, change.trimDb);
                        dryOnly = change.dryOnly;
                    }
                block.processOversampled (left.data() + at, c.stereo ? right.data() + at : nullptr, count,
                                          dryOnly);
                former.process (formerLeft.data() + at, c.stereo ? formerRight.data() + at : nullptr, count,
                                dryOnly);
                at += count;
            }
            // The limit is absolute up to full scale and relative above it: an output of 2.5 may
            // differ by 2.5e-6.
            const auto tolerance = [] (float x) { return std::max (1.0f, std::abs (x)) * 1e-6f; };
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                ASSERT_NEAR (left[i], formerLeft[i], tolerance (formerLeft[i])) << i;
                if (c.stereo)
                {
                    ASSERT_NEAR (right[i], formerRight[i], tolerance (formerRight[i])) << i;
                }
            }
        }
}

TEST (ToneBlock, ANullRightChannelLeavesItsStateAlone)
{
    auto block = preparedBlock (0.6, 0.8, 0.0);
    auto left = sine (700, 300.0, 48000.0, 0.7), right = sine (700, 200.0, 48000.0, 0.4);
    runOversampled (block, left, &right, 700);
    const auto rightBefore = block.rightState();
    const auto leftBefore = block.leftState();
    auto more = sine (300, 1000.0, 48000.0, 0.7);
    runOversampled (block, more, nullptr, 300);
    EXPECT_EQ (block.rightState().input, rightBefore.input);
    EXPECT_EQ (block.rightState().saturated, rightBefore.saturated);
    EXPECT_EQ (block.rightState().inputIndex, rightBefore.inputIndex);
    EXPECT_EQ (block.rightState().saturatedIndex, rightBefore.saturatedIndex);
    EXPECT_NE (block.leftState().input, leftBefore.input);
    // The index moves one place per frame and wraps at 33, so 300 frames shift it by 300 - 9 × 33
    // = 3.
    EXPECT_EQ (block.leftState().inputIndex, (leftBefore.inputIndex + 300) % 33);
}

TEST (ToneBlock, EndlessSettingsTakeTheirDefaults)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Infinity is not clamped to the nearest limit: a drive of +inf gives 0.25, not 1, and a trim
    // of -inf gives 0 dB.
    auto block = preparedBlock (inf, -inf, inf);
    EXPECT_EQ (block.smoothedDrive(), 0.25);
    EXPECT_EQ (block.smoothedMix(), 1.0);
    EXPECT_EQ (block.smoothedTrimDb(), 0.0);
    auto negative = preparedBlock (-inf, inf, -inf);
    EXPECT_EQ (negative.smoothedDrive(), 0.25);
    EXPECT_EQ (negative.smoothedMix(), 1.0);
    EXPECT_EQ (negative.smoothedTrimDb(), 0.0);
}

TEST (ToneBlock, NonFiniteInputIsProcessedAsSilence)
{
    auto block = preparedBlock (0.8, 1.0, 0.0), reference = preparedBlock (0.8, 1.0, 0.0);
    auto left = sine (400, 700.0, 48000.0, 0.5), clean = left;
    left[100] = std::numeric_limits<float>::quiet_NaN();
    left[101] = std::numeric_limits<float>::infinity();
    // The reference gets plain zeros at the same two frames, so equality over all 400 shows that
    // no trace of the bad values lingers in the rings.
    clean[100] = clean[101] = 0.0f;
    runOversampled (block, left, nullptr, 400);
    runOversampled (reference, clean, nullptr, 400);
    EXPECT_EQ (left, clean);
}

TEST (ToneBlock, OversampledProcessingAllocatesNothing)
{
    auto block = preparedBlock (0.4, 1.0, 0.0);
    auto left = sine (512, 100.0, 48000.0, 0.5), right = left;
    // The settings change falls inside the count, so the gliding path is covered as well as the
    // dry-only, reset and mono calls.
    testing::CountingScope scope;
    block.setParameters (0.9, 0.5, -6.0);
    block.processOversampled (left.data(), right.data(), 512, false);
    block.processOversampled (left.data(), right.data(), 512, true);
    block.reset();
    block.processOversampled (left.data(), nullptr, 512, false);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
