/*
 * Drives the whole compressor processor through its public calls and checks sound, meters, latency
 * and the settings its engine receives. Helpers set parameters, build test signals and scan the
 * output, and a typical test sets parameters, prepares, runs blocks and then reads the buffer or
 * the meters. Tests build their own processors, so no state passes between them. Signals that run
 * over several blocks carry a running sample index, because a restart at each block would add
 * jumps that the code under test did not make.
 */
#include "effects/dynamics/compressor/CompressorProcessor.h"
#include "effects/dynamics/compressor/CompressorParameters.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::compressor
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Takes the value in the parameter's own units and converts it to the 0 to 1 scale that
// setValueNotifyingHost expects, so the value goes through the parameter's range. The id must
// exist in the tree, as the pointer is used without a check. Tests that need a raw value outside
// the range write to the tree's atomic instead.
void set (Processor& processor, const char* id, float plain)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** A 1 kHz sine of that amplitude on every channel, continuing from `start`. */
void fillSine (juce::AudioBuffer<float>& buffer, float amplitude, long long start = 0)
{
    // The phase comes from start + i, so a block that starts where the last one ended continues
    // the wave without a click. At 48 kHz one period is 48 samples and the crest falls exactly on
    // a sample, 12 samples in. The rate is the file's constant: a processor prepared at 192 kHz
    // sees the same samples as a 4 kHz tone.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i,
                              amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 *
                                                            (double) (start + i) / sampleRate));
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    // One NaN or infinity in any channel is enough to fail. An empty buffer passes, which the
    // block size test relies on for its size of 0.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

/** The main bus alone, stereo or mono, the key bus off. */
void useMainBus (Processor& processor, int channels)
{
    // Input and output get the same channel set. The second input bus is the key, and disabling it
    // keeps the buffer at one or two channels.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout ({ { set, juce::AudioChannelSet::disabled() }, { set } }));
}

