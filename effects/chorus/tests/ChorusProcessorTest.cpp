/*
 * Drives Processor directly, without a host: parameters are set in plain units, the processor is
 * prepared, buffers are rendered in blocks of a chosen size, and the result is compared with
 * figures worked out by hand, with a second modulator or with recordings. The order of the calls
 * is part of many tests. A bypass set before prepareToPlay is in force from the first sample,
 * while one set afterwards starts a fade.
 */
#include "effects/chorus/ChorusProcessor.h"
#include "effects/chorus/ChorusParameters.h"
#include "testing/OutputRecordings.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

namespace corvane::chorus
{
namespace
{
using corvane::testing::renderInBlocks;
using corvane::testing::setPlain;
// Several tests below use sample indices that follow from this rate, such as 480 samples for a 10
// ms fade, so changing it means working those out again.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Both channels carry the same signal. The frequency is true at 48 kHz only: in a processor
// prepared at 192 kHz, a sine asked for at 300 Hz counts as 1200 Hz.
juce::AudioBuffer<float> sine (int length, double frequency = 1000.0)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
    return buffer;
}

juce::AudioBuffer<float> steady (int length, float level)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, length);
    return buffer;
}

TEST (ChorusProcessor, AtTheDefaultsHalfTheOutputIsTheThreeVoiceChorusAndMixZeroIsTheInput)
{
    const auto input = sine (4096);
    Processor chorus;
    chorus.prepareToPlay (sampleRate, blockSize);
    auto output = input;
    renderInBlocks (chorus, output, blockSize);

    // The chorus alone: the same modulator fully wet.
    dsp::TempoModulator wetOnly;
    // Starting from the processor's own settings leaves mix as the only difference between the two
    // modulators, so their voices move alike and can be compared sample by sample.
    auto settings = chorus.readSettings();
    EXPECT_EQ (settings.voices, 3);
    settings.mix = 1.0;
    wetOnly.setParameters (settings);
    wetOnly.prepare (sampleRate);
    auto wet = input;
    // The whole buffer goes through in one call, while the processor had it in blocks of 512, so a
    // match also requires that block boundaries leave no trace in the output.
    wetOnly.processStereo (wet.getWritePointer (0), wet.getWritePointer (1), wet.getNumSamples());
    double difference = 0.0, wetEnergy = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            // The default mix of 50 % weighs both halves equally: an input of 0.8 and a wet sample
            // of 0.2 must give 0.5.
            const double expected = 0.5 * input.getSample (c, i) + 0.5 * wet.getSample (c, i);
            difference = std::max (difference, std::abs (output.getSample (c, i) - expected));
            // Guards the comparison above: if the wet signal were just the input, 0.5x + 0.5x = x
            // would hold without any chorus at work.
            wetEnergy += std::abs (wet.getSample (c, i) - input.getSample (c, i));
        }
    EXPECT_LT (difference, 1e-5);
    EXPECT_GT (wetEnergy, 100.0) << "the chorus differs from its input";

    Processor dry;
    setPlain (dry, ids::mix, 0.0f);
    dry.prepareToPlay (sampleRate, blockSize);
    auto passed = input;
    renderInBlocks (dry, passed, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (passed.getSample (c, i), input.getSample (c, i), 1e-6f) << i;
}

/** The first sample of the buffer from which every sample equals value, or -1. */
int settlesAt (const juce::AudioBuffer<float>& buffer, float value)
{
    // A mismatch throws away the run found so far, so a value touched in passing does not count:
    // 1, 0.9, 1, 1 settles at index 2 for the value 1. The comparison is exact and looks at the
    // first channel only; an empty buffer gives -1.
    int first = -1;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (0, i) != value)
            first = -1;
        else if (first < 0)
            first = i;
    return first;
}

