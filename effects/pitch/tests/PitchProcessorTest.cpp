/*
 * Tests the whole processor: parameters go in through setPlain(), blocks are rendered, and
 * samples, latency and published values are checked. A range set before prepareToPlay() takes
 * effect there, while one set during playback is only requested by a block and carried out by a
 * timer, so those tests pump the message loop with waitFor(). Many checks rest on the default
 * range, whose latency is 1456 samples: uncorrected sound must come out as the input that many
 * samples later. Others compare against a reference render, a spectrum, an external pitch tool or
 * stored recordings.
 */
#include "effects/pitch/PitchProcessor.h"

#include "dsp/pitch/tests/PitchSignals.h"
#include "effects/pitch/PitchParameters.h"
#include "effects/pitch/tests/PitchMeasure.h"
#include "testing/AllocationCounter.h"
#include "testing/OutputRecordings.h"
#include "testing/ProcessorBlocks.h"
#include "testing/ReferenceTools.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
namespace ids = corvane::pitch::ids;
using corvane::testing::renderInBlocks;
using corvane::testing::setPlain;

constexpr double rate = 48000.0;

juce::AudioBuffer<float> stereoOf (const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (2, (int) samples.size());
    for (int channel = 0; channel < 2; ++channel)
        buffer.copyFrom (channel, 0, samples.data(), (int) samples.size());
    return buffer;
}

// The length is cut to whole samples; 0.25 s is 12000. The tone is generated for 48 kHz even where
// a test prepares the processor with another rate.
juce::AudioBuffer<float> toneBuffer (double hz, double seconds)
{
    return stereoOf (corvane::dsp::pitch_test::sawtooth (rate / hz, (std::size_t) (seconds * rate)));
}

/** Every output sample equals the input `latency` samples earlier (silence before it). */
void expectDelayedExactly (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                           int latency, int from = 0)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = from; i < output.getNumSamples(); ++i)
        {
            // The delay line starts out empty, so the first latency samples are compared with
            // zero, unless from skips them.
            const float expected = i >= latency ? input.getSample (channel, i - latency) : 0.0f;
            ASSERT_EQ (output.getSample (channel, i), expected) << "channel " << channel << " sample " << i;
        }
}

