/*
 * Drives the Processor directly, without a plugin host. Most tests get an instance from
 * preparedWith, which applies the settings before preparing, and then read the engine's
 * coefficients or run repeatable noise through render. Expected filters are designed separately
 * with dsp::Biquad, and expected ranges come from parameterSpecs. The remaining tests put the
 * processor under stress with odd block sizes, non-finite input, random automation and counted
 * allocations and locks.
 */
#include "dsp/biquad/Biquad.h"
#include "effects/eq/BandMagnitude.h"
#include "effects/eq/tests/EqParameterSpecs.h"
#include "effects/eq/tests/EqProcessorSupport.h"
#include "testing/AllocationCounter.h"
#include "testing/AudioThreadChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::eq::testing
{
namespace
{
using corvane::testing::CountingScope;

// True for an empty buffer too, so callers have to make sure that there is something to check.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

// Pins position, id, version hint, range and default of each parameter. The size check comes first
// and ends the test on a mismatch, since the loop uses one index for both lists.
TEST (EqProcessor, ParameterRangesStepsAndSkews)
{
    Processor eq;
    const auto& parameters = eq.getParameters();
    ASSERT_EQ ((size_t) parameters.size(), parameterSpecs().size());
    for (size_t n = 0; n < parameterSpecs().size(); ++n)
    {
        const auto& spec = parameterSpecs()[n];
        SCOPED_TRACE (spec.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) n]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, spec.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        const auto& range = parameter->getNormalisableRange();
        const auto expected = spec.range();
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_EQ (range.interval, expected.interval);
        EXPECT_EQ (range.skew, expected.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // The band table's Q of 0.70710678 lands on the parameter's step, 0.707.
        const float snapped = expected.snapToLegalValue (spec.defaultValue);
        // The default is checked twice, as the parameter reports it and as the raw value a new
        // processor starts with.
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), snapped);
        EXPECT_EQ (eq.parameterState().getRawParameterValue (spec.id)->load(), snapped);
    }
    EXPECT_NEAR (eq.parameterState().getParameter ("band4_freq")->convertFrom0to1 (0.5f), 1000.0f, 0.01f);
    EXPECT_NEAR (eq.parameterState().getParameter ("band4_q")->convertFrom0to1 (0.5f), 1.0f, 0.001f);
}