TEST (ChorusProcessor, BypassFadesOverExactlyTenMillisecondsBothWays)
{
    // A steady input through the lines comes out at the output gain alone, so the fade is a ramp
    // between two known levels.
    const float wetLevel = std::pow (10.0f, -6.0f / 20.0f);
    const struct
    {
        const char* what;
        bool parameter;
    } cases[] = { { "the bypass parameter", true }, { "the host's bypassed call", false } };
    for (const auto& c : cases)
    {
        Processor chorus;
        setPlain (chorus, ids::output, -6.0f);
        setPlain (chorus, ids::mix, 100.0f);
        chorus.prepareToPlay (sampleRate, blockSize);
        // Four blocks are 2048 samples, far more than the default 12 ms delay plus 3 ms depth,
        // which is 720 samples. By the end the lines hold nothing but the steady level, and the
        // output stands at the gain of -6 dB, about 0.501.
        auto warm = steady (4 * blockSize, 1.0f);
        renderInBlocks (chorus, warm, blockSize);
        ASSERT_NEAR (warm.getSample (0, warm.getNumSamples() - 1), wetLevel, 1e-5f) << c.what;

        if (c.parameter)
            setPlain (chorus, ids::bypass, 1.0f);
        auto fading = steady (2 * blockSize, 1.0f);
        // The last argument makes these the host's bypassed calls in the second case, where the
        // bypass parameter stays off.
        renderInBlocks (chorus, fading, blockSize, !c.parameter);
        // 10 ms are 480 samples, so the ramp reaches the dry level exactly on index 479. One
        // sample sooner or later fails.
        EXPECT_EQ (settlesAt (fading, 1.0f), 479) << c.what;
        // Index 239 is the 240th step of 480, halfway between 0.501 and 1, so about 0.751.
        EXPECT_NEAR (fading.getSample (0, 239), 1.0f + (wetLevel - 1.0f) * 240.0f / 480.0f, 1e-4f) << c.what;

        // In the second case this changes nothing; the way back starts there because the calls are
        // ordinary ones again.
        setPlain (chorus, ids::bypass, 0.0f);
        auto back = steady (2 * blockSize, 1.0f);
        renderInBlocks (chorus, back, blockSize);
        EXPECT_NEAR (back.getSample (0, 478), wetLevel, 0.01f) << c.what;
        // At index 478 the ramp has done 479 of its 480 steps and is still about 0.001 from the
        // wet level. Requiring a visible last step shows that the fade does not end early.
        EXPECT_GT (std::abs (back.getSample (0, 478) - back.getSample (0, 479)), 1e-6f) << c.what;
        EXPECT_NEAR (back.getSample (0, 479), wetLevel, 1e-5f) << c.what;
        EXPECT_NEAR (back.getSample (0, 2 * blockSize - 1), wetLevel, 1e-5f) << c.what;
    }
}

TEST (ChorusProcessor, APrepareWhileBypassedStartsAtTheDryInput)
{
    Processor chorus;
    setPlain (chorus, ids::output, -12.0f);
    // Set before the prepare, so no fade may run. With the output at -12 dB, even a trace of the
    // processed path would break the exact comparison below.
    setPlain (chorus, ids::bypass, 1.0f);
    chorus.prepareToPlay (sampleRate, blockSize);
    const auto input = sine (blockSize);
    auto output = input;
    renderInBlocks (chorus, output, blockSize);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << i;
}

TEST (ChorusProcessor, TheTailFollowsTheFeedbackDelayAndDepth)
{
    const struct
    {
        float feedback, delay, depth;
        double tail;
    } cases[] = {
        { 0.0f, 12.0f, 3.0f, 0.04 },    { 0.5f, 30.0f, 10.0f, 0.12 }, { 95.0f, 30.0f, 10.0f, 5.44 },
        { -95.0f, 30.0f, 10.0f, 5.44 }, { 50.0f, 12.0f, 3.0f, 0.19 }, { 95.0f, 1.0f, 0.0f, 0.175 },
    };
    for (const auto& c : cases)
    {
        Processor chorus;
        setPlain (chorus, ids::feedback, c.feedback);
        setPlain (chorus, ids::delay, c.delay);
        setPlain (chorus, ids::depth, c.depth);
        // Read without a prepare, so the tail has to come from the parameters alone.
        const auto tail = chorus.getTailLengthSeconds();
        EXPECT_NEAR (tail, c.tail, 1e-6) << c.feedback << " " << c.delay << " " << c.depth;
        EXPECT_LE (tail, 20.0);
    }
}