/** Pumps the message loop until `done` holds, for at most ten seconds. */
template <typename Condition>
bool waitFor (Condition&& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (!done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Asked once more, so a condition met during the last pump still counts.
    return done();
}

TEST (PitchProcessor, NoteTextsNameTheClassAndOctave)
{
    PitchProcessor pitch;
    auto* note = pitch.parameterState().getParameter (ids::note);
    // Octaves start at C, with note 60 as C4: 70 / 12 is 5 with remainder 10, which gives A# in
    // octave 5 - 1. The loop also parses each text back, so name and value must map both ways.
    const std::pair<float, const char*> cases[] = {
        { 60.0f, "C4" }, { 57.0f, "A3" }, { 24.0f, "C1" }, { 96.0f, "C7" }, { 70.0f, "A#4" }
    };
    for (const auto& [value, text] : cases)
    {
        EXPECT_EQ (note->getText (note->convertTo0to1 (value), 8), text);
        EXPECT_EQ (note->convertFrom0to1 (note->getValueForText (text)), value) << text;
    }
    // -1 is the value the corrector reports when it has no target note.
    EXPECT_EQ (corvane::pitch::noteName (-1), "--");
    EXPECT_EQ (corvane::pitch::rangeNames()[3], "Baritone (95 Hz)");
}

TEST (PitchProcessor, TheReportedLatencyFollowsTheVoiceRange)
{
    const int expected[] = { 724, 944, 1164, 1456, 2097 };
    for (int range = 0; range < corvane::pitch::rangeCount; ++range)
    {
        // A new processor per range, with the range set before prepareToPlay(), so no timer is
        // involved.
        PitchProcessor pitch;
        setPlain (pitch, ids::range, (float) range);
        pitch.prepareToPlay (rate, 512);
        EXPECT_EQ (pitch.getLatencySamples(), expected[range]);
    }
}

TEST (PitchProcessor, ARangeChangeWhilePlayingIsPreparedByTheTimer)
{
    PitchProcessor pitch;
    pitch.prepareToPlay (rate, 512);
    ASSERT_EQ (pitch.getLatencySamples(), 1456);
    setPlain (pitch, ids::range, 4.0f);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    block.clear();
    // This block is where the change gets noticed. No messages are pumped before the next check,
    // so the old latency must still stand there.
    pitch.processBlock (block, midi);
    EXPECT_EQ (pitch.getLatencySamples(), 1456) << "the audio thread only asks";
    EXPECT_TRUE (waitFor ([&] { return pitch.getLatencySamples() == 2097; }));
    EXPECT_EQ (pitch.preparedRange(), 4);
}

TEST (PitchProcessor, BlocksPlayedWhileTheTimerRebuildsForARangeStayFinite)
{
    // The audio thread keeps playing, a NaN in every block, while the timer prepares the corrector
    // for each new range; the blocks that pass it by must not carry the NaN out of the line.
    PitchProcessor pitch;
    pitch.prepareToPlay (rate, 512);
    // The stop request and the count cross between the two threads, so both are atomic.
    std::atomic<bool> stop { false };
    std::atomic<int> nonFinite { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> block (2, 512);
            juce::MidiBuffer midi;
            juce::Random random (7);
            while (!stop.load())
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 512; ++i)
                        block.setSample (channel, i,
                                         i == 2 ? std::numeric_limits<float>::quiet_NaN()
                                                : random.nextFloat() * 2.0f - 1.0f);
                pitch.processBlock (block, midi);
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 512; ++i)
                        if (!std::isfinite (block.getSample (channel, i)))
                            ++nonFinite;
            }
        });
    // Playback starts on range 3 and no range follows itself, so each step forces a rebuild.
    for (const int range : { 4, 0, 3, 1, 2 })
    {
        setPlain (pitch, ids::range, (float) range);
        // EXPECT rather than ASSERT: returning early would destroy a thread not yet joined, which
        // terminates the program.
        EXPECT_TRUE (waitFor ([&] { return pitch.preparedRange() == range; })) << range;
    }
    stop.store (true);
    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
}

TEST (PitchProcessor, ExactPathsGiveTheInputDelayedByTheLatency)
{
    struct Case
    {
        const char* name;
        float mix, assist;
        bool bypassed;
        // First sample that has to match exactly. For assist off it is the latency plus 480
        // samples, the 10 ms fade at 48 kHz.
        int exactFrom;
    };
    const Case cases[] = {
        { "mix 0", 0.0f, 1.0f, false, 0 },
        { "host bypass", 100.0f, 1.0f, true, 0 },
        // The fade takes 10 ms; once it has run the path is exact.
        { "assist off", 100.0f, 0.0f, false, 1456 + 480 },
    };
    const auto input = toneBuffer (450.0, 0.5);
    for (const auto& c : cases)
    {
        PitchProcessor pitch;
        pitch.prepareToPlay (rate, 512);
        setPlain (pitch, ids::mix, c.mix);
        setPlain (pitch, ids::assist, c.assist);
        auto output = input;
        if (c.assist < 0.5f)
        {
            // Assist was on when playback started, so it fades out.
            setPlain (pitch, ids::assist, 1.0f);
            pitch.prepareToPlay (rate, 512);
            setPlain (pitch, ids::assist, 0.0f);
        }
        renderInBlocks (pitch, output, 512, c.bypassed);
        SCOPED_TRACE (c.name);
        expectDelayedExactly (input, output, 1456, c.exactFrom);
    }
}