TEST (CompressorMeters, PeaksAsTheBlockShowsThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The decibel peak follows the louder channel, while left and right are linear. For "left
    // louder" that is 20 * log10 (0.5) = -6.0206, whichever sign the sample has.
    struct Case
    {
        const char* what;
        int channels;
        std::vector<float> left, right;
        float peakDb, peakLeft, peakRight;
    };
    // Mono reports its one channel on both sides. NaN and infinity are passed over, so 0.25 is the
    // peak left in that case, or -12.0412 dB. A sample of 1e-7 would be -140 dB: the decibel meter
    // stops at -120, but the linear peak still shows 1e-7.
    const Case cases[] = {
        { "silence", 2, { 0, 0, 0 }, { 0, 0, 0 }, -120.0f, 0.0f, 0.0f },
        { "left louder", 2, { 0.5f, -0.25f }, { 0.1f, 0 }, -6.0206f, 0.5f, 0.1f },
        { "right louder", 2, { 0.1f, 0 }, { 0, -1.0f }, 0.0f, 0.1f, 1.0f },
        { "mono", 1, { 0.25f, -0.5f }, {}, -6.0206f, 0.5f, 0.5f },
        { "not finite skipped", 2, { nan, 0.25f, inf }, { -inf, nan, 0.125f }, -12.0412f, 0.25f, 0.125f },
        { "below the floor", 2, { 1e-7f }, { 0 }, -120.0f, 1e-7f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each case, so that no peak or gain from the case before can colour
        // the result.
        Processor processor;
        useMainBus (processor, c.channels);
        processor.prepareToPlay (sampleRate, blockSize);
        // The block is as long as the case's list, one to three samples, although 512 were
        // prepared.
        juce::AudioBuffer<float> buffer (c.channels, (int) c.left.size());
        for (int i = 0; i < (int) c.left.size(); ++i)
        {
            buffer.setSample (0, i, c.left[(size_t) i]);
            if (c.channels == 2)
                buffer.setSample (1, i, c.right[(size_t) i]);
        }
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        const auto& meters = processor.meters();
        EXPECT_NEAR (meters.inputPeakDb.load(), c.peakDb, 1e-3f);
        EXPECT_FLOAT_EQ (meters.inputPeakLeft.load(), c.peakLeft);
        EXPECT_FLOAT_EQ (meters.inputPeakRight.load(), c.peakRight);
        // Far below the default threshold the output is the input.
        EXPECT_NEAR (meters.outputPeakDb.load(), c.peakDb, 0.05f);
        EXPECT_TRUE (std::isfinite (meters.gainChangeDb.load()));
    }
}

TEST (CompressorKey, AnExternalKeyWithoutItsBusIsSilence)
{
    // A loud tone far above the threshold: compressing would take it down by tens of dB.
    struct Case
    {
        // The silent key has opposite effects in the two modes: a compressor sees nothing above
        // the threshold and leaves the tone alone, while a gate sees nothing to open for and
        // closes. Had the main input been used as the key, the loud tone would have given the
        // reverse, so the two bounds together show which signal was heard.
        int mode;
        float leastDb, mostDb;
    };
    for (const auto& c : { Case { dsp::CompressorEngine::compressorMode, -0.01f, 0.01f },
                           Case { dsp::CompressorEngine::gateMode, -80.01f, -40.0f } })
    {
        SCOPED_TRACE (c.mode);
        Processor processor;
        set (processor, ids::external, 1.0f);
        set (processor, ids::mode, (float) c.mode);
        set (processor, ids::threshold, -40.0f);
        set (processor, ids::ratio, 20.0f);
        processor.prepareToPlay (sampleRate, blockSize);
        // The premise of the test: the external key is switched on, yet its bus is off in the
        // default layout.
        ASSERT_FALSE (processor.getBus (true, 1)->isEnabled());
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // 40 blocks are 20480 samples, about 427 ms, which gives the gain time to settle before it
        // is measured.
        for (int block = 0; block < 40; ++block)
        {
            fillSine (buffer, 0.5f, (long long) block * blockSize);
            processor.processBlock (buffer, midi);
        }
        // The meter holds the peak of the last block. A block of 512 samples spans ten full
        // periods, so its input peak is 0.5, and dividing by that leaves the gain alone. An output
        // peak of 0.005 would read as -40 dB, the least reduction accepted from the gate.
        const float changeDb = 20.0f * std::log10 (processor.meters().outputPeakLeft.load() / 0.5f);
        EXPECT_GE (changeDb, c.leastDb);
        EXPECT_LE (changeDb, c.mostDb);
        EXPECT_GE (processor.meters().gainChangeDb.load(), -80.01f);
    }
}

/** A signal whose every sample tells where it came from, so a delay reads off exactly. */
float sampleAt (long long index)
{
    // A ramp from -0.5 to 0.499 that repeats after 1000 samples. The period is longer than the 240
    // samples of delay under test, so a wrong delay cannot pass for the right one. Indices below 0
    // give 0, the silence that comes out before the first input sample has passed through the
    // delay.
    return index < 0 ? 0.0f : (float) ((index % 1000) - 500) / 1000.0f;
}

TEST (CompressorBypass, BothBypassesGiveTheDelayedDryInputWithTheMetersRunning)
{
    // The host's bypass call and the bypass parameter must give the same result, and the parameter
    // must also win over sidechain listen.
    enum class Way
    {
        parameter,
        host,
        parameterOverListen,
    };
    for (const auto way : { Way::parameter, Way::host, Way::parameterOverListen })
    {
        SCOPED_TRACE ((int) way);
        Processor processor;
        // 5 ms at 48 kHz is 240 samples. Bypass has to keep that delay, since the host goes on
        // compensating for the reported latency.
        set (processor, ids::lookahead, 5.0f);
        set (processor, ids::threshold, -60.0f);
        set (processor, ids::ratio, 20.0f);
        // Off for the host's way, so that the dry output there can come from processBlockBypassed
        // alone.
        set (processor, ids::bypass, way == Way::host ? 0.0f : 1.0f);
        set (processor, ids::listen, way == Way::parameterOverListen ? 1.0f : 0.0f);
        set (processor, ids::sidechainHP, 5000.0f); // listening would sound very different
        processor.prepareToPlay (sampleRate, blockSize);
        ASSERT_EQ (processor.getLatencySamples(), 240);
        juce::MidiBuffer midi;
        for (long long start = 0; start < 4 * blockSize; start += blockSize)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, sampleAt (start + i));
            if (way == Way::host)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            // Compared exactly, with no tolerance: a dry path that went through any gain or filter
            // would show here. In the first block, samples 0 to 239 must be 0, and sample 240 must
            // be sampleAt (0), which is -0.5.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (buffer.getSample (c, i), sampleAt (start + i - 240)) << start + i;
        }
        // The last block covers indices 1536 to 2047. The ramp starts again at 2000 with -0.5,
        // hence a peak of 0.5.
        EXPECT_FLOAT_EQ (processor.meters().inputPeakLeft.load(), 0.5f);
        EXPECT_NEAR (processor.meters().inputPeakDb.load(), -6.02f, 0.01f);
        // The last block's output is its input 240 samples back: -0.204 to 0.307.
        EXPECT_FLOAT_EQ (processor.meters().outputPeakRight.load(), 0.307f);
    }
}

