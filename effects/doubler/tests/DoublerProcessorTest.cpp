/*
 * Drives the Processor directly, without a host, and checks how it reads its parameters, what it
 * renders, what it writes to its scope and what a block costs in locks and allocations. Many tests
 * render seeded noise through two processors, or compare output with input, and demand exact
 * equality, so block sizes and the order of prepare, restore and render matter. Scope checks go
 * through lane, which puts the points of a ring buffer in order. The last two tests compare the
 * output with stored recordings.
 */
#include "effects/doubler/DoublerProcessor.h"
#include "effects/doubler/DoublerParameters.h"
#include "effects/doubler/tests/DoublerTestSupport.h"
#include "testing/AllocationCounter.h"
#include "testing/AudioThreadChecks.h"
#include "testing/OutputRecordings.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace corvane::doubler
{
namespace
{
using testing::noise;
using testing::setPlain;

void render (Processor& processor, juce::AudioBuffer<float>& buffer, int blockSize, bool bypassed = false)
{
    corvane::testing::renderInBlocks (processor, buffer, blockSize, bypassed);
}

/** The scope's lane as the editor copies it, oldest point first. */
std::vector<float> lane (const Processor& processor, int index)
{
    // The counter keeps growing past the ring's size, so the oldest point kept is number written -
    // count. With a ring of 4 and 6 points written, count is 4 and the slots are read as 2, 3, 0,
    // 1. Before the ring has filled, reading starts at slot 0.
    const auto written = processor.scopePointsWritten();
    const auto count = std::min<std::uint64_t> (written, Processor::scopePoints);
    std::vector<float> points;
    for (std::uint64_t j = 0; j < count; ++j)
        points.push_back (
            processor.scopeLane (index)[(size_t) ((j + written - count) % Processor::scopePoints)]);
    return points;
}

TEST (DoublerProcessor, ReadsTheVoiceCountFromTheChoiceIndex)
{
    Processor processor;
    // Storing into the raw value skips the parameter's own range, which lets values through that a
    // host could not set.
    auto* raw = processor.parameterState().getRawParameterValue (ids::voices);
    struct Case
    {
        float raw;
        int count;
    };
    // The index is cut down to a whole number, not rounded: 2.9 reads as index 2, four voices.
    // Values outside 0 to 3 go to the nearest end, so 7 gives eight voices and -2 gives one. NaN
    // has no nearest end and gives the default four.
    for (const auto& c :
         { Case { 0.0f, 1 }, Case { 1.0f, 2 }, Case { 2.9f, 4 }, Case { 3.0f, 8 }, Case { 7.0f, 8 },
           Case { -2.0f, 1 }, Case { std::numeric_limits<float>::quiet_NaN(), 4 } })
    {
        raw->store (c.raw);
        EXPECT_EQ (processor.readSettings().voiceCount, c.count) << c.raw;
    }
}

TEST (DoublerProcessor, ReadsTheSettingsInEngineUnits)
{
    // Percentages become fractions, so width 50 reads as 0.5 and pan -25 as -0.25, while cents,
    // Hz, dB and ms keep their numbers. Voice ids count from 1 and the array from 0, so
    // "voice3Pan" lands in voices[2].
    Processor processor;
    setPlain (processor, { { ids::width, 50.0f },
                           { ids::mix, 20.0f },
                           { ids::detune, 3.0f },
                           { ids::lowCut, 150.0f },
                           { ids::highCut, 9000.0f },
                           { ids::output, -4.5f },
                           { ids::tone, 0.0f },
                           { ids::monoCheck, 1.0f },
                           { "voice3Pan", -25.0f },
                           { "voice3Delay", 21.5f },
                           { "voice3Level", -12.0f },
                           { "voice3Enabled", 0.0f } });
    const auto s = processor.readSettings();
    EXPECT_FLOAT_EQ ((float) s.width, 0.5f);
    EXPECT_FLOAT_EQ ((float) s.mix, 0.2f);
    EXPECT_FLOAT_EQ ((float) s.detuneCents, 3.0f);
    EXPECT_FLOAT_EQ ((float) s.lowCutHz, 150.0f);
    EXPECT_FLOAT_EQ ((float) s.highCutHz, 9000.0f);
    EXPECT_FLOAT_EQ ((float) s.outputDb, -4.5f);
    EXPECT_FALSE (s.tone);
    EXPECT_TRUE (s.autoGain);
    EXPECT_TRUE (s.monoCheck);
    EXPECT_FALSE (s.voices[2].enabled);
    EXPECT_FLOAT_EQ ((float) s.voices[2].pan, -0.25f);
    EXPECT_FLOAT_EQ ((float) s.voices[2].delayMs, 21.5f);
    EXPECT_FLOAT_EQ ((float) s.voices[2].levelDb, -12.0f);
    // Voices 4 and 8 were not set above and must still show their defaults, which would catch a
    // value written to the wrong voice.
    EXPECT_TRUE (s.voices[3].enabled);
    EXPECT_FLOAT_EQ ((float) s.voices[7].pan, 0.6f);
}

TEST (DoublerProcessor, ScopeTakesAboutFourThousandPointsASecond)
{
    struct Case
    {
        double rate;
        int step;
    };
    // The step is the rate divided by 4000, to a whole number of frames: 44100 / 4000 = 11.025
    // gives 11, which is about 4009 points a second.
    for (const auto& c : { Case { 48000.0, 12 }, Case { 44100.0, 11 }, Case { 96000.0, 24 } })
    {
        SCOPED_TRACE (c.rate);
        Processor processor;
        // Before prepareToPlay the processor already answers as if it ran at 48000 Hz, where 12 *
        // 1024 / 48000 = 0.256 s, so a reader never meets a step of 0.
        EXPECT_EQ (processor.scopeStep(), 12);
        EXPECT_DOUBLE_EQ (processor.scopeWindow(), 0.256);
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.scopeStep(), c.step);
        EXPECT_DOUBLE_EQ (processor.scopeWindow(), c.step * 1024.0 / c.rate);
        auto buffer = noise (2, 1000, 1);
        render (processor, buffer, 100);
        // At 48000 Hz, 1000 / 12 gives 83 points. Starting the count afresh in each block of 100
        // frames would give only 8 a block, 80 in all, so the remainder has to carry over.
        EXPECT_EQ (processor.scopePointsWritten(), (std::uint64_t) (1000 / c.step));
        EXPECT_EQ (processor.getLatencySamples(), 0);
    }
}

TEST (DoublerProcessor, ScopePointsAreEveryStepthFrameAcrossBlocksOfAnySize)
{
    // Bypassed, each output is its input, a ramp, so a point tells which frame it came from.
    for (const double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        Processor processor;
        processor.prepareToPlay (rate, 512);
        const int step = processor.scopeStep();
        juce::MidiBuffer midi;
        int frame = 0;
        for (int i = 0; i < 40; ++i)
        {
            // The sizes include blocks shorter than a step, equal to one and longer than many. One
            // round is 593 frames, so 40 blocks make 2965.
            const int blockSize = std::array { 1, 7, 100, 11, 333, 64, 65, 12 }[(std::size_t) i % 8];
            juce::AudioBuffer<float> block (2, blockSize);
            for (int j = 0; j < blockSize; ++j)
            {
                // Dividing by a power of two keeps each ramp value exact in a float, which is why
                // the points can be compared without a tolerance. The ramp ends at 2965 / 4096 and
                // so stays below 1.
                block.setSample (0, j, (float) (frame + j + 1) / 4096.0f);
                block.setSample (1, j, -(float) (frame + j + 1) / 4096.0f);
            }
            processor.processBlockBypassed (block, midi);
            frame += blockSize;
        }
        const auto points = lane (processor, 9);
        ASSERT_EQ (processor.scopePointsWritten(), (std::uint64_t) (frame / step));
        // This is the number of points that the ring has already overwritten, 0 as long as all of
        // them still fit.
        const auto first = processor.scopePointsWritten() - points.size();
        for (std::size_t p = 0; p < points.size(); ++p)
            ASSERT_EQ (points[p], (float) ((first + p + 1) * (std::uint64_t) step) / 4096.0f) << p;
    }
}

TEST (DoublerProcessor, StereoIntoMonoWritesTheAverageAndScopesIt)
{
    Processor stereo, mono;
    auto layout = mono.getBusesLayout();
    // The layout is chosen before prepareToPlay, so the processor is prepared for the channels it
    // will really get.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (mono.setBusesLayout (layout));
    for (auto* p : { &stereo, &mono })
        p->prepareToPlay (48000.0, 256);

    // Both processors get the same noise in the same block sizes, so the only difference left is
    // the downmix. It must come after the doubling: the mono output is the mean of the two
    // finished stereo channels.
    auto reference = noise (2, 4800, 3);
    auto downmixed = reference;
    render (stereo, reference, 256);
    render (mono, downmixed, 256);
    for (int i = 0; i < reference.getNumSamples(); ++i)
        ASSERT_FLOAT_EQ (downmixed.getSample (0, i),
                         (reference.getSample (0, i) + reference.getSample (1, i)) / 2.0f);
    // With a mono output the lanes of both sides carry the same signal. The stereo processor shows
    // that they can differ, without which the first check would prove little.
    EXPECT_EQ (lane (mono, 9), lane (mono, 10));
    EXPECT_NE (lane (stereo, 9), lane (stereo, 10));
}

TEST (DoublerProcessor, MonoIntoStereoFeedsChannelZeroToBothSides)
{
    Processor processor;
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 256);
    auto buffer = noise (2, 2400, 4); // channel 1 holds junk a host would not rely on
    const auto input = buffer;
    render (processor, buffer, 256);
    // No side in the input: the doubled side is antisymmetric around the centre.
    Processor fresh;
    fresh.prepareToPlay (48000.0, 256);
    auto same = input;
    // A stereo processor given channel 0 on both sides is the reference. The two renders match
    // exactly only if the junk in channel 1 was never read.
    same.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    render (fresh, same, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), same.getSample (c, i));
}