TEST (PitchProcessor, LeavingBypassReplaysNothingFromBeforeIt)
{
    PitchProcessor pitch;
    pitch.prepareToPlay (rate, 512);
    auto loud = toneBuffer (450.0, 0.25);
    renderInBlocks (pitch, loud, 512);
    juce::AudioBuffer<float> silence (2, 4096);
    silence.clear();
    // 4096 bypassed samples are more than the latency, so the delayed tone has run out by the end.
    // What remains to be caught is old sound still held in the corrector.
    renderInBlocks (pitch, silence, 512, true);
    // Rendering works in place, so the buffer now holds the tone's tail and has to be cleared
    // before it serves as silence again.
    silence.clear();
    renderInBlocks (pitch, silence, 512);
    EXPECT_EQ (silence.getMagnitude (0, 0, silence.getNumSamples()), 0.0f);
    EXPECT_EQ (silence.getMagnitude (1, 0, silence.getNumSamples()), 0.0f);
}

TEST (PitchProcessor, ABypassedSilentBlockStillPlaysTheDelayedTail)
{
    PitchProcessor pitch;
    pitch.prepareToPlay (rate, 512);
    auto tone = toneBuffer (450.0, 4096.0 / rate);
    const auto input = tone;
    renderInBlocks (pitch, tone, 512, true);
    // A host hands over a block it marked silent: the last 1456 samples of the tone are still due.
    juce::AudioBuffer<float> silent (2, 2048);
    silent.clear();
    juce::MidiBuffer midi;
    // One call of 2048 samples, four times the prepared block. Its first 1456 outputs are input
    // samples 2640 to 4095; skipping the work because the input is silent would lose them.
    pitch.processBlockBypassed (silent, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 1456; ++i)
            ASSERT_EQ (silent.getSample (channel, i), input.getSample (channel, 4096 - 1456 + i)) << i;
}

TEST (PitchProcessor, AnyBlockLengthGivesTheOutputOfOneLongBlock)
{
    auto input = toneBuffer (450.0, 0.25);
    const auto later = toneBuffer (190.0, 0.25);
    juce::AudioBuffer<float> joined (2, input.getNumSamples() * 2);
    for (int channel = 0; channel < 2; ++channel)
    {
        // The tone drops from 450 to 190 Hz at sample 12000, so the correction has to follow a new
        // pitch mid-render, and the result must not depend on where the blocks end.
        joined.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());
        joined.copyFrom (channel, input.getNumSamples(), later, channel, 0, later.getNumSamples());
    }
    auto expected = joined;
    {
        PitchProcessor pitch;
        pitch.prepareToPlay (rate, 512);
        // A single block of 24000 samples, although 512 were announced.
        renderInBlocks (pitch, expected, expected.getNumSamples());
    }
    for (const int block : { 1, 127, 128, 129, 4096 })
    {
        PitchProcessor pitch;
        pitch.prepareToPlay (rate, 512);
        auto output = joined;
        renderInBlocks (pitch, output, block);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i))
                    << "block " << block << " channel " << channel << " sample " << i;
    }
}

