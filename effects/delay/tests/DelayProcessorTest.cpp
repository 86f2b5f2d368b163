/*
 * Tests the delay's Processor from the outside: parameters go in through the parameter state,
 * audio and MIDI through processBlock, and results come from the output or from the engine's
 * running settings. Taps and recorded patterns take effect in the engine during a block and reach
 * the parameters later, on the message loop, so those tests look at both sides and pump the loop
 * in between. The remaining tests cover empty and oversized blocks, allocations and locks,
 * non-finite values, denormals, and stored recordings.
 */
#include "effects/delay/DelayProcessor.h"
#include "dsp/simd/WideKernels.h"
#include "effects/delay/DelayParameters.h"
#include "testing/AllocationCounter.h"
#include "testing/AudioThreadChecks.h"
#include "testing/OutputRecordings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace corvane::delay
{
namespace
{
using corvane::testing::CountingScope;
constexpr double rate = 48000.0;
constexpr int blockSize = 480; // 10 ms

// Takes values in plain units, such as 640 for a time in milliseconds, and normalises each through
// its own parameter. The map applies them in order of id, not in the order written at the call. An
// unknown id ends only this helper, and the calling test runs on as failed.
void apply (Processor& processor, const std::map<juce::String, float>& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

// The inverse of apply: reads the parameter itself, which can lag behind what the engine is
// running on.
float plain (Processor& processor, const char* id)
{
    auto* parameter = processor.parameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** A play head at a fixed tempo, playing. */
struct FixedTempo : juce::AudioPlayHead
{
    explicit FixedTempo (double tempo)
        : bpm (tempo)
    {
    }
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (true);
        return info;
    }
    double bpm;
};

/** Runs silent blocks; MIDI events are placed by sample position from the start of the run. */
struct SilentRun
{
    explicit SilentRun (Processor& p)
        : processor (p)
    {
    }

    void blocks (int count, const std::vector<std::pair<int, juce::MidiMessage>>& events = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < count; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            // Each block takes the events in its half-open range and makes their times relative to
            // its start. An event at sample 24000 falls in block 50 at offset 0, and is delivered
            // exactly once.
            for (const auto& [at, message] : events)
                if (at >= position && at < position + blockSize)
                    midi.addEvent (message, at - position);
            processor.processBlock (buffer, midi);
            // The processor has to consume its MIDI input, notes that aren't taps included.
            EXPECT_TRUE (midi.isEmpty());
            // The position carries over between calls, so event times in a later call still count
            // from the start of the run, and an event before the current position is never sent.
            position += blockSize;
        }
    }

    Processor& processor;
    int position = 0;
};

juce::MidiMessage noteOn (int note, float velocity = 0.8f)
{
    return juce::MidiMessage::noteOn (1, note, velocity);
}

/** Note-on 60 at each time in seconds. */
std::vector<std::pair<int, juce::MidiMessage>> tapsAt (std::initializer_list<double> seconds)
{
    std::vector<std::pair<int, juce::MidiMessage>> events;
    // Rounds rather than truncates, since a product that lands just below a whole number would
    // otherwise put the tap one sample early.
    for (const double s : seconds)
        events.emplace_back ((int) std::lround (s * rate), noteOn (60));
    return events;
}

TEST (DelayProcessor, ReadsPercentsAsFractionsAndSwitchesAboveAHalf)
{
    Processor processor;
    apply (processor, { { "feedback", 50.0f },
                        { "width", 150.0f },
                        { "tapCount", 3.0f },
                        { "character", 2.0f },
                        { "satOn", 1.0f },
                        { "filterOn", 0.0f },
                        { "time", 640.0f } });
    const auto s = processor.readSettings();
    EXPECT_NEAR (s.feedback, 0.5, 1e-6);
    EXPECT_NEAR (s.width, 1.5, 1e-6);
    EXPECT_NEAR (s.time, 640.0, 1e-3);
    EXPECT_EQ (s.tapCount, 3);
    EXPECT_EQ (s.character, 2);
    EXPECT_TRUE (s.satOn);
    EXPECT_FALSE (s.filterOn);
    EXPECT_TRUE (s.modOn);
    EXPECT_EQ (processor.getTailLengthSeconds(), 2200.0);
    EXPECT_TRUE (processor.acceptsMidi());
}

/** Runs the message loop, and with it the processor's timer, until the condition holds. */
bool waitFor (const std::function<bool()>& condition)
{
    // Gives up after 24000 turns of 10 ms, about four minutes. The condition is tested before each
    // turn, so one that already holds returns without running the loop.
    for (int i = 0; i < 24000 && !condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}

bool tempoIs (Processor& processor, float bpm)
{
    return std::abs (plain (processor, "tempo") - bpm) < 0.01f;
}

TEST (DelayProcessor, WithTheHostsTempoATappedTempoOnlyReachesTheParameter)
{
    Processor processor;
    FixedTempo head (90.0);
    processor.setPlayHead (&head);
    apply (processor, { { "sync", 1.0f }, { "midiTap", 1.0f }, { "tempo", 100.0f } });
    processor.prepareToPlay (rate, blockSize);
    SilentRun run (processor);
    // The taps are 0.5 s apart, which is 120 bpm, and 120 blocks of 10 ms run past the last one at
    // 1.1 s.
    run.blocks (120, tapsAt ({ 0.1, 0.6, 1.1 }));
    // A beat at the host's 90 bpm lasts 666.67 ms. The engine has to stay there both now and after
    // the parameter has moved to 120.
    EXPECT_NEAR (processor.engineForTests().baseDelayMs(), 60000.0 / 90.0, 1e-9);
    EXPECT_TRUE (waitFor ([&] { return tempoIs (processor, 120.0f); }));
    run.blocks (2);
    EXPECT_NEAR (processor.engineForTests().baseDelayMs(), 60000.0 / 90.0, 1e-9);
    // The play head is declared after the processor and so is destroyed first; detaching it keeps
    // the processor from holding a dangling pointer.
    processor.setPlayHead (nullptr);
}

TEST (DelayProcessor, WithoutTheHostsTempoATapMovesTheEchoesFromItsSample)
{
    Processor processor;
    apply (processor, { { "sync", 1.0f }, { "midiTap", 1.0f }, { "hostTempo", 0.0f }, { "tempo", 60.0f } });
    processor.prepareToPlay (rate, blockSize);
    SilentRun run (processor);
    // A single tap has no interval to measure, so the delay stays at the 1000 ms of 60 bpm. The 50
    // blocks last exactly 24000 samples.
    run.blocks (50, tapsAt ({ 300.0 / rate }));
    EXPECT_NEAR (processor.engineForTests().baseDelayMs(), 1000.0, 1e-9);

    // Half a second later, inside the next block: an impulse before the tap and one after it.
    juce::AudioBuffer<float> buffer (2, 48000);
    buffer.clear();
    buffer.setSample (0, 100, 1.0f);
    juce::MidiBuffer midi;
    // Offset 300 here is sample 24300 of the run, 24000 after the first tap at 300, which gives
    // 0.5 s and 120 bpm.
    midi.addEvent (noteOn (60), 300);
    processor.processBlock (buffer, midi);
    EXPECT_NEAR (processor.engineForTests().settings().tempo, 120.0, 1e-9);
    EXPECT_NEAR (processor.engineForTests().baseDelayMs(), 500.0, 1e-9);
    // The echo of the impulse at 100 comes at 500 ms, not 1000 ms, as the rest of the block
    // already ran on the tapped tempo.
    EXPECT_GT (std::abs (buffer.getSample (0, 100 + 24000)), 0.2f);

    // Moving the tempo parameter takes the engine off the tapped tempo.
    apply (processor, { { "tempo", 75.0f } });
    run.blocks (1);
    EXPECT_NEAR (processor.engineForTests().settings().tempo, 75.0, 1e-3);
}

TEST (DelayProcessor, OnlyNoteOnsOfNote60CountAndOnlyWithMidiTapOn)
{
    struct Case
    {
        const char* what;
        bool midiTap;
        juce::MidiMessage message;
        bool counts;
    };
    const Case cases[] = {
        { "note 60", true, noteOn (60), true },
        { "MIDI tap off", false, noteOn (60), false },
        { "another note", true, noteOn (61), false },
        { "a note-off", true, juce::MidiMessage::noteOff (1, 60), false },
        { "velocity 0", true, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each case, so that taps from one can't pair up with those of the
        // next.
        Processor processor;
        apply (processor, { { "sync", 1.0f },
                            { "hostTempo", 0.0f },
                            { "tempo", 60.0f },
                            { "midiTap", c.midiTap ? 1.0f : 0.0f } });
        processor.prepareToPlay (rate, blockSize);
        SilentRun run (processor);
        run.blocks (120, { { 4800, c.message }, { 28800, c.message } }); // 0.5 s apart
        EXPECT_NEAR (processor.engineForTests().settings().tempo, c.counts ? 120.0 : 60.0, 1e-9);
    }
}

TEST (DelayProcessor, ARecordedPatternEndsOnItsFourthTapAndLandsInTheParameters)
{
    Processor processor;
    apply (processor, { { "sync", 1.0f }, { "midiTap", 1.0f }, { "time", 300.0f } });
    processor.prepareToPlay (rate, blockSize);
    SilentRun run (processor);
    processor.requestRecord();
    // A request is only picked up by the next block, so one has to run before isRecording can be
    // true.
    run.blocks (1);
    EXPECT_TRUE (processor.isRecording());
    // The first tap marks the start and isn't stored; the next four are. They lie 0.25, 0.5, 1.0
    // and 1.2 s after it, so the time becomes 1200 ms and each tap a fraction of it, the last
    // exactly 1.
    run.blocks (200, tapsAt ({ 0.5, 0.75, 1.0, 1.5, 1.7 }));
    EXPECT_FALSE (processor.isRecording()) << "the fourth stored tap finishes it";
    const auto& running = processor.engineForTests().settings();
    EXPECT_TRUE (running.pattern);
    // Sync was on before the recording. It has to go off, or the tempo would decide the delay
    // instead of the recorded 1200 ms.
    EXPECT_FALSE (running.sync);
    EXPECT_NEAR (running.time, 1200.0, 1e-9);
    EXPECT_NEAR (running.tap1, 0.25 / 1.2, 1e-9);

    // Pending: a new recording is refused until the parameters show the pattern.
    processor.requestRecord();
    run.blocks (1);
    EXPECT_FALSE (processor.isRecording());

    // Waits for the pattern switch alone, so the checks after it rely on the other recorded values
    // having reached their parameters by the time the wait ends.
    EXPECT_TRUE (waitFor ([&] { return plain (processor, "pattern") > 0.5f; }));
    EXPECT_NEAR (plain (processor, "time"), 1200.0f, 0.01f);
    EXPECT_EQ (plain (processor, "tapCount"), 4.0f);
    EXPECT_NEAR (plain (processor, "tap1"), 0.25f / 1.2f, 1e-5f);
    EXPECT_NEAR (plain (processor, "tap2"), 0.5f / 1.2f, 1e-5f);
    EXPECT_NEAR (plain (processor, "tap3"), 1.0f / 1.2f, 1e-5f);
    EXPECT_EQ (plain (processor, "tap4"), 1.0f);
    EXPECT_EQ (plain (processor, "sync"), 0.0f);

    // Released to the parameters: the next block follows them, and recording works again.
    apply (processor, { { "time", 800.0f } });
    processor.requestRecord();
    run.blocks (1);
    EXPECT_NEAR (processor.engineForTests().settings().time, 800.0, 1e-3);
    EXPECT_TRUE (processor.isRecording());
}

TEST (DelayProcessor, ASecondRecordRequestFinishesWithTheTapsSoFar)
{
    for (const bool anyTaps : { false, true })
    {
        SCOPED_TRACE (anyTaps ? "two taps" : "no taps");
        Processor processor;
        apply (processor, { { "midiTap", 1.0f } });
        processor.prepareToPlay (rate, blockSize);
        SilentRun run (processor);
        processor.requestRecord();
        // Of the three taps the first is the start, leaving two stored at 0.2 and 0.5 s. The
        // second request closes the pattern there, with a time of 500 ms and a tap count of 2.
        run.blocks (100, anyTaps ? tapsAt ({ 0.1, 0.3, 0.6 }) : tapsAt ({}));
        processor.requestRecord();
        run.blocks (1);
        EXPECT_FALSE (processor.isRecording());
        // With no taps there is nothing to keep, and the engine must not be left with a pattern
        // switched on.
        EXPECT_EQ (processor.engineForTests().settings().pattern, anyTaps);
        if (anyTaps)
        {
            EXPECT_NEAR (processor.engineForTests().settings().time, 500.0, 1e-9);
            EXPECT_EQ (processor.engineForTests().settings().tapCount, 2);
        }
    }
}

TEST (DelayProcessor, AnEmptyBlockClearsTheMidiAndLeavesTheEngineAlone)
{
    Processor processor;
    apply (processor, { { "midiTap", 1.0f }, { "hostTempo", 0.0f }, { "sync", 1.0f } });
    processor.prepareToPlay (rate, blockSize);
    const auto before = processor.engineForTests().settings();
    // Changed after prepareToPlay, so an empty block that read the parameters would show 900 in
    // the engine's settings.
    apply (processor, { { "time", 900.0f } });
    // Covers a buffer without channels as well as one with channels but no samples.
    for (const int channels : { 0, 2 })
    {
        juce::AudioBuffer<float> empty (channels, 0);
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (60), 0);
        processor.processBlock (empty, midi);
        EXPECT_TRUE (midi.isEmpty());
    }
    EXPECT_EQ (processor.engineForTests().settings().time, before.time);
}

TEST (DelayProcessor, ProcessingAllocatesNothing)
{
    Processor processor;
    FixedTempo head (100.0);
    processor.setPlayHead (&head);
    processor.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    const std::vector<std::map<juce::String, float>> phases {
        { { "midiTap", 1.0f }, { "sync", 1.0f } },
        { { "satOn", 1.0f },
          { "duckOn", 1.0f },
          { "widthOn", 1.0f },
          { "shift", 7.0f },
          { "modDepth", 5.0f } },
        { { "pattern", 1.0f },
          { "pingPong", 1.0f },
          { "modShape", 3.0f },
          { "modTarget", 1.0f },
          { "character", 1.0f } },
        { { "hostTempo", 0.0f }, { "outputMode", 2.0f }, { "modTarget", 2.0f }, { "damping", 50.0f } },
    };
    int block = 0;
    // The phases add up: each leaves the settings of the earlier ones in place, so the last runs
    // with nearly everything switched on.
    for (const auto& phase : phases)
    {
        apply (processor, phase);
        // Made outside the counted scope, as is the tap request below; what is counted is the
        // block that handles them.
        processor.requestRecord();
        for (int i = 0; i < 40; ++i, ++block)
        {
            buffer.clear();
            buffer.setSample (0, 3, 0.5f);
            juce::MidiBuffer midi;
            // Reserves room up front and adds the events before counting starts, so that the
            // test's own MIDI buffer doesn't show up as an allocation.
            midi.ensureSize (256);
            // Moves the tap 7 samples later in each block, from 0 to 273, so that it splits the
            // block at different places.
            midi.addEvent (noteOn (60), 7 * i % 512);
            midi.addEvent (noteOn (62), 100);
            if (i == 20)
                processor.requestTap();
            CountingScope scope;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (scope.counts().allocations, 0) << "block " << block;
            EXPECT_EQ (scope.counts().locks, 0) << "block " << block;
        }
    }
    processor.setPlayHead (nullptr);
}
/** Stereo noise with impulses, the same for the same seed. */
juce::AudioBuffer<float> noise (int length, int seed)
{
    juce::AudioBuffer<float> buffer (2, length);
    juce::Random random (seed);
    // The left channel is drawn completely before the right, so the right channel depends on the
    // length as well as the seed. Every 997th sample can reach 0.9 in size, the others 0.15.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, (random.nextFloat() - 0.5f) * (i % 997 == 0 ? 1.8f : 0.3f));
    return buffer;
}

void renderInBlocks (Processor& processor, juce::AudioBuffer<float>& buffer, int size)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += size)
    {
        // Refers to the caller's samples without copying, so the render happens in place. The last
        // block takes what is left: 20000 samples in blocks of 512 end with one of 32.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (size, buffer.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
}

/** Every module on, modulated, so that a block-size dependence anywhere shows. */
const std::map<juce::String, float> busySettings {
    { "time", 37.0f },    { "feedback", 70.0f }, { "modDepth", 3.0f }, { "modRate", 2.0f },
    { "shift", 5.0f },    { "satOn", 1.0f },     { "duckOn", 1.0f },   { "widthOn", 1.0f },
    { "pingPong", 1.0f }, { "pattern", 1.0f },   { "damping", 30.0f }, { "offset", 4.0f },
    { "modShape", 3.0f },
};

class DelayBlockSizes : public ::testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P (DelayBlockSizes, OutputDoesNotDependOnBlockSize)
{
    const auto [sampleRate, size] = GetParam();
    Processor reference, chunked;
    // Both are prepared for 512 whatever the size under test, which makes 513 and 8192 larger than
    // promised. The processor has to cope with that and still give the same samples.
    for (auto* processor : { &reference, &chunked })
    {
        apply (*processor, busySettings);
        processor->prepareToPlay (sampleRate, 512);
    }
    auto expected = noise (20000, 3), actual = expected;
    renderInBlocks (reference, expected, 512);
    renderInBlocks (chunked, actual, size); // blocks above the prepared size included
    // Compares for exact equality with no tolerance, so any smoothing or modulation that advances
    // per block instead of per sample fails here.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << c << ", " << i;
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, DelayBlockSizes,
                          ::testing::Combine (::testing::Values (22050.0, 44100.0, 96000.0, 192000.0),
                                              ::testing::Values (1, 7, 64, 513, 8192)));

TEST (DelayProcessor, BeforePrepareTheAudioPassesAndASecondPrepareTakesTheNewRate)
{
    Processor processor;
    auto buffer = noise (1000, 1);
    const auto input = buffer;
    renderInBlocks (processor, buffer, 256);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;

    // Full mix and no feedback leave a single echo at full level, 10 ms after the impulse.
    apply (processor, { { "time", 10.0f }, { "mix", 100.0f }, { "feedbackOn", 0.0f } });
    for (const double newRate : { 44100.0, 96000.0 })
    {
        processor.prepareToPlay (newRate, 128);
        juce::AudioBuffer<float> impulse (2, 4096);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        renderInBlocks (processor, impulse, 128);
        // 10 ms is sample 441 at 44100 and 960 at 96000, so a second prepare that kept the old
        // rate would put the echo in the wrong place.
        EXPECT_NEAR (impulse.getSample (0, (int) (newRate / 100.0)), 1.0f, 1e-5f) << newRate;
    }
}

TEST (DelayProcessor, NonFiniteInputOrParametersLeaveNoTrace)
{
    Processor processor;
    apply (processor, busySettings);
    processor.prepareToPlay (48000.0, 512);
    auto poisoned = noise (512, 2);
    // One bad value in each channel. With 70 percent feedback and ping-pong on, a value that got
    // into the delay line would keep coming round, so the check is made on the clean second of
    // audio that follows.
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 20, std::numeric_limits<float>::infinity());
    renderInBlocks (processor, poisoned, 512);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    auto after = noise (48000, 3);
    renderInBlocks (processor, after, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < after.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (after.getSample (c, i))) << c << ", " << i;
}

TEST (DelayProcessor, ParametersMovedEveryBlockGiveFiniteOutput)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    // The seeds are fixed, so a failing block comes back under the same number on the next run.
    juce::Random random (11);
    juce::MidiBuffer midi;
    for (int block = 0; block < 400; ++block)
    {
        // Each parameter has a one in three chance of jumping anywhere in its range, switches and
        // choices included, so modes change while echoes are still sounding.
        for (auto* parameter : processor.getParameters())
            if (random.nextInt (3) == 0)
                parameter->setValueNotifyingHost (random.nextFloat());
        auto buffer = noise (256, block);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << block;
    }
}

