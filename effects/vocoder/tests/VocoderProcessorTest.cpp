/*
 * Tests the Processor directly, without a plug-in host: note timing, bus layouts, listening,
 * meters, extreme block sizes and real-time behaviour. A test enables its buses first, sets plain
 * parameter values, calls prepareToPlay and then processes noise in place, so an input needed
 * later is copied beforehand. The carrier tests route the bare carrier to the monitor bus and
 * judge it by the index of its last audible sample. Listen requests, meters and the freeze flag
 * are read and written through atomics next to the audio call.
 */
#include "effects/vocoder/VocoderProcessor.h"
#include "dsp/simd/WideKernels.h"
#include "testing/AllocationCounter.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::vocoder
{
namespace
{
using corvane::testing::setPlain;

/** Main, sidechain and monitor buses: 0 channels disables a sidechain bus. */
void useLayout (Processor& processor, int mainChannels, int sidechainChannels, int monitorChannels)
{
    const auto set = [] (int channels)
    {
        return channels == 0   ? juce::AudioChannelSet::disabled()
               : channels == 1 ? juce::AudioChannelSet::mono()
                               : juce::AudioChannelSet::stereo();
    };
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = set (mainChannels);
    layout.outputBuses.getReference (0) = set (mainChannels);
    layout.inputBuses.getReference (1) = set (sidechainChannels);
    layout.outputBuses.getReference (1) = set (monitorChannels);
    ASSERT_TRUE (processor.setBusesLayout (layout));
}

juce::AudioBuffer<float> blockFor (Processor& processor, int samples, int seed = 1, float level = 0.25f)
{
    // Inputs and outputs share one buffer, so the larger total decides: stereo main and sidechain
    // with no monitor still need 4 channels for 2 outputs. At least one channel is made even if
    // every bus is off.
    const int channels =
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    auto buffer = corvane::testing::noiseBuffer (juce::jmax (channels, 1), samples, seed);
    buffer.applyGain (2.0f * level);
    return buffer;
}

/** A processor whose carrier alone is heard on the monitor bus, silent until a key is pressed. */
void listenToTheCarrier (Processor& processor)
{
    // The layout has to come first, because a monitor request without a monitor bus is dropped to
    // 0 in the block. Listen source 1 is the carrier; request 1 sends it to the monitor, request 2
    // to the main output.
    useLayout (processor, 2, 2, 2);
    setPlain (processor, "sidechainSource", 0.0f);
    setPlain (processor, "pitchTracking", 0.0f);
    setPlain (processor, "wave", 0.0f);
    processor.prepareToPlay (48000.0, 512);
    processor.listenSource.store (1);
    processor.listenRequest.store (1);
}

// Velocity 0 is a valid argument and gives the MIDI form of a note-off, which the note ending test
// uses.
juce::MidiMessage noteOn (int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity);
}

/** The carrier on the monitor's left channel for one block with these events. */
std::vector<float> monitorOf (Processor& processor, int samples,
                              const std::vector<std::pair<juce::MidiMessage, int>>& events)
{
    auto buffer = blockFor (processor, samples);
    juce::MidiBuffer midi;
    for (const auto& [message, position] : events)
        midi.addEvent (message, position);
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
    // An empty block is still processed with its events, which is how a note-off without audio
    // gets delivered; there are just no samples to return.
    if (samples == 0)
        return {};
    // Channel 2 follows the stereo main pair, so this needs two main channels and an enabled
    // monitor bus, as listenToTheCarrier sets them.
    const float* monitor = buffer.getReadPointer (2);
    return { monitor, monitor + samples };
}

/** The last sample index that is not silent, -1 for none. */
int lastSound (const std::vector<float>& signal)
{
    // Searches from the end, so the first hit is the answer. An empty signal starts at -1 and
    // skips the loop.
    for (int i = (int) signal.size() - 1; i >= 0; --i)
        if (std::abs (signal[(std::size_t) i]) > 1e-6f)
            return i;
    return -1;
}

TEST (VocoderProcessor, ANoteStartsAtItsSamplePosition)
{
    Processor processor;
    listenToTheCarrier (processor);
    const auto carrier = monitorOf (processor, 512, { { noteOn (60), 100 } });
    // Without a key the carrier and its noise are silent; the note brings both at its own sample.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (carrier[(std::size_t) i], 0.0f) << i;
    EXPECT_NE (carrier[100], 0.0f);
    // At 48 kHz key 60 has a period of about 183 samples, so ten samples after the start the sine
    // is still early in its first cycle but has to be clearly audible.
    EXPECT_GT (std::abs (carrier[110]), 0.01f);
}

TEST (VocoderProcessor, NotesEndByNoteOffVelocityZeroPedalAndChannelMessages)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::MidiMessage, int>> events;
        // Exclusive, while soundingUntil is inclusive: for a release at 200 the last sound has to
        // lie from 199 to 239, which leaves 40 samples for the decay.
        int lastSoundBefore; ///< the carrier is silent from here on (brightness filter decays first)
        int soundingUntil;   ///< and sounds at least until here
    };
    // With the pedal down, the note-off at 100 must not end the note; the controller value 63 at
    // 400 does, as values below 64 mean pedal up. The two channel messages, controllers 120 and
    // 123, arrive with the pedal still at 127 and have to silence the voice all the same.
    const std::vector<Case> cases {
        { "note-off", { { noteOn (60), 0 }, { juce::MidiMessage::noteOff (1, 60), 200 } }, 240, 199 },
        { "velocity 0", { { noteOn (60), 0 }, { noteOn (60, 0), 200 } }, 240, 199 },
        { "pedal",
          { { noteOn (60), 0 },
            { juce::MidiMessage::controllerEvent (1, 64, 100), 50 },
            { juce::MidiMessage::noteOff (1, 60), 100 },
            { juce::MidiMessage::controllerEvent (1, 64, 63), 400 } },
          440,
          399 },
        { "all sound off",
          { { noteOn (60), 0 },
            { juce::MidiMessage::controllerEvent (1, 64, 127), 10 },
            { juce::MidiMessage::controllerEvent (1, 120, 0), 300 } },
          340,
          299 },
        { "all notes off",
          { { noteOn (60), 0 },
            { juce::MidiMessage::controllerEvent (1, 64, 127), 10 },
            { juce::MidiMessage::controllerEvent (1, 123, 0), 300 } },
          340,
          299 },
    };
    for (const auto& c : cases)
    {
        // A new processor per case keeps a pedal left down in one case from holding notes in the
        // next.
        Processor processor;
        listenToTheCarrier (processor);
        const auto carrier = monitorOf (processor, 512, c.events);
        const int last = lastSound (carrier);
        EXPECT_LT (last, c.lastSoundBefore) << c.what;
        EXPECT_GE (last, c.soundingUntil) << c.what;
    }
}

