/*
 * Drives the pitch corrector and its retune smoother without a plug-in around them. A typical test
 * prepares a corrector with the settings for voice range 3, sets parameters if it needs them, and
 * pushes a synthetic tone through correct(), which feeds two identical channels in place. Results
 * are read from the returned samples and from fields the corrector leaves behind, such as
 * targetNote and detectedHz. Output runs behind the input, 1456 samples for range 3, so
 * comparisons shift by latency() and frequency checks start after the sound has settled.
 */
#include "effects/pitch/PitchCorrector.h"

#include "dsp/pitch/tests/PitchSignals.h"
#include "dsp/pitch/tests/Refusal.h"
#include "effects/pitch/PitchParameters.h"
#include "effects/pitch/tests/PitchMeasure.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvane::pitch
{
namespace
{
using dsp::pitch_test::refusal;
using dsp::pitch_test::sawtooth;
using dsp::pitch_test::sine;

constexpr double rate = 48000.0;

/** The settings the Pitch processor prepares its corrector with. */
PitchCorrector::Settings processorSettings (int range, std::size_t blockSize = 512)
{
    // hopSize stays at its default. For range 3 the low limit is 95 Hz while the detector reaches
    // down to 55 Hz, so a tone between the two can be detected and still lie below the range.
    PitchCorrector::Settings settings;
    settings.sampleRate = rate;
    settings.rangeLowHz = rangeLowHz (range);
    settings.detectorMinHz = 55.0;
    settings.lookBack = 4;
    settings.blockSize = blockSize;
    return settings;
}

/** Runs one channel through a two-channel corrector in calls of `block` samples, both channels alike. */
std::vector<float> correct (PitchCorrector& corrector, const std::vector<float>& input, std::size_t block)
{
    std::vector<float> left (input), right (input);
    for (std::size_t start = 0; start < input.size(); start += block)
    {
        const auto count = std::min (block, input.size() - start);
        float* channels[] = { left.data() + start, right.data() + start };
        corrector.process (channels, channels, 2, count);
    }
    // Vectors compare sample by sample and a NaN never equals itself, so a NaN in the output fails
    // here too.
    EXPECT_EQ (left, right);
    return left;
}

TEST (PitchCorrector, TheBaritoneRangeSizesTrackerShiftersAndLatency)
{
    // At 48 kHz the 95 Hz limit gives a period of 505.3 samples, rounded up to 506, and the
    // detector's 55 Hz gives 872.7, rounded up to 873. Shifters and detector share the shortest
    // period of 40 samples, which is 1200 Hz.
    PitchCorrector corrector;
    corrector.prepare (processorSettings (3));
    EXPECT_EQ (corrector.shifter (0).minPeriod(), 40u);
    EXPECT_EQ (corrector.shifter (0).maxPeriod(), 506u);
    EXPECT_EQ (corrector.tracker().bins(), 535u);
    EXPECT_EQ (corrector.tracker().detector().minLag(), 40u);
    EXPECT_EQ (corrector.tracker().detector().maxLag(), 873u);
    EXPECT_EQ (corrector.tracker().detector().frameLength(), 1897u);
    EXPECT_EQ (corrector.latency(), 1456u);
    EXPECT_EQ (corrector.shifterCount(), 2u);
}

TEST (PitchCorrector, EachVoiceRangeHasItsLatency)
{
    // The table fits 2.75 times the longest period plus 64, rounded up: 200 Hz has a period of 240
    // samples, 660 + 64 = 724; 95 Hz has 506, and 1391.5 + 64 gives 1456. A lower voice therefore
    // costs more latency.
    const std::size_t expected[] = { 724, 944, 1164, 1456, 2097 };
    for (int range = 0; range < rangeCount; ++range)
    {
        PitchCorrector corrector;
        corrector.prepare (processorSettings (range));
        EXPECT_EQ (corrector.latency(), expected[range]) << rangeNames()[range];
    }
}

TEST (PitchCorrector, RefusedSettingsNameTheFirstFault)
{
    struct Case
    {
        double sampleRate;
        std::size_t hop, block;
        const char* text;
    };
    // The order of the checks matters: the second case has all three fields wrong and must report
    // the rate, the fourth must report the hop. NaN compares false with everything, so a plain
    // test for rate <= 0 would let it through.
    const Case cases[] = {
        { 0.0, 128, 512, "PitchCorrector::prepare: sample rate must be positive" },
        { -48000.0, 0, 0, "PitchCorrector::prepare: sample rate must be positive" },
        { std::nan (""), 128, 512, "PitchCorrector::prepare: sample rate must be positive" },
        { rate, 0, 0, "PitchCorrector::prepare: hop size must be positive" },
        { rate, 128, 0, "PitchCorrector::prepare: block size must be positive" },
    };
    for (const auto& c : cases)
    {
        auto settings = processorSettings (3);
        settings.sampleRate = c.sampleRate;
        settings.hopSize = c.hop;
        settings.blockSize = c.block;
        PitchCorrector corrector;
        EXPECT_EQ (refusal ([&] { corrector.prepare (settings); }), c.text);
    }
}

TEST (PitchCorrector, MixZeroIsTheInputDelayedByTheLatencyBitForBit)
{
    PitchCorrector corrector;
    corrector.prepare (processorSettings (3));
    PitchCorrector::Parameters parameters;
    parameters.mix = 0.0;
    corrector.setParameters (parameters);
    const auto input = sawtooth (48000.0 / 450.0, 24000);
    const auto output = correct (corrector, input, 512);
    const auto latency = corrector.latency();
    for (std::size_t i = 0; i < latency; ++i)
        ASSERT_EQ (output[i], 0.0f) << i;
    for (std::size_t i = latency; i < output.size(); ++i)
        ASSERT_EQ (output[i], input[i - latency]) << i;
}

TEST (PitchCorrector, AnyCallLengthGivesTheOutputOfOneLongCall)
{
    // The pitch drops from 450 Hz to 180 Hz halfway, and the output must follow identically
    // however the calls are split. Lengths 127, 128 and 129 straddle 128; 4096 and the single
    // 24000-sample call exceed the prepared block size of 512, which is thus no upper limit for a
    // call.
    auto input = sawtooth (48000.0 / 450.0, 12000);
    const auto tail = sawtooth (48000.0 / 180.0, 12000);
    input.insert (input.end(), tail.begin(), tail.end());
    PitchCorrector whole;
    whole.prepare (processorSettings (3, 512));
    const auto expected = correct (whole, input, input.size());
    for (const std::size_t block : { 1u, 127u, 128u, 129u, 4096u })
    {
        PitchCorrector corrector;
        corrector.prepare (processorSettings (3, 512));
        EXPECT_EQ (correct (corrector, input, block), expected) << block;
    }
}

TEST (PitchCorrector, ASteadyToneIsPulledOntoTheNearestChromaticNote)
{
    // 450 Hz lies 38.9 cents above A4, closer to it than to A#4 at 466.2 Hz, hence note 69. The
    // spectrum is taken from the last half second, after one second of settling.
    PitchCorrector corrector;
    corrector.prepare (processorSettings (3));
    const auto output = correct (corrector, sawtooth (48000.0 / 450.0, 72000), 512);
    EXPECT_TRUE (corrector.voiced);
    EXPECT_EQ (corrector.targetNote, 69);
    EXPECT_NEAR (corrector.targetHz, 440.0, 1.0e-9);
    EXPECT_NEAR (corrector.detectedHz, 450.0, 2.0);
    EXPECT_NEAR (test::peakFrequency (output.data() + 48000, 24000, rate, 440.0), 440.0, 1.0);
}

TEST (PitchCorrector, AmountScalesTheAppliedCorrection)
{
    // 30 cents sharp of A4 with an immediate retune: the whole distance, then half of it.
    const double sharpHz = 440.0 * std::exp2 (30.0 / 1200.0);
    // The tone is at 447.7 Hz: amount 1 should land on 440 Hz, amount 0.5 should remove 15 cents
    // and leave the other 15. The corrector's own figure and the measured output are checked
    // separately.
    for (const double amount : { 1.0, 0.5 })
    {
        PitchCorrector corrector;
        corrector.prepare (processorSettings (3));
        PitchCorrector::Parameters parameters;
        parameters.retuneMs = 0.0;
        parameters.amount = amount;
        corrector.setParameters (parameters);
        const auto output = correct (corrector, sine (48000.0 / sharpHz, 72000), 512);
        EXPECT_NEAR (corrector.correctionCents, -30.0 * amount, 3.0) << amount;
        const auto measured = test::peakFrequency (output.data() + 48000, 24000, rate, sharpHz);
        EXPECT_NEAR (test::centsBetween (sharpHz, measured), -30.0 * amount, 3.0) << amount;
    }
}

TEST (PitchCorrector, APitchBelowTheRangeIsLeftDry)
{
    PitchCorrector corrector;
    corrector.prepare (processorSettings (3));
    // The 70 Hz period of 686 samples is longer than the 506 the shifters are sized for, so the
    // signal passes unshifted, and note -1 with 0 Hz marks the missing target.
    const auto input = sawtooth (48000.0 / 70.0, 48000);
    const auto output = correct (corrector, input, 512);
    EXPECT_TRUE (corrector.belowRange);
    EXPECT_EQ (corrector.targetNote, -1);
    EXPECT_EQ (corrector.targetHz, 0.0);
    const auto latency = corrector.latency();
    for (std::size_t i = 24000; i < output.size(); ++i)
        ASSERT_NEAR (output[i], input[i - latency], 1.0e-6f) << i;
}

TEST (PitchCorrector, MoreChannelsThanShiftersWriteSilence)
{
    PitchCorrector corrector;
    corrector.prepare (processorSettings (3));
    const auto input = sine (100.0, 256);
    // The 0.7 prefill shows that silence is really written. The first two channels are silent
    // because 256 samples end well before the latency of 1456; the third has no shifter.
    std::vector<float> outputs[3] = { std::vector<float> (256, 0.7f), std::vector<float> (256, 0.7f),
                                      std::vector<float> (256, 0.7f) };
    const float* in[] = { input.data(), input.data(), input.data() };
    float* out[] = { outputs[0].data(), outputs[1].data(), outputs[2].data() };
    corrector.process (in, out, 3, 256);
    for (const auto& channel : outputs)
        EXPECT_EQ (channel, std::vector<float> (256, 0.0f));
}

TEST (PitchCorrector, AMonoCallSoundsAsOneChannelOfAStereoPair)
{
    const auto input = sawtooth (48000.0 / 450.0, 24000);
    PitchCorrector stereo;
    stereo.prepare (processorSettings (3));
    const auto expected = correct (stereo, input, 512);

    PitchCorrector corrector;
    corrector.prepare (processorSettings (3));
    std::vector<float> mono (input);
    for (std::size_t start = 0; start < mono.size(); start += 512)
    {
        float* channels[] = { mono.data() + start };
        corrector.process (channels, channels, 1, std::min<std::size_t> (512, mono.size() - start));
    }
    EXPECT_EQ (mono, expected);
}

TEST (PitchCorrector, NonFiniteInputLeavesNoTrace)
{
    PitchCorrector corrector;
    corrector.prepare (processorSettings (3));
    auto input = sawtooth (48000.0 / 450.0, 48000);
    // The 512 samples alternate infinity (even) and NaN (odd). The burst must not linger in any
    // running state: by the end the tone is tracked as A4 again.
    for (std::size_t i = 10000; i < 10512; ++i)
        input[i] =
            (i % 2) != 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    const auto output = correct (corrector, input, 512);
    for (const auto sample : output)
        ASSERT_TRUE (std::isfinite (sample));
    EXPECT_TRUE (corrector.voiced);
    EXPECT_EQ (corrector.targetNote, 69);
}

TEST (PitchCorrector, ProcessingAndParameterChangesAllocateNothing)
{
    PitchCorrector corrector;
    corrector.prepare (processorSettings (3));
    const auto input = sawtooth (48000.0 / 450.0, 4096);
    std::vector<float> left (input), right (input);
    PitchCorrector::Parameters parameters;
    // Counting starts after prepare() and the vectors, which may allocate; setParameters(),
    // process() and reset() fall inside it. Each call has 4096 samples, beyond the prepared 512,
    // and works on the previous round's output.
    testing::CountingScope scope;
    for (int round = 0; round < 8; ++round)
    {
        parameters.mode = round % 2;
        parameters.scale = round;
        parameters.retuneMs = 10.0 * round;
        corrector.setParameters (parameters);
        float* channels[] = { left.data(), right.data() };
        corrector.process (channels, channels, 2, input.size());
    }
    corrector.reset();
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}

TEST (RetuneSmoother, GlidesTowardTheTargetAtItsTimeConstant)
{
    RetuneSmoother smoother;
    smoother.prepare ({ rate, 128, 20.0, 1.0 });
    // exp(-0.1333) is 0.875 per hop of 128 samples, so the first hop covers 12.5 % of the octave,
    // about -150 cents, and 440 Hz becomes about 403.5 Hz.
    const double pole = std::exp (-(128.0 / rate) / 0.02);
    EXPECT_NEAR (smoother.coefficient(), pole, 1.0e-12);
    // One octave down asked: the first hop moves (1 - pole) of the way.
    const double corrected = smoother.process (440.0, 220.0);
    EXPECT_NEAR (smoother.state(), -1200.0 * (1.0 - pole), 1.0e-9);
    EXPECT_NEAR (corrected, 440.0 * std::exp2 (smoother.state() / 1200.0), 1.0e-9);
    // Without a pitch the state only decays and the detected value comes back.
    const double before = smoother.state();
    EXPECT_EQ (smoother.process (0.0, 220.0), 0.0);
    EXPECT_NEAR (smoother.state(), before * pole, 1.0e-9);
    EXPECT_NEAR (smoother.decay(), before * pole * pole, 1.0e-9);
}

TEST (RetuneSmoother, ZeroRetuneAppliesTheWholeCorrectionScaledByAmount)
{
    struct Case
    {
        double retuneMs, amount, expectedHz;
    };
    // A negative retune time acts as zero and amount is limited to 0 to 1: 2.0 still gives 220 Hz,
    // -1.0 leaves 440 Hz, and 0.5 gives 311.1 Hz. The state reads -1200 in every case because
    // amount scales only the output, not the glide.
    const Case cases[] = {
        { 0.0, 1.0, 220.0 }, { -5.0, 1.0, 220.0 }, { 0.0, 0.5, 440.0 * std::exp2 (-0.5) },
        { 0.0, 2.0, 220.0 }, { 0.0, -1.0, 440.0 },
    };
    for (const auto& c : cases)
    {
        RetuneSmoother smoother;
        smoother.prepare ({ rate, 128, c.retuneMs, c.amount });
        EXPECT_NEAR (smoother.process (440.0, 220.0), c.expectedHz, 1.0e-9) << c.retuneMs << " " << c.amount;
        EXPECT_NEAR (smoother.state(), -1200.0, 1.0e-9);
    }
}

TEST (RetuneSmoother, RefusesARateOrHopItCannotUse)
{
    // Retune time and amount are pulled into range, but a zero rate or hop is refused: the pole is
    // computed from hop / rate.
    RetuneSmoother smoother;
    EXPECT_EQ (refusal (
                   [&] {
                       smoother.prepare ({ 0.0, 128, 20.0, 1.0 });
                   }),
               "RetuneSmoother::prepare: sample rate must be positive");
    EXPECT_EQ (refusal (
                   [&] {
                       smoother.prepare ({ rate, 0, 20.0, 1.0 });
                   }),
               "RetuneSmoother::prepare: hop size must be positive");
}
} // namespace
} // namespace corvane::pitch