TEST (DelayProcessor, DenormalsAreFlushedAndTheCallersModeKept)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 64);
    corvane::testing::expectDenormalsFlushedAndTheCallersModeKept (processor, 2);
}

// What the repeats gave before their line reads moved to the shared one, in the wide kernels and the
// baseline's: half a second of the defaults' tape echo, a short modulated ping-pong and a shifted repeat.
TEST (DelayProcessor, OutputStaysWithTheRecordings)
{
    for (const bool baseline : { false, true })
    {
        SCOPED_TRACE (baseline ? "baseline kernels" : "wide kernels");
        // Lives until the end of the loop turn, so the baseline kernels are in force for the whole
        // comparison and released after it.
        std::optional<dsp::simd::ScopedBaselineKernels> forced;
        if (baseline)
            forced.emplace();
        // Both turns use the same names and so the same recordings, which holds the two kernel
        // sets to within 1e-6 of one reference. An empty list of values runs on the parameter
        // defaults.
        corvane::testing::expectCasesMatchRecordings<Processor> (
            __FILE__, "delay-",
            { { "defaults", {} },
              { "modulated",
                { { ids::time, 23.7f },
                  { ids::feedback, 80.0f },
                  { ids::modOn, 1.0f },
                  { ids::modDepth, 5.0f },
                  { ids::pingPong, 1.0f },
                  { ids::character, 2.0f } } },
              { "shifted", { { ids::time, 60.0f }, { ids::feedback, 60.0f }, { ids::shift, 7.0f } } } },
            24000, 1e-6f);
    }
}
} // namespace
} // namespace corvane::delay
