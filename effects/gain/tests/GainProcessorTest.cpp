/*
 * Tests the gain processor as a plain object, with no bundle or host around it. Settings go in
 * through its parameter state, JUCE buffers are processed in place, and results are held against
 * worked levels, a second instance or the untouched input. The block size test and the allocation
 * test share one list of scenarios, so an added scenario reaches both. Settings applied after
 * prepareToPlay ramp in, while another prepareToPlay starts directly at them.
 */
#include "effects/gain/GainProcessor.h"
#include "testing/AllocationCounter.h"
#include "testing/AudioThreadChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace corvane::gain::testing
{
namespace
{
using corvane::testing::CountingScope;
using Settings = std::map<juce::String, float>;

// Converts each plain value to the 0 to 1 form the parameter takes. An unknown id fails the test
// and leaves this function at once, so the settings after it in key order stay unset.
void apply (GainProcessor& processor, const Settings& settings)
{
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

// Each channel has its own frequency, so mixed up or merged channels show. The signal depends on
// the sizes alone, which lets a test call this twice to get an input and an identical copy to
// compare with. The level stays within 0.7.
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i,
                              0.6f * std::sin (0.013f * (float) i * (float) (channel + 1)) + 0.1f);
    return buffer;
}

/** Processes the whole buffer in blocks of blockSize samples, in place. */
void render (GainProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 4410 samples in blocks of 512 end with one of 314.
        const int length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // Refers to the buffer's own memory from start on and copies nothing, so the results land
        // in the caller's buffer.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        length);
        processor.processBlock (block, midi);
    }
}

// A named set of values, applied on top of whatever the processor already holds.
struct Scenario
{
    const char* what;
    Settings settings;
};

// Built on the first call and then kept, so the returned reference stays valid for the whole run.
const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> all {
        { "gain ramp on the fast path", { { "gain", -12.0f }, { "pan", -0.3f } } },
        { "utility ramps on the full path",
          { { "inputTrim", 5.0f }, { "width", 160.0f }, { "balance", 0.2f } } },
        { "mono and polarity", { { "mono", 1.0f }, { "invertR", 1.0f }, { "gain", 3.0f } } },
        { "bypass fade", { { "bypass", 1.0f }, { "swap", 1.0f } } },
    };
    return all;
}

// The parameter pair is the sample rate and the block size.
class GainBlockSizes : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P (GainBlockSizes, OutputDoesNotDependOnBlockSize)
{
    const auto [sampleRate, blockSize] = GetParam();
    const int length = (int) (0.1 * sampleRate); // covers every 20 ms ramp
    for (const auto& scenario : scenarios())
    {
        SCOPED_TRACE (scenario.what);
        // A new pair for each scenario, so that no setting or ramp carries over from the one
        // before.
        GainProcessor reference, chunked;
        for (auto* processor : { &reference, &chunked })
        {
            // Prepared before the settings are applied, so that the ramps run during the render.
            // The other order would start at the settled values and hide a ramp that depends on
            // the block length.
            processor->prepareToPlay (sampleRate, blockSize);
            apply (*processor, scenario.settings);
        }
        auto whole = testSignal (2, length);
        auto pieces = testSignal (2, length);
        // The reference takes everything in one call although it was prepared for blockSize, so
        // the processor must also cope with blocks longer than announced.
        render (reference, whole, length);
        render (chunked, pieces, blockSize);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_NEAR (pieces.getSample (channel, i), whole.getSample (channel, i), 1e-6f)
                    << "channel " << channel << ", sample " << i;
    }
}

// At 44.1 kHz the 20 ms ramp has 882 samples, so two blocks of 441 end exactly with it while
// blocks of 512 cut through it.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, GainBlockSizes,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values (1, 32, 441, 512)));

TEST (GainProcessor, MonoBusTakesOnlyTrimsGainAndBypass)
{
    GainProcessor gain;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout has to be in place before prepareToPlay, which prepares for the channels set by
    // then.
    ASSERT_TRUE (gain.setBusesLayout (mono));
    gain.prepareToPlay (48000.0, 512);
    apply (gain, { { "pan", -1.0f },
                   { "balance", 1.0f },
                   { "width", 0.0f },
                   { "mono", 1.0f },
                   { "invertL", 1.0f },
                   { "swap", 1.0f },
                   { "inputTrim", 6.0f },
                   { "outputTrim", -2.0f },
                   { "gain", -10.0f } });

    juce::AudioBuffer<float> buffer (1, 4096);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 4096);
    render (gain, buffer, 512);
    // Only the three level settings count: 6 - 2 - 10 = -6 dB turns 0.5 into about 0.2506. The
    // last sample is read because the ramps are long over by then.
    EXPECT_NEAR (buffer.getSample (0, 4095), 0.5f * std::pow (10.0f, (6.0f - 2.0f - 10.0f) / 20.0f), 1e-6f);

    apply (gain, { { "bypass", 1.0f } });
    // Filled again, since the render before it left its output in the buffer.
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 4096);
    render (gain, buffer, 512);
    EXPECT_NEAR (buffer.getSample (0, 4095), 0.5f, 1e-6f);
}