TEST (DoublerProcessor, BothBypassesPassTheInputWhileTheVoicesStillReachTheScope)
{
    for (const bool hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass);
        Processor processor;
        processor.prepareToPlay (48000.0, 512);
        // Either the parameter or the host's bypass call is used, not both, so each has to work
        // without the other.
        if (!hostBypass)
            setPlain (processor, { { ids::bypass, 1.0f } });
        auto buffer = noise (2, 9600, 5);
        const auto input = buffer;
        render (processor, buffer, 512, hostBypass);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
        // Lane 1 carries a voice. The voices must keep running under bypass although nothing of
        // them is heard, and a peak above 0.01 rules out a lane of zeros.
        const auto voice = lane (processor, 1);
        ASSERT_FALSE (voice.empty());
        EXPECT_GT (*std::max_element (voice.begin(), voice.end()), 0.01f);
        EXPECT_NE (lane (processor, 0), lane (processor, 9)); // mid differs from the left output
    }
}

TEST (DoublerProcessor, StylesSetTheirValuesAndLeaveBypassAlone)
{
    struct Case
    {
        int style;
        float voices, width, mix, detune, tone;
    };
    // The voices column holds the choice index, so the rows ask for 4, 2, 8 and 4 voices. The
    // values common to all styles are checked separately below.
    const Case cases[] = {
        { 0, 2, 135, 75, 12, 1 },
        { 1, 1, 100, 50, 6, 0 },
        { 2, 3, 180, 85, 20, 1 },
        { 3, 2, 135, 65, 0, 0 },
    };
    for (const auto& c : cases)
        for (const float bypass : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (Processor::styleNames[c.style]);
            Processor processor;
            // Everything set here, apart from the bypass, differs from what a style must leave
            // behind, so a parameter that applyStyle forgets keeps its odd value and fails its
            // check.
            setPlain (processor, { { ids::bypass, bypass },
                                   { ids::output, -6.0f },
                                   { ids::monoCheck, 1.0f },
                                   { ids::lowCut, 300.0f },
                                   { "voice6Enabled", 0.0f },
                                   { "voice6Pan", 10.0f },
                                   { ids::autoGain, 0.0f } });
            int gestures = 0;
            // Only the starts of gestures are counted. The two empty overrides are there because
            // the base class declares them pure virtual.
            struct Counter : juce::AudioProcessorListener
            {
                int& count;
                explicit Counter (int& c)
                    : count (c)
                {
                }
                void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
                void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
                void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
                {
                    ++count;
                }
            } counter (gestures);
            // Added after the values are set and removed right after the style, so that only the
            // gestures of applyStyle are counted and none reach the counter once it is gone.
            processor.addListener (&counter);
            processor.applyStyle (c.style);
            processor.removeListener (&counter);
            // There are 11 shared parameters and 4 for each of the 8 voices, 43 in all, and
            // leaving out the bypass makes 42. A new parameter changes this number.
            EXPECT_EQ (gestures, 42); // every parameter but bypass, one gesture each
            using testing::plainValue;
            EXPECT_EQ (plainValue (processor, ids::bypass), bypass);
            EXPECT_EQ (plainValue (processor, ids::voices), c.voices);
            EXPECT_FLOAT_EQ (plainValue (processor, ids::width), c.width);
            EXPECT_FLOAT_EQ (plainValue (processor, ids::mix), c.mix);
            EXPECT_FLOAT_EQ (plainValue (processor, ids::detune), c.detune);
            EXPECT_EQ (plainValue (processor, ids::tone), c.tone);
            EXPECT_EQ (plainValue (processor, ids::output), 0.0f);
            EXPECT_EQ (plainValue (processor, ids::monoCheck), 0.0f);
            EXPECT_EQ (plainValue (processor, ids::autoGain), 1.0f);
            EXPECT_FLOAT_EQ (plainValue (processor, ids::lowCut), 80.0f);
            EXPECT_FLOAT_EQ (plainValue (processor, ids::highCut), 12000.0f);
            EXPECT_EQ (plainValue (processor, "voice6Enabled"), 1.0f);
            EXPECT_FLOAT_EQ (plainValue (processor, "voice6Pan"), 100.0f);

            // Every style is heard: finite, and neither silent nor the dry input.
            processor.prepareToPlay (48000.0, 512);
            // Half of the runs still have the bypass on, and with it the output would equal the
            // input.
            setPlain (processor, { { ids::bypass, 0.0f } });
            auto buffer = noise (2, 9600, 10);
            const auto input = buffer;
            render (processor, buffer, 512);
            float difference = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                    difference =
                        std::max (difference, std::abs (buffer.getSample (ch, i) - input.getSample (ch, i)));
                }
            // The level is taken from frame 4800 on, 100 ms in, when even a voice at the longest
            // delay of 50 ms has begun to sound.
            EXPECT_GT (buffer.getRMSLevel (0, 4800, 4800), 0.05f);
            EXPECT_GT (difference, 0.05f);
        }
}