TEST (PitchProcessor, MasterGainRampsLinearlyAcrossOneBlock)
{
    struct Case
    {
        float fromDb, toDb;
    };
    const Case cases[] = { { -24.0f, 24.0f }, { 24.0f, -24.0f }, { 0.0f, 0.0f }, { 6.0f, 6.0f } };
    for (const auto& c : cases)
    {
        PitchProcessor pitch;
        setPlain (pitch, ids::mix, 0.0f);
        setPlain (pitch, ids::masterGain, c.fromDb);
        pitch.prepareToPlay (rate, 512);
        // 0.1 s is 4800 samples, longer than the latency, so the delay line holds tone and the
        // starting gain has settled before it is changed.
        auto settle = toneBuffer (450.0, 0.1);
        renderInBlocks (pitch, settle, 512);
        setPlain (pitch, ids::masterGain, c.toDb);
        // Two blocks of the tone: the first ramps, the second holds the new gain.
        const auto input = toneBuffer (450.0, 0.2);
        auto output = input;
        const juce::AudioBuffer<float> dry = [&]
        {
            PitchProcessor reference;
            setPlain (reference, ids::mix, 0.0f);
            reference.prepareToPlay (rate, 512);
            auto both = settle;
            // settle was overwritten by its render, so the same tone is made anew. The reference
            // goes through the same history and therefore has the same samples in its delay line,
            // at 0 dB.
            both.makeCopyOf (toneBuffer (450.0, 0.1));
            renderInBlocks (reference, both, 512);
            auto rest = input;
            renderInBlocks (reference, rest, 512);
            return rest;
        }();
        renderInBlocks (pitch, output, 512);
        const float from = std::pow (10.0f, c.fromDb / 20.0f), to = std::pow (10.0f, c.toDb / 20.0f);
        for (int i = 0; i < 1024; ++i)
        {
            // i + 1 makes the ramp move on the first sample and arrive on the last: from -24 dB
            // (0.063) to 24 dB (15.849), sample 0 has 0.094 and sample 511 has 15.849.
            const float gain = i < 512 ? from + (to - from) * (float) (i + 1) / 512.0f : to;
            const float expected =
                c.fromDb == 0.0f && c.toDb == 0.0f ? dry.getSample (0, i) : dry.getSample (0, i) * gain;
            ASSERT_EQ (output.getSample (0, i), expected) << c.fromDb << " to " << c.toDb << " sample " << i;
        }
    }
}

TEST (PitchProcessor, AMonoInputFeedsBothMeters)
{
    PitchProcessor pitch;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (pitch.setBusesLayout (mono));
    setPlain (pitch, ids::mix, 0.0f);
    // One block of 4096 samples reaches past the latency, so the meter sees signal in the first
    // call.
    pitch.prepareToPlay (rate, 4096);
    juce::AudioBuffer<float> block (1, 4096);
    // Alternating 0.5 and 0.25 tells peak from RMS: the peak is -6.0 dB, while the RMS would read
    // -8.1 dB.
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, i % 2 == 0 ? 0.5f : 0.25f);
    juce::MidiBuffer midi;
    pitch.processBlock (block, midi);
    EXPECT_NEAR (pitch.outputLevelDb[0].load(), 20.0f * std::log10 (0.5f), 0.1f);
    EXPECT_EQ (pitch.outputLevelDb[1].load(), pitch.outputLevelDb[0].load());
}

TEST (PitchProcessor, UnusableHostRatesPrepareAsTheNearestUsableOne)
{
    // Finite rates are limited to 8000 to 384000 Hz, so zero and negative ones become 8000. NaN
    // and infinity both become 48000.
    const std::pair<double, double> cases[] = { { 0.0, 8000.0 },
                                                { std::numeric_limits<double>::quiet_NaN(), 48000.0 },
                                                { 1.0e6, 384000.0 },
                                                { -44100.0, 8000.0 },
                                                { std::numeric_limits<double>::infinity(), 48000.0 } };
    for (const auto& [hostRate, used] : cases)
    {
        PitchProcessor pitch;
        EXPECT_NO_THROW (pitch.prepareToPlay (hostRate, 512)) << hostRate;
        EXPECT_EQ (pitch.preparedRate(), used) << hostRate;
        EXPECT_EQ (pitch.engine().settings().sampleRate, used) << hostRate;
        EXPECT_GT (pitch.getLatencySamples(), 0);
        auto block = toneBuffer (300.0, 0.05);
        renderInBlocks (pitch, block, 512);
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
    }
}