/** A host transport with or without a tempo. */
struct TestPlayHead : juce::AudioPlayHead
{
    std::optional<double> bpm;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // Without a value the position is still returned but its tempo is empty, which is a
        // different case from having no play head.
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

TEST (ChorusProcessor, SyncedTheLfoFollowsTheHostTempoElse120Bpm)
{
    const struct
    {
        std::optional<double> hostBpm;
        bool sync;
        // The synced rates use the default division of one beat: 90 / 60 = 1.5 Hz and 120 / 60 = 2
        // Hz. Unsynced, the tempo stays at 120 even though the host reports 90, and the LFO runs
        // at the default rate of 0.6 Hz.
        double bpm, lfoHz;
    } cases[] = {
        { 90.0, true, 90.0, 1.5 },
        { std::nullopt, true, 120.0, 2.0 },
        { 90.0, false, 120.0, 0.6 },
    };
    for (const auto& c : cases)
    {
        Processor chorus;
        setPlain (chorus, ids::sync, c.sync ? 1.0f : 0.0f);
        TestPlayHead head;
        head.bpm = c.hostBpm;
        chorus.setPlayHead (&head);
        chorus.prepareToPlay (sampleRate, blockSize);
        auto buffer = sine (blockSize);
        // JUCE allows the host position to be asked for only while a block is being processed, so
        // one is rendered before the settings are read.
        renderInBlocks (chorus, buffer, blockSize);
        const auto& s = chorus.modulator().settings();
        EXPECT_EQ (s.sync, c.sync);
        EXPECT_EQ (s.tempoBpm, c.bpm);
        const double hz =
            s.sync ? s.tempoBpm / (dsp::TempoModulator::divisionBeats[s.division] * 60.0) : s.rate;
        EXPECT_NEAR (hz, c.lfoHz, 1e-6);
        // The play head is declared after the processor and is destroyed first, so the pointer is
        // cleared while it is still good.
        chorus.setPlayHead (nullptr);
    }
}

TEST (ChorusProcessor, MetersShowEachChannelsPeakAndSilenceAtTheFloor)
{
    Processor chorus;
    setPlain (chorus, ids::mix, 0.0f);
    chorus.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    buffer.setSample (0, 100, 0.5f);
    buffer.setSample (1, 200, -0.1f);
    renderInBlocks (chorus, buffer, blockSize);
    // With mix at 0 the output is the input, so the peaks are known: 20 * log10 (0.5) = -6.02 dB,
    // and -0.1 counts by its magnitude, giving -20 dB.
    EXPECT_NEAR (chorus.meterLeft(), -6.0206f, 1e-3f);
    EXPECT_NEAR (chorus.meterRight(), -20.0f, 1e-3f);

    // One channel shows on both meters.
    juce::AudioBuffer<float> mono (1, blockSize);
    mono.clear();
    mono.setSample (0, 10, 0.25f);
    renderInBlocks (chorus, mono, blockSize);
    EXPECT_NEAR (chorus.meterLeft(), -12.0412f, 1e-3f);
    EXPECT_EQ (chorus.meterRight(), chorus.meterLeft());

    auto silent = steady (blockSize, 0.0f);
    renderInBlocks (chorus, silent, blockSize);
    // Silence reads as a finite floor instead of minus infinity, and it is reached within a single
    // block, so the meter has no slow fall.
    EXPECT_EQ (chorus.meterLeft(), -120.0f);
    EXPECT_EQ (chorus.meterRight(), -120.0f);
}

TEST (ChorusProcessor, ABlockLongerThanPreparedIsFadedInPiecesLikeShortBlocks)
{
    const auto input = sine (3000, 440.0);
    juce::AudioBuffer<float> outputs[2];
    for (int run = 0; run < 2; ++run)
    {
        Processor chorus;
        setPlain (chorus, ids::feedback, 40.0f);
        chorus.prepareToPlay (sampleRate, 64);
        // Set after the prepare, so both runs contain the fade. Its 480 samples are 7.5 blocks of
        // 64, which makes it end inside a block in the first run.
        setPlain (chorus, ids::bypass, 1.0f);
        outputs[run] = input;
        // The second run hands over all 3000 samples in one call to a processor prepared for 64.
        // The results must be equal to the bit.
        renderInBlocks (chorus, outputs[run], run == 0 ? 64 : 3000);
    }
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (outputs[0].getSample (0, i), outputs[1].getSample (0, i)) << i;
}

TEST (ChorusProcessor, BeforePrepareTheAudioPassesAndAnyRateIsProcessed)
{
    {
        Processor chorus;
        const auto input = sine (blockSize);
        auto output = input;
        renderInBlocks (chorus, output, blockSize);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << i;
    }
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        Processor chorus;
        setPlain (chorus, ids::feedback, 90.0f);
        chorus.prepareToPlay (rate, 256);
        chorus.prepareToPlay (rate, 1024); // again, another size
        auto buffer = sine (4096, 300.0);
        // Blocks of 1000 fit the second prepare but not the first one's 256, so the later size has
        // to be the one in force.
        renderInBlocks (chorus, buffer, 1000);
        EXPECT_EQ (chorus.modulator().sampleRate(), rate);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (1, i))) << rate << " at " << i;
        // Silence would pass the finite check, so some level is required as well.
        EXPECT_GT (buffer.getMagnitude (0, 0, 4096), 0.1f) << rate;
    }
}