TEST (VocoderProcessor, ANoteOffInAnEmptyBlockOrPastTheEndStillReleasesTheVoice)
{
    for (const bool emptyBlock : { true, false })
    {
        Processor processor;
        listenToTheCarrier (processor);
        EXPECT_GT (lastSound (monitorOf (processor, 512, { { noteOn (64), 0 } })), 500);
        // Either the block has no samples at all, or the event at 300 lies behind the end of a
        // 256-sample block. The result is ignored, since the next block shows whether the release
        // arrived.
        if (emptyBlock)
            monitorOf (processor, 0, { { juce::MidiMessage::noteOff (1, 64), 0 } });
        else
            monitorOf (processor, 256, { { juce::MidiMessage::noteOff (1, 64), 300 } });
        // Without new events a released voice may fade for up to 40 samples; -1, no sound at all,
        // passes too.
        EXPECT_LT (lastSound (monitorOf (processor, 512, {})), 40) << emptyBlock;
    }
}

TEST (VocoderProcessor, WithoutASidechainTheDefaultsAreSilentAndInternalUsesTheMainInput)
{
    Processor processor;
    useLayout (processor, 2, 0, 0);
    processor.prepareToPlay (48000.0, 512);
    for (int block = 0; block < 8; ++block)
    {
        auto buffer = blockFor (processor, 512, block);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (buffer.getMagnitude (c, 0, 512), 0.0f) << block;
    }
    // Changed on the running processor without preparing again, so the new source has to take
    // effect between two blocks.
    setPlain (processor, "sidechainSource", 0.0f);
    float loudest = 0.0f;
    for (int block = 0; block < 16; ++block)
    {
        auto buffer = blockFor (processor, 512, block);
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (noteOn (48), 0);
        processor.processBlock (buffer, midi);
        loudest = std::max (loudest, buffer.getMagnitude (0, 0, 512));
    }
    EXPECT_GT (loudest, 0.01f);
    EXPECT_GT (processor.modulatorLevelMeter.load(), 0.05f);
    EXPECT_GT (processor.bandLevelMeters[10].load(), 0.0f);
}