TEST (PitchProcessor, ASharpToneIsPulledToA440ByTheDefaults)
{
    PitchProcessor pitch;
    pitch.prepareToPlay (rate, 512);
    auto output = toneBuffer (450.0, 2.0);
    renderInBlocks (pitch, output, 512);
    EXPECT_EQ (pitch.targetNote.load(), 69);
    EXPECT_TRUE (pitch.voiced.load());
    // After the latency and one second of settling; grains sit on whole samples.
    const int from = 1456 + 48000;
    const auto* settled = output.getReadPointer (0) + from;
    EXPECT_NEAR (corvane::pitch::test::peakFrequency (settled, 24000, rate, 440.0), 440.0, 1.0);

    const auto folder = juce::File::createTempFile ("pitch-aubio");
    folder.createDirectory();
    const auto file = folder.getChildFile ("corrected.wav");
    {
        // The inner scope destroys the writer before the tool runs, so the file is complete on
        // disk. The writer takes over the stream and closes it with itself.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromFloatArrays (&settled, 1, output.getNumSamples() - from);
    }
    const auto lines = juce::StringArray::fromLines (juce::String (
        corvane::testing::runTool ({ "aubiopitch", "-p", "yin", "-u", "Hz", "-i", file.getFullPathName() })));
    std::vector<double> readings;
    // The frequency is what follows the first space of a line; lines without a positive one are
    // dropped.
    for (const auto& line : lines)
        if (const auto hz = line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue(); hz > 0.0)
            readings.push_back (hz);
    // Removed before the assertions, so a failure from here on leaves no folder behind.
    folder.deleteRecursively();
    ASSERT_GT (readings.size(), 10u);
    std::sort (readings.begin(), readings.end());
    // The median keeps a few stray readings, such as octave errors, from moving the result.
    EXPECT_NEAR (readings[readings.size() / 2], 440.0, 1.0);
}

TEST (PitchProcessor, ProcessingAllocatesNothingInAnyMode)
{
    PitchProcessor pitch;
    pitch.prepareToPlay (rate, 512);
    auto block = toneBuffer (450.0, 512.0 / rate);
    juce::MidiBuffer midi;
    const std::vector<std::pair<const char*, float>> phases = {
        { ids::mode, 1.0f },        { ids::scale, 5.0f }, { ids::assist, 0.0f }, { ids::assist, 1.0f },
        { ids::masterGain, 12.0f }, { ids::range, 0.0f }, { ids::mix, 30.0f },   { ids::retune, 0.0f },
    };
    corvane::testing::Counts total;
    // Only body() is counted and added to the total; the setPlain() calls stay outside.
    const auto count = [&] (auto&& body)
    {
        const corvane::testing::CountingScope scope;
        body();
        total.allocations += scope.counts().allocations;
        total.locks += scope.counts().locks;
    };
    // Settings add up from phase to phase. The range step only requests a rebuild, since no
    // messages are pumped here. Four normal blocks and a bypassed one follow each change, so going
    // into bypass and coming back out are covered too.
    for (const auto& [id, value] : phases)
    {
        setPlain (pitch, id, value);
        count (
            [&]
            {
                for (int round = 0; round < 4; ++round)
                    pitch.processBlock (block, midi);
                pitch.processBlockBypassed (block, midi);
            });
    }
    count ([&] { pitch.reset(); });
    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.locks, 0);
}
// What the correction gave before its analysis was made faster: the sweep is tracked and re-pitched
// for half a second, past the longest latency.
TEST (PitchProcessor, OutputStaysWithTheRecordings)
{
    // A negative range leaves the default in place. Bass has the longest latency, 2097 samples,
    // well within the 24000 rendered.
    const struct
    {
        const char* name;
        float range;
    } cases[] = { { "defaults", -1.0f }, { "bass", 4.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PitchProcessor pitch;
        if (c.range >= 0.0f)
            setPlain (pitch, ids::range, c.range);
        corvane::testing::expectMatchesRecording (corvane::testing::renderStimulus (pitch, {}, 24000),
                                                  __FILE__, std::string ("pitch-") + c.name);
    }
}
} // namespace