TEST (ChorusProcessor, MetersReadOnAnotherThreadAreAlwaysAValueABlockWrote)
{
    Processor chorus;
    setPlain (chorus, ids::mix, 0.0f);
    chorus.prepareToPlay (sampleRate, 64);
    auto loud = steady (64, 0.5f), quiet = steady (64, 0.1f);
    // These are the readings for the two block levels, plus the floor, which the reader may see
    // before the first block is done.
    const float levels[] = { 20.0f * std::log10 (0.5f), -20.0f, -120.0f };
    std::atomic<bool> done { false };
    std::atomic<int> strange { 0 }, reads { 0 };
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                for (const float value : { chorus.meterLeft(), chorus.meterRight() })
                    if (std::none_of (std::begin (levels), std::end (levels),
                                      [value] (float l) { return std::abs (value - l) < 1e-4f; }))
                        ++strange;
                ++reads;
            }
        });
    juce::MidiBuffer midi;
    // Runs on past 4000 blocks until the reader has made 100 passes; otherwise a thread that
    // started late could leave the test with nothing observed.
    for (int b = 0; b < 4000 || reads.load() < 100; ++b)
    {
        auto& buffer = b % 2 == 0 ? loud : quiet;
        // Refilled each time because processBlock writes its output over the input.
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), b % 2 == 0 ? 0.5f : 0.1f, 64);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), b % 2 == 0 ? 0.5f : 0.1f, 64);
        chorus.processBlock (buffer, midi);
    }
    // Has to come before the join, which would otherwise wait for ever. A fatal assertion between
    // starting the thread and joining it would leave it joinable and end the whole program.
    done = true;
    reader.join();
    EXPECT_EQ (strange.load(), 0);
}

// Recorded before the modulator's shelves and peak moved onto the shared designs.
TEST (ChorusProcessor, OutputAndSavedStatesStayWithTheRecordings)
{
    // The second case moves all three EQ bands away from their default of 0 dB, so the recordings
    // also cover filters that really shape the sound.
    testing::expectOutputsAndStatesMatchRecordings<Processor> (
        __FILE__, "chorus-",
        { { "defaults", {} }, { "eq", { { "eqLow", 6.0f }, { "eqMid", -4.0f }, { "eqHigh", 8.0f } } } });
}
} // namespace
} // namespace corvane::chorus