TEST (VocoderProcessor, MixZeroGivesTheInputTimesTheOutputGainAndBypassTheInputExactly)
{
    struct Case
    {
        const char* what;
        float mix, output, bypass;
        float gain;
    };
    // 6 dB is a factor of 10^(6/20) = 1.9952623. With bypass the same 6 dB must have no effect,
    // and the tolerance of 0 demands the input bit for bit in value, from the first sample on.
    const Case cases[] = {
        { "mix 0", 0.0f, 6.0f, 0.0f, 1.9952623f },
        { "bypass", 100.0f, 6.0f, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        Processor processor;
        useLayout (processor, 2, 0, 0);
        setPlain (processor, "mix", c.mix);
        setPlain (processor, "output", c.output);
        setPlain (processor, "bypass", c.bypass);
        processor.prepareToPlay (48000.0, 512);
        auto buffer = blockFor (processor, 512);
        const auto input = buffer;
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), c.gain * input.getSample (ch, i),
                             c.bypass > 0.5f ? 0.0f : 1e-6f)
                    << c.what;
    }
}

TEST (VocoderProcessor, ListenRequestsGoWhereTheBusesAllow)
{
    struct Case
    {
        const char* what;
        int monitorChannels, request;
        bool carrierOnMain, carrierOnMonitor;
        int requestAfter;
    };
    // Listening on the main output is allowed when there is no monitor bus, and on the monitor
    // when there is one. The other two combinations are refused: the carrier goes nowhere and the
    // processor sets the request back to 0.
    const Case cases[] = {
        { "monitor", 2, 1, false, true, 1 },
        { "main with a monitor bus", 2, 2, false, false, 0 },
        { "main", 0, 2, true, false, 2 },
        { "monitor without a bus", 0, 1, false, false, 0 },
    };
    for (const auto& c : cases)
    {
        Processor processor;
        useLayout (processor, 2, 2, c.monitorChannels);
        setPlain (processor, "pitchTracking", 0.0f);
        setPlain (processor, "mix", 0.0f);
        processor.prepareToPlay (48000.0, 512);
        processor.listenSource.store (1);
        processor.listenRequest.store (c.request);
        auto buffer = blockFor (processor, 512);
        const auto input = buffer;
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (60), 0);
        processor.processBlock (buffer, midi);
        // At mix 0 the main output is the input unless the carrier replaces it.
        const bool mainIsInput = std::abs (buffer.getSample (0, 300) - input.getSample (0, 300)) < 1e-6f;
        EXPECT_EQ (!mainIsInput, c.carrierOnMain) << c.what;
        // Without a monitor bus channel 2 holds the sidechain input, as the buffer has four
        // channels either way, so its level would say nothing about the carrier.
        if (c.monitorChannels > 0)
        {
            EXPECT_EQ (buffer.getMagnitude (2, 0, 512) > 0.01f, c.carrierOnMonitor) << c.what;
        }
        EXPECT_EQ (processor.listenRequest.load(), c.requestAfter) << c.what;
    }
}