TEST (DoublerProcessor, TheFirstBlockAfterARestoreStartsFromTheRestoredValues)
{
    Processor source;
    // Each value differs from its default, and mix 100 % leaves no dry signal that could cover old
    // noise still coming out of the delay line.
    setPlain (source, { { ids::width, 20.0f },
                        { ids::mix, 100.0f },
                        { "voice1Delay", 40.0f },
                        { ids::voices, 3.0f },
                        { ids::autoGain, 0.0f } });
    juce::MemoryBlock state;
    source.getStateInformation (state);

    Processor restored, fresh;
    restored.prepareToPlay (48000.0, 512);
    auto warmUp = noise (2, 4096, 6);
    render (restored, warmUp, 512); // defaults and a filled line, which the restore must not keep
    // One processor is restored while it is running, the other before it is prepared. The outputs
    // can agree from the first frame only if the restore both drops the old audio and jumps to the
    // new values without gliding from the old ones.
    restored.setStateInformation (state.getData(), (int) state.getSize());
    fresh.setStateInformation (state.getData(), (int) state.getSize());
    fresh.prepareToPlay (48000.0, 512);

    auto a = noise (2, 512, 7), b = a;
    render (restored, a, 512);
    render (fresh, b, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;
}

TEST (DoublerProcessor, ABufferWithoutChannelsLeavesTheMetersAlone)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    auto loud = noise (2, 512, 8);
    render (processor, loud, 512);
    // The peak is made clearly larger than 0 first, as otherwise a meter that was reset could not
    // be told from one left alone.
    const float peak = processor.outputMeter (0).peak.load();
    EXPECT_GT (peak, 0.1f);
    // The buffer has 512 frames but no channels, so a test for the frame count alone would not
    // catch it, and reading channel 0 would go out of bounds.
    juce::AudioBuffer<float> empty (0, 512);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.outputMeter (0).peak.load(), peak);
}