// Each case sets Q 1 and 12 dB on band 3. With analog on, the bell and the high shelf must match a
// design with Q 1.48, while the low pass and the notch must still match one with Q 1.
TEST (EqProcessor, AnalogWidensBellsAndShelvesButNeverAPass)
{
    struct Case
    {
        const char* what;
        int type;
        bool analog;
        double designedQ;
    };
    const Case cases[] = {
        { "analog +12 dB bell", 0, true, 1.48 },
        { "plain +12 dB bell", 0, false, 1.0 },
        { "analog +12 dB high shelf", 2, true, 1.48 },
        { "analog low pass", 3, true, 1.0 },
        { "analog notch", 5, true, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto eq = preparedWith ({ { "band3_type", (float) c.type },
                                  { "band3_freq", 1000.0f },
                                  { "band3_gain", 12.0f },
                                  { "band3_q", 1.0f },
                                  { "analog", c.analog ? 1.0f : 0.0f } });
        // The engine counts bands from 0, so band (2) is the one the parameters call band3. No
        // audio has run yet: preparing alone must have designed the filter.
        const auto designed = eq->engine().band (2).coefficients;
        const auto expected = dsp::Biquad::designBand (c.type, 1000.0, 12.0, c.designedQ, 48000.0);
        for (size_t k = 0; k < designed.size(); ++k)
            EXPECT_NEAR (designed[k], expected[k], 1e-9) << "coefficient " << k;
    }
}

// At 32 kHz the limit is 0.495 * 32000 = 15840 Hz, so a band set to 20 kHz is designed there. Type
// and Q stay at band 3's defaults, a bell with Q 1.
TEST (EqProcessor, ABandAboveTheDesignLimitIsDesignedAt0_495OfTheRate)
{
    auto eq = preparedWith ({ { "band3_freq", 20000.0f }, { "band3_gain", 6.0f } }, 32000.0);
    const auto designed = eq->engine().band (2).coefficients;
    const auto at15840 = dsp::Biquad::designBand (0, 15840.0, 6.0, 1.0, 32000.0);
    for (size_t k = 0; k < designed.size(); ++k)
        EXPECT_NEAR (designed[k], at15840[k], 1e-9) << "coefficient " << k;
    // A bell reaches its full gain at its centre, which confirms that the peak itself has moved to
    // 15840 Hz.
    EXPECT_NEAR (bandMagnitudeDb (designed, 15840.0, 32000.0), 6.0, 1e-6);
}

// Band 1 at 20 Hz and Q 18 rings for 18 / (pi * 20) * ln 1000, about 1.98 s. The tolerance of
// 0.005 still tells that from the 2 second cap.
TEST (EqProcessor, TailFollowsTheBands)
{
    Settings longest { { "band1_freq", 20.0f }, { "band1_q", 18.0f } };
    Settings allOff;
    for (int band = 2; band <= 6; ++band)
        longest["band" + juce::String (band) + "_on"] = 0.0f;
    for (int band = 1; band <= 6; ++band)
        allOff["band" + juce::String (band) + "_on"] = 0.0f;
    EXPECT_NEAR (preparedWith (longest)->getTailLengthSeconds(), 1.98, 0.005);
    EXPECT_EQ (preparedWith (allOff)->getTailLengthSeconds(), 0.0);
    // The analog widening plays no part.
    longest["analog"] = 1.0f;
    // Needed beside the analog switch: at the default gain of 0 dB a bell or shelf is flat, while
    // with a large gain a changed design Q would matter.
    longest["band1_gain"] = 24.0f;
    EXPECT_NEAR (preparedWith (longest)->getTailLengthSeconds(), 1.98, 0.005);
}

TEST (EqProcessor, AnyBlockSizeAndPreparationWork)
{
    const Settings settings {
        { "band2_gain", 6.0f }, { "band5_gain", -9.0f }, { "band5_channel", 2.0f }, { "width", 150.0f }
    };
    auto reference = preparedWith (settings);
    auto whole = noise (2, 8192 * 2);
    render (*reference, whole, 512);
    // The instances are prepared for 512 samples, so 4096 and 8192 also cover blocks longer than
    // announced. With 7 and similar sizes the last block comes out shorter than the rest.
    for (int blockSize : { 1, 7, 31, 32, 33, 100, 4096, 8192 })
    {
        // Static settings: the pieces a block is cut into do not change the result.
        auto eq = preparedWith (settings);
        auto buffer = noise (2, 8192 * 2);
        render (*eq, buffer, blockSize);
        // The match has to be exact to the bit. A step of 13 shares no factor with any of the
        // block sizes, so the compared samples fall on changing positions within the blocks.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); i += 13)
                ASSERT_EQ (buffer.getSample (channel, i), whole.getSample (channel, i))
                    << "blocks of " << blockSize << ", channel " << channel << ", sample " << i;
    }

    // Before any preparation, and after a second one at another rate.
    Processor unprepared;
    apply (unprepared, settings);
    auto buffer = noise (2, 1024);
    render (unprepared, buffer, 256);
    EXPECT_TRUE (allFinite (buffer));

    // This instance has already rendered at 48 kHz, so old filter states and coefficients meet the
    // new rate. The blocks of 333 again exceed the 64 announced.
    reference->prepareToPlay (96000.0, 64);
    EXPECT_EQ (reference->engine().sampleRateInUse(), 96000.0);
    buffer = noise (2, 1024);
    render (*reference, buffer, 333);
    EXPECT_TRUE (allFinite (buffer));

    // A block without samples only has to return; there is no output to check.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    reference->processBlock (empty, midi);
}

// Just one sample of the left channel is bad, and the block that carries it is not judged. The
// narrow 12 dB band and auto gain give the value places where it could linger into the next block.
TEST (EqProcessor, ANonFiniteInputIsForgottenWithinABlock)
{
    for (const float poison :
         { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto eq = preparedWith ({ { "band3_gain", 12.0f }, { "band3_q", 10.0f }, { "autoGain", 1.0f } });
        auto buffer = noise (2, 512);
        buffer.setSample (0, 100, poison);
        render (*eq, buffer, 512);
        auto after = noise (2, 512, 9);
        render (*eq, after, 512);
        EXPECT_TRUE (allFinite (after)) << poison;
        // Silence would pass the finite check as well, so the output must also have a real level.
        EXPECT_GT (after.getMagnitude (0, 0, 512), 0.1f);
    }
}

// The seeds are fixed, so a failing block fails again on the next run. Each parameter has a one in
// four chance to jump before a block, types, channels and bypass included.
TEST (EqProcessor, ParametersMovedEveryBlockAtRandomGiveFiniteOutput)
{
    for (const double rate : { 22050.0, 44100.0, 192000.0 })
    {
        Processor eq;
        eq.prepareToPlay (rate, 256);
        juce::Random random (21);
        juce::MidiBuffer midi;
        for (int block = 0; block < 300; ++block)
        {
            for (auto* parameter : eq.getParameters())
                if (random.nextInt (4) == 0)
                    parameter->setValueNotifyingHost (random.nextFloat());
            // Gives -2 to 6, which goes beyond the band indices 0 to 5 on both sides.
            eq.soloBand() = random.nextInt (9) - 2;
            // Lengths run from 1 to 700 samples although 256 were announced, and the block number
            // seeds the noise.
            auto buffer = noise (2, 1 + random.nextInt (700), block);
            eq.processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer)) << rate << " Hz, block " << block;
        }
    }
}