TEST (VocoderProcessor, AMonoMainBusWritesOnlyItsOneChannel)
{
    Processor processor;
    useLayout (processor, 1, 0, 0);
    setPlain (processor, "sidechainSource", 0.0f);
    processor.prepareToPlay (48000.0, 512);
    // The buffer has one channel more than the mono bus. The 7.0 in it is far from anything the
    // processor would produce, so a single overwritten sample is found.
    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        buffer.setSample (0, i, 0.3f * (float) std::sin (0.05 * i));
        buffer.setSample (1, i, 7.0f);
    }
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (60), 0);
    processor.processBlock (buffer, midi);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 7.0f) << i;
    EXPECT_GT (buffer.getMagnitude (0, 256, 256), 0.0f);
}

/** The main output of a Choir on the lowest and highest keys over blocks of odd sizes, with a
    stretch of non-finite input and the wave and band count changed between blocks. */
std::vector<float> renderedOutput (int mainChannels)
{
    Processor processor;
    useLayout (processor, mainChannels, 0, 0);
    setPlain (processor, "sidechainSource", 0.0f);
    setPlain (processor, "bands", 32.0f);
    setPlain (processor, "character", 2.0f);
    setPlain (processor, "wave", 2.0f);
    setPlain (processor, "scaleFollow", 1.0f);
    processor.prepareToPlay (48000.0, 512);
    // The five sizes add up to 616 samples and are used four times, so each channel yields 2464
    // samples.
    const int sizes[] = { 1, 37, 511, 3, 64 };
    std::vector<float> out;
    for (int block = 0; block < 20; ++block)
    {
        if (block == 8)
            setPlain (processor, "wave", 0.0f);
        if (block == 12)
            setPlain (processor, "bands", 16.0f);
        if (block == 16)
            setPlain (processor, "wave", 3.0f);
        auto buffer = blockFor (processor, sizes[block % 5], block + 1);
        // Block 7 has 511 samples, sizes[7 % 5], so the 16 bad values fit. They go to channel 0,
        // NaN and infinity in turn.
        if (block == 7)
            for (int i = 0; i < 16; ++i)
                buffer.setSample (0, i, i % 2 == 0 ? std::nanf ("") : std::numeric_limits<float>::infinity());
        juce::MidiBuffer midi;
        if (block == 0)
            for (const int key : { 0, 24, 60, 127 })
                midi.addEvent (noteOn (key), 0);
        processor.processBlock (buffer, midi);
        // Channels are appended block by block, not interleaved. That suffices, because two
        // renderings of the same layout are compared index by index.
        for (int c = 0; c < mainChannels; ++c)
            out.insert (out.end(), buffer.getReadPointer (c),
                        buffer.getReadPointer (c) + buffer.getNumSamples());
    }
    return out;
}

// The wide kernels agree with the plain loops within rounding: through the processor too, on a
// mono and a stereo bus, 1e-5 of full scale is below -100 dB.
TEST (VocoderProcessor, TheWideKernelsStayWithinRoundingOfTheBaselineOnEveryBus)
{
    for (const int channels : { 1, 2 })
    {
        const auto wide = renderedOutput (channels);
        std::vector<float> plain;
        {
            // The guard has to outlive the whole second rendering, including the construction and
            // preparation of its processor, so it shares a scope with the call while the result is
            // declared outside.
            dsp::simd::ScopedBaselineKernels baseline;
            plain = renderedOutput (channels);
        }
        ASSERT_EQ (wide.size(), plain.size());
        double largest = 0.0;
        for (std::size_t i = 0; i < wide.size(); ++i)
        {
            ASSERT_EQ (std::isfinite (wide[i]), std::isfinite (plain[i])) << i;
            // Samples that are non-finite in both renderings get past the check above. If their
            // difference is NaN, std::max keeps its first argument, so largest stays as it was.
            largest = std::max (largest, std::abs ((double) wide[i] - (double) plain[i]));
        }
        EXPECT_LE (largest, 1.0e-5) << channels << " channels";
    }
}