TEST (DoublerProcessor, BlocksTakeNoLockAndAllocateNothing)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    auto buffer = noise (2, 512, 9);
    juce::MidiBuffer midi;
    // The note is there to be cleared: the buffer must be empty once the block has run.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 3);
    // One render before counting keeps any work that is done only on the first block out of the
    // figures.
    render (processor, buffer, 512);
    for (const auto& values :
         { testing::Values {}, testing::Values { { ids::voices, 3 }, { ids::mix, 0 } },
           testing::Values { { ids::monoCheck, 1 }, { ids::bypass, 1 }, { ids::tone, 0 } } })
    {
        setPlain (processor, values);
        processor.setStateInformation (state.getData(), (int) state.getSize()); // a reset next block
        // The restore has just put back the saved values, so the ones under test are set again.
        setPlain (processor, values);
        // Counting begins here, after all the setup, because setting parameters and restoring a
        // state may lock and allocate.
        corvane::testing::CountingScope scope;
        processor.processBlock (buffer, midi);
        processor.processBlockBypassed (buffer, midi);
        EXPECT_EQ (scope.counts().allocations, 0);
        EXPECT_EQ (scope.counts().locks, 0);
        EXPECT_TRUE (midi.isEmpty());
    }
}

TEST (DoublerProcessor, DenormalsAreFlushedForTheBlockOnly)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 64);
    corvane::testing::expectDenormalsFlushedAndTheCallersModeKept (processor, 2);
    // Zero counts in the test above mean something only if the counter does notice allocations and
    // locks, which this call checks.
    corvane::testing::expectTheCounterSeesAllocationsAndLocks();
}