TEST (EqProcessor, DenormalsAreFlushedAndTheCallersModeKept)
{
    auto eq = preparedWith ({ { "band3_gain", 6.0f } });
    corvane::testing::expectDenormalsFlushedAndTheCallersModeKept (*eq, 2);
}

TEST (EqProcessor, ProcessingAllocatesNothingAndTakesNoLock)
{
    Processor eq;
    eq.prepareToPlay (48000.0, 512);
    Settings gliding { { "autoGain", 1.0f }, { "saturation", 50.0f }, { "width", 30.0f } };
    for (int band = 1; band <= 6; ++band)
    {
        gliding["band" + juce::String (band) + "_gain"] = band % 2 == 0 ? 10.0f : -10.0f;
        gliding["band" + juce::String (band) + "_freq"] = 300.0f * (float) band;
        gliding["band" + juce::String (band) + "_channel"] = (float) (band % 3);
    }
    struct Phase
    {
        const char* what;
        Settings settings;
        int solo;
    };
    // All phases run on one processor and name only what they change, so the gains and auto gain
    // of the first are still in force when a band is soloed. The solo index counts from 0.
    const Phase phases[] = {
        { "every band gliding with auto gain", gliding, -1 },
        { "a band soloed", { { "band4_q", 5.0f } }, 3 },
        { "another solo, analog, mono", { { "analog", 1.0f }, { "monitor", 1.0f } }, 1 },
        { "delta, types changed",
          { { "monitor", 2.0f }, { "band2_type", 4.0f }, { "band6_type", 5.0f } },
          -1 },
        { "bypass", { { "bypass", 1.0f } }, -1 },
        { "back from bypass, auto gain off", { { "bypass", 0.0f }, { "autoGain", 0.0f } }, -1 },
    };
    auto buffer = noise (2, 512);
    juce::MidiBuffer midi;
    for (const auto& phase : phases)
    {
        // Stays outside the counting scope: setting parameters is not the processing under test
        // and may allocate.
        apply (eq, phase.settings);
        eq.soloBand() = phase.solo;
        CountingScope scope;
        // 8 blocks of 512 samples last about 85 ms at 48 kHz, so the count takes in the start of a
        // change and what follows it.
        for (int block = 0; block < 8; ++block)
            eq.processBlock (buffer, midi);
        EXPECT_EQ (scope.counts().allocations, 0) << phase.what;
        EXPECT_EQ (scope.counts().locks, 0) << phase.what;
    }

    // After a state restore, too.
    juce::MemoryBlock state;
    // Saving and restoring are left out of the count; the scope below opens after both and covers
    // the blocks that take up the restored state.
    eq.getStateInformation (state);
    eq.setStateInformation (state.getData(), (int) state.getSize());
    {
        CountingScope scope;
        for (int block = 0; block < 4; ++block)
            eq.processBlock (buffer, midi);
        EXPECT_EQ (scope.counts().allocations, 0) << "after a state restore";
    }

    // A counter that sees nothing would report zero everywhere, so the zeros above mean something
    // only if this passes.
    corvane::testing::expectTheCounterSeesAllocationsAndLocks();
}
} // namespace
} // namespace corvane::eq::testing