TEST (GainProcessor, MetersReadInputAndOutputOfEachBlock)
{
    GainProcessor gain;
    gain.prepareToPlay (48000.0, 256);
    apply (gain, { { "gain", -6.0f } });
    gain.prepareToPlay (48000.0, 256); // starts at -6 dB without a ramp

    juce::AudioBuffer<float> stereo (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        stereo.setSample (0, i, 0.5f);
        // The alternating sign makes the mean 0 but the mean square 0.0625, so the meter cannot
        // mistake one for the other.
        stereo.setSample (1, i, i % 2 == 0 ? 0.25f : -0.25f);
    }
    render (gain, stereo, 256);
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    // A reference to the live meters, so the loads further down read the values of the latest
    // block.
    const auto& meters = gain.meters();
    EXPECT_FLOAT_EQ (meters.inputPeakLeft.load(), 0.5f);
    EXPECT_FLOAT_EQ (meters.inputPeakRight.load(), 0.25f);
    // The mean over both channels: (0.25 + 0.0625) / 2 = 0.15625.
    EXPECT_FLOAT_EQ (meters.inputMeanSquare.load(), (0.25f + 0.0625f) / 2.0f);
    EXPECT_NEAR (meters.outputPeakLeft.load(), 0.5f * g, 1e-6f);
    EXPECT_NEAR (meters.outputPeakRight.load(), 0.25f * g, 1e-6f);
    // A mean square scales with the gain squared, so -6 dB brings 0.15625 down to about 0.0392.
    EXPECT_NEAR (meters.outputMeanSquare.load(), (0.25f + 0.0625f) / 2.0f * g * g, 1e-6f);

    // One channel counts for both sides.
    juce::AudioBuffer<float> single (1, 100);
    // A constant negative signal: the peak reads 0.4 only if the meter takes absolute values.
    juce::FloatVectorOperations::fill (single.getWritePointer (0), -0.4f, 100);
    render (gain, single, 100);
    EXPECT_FLOAT_EQ (meters.inputPeakLeft.load(), 0.4f);
    EXPECT_FLOAT_EQ (meters.inputPeakRight.load(), 0.4f);
    EXPECT_NEAR (meters.inputMeanSquare.load(), 0.16f, 1e-6f);
    EXPECT_FLOAT_EQ (meters.outputPeakRight.load(), meters.outputPeakLeft.load());

    // An empty block reads silence, not a division by zero.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    // Called directly, because render's loop makes no call at all for a buffer without samples.
    gain.processBlock (empty, midi);
    EXPECT_EQ (meters.inputPeakLeft.load(), 0.0f);
    EXPECT_EQ (meters.inputMeanSquare.load(), 0.0f);
    EXPECT_EQ (meters.outputMeanSquare.load(), 0.0f);
}

TEST (GainProcessor, NonFiniteParameterValuesCountAsDefaults)
{
    // A host may hand over NaN as a normalised value; JUCE's parameters keep it as it is.
    for (const char* id : { "gain", "pan", "inputTrim", "outputTrim", "balance", "width" })
    {
        SCOPED_TRACE (id);
        GainProcessor gain;
        gain.prepareToPlay (48000.0, 512);
        // Set without apply and its conversion, so that the NaN itself reaches the parameter as
        // its normalised value.
        gain.parameterState().getParameter (id)->setValueNotifyingHost (
            std::numeric_limits<float>::quiet_NaN());

        auto buffer = testSignal (2, 4096);
        const auto input = testSignal (2, 4096);
        render (gain, buffer, 512);
        // With the defaults the output equals the input from the first sample on. A NaN in the
        // output fails as well, since a comparison with NaN is false.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 4096; i += 7)
                ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, i), 1e-6f)
                    << "channel " << channel << ", sample " << i;
    }
}

TEST (GainProcessor, DenormalsAreFlushedAndTheCallersModeKept)
{
    GainProcessor gain;
    gain.prepareToPlay (48000.0, 64);
    corvane::testing::expectDenormalsFlushedAndTheCallersModeKept (gain, 2);
}

TEST (GainProcessor, ProcessingAllocatesNothingAndTakesNoLock)
{
    GainProcessor gain;
    gain.prepareToPlay (48000.0, 512);
    auto buffer = testSignal (2, 512);
    juce::MidiBuffer midi;
    // One instance runs through all scenarios, so their settings pile up from one to the next.
    for (const auto& scenario : scenarios())
    {
        // Applied before the counting starts, so only the processing is counted, the ramps that
        // these settings begin included.
        apply (gain, scenario.settings);
        CountingScope scope;
        // Eight blocks are 4096 samples, so the count covers the 960 samples of a ramp and the
        // settled processing after it.
        for (int block = 0; block < 8; ++block)
            gain.processBlock (buffer, midi);
        EXPECT_EQ (scope.counts().allocations, 0) << scenario.what;
        EXPECT_EQ (scope.counts().locks, 0) << scenario.what;
    }

    // Zeros from a counter that never moves would prove nothing, so the counter itself is checked
    // too.
    corvane::testing::expectTheCounterSeesAllocationsAndLocks();
}
} // namespace
} // namespace corvane::gain::testing