TEST (DoublerProcessor, BusLayouts)
{
    Processor processor;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    struct Case
    {
        juce::Array<juce::AudioChannelSet> in, out;
        bool accepted;
    };
    // Exactly one bus is accepted on each side, mono or stereo in any pairing. An empty list means
    // no input bus at all, and two entries mean a second input such as a side chain; both are
    // refused.
    const Case cases[] = {
        { { stereo }, { stereo }, true },
        { { mono }, { mono }, true },
        { { mono }, { stereo }, true },
        { { stereo }, { mono }, true },
        { { juce::AudioChannelSet::createLCR() }, { stereo }, false },
        { {}, { stereo }, false },
        { { stereo, stereo }, { stereo }, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = c.in;
        layout.outputBuses = c.out;
        // The call only asks and does not apply the layout, so one processor can serve all the
        // cases.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }
}

// What the voices gave before they were made faster: as shipped, a pair at mix 90 %, and eight voices
// at full detune.
TEST (DoublerProcessor, OutputStaysWithTheRecordings)
{
    // Each name becomes part of a recording's name, such as "doubler-defaults", so renaming a case
    // also means renaming its recording. Parameters that are not listed stay at their defaults.
    const struct
    {
        const char* name;
        std::initializer_list<std::pair<const char*, float>> settings;
    } cases[] = {
        { "defaults", {} },
        { "two-voices", { { ids::voices, 1.0f }, { ids::mix, 90.0f }, { ids::detune, 12.0f } } },
        { "eight-voices",
          { { ids::voices, 3.0f }, { ids::detune, 25.0f }, { ids::tone, 1.0f }, { ids::autoGain, 1.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor for each case keeps audio and settings of the previous one out of the
        // recording.
        Processor processor;
        corvane::testing::expectMatchesRecording (corvane::testing::renderStimulus (processor, c.settings),
                                                  __FILE__, std::string ("doubler-") + c.name);
    }
}

// A pair whose other six voices come in part-way, soon after the start and long after it, then
// leave again: what the voices gave before the quiet ones were left to rest.
TEST (DoublerProcessor, VoicesThatComeInLaterStayWithTheRecordings)
{
    // Both numbers must be multiples of the 512-frame block, since the loop compares them with
    // block starts, and must leave room for the exit 4096 frames later. The voices are in from
    // 1536 to 5632 in one run and from 8192 to 12288 in the other, out of 16384.
    for (const int comeIn : { 1536, 8192 })
    {
        SCOPED_TRACE (comeIn);
        Processor processor;
        // Index 1 is two voices, and index 3 further down is eight. The starting values are set
        // before prepareToPlay, so the run does not open with a change.
        corvane::testing::setPlain (processor, ids::voices, 1.0f);
        corvane::testing::setPlain (processor, ids::mix, 90.0f);
        processor.prepareToPlay (48000.0, 512);
        auto buffer = corvane::testing::recordingStimulus (16384);
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += 512)
        {
            if (start == comeIn)
                corvane::testing::setPlain (processor, ids::voices, 3.0f);
            if (start == comeIn + 4096)
                corvane::testing::setPlain (processor, ids::voices, 1.0f);
            // The block refers to the large buffer's own memory, so processing happens in place
            // and the buffer holds the complete output when the loop ends.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 512);
            processor.processBlock (block, midi);
        }
        corvane::testing::expectMatchesRecording (buffer, __FILE__,
                                                  "doubler-voices-come-in-at-" + std::to_string (comeIn));
    }
}
} // namespace
} // namespace corvane::doubler