TEST (VocoderProcessor, AnEmptyBlockPublishesZeroMetersAndTheTailFollowsFreeze)
{
    Processor processor;
    useLayout (processor, 2, 0, 0);
    setPlain (processor, "sidechainSource", 0.0f);
    setPlain (processor, "freeze", 1.0f);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    for (int block = 0; block < 4; ++block)
    {
        auto buffer = blockFor (processor, 512, block);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
    EXPECT_TRUE (processor.freezeActive.load());
    EXPECT_GT (processor.modulatorLevelMeter.load(), 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    EXPECT_FALSE (processor.freezeActive.load());
    EXPECT_EQ (processor.modulatorLevelMeter.load(), 0.0f);
    EXPECT_EQ (processor.keyLevel.load(), 0.0f);
    for (const auto& meter : processor.bandLevelMeters)
        EXPECT_EQ (meter.load(), 0.0f);

    setPlain (processor, "freeze", 0.0f);
    // The tail follows the parameter at once, with no block processed in between: infinite while
    // frozen, half a second otherwise.
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.5);
}

TEST (VocoderProcessor, ThirtyTwoBandsCrossfadingWithEightVoicesAllocateAndLockNothing)
{
    Processor processor;
    useLayout (processor, 2, 2, 2);
    setPlain (processor, "character", 2.0f);
    setPlain (processor, "wave", 2.0f);
    setPlain (processor, "scaleFollow", 1.0f);
    setPlain (processor, "follow", 1.0f);
    processor.prepareToPlay (48000.0, 256);
    processor.listenRequest.store (1);
    long allocations = 0, locks = 0;
    for (int block = 0; block < 24; ++block)
    {
        // Alternating layouts keep a crossfade running; the notes fill all eight voices and steal.
        setPlain (processor, "bands", block % 2 == 0 ? 32.0f : 16.0f);
        // Bands change every 2 blocks, freeze repeats every 3 and the source every 5, so the
        // combined pattern takes 30 blocks to repeat and the 24 blocks here meet it at a different
        // point each time.
        setPlain (processor, "freeze", block % 3 == 0 ? 1.0f : 0.0f);
        setPlain (processor, "sidechainSource", block % 5 == 0 ? 0.0f : 1.0f);
        auto buffer = blockFor (processor, 256, block);
        juce::MidiBuffer midi;
        // The modulo applies to 5 * block, so block 9 plays 40 + 45 % 40 = 45, then 46 and 47. No
        // note-offs are sent, which keeps the voices occupied.
        for (int v = 0; v < 3; ++v)
            midi.addEvent (noteOn (40 + 5 * block % 40 + v), 10 * v);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 4 == 0 ? 0 : 127), 100);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 120);
        // Opened after the parameters, buffer and events are ready, because preparing those may
        // allocate in the test itself.
        const corvane::testing::CountingScope scope;
        processor.processBlock (buffer, midi);
        allocations += scope.counts().allocations;
        locks += scope.counts().locks;
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
    int sounding = 0;
    for (int v = 0; v < Engine::voiceCount; ++v)
        sounding += processor.engine().voice (v).level > 0.0f ? 1 : 0;
    EXPECT_EQ (sounding, 8);
}

TEST (VocoderProcessor, BlocksBeforePrepareAndAfterARateChangeStayFinite)
{
    Processor processor;
    useLayout (processor, 2, 0, 0);
    setPlain (processor, "sidechainSource", 0.0f);
    const auto expectFinite = [&processor] (int samples, int seed)
    {
        auto buffer = blockFor (processor, samples, seed);
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (50 + seed), 0);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << seed;
    };
    // Runs before the first prepareToPlay, so the processor has to cope with whatever its
    // constructor set up.
    expectFinite (300, 1);
    processor.prepareToPlay (44100.0, 64);
    // Far more than the 64 samples announced: the prepared block size must not act as an upper
    // limit. Further down, 4097 is one sample over the announced 4096.
    expectFinite (8192, 2);
    processor.prepareToPlay (192000.0, 4096);
    expectFinite (1, 3);
    expectFinite (4097, 4);
    EXPECT_EQ (processor.engine().sampleRate(), 192000.0);
}
} // namespace
} // namespace corvane::vocoder