TEST (CompressorBlocks, AnyBlockSizeBeforeAndAfterPreparing)
{
    Processor processor;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> early (2, 64);
    fillSine (early, 0.5f);
    // A deep copy taken before the call, as processBlock works in place.
    const juce::AudioBuffer<float> earlyInput (early);
    processor.processBlock (early, midi); // before prepareToPlay: untouched, but measured
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (early.getSample (0, i), earlyInput.getSample (0, i));
    // 64 samples hold more than one period of the sine, so the true peak of 0.5 is among them.
    EXPECT_GT (processor.meters().inputPeakLeft.load(), 0.4f);

    set (processor, ids::lookahead, 2.0f);
    // One processor is prepared again and again, with the rate going up and then down. The latency
    // must follow each time, rounded to whole samples: 44.1 gives 44, 384 stays, and 88.2 gives
    // 88.
    for (const double rate : { 22050.0, 192000.0, 44100.0 })
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (processor.getLatencySamples(), (int) std::lround (rate * 0.002)) << rate;
        long long position = 0;
        // From an empty block to 8192 samples, 32 times the 256 that were prepared. 255, 256 and
        // 257 sit on both sides of that limit.
        for (const int size : { 0, 1, 7, 255, 256, 257, 1023, 8192 })
        {
            juce::AudioBuffer<float> buffer (2, size);
            fillSine (buffer, 0.7f, position);
            position += size;
            processor.processBlock (buffer, midi);
            EXPECT_TRUE (allFinite (buffer)) << rate << " " << size;
        }
    }
}

TEST (CompressorBlocks, NonFiniteInputLeavesNoTrace)
{
    Processor processor;
    set (processor, ids::model, 4.0f);
    set (processor, ids::lookahead, 1.0f);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, blockSize);
    fillSine (buffer, 0.5f);
    // One bad sample of each kind, in different channels. With 48 samples of lookahead both have
    // left the delay well before the second block, so anything not finite there must have stayed
    // in some other state, such as a filter or an envelope.
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    processor.processBlock (buffer, midi);
    fillSine (buffer, 0.5f, blockSize);
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_TRUE (std::isfinite (processor.meters().gainChangeDb.load()));
}

TEST (CompressorBlocks, ParametersMovedEveryBlockAtRandomStayFinite)
{
    Processor processor;
    processor.prepareToPlay (sampleRate, 128);
    // The fixed seed makes the sequence repeatable, so a failing block number can be reached
    // again.
    juce::Random random (11);
    auto& parameters = processor.getParameters();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 128);
    for (int block = 0; block < 600; ++block)
    {
        // The pick is from the processor's full list, so modes, models, switches and bypass jump
        // around as well as the continuous values.
        for (int k = 0; k < 3; ++k)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        fillSine (buffer, 0.9f, (long long) block * 128);
        processor.processBlock (buffer, midi);
        ASSERT_TRUE (allFinite (buffer)) << block;
    }
}

// Compares field by field and without tolerance, so a failure names the setting. NaN does not
// equal itself, so a NaN that got through to the engine would fail even with the same on both
// sides. A field added to the engine's parameters needs a line here, or the test below will not
// notice it.
void expectSameSettings (const dsp::CompressorEngine::Parameters& a,
                         const dsp::CompressorEngine::Parameters& b)
{
    EXPECT_EQ (a.mode, b.mode);
    EXPECT_EQ (a.model, b.model);
    EXPECT_EQ (a.detector, b.detector);
    EXPECT_EQ (a.threshold, b.threshold);
    EXPECT_EQ (a.ratio, b.ratio);
    EXPECT_EQ (a.knee, b.knee);
    EXPECT_EQ (a.attack, b.attack);
    EXPECT_EQ (a.release, b.release);
    EXPECT_EQ (a.makeup, b.makeup);
    EXPECT_EQ (a.lookahead, b.lookahead);
    EXPECT_EQ (a.sidechainHP, b.sidechainHP);
    EXPECT_EQ (a.sidechainLP, b.sidechainLP);
    EXPECT_EQ (a.bandFrequency, b.bandFrequency);
    EXPECT_EQ (a.external, b.external);
    EXPECT_EQ (a.bypass, b.bypass);
    EXPECT_EQ (a.mix, b.mix);
    EXPECT_EQ (a.output, b.output);
    EXPECT_EQ (a.stereoLink, b.stereoLink);
    EXPECT_EQ (a.slope, b.slope);
    EXPECT_EQ (a.midSide, b.midSide);
    EXPECT_EQ (a.listen, b.listen);
    EXPECT_EQ (a.upwardRange, b.upwardRange);
}

// Each step moves one raw value, as a host or the tree may leave it, on top of the steps before;
// the next block, through either slot, must hand the engine exactly the settings of the values now.
TEST (CompressorBlocks, EveryMovedValueReachesTheEngineInTheNextBlock)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Step
    {
        const char* id;
        // Stored as it is, with no snapping or limiting, which is how a NaN can get in.
        float raw;
        bool hostBypass;
    };
    // Host bypass flips only where no value moves, so every value's own step stands alone.
    const Step steps[] = {
        { ids::model, 5.0f, false },
        { ids::threshold, -30.0f, false },
        { ids::ratio, 8.0f, false },
        { ids::knee, 0.0f, false },
        { ids::attack, 1.0f, false },
        { ids::release, 500.0f, false },
        { ids::makeup, 3.0f, false },
        { ids::lookahead, 4.0f, false },
        { ids::sidechainHP, 80.0f, false },
        { ids::sidechainLP, 9000.0f, false },
        { ids::bandFrequency, 7000.0f, false },
        { ids::mode, 2.0f, false },
        { ids::detector, 1.0f, false },
        { ids::external, 1.0f, false },
        { ids::bypass, 1.0f, false },
        { ids::bypass, 0.0f, false },
        { ids::mix, 40.0f, false },
        { ids::output, -6.0f, false },
        { ids::stereoLink, 50.0f, false },
        { ids::slope, 24.0f, false },
        { ids::midSide, 1.0f, false },
        { ids::listen, 1.0f, false },
        { ids::listen, 1.0f, true },
        { ids::listen, 1.0f, false },
        { ids::threshold, nan, false },
        { ids::threshold, -12.0f, false },
        { ids::model, 0.0f, false },
    };
    Processor processor;
    processor.prepareToPlay (sampleRate, 64);
    // A second reader on the same tree, so the expected settings come from the very values the
    // processor has.
    const ParameterValues values (processor.parameterState());
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 64);
    // A few blocks run first, so the steps meet an engine that is already running with settings,
    // not one that is about to get its first.
    for (int block = 0; block < 3; ++block)
        processor.processBlock (buffer, midi);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (::testing::Message()
                      << step.id << " " << step.raw << (step.hostBypass ? " host bypass" : ""));
        // Writing the atomic directly skips the parameter object and its notifications. The
        // processor has to find the change by looking at the values themselves.
        processor.parameterState().getRawParameterValue (step.id)->store (step.raw);
        fillSine (buffer, 0.5f);
        if (step.hostBypass)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
        // The expected settings go through an engine too, so anything setParameters does to them
        // happens on both sides of the comparison.
        dsp::CompressorEngine reference;
        reference.setParameters (settingsFrom (values.read(), step.hostBypass));
        expectSameSettings (processor.engine().parameters(), reference.parameters());
    }
}

TEST (CompressorBlocks, TheBypassedSlotAllocatesNothing)
{
    Processor processor;
    set (processor, ids::lookahead, 8.0f);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, blockSize);
    // One block runs before counting starts, which keeps any work done just once at the start out
    // of the counts.
    processor.processBlock (buffer, midi);
    for (const int model : { 0, 3, 5 })
    {
        set (processor, ids::model, (float) model);
        // Opened after the parameter is set, since notifying listeners may allocate. The buffer
        // and the MIDI buffer are made outside it too. A new scope for each model keeps the counts
        // apart.
        corvane::testing::CountingScope scope;
        for (int block = 0; block < 4; ++block)
        {
            // Both slots run in turn on the same input, so going into bypass and coming back out
            // are both counted.
            fillSine (buffer, 0.5f, block * blockSize);
            processor.processBlockBypassed (buffer, midi);
            processor.processBlock (buffer, midi);
        }
        EXPECT_EQ (scope.counts().allocations, 0) << model;
    }
}
} // namespace
} // namespace corvane::compressor
