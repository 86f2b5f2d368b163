/*
 * Plays the processor through the fixture and checks note timing, controllers, the on-screen
 * keyboard's queue, effects, tail length and saved states. Many tests compare two instances sample
 * for sample, which works only if both receive the same settings and the same number of blocks.
 * Requests from outside the audio thread, such as keyboard notes, wheel moves and restores, are
 * made first and judged after the next block. The last test runs blocks on a separate thread to
 * show that restoring and choosing presets do not make the two threads wait for each other.
 */
#include "instruments/qsynth/tests/SynthProcessorFixture.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane::synth
{
namespace
{
using namespace fixtures;

TEST (SynthProcessor, NotesStartAtTheirSampleAndLateOnesAtTheEndOfTheBlock)
{
    Played p;
    p.set ({ { "attack", 0.002f } });
    const auto out = p.block ({ { 100, noteOn (60) } });
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (out[(std::size_t) i], 0.0f) << i;
    // Looks one sample past the start, leaving open whether the note's very first sample is still
    // zero.
    EXPECT_NE (out[101], 0.0f);

    Played late;
    late.set ({ { "attack", 0.002f } });
    // Position 700 lies beyond the 512 samples of the block. The note is held to the block's end,
    // so this block stays silent and the next one sounds from its beginning.
    EXPECT_EQ (peakOf (late.block ({ { 700, noteOn (60) } })), 0.0);
    const auto next = late.block();
    EXPECT_NE (next[1], 0.0f);
}

TEST (SynthProcessor, WheelsReachTheEngineAndResetAllControllersCentresThem)
{
    Played p;
    p.set ({ { "osc1wave", 2.0f } });
    p.block ({ { 0, noteOn (69) },
               { 0, juce::MidiMessage::pitchWheel (1, 0) },
               { 0, juce::MidiMessage::controllerEvent (1, 1, 77) } });
    EXPECT_EQ (p.processor.modWheelRequest.load(), 77);
    const auto& engine = p.processor.engineForTests();
    // Wheel position 0 is fully down, two semitones: note 69 falls from 440 Hz to about 392 Hz.
    EXPECT_DOUBLE_EQ (engine.voice (0).frequency1, 440.0 * std::pow (2.0, -2.0 / 12.0));

    // Controller 121 is the MIDI message that resets all controllers; it must return the pitch
    // wheel to the centre and the modulation wheel to 0.
    p.block ({ { 0, juce::MidiMessage::controllerEvent (1, 121, 0) } });
    EXPECT_EQ (p.processor.modWheelRequest.load(), 0);
    EXPECT_DOUBLE_EQ (engine.voice (0).frequency1, 440.0);

    // The editor's wheel goes to channel 1.
    p.processor.pitchWheelRequest.store (16383);
    p.block();
    // The centre is 8192, so the top position 16383 reaches only 8191/8192 of the two semitones;
    // the expected value carries that fraction.
    EXPECT_DOUBLE_EQ (engine.voice (0).frequency1, 440.0 * std::pow (2.0, 2.0 * 8191.0 / 8192.0 / 12.0));
}

TEST (SynthProcessor, LongMessagesAreSkippedAndNotesOffStopTheirChannel)
{
    Played p;
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5 };
    // The sysex message comes before the notes in the same block, so skipping it must not end the
    // handling of later events.
    p.block ({ { 10, juce::MidiMessage::createSysExMessage (sysex, (int) sizeof sysex) },
               { 20, noteOn (60) },
               { 20, noteOn (64, 100, 2) } });
    EXPECT_EQ (p.processor.voiceCount.load(), 2);
    EXPECT_TRUE (p.processor.noteFlags[60].load());
    // Addressed to channel 2, so it stops note 64 there and leaves note 60 on channel 1 sounding.
    p.block ({ { 0, juce::MidiMessage::allSoundOff (2) } });
    EXPECT_EQ (p.processor.voiceCount.load(), 1);
    // A note-on with velocity 0 means note-off in MIDI. Only the flag is checked, as a released
    // voice may go on fading.
    p.block ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0) } });
    EXPECT_FALSE (p.processor.noteFlags[60].load());
}

TEST (SynthProcessor, TheKeyboardRingPlaysItsNotesAndAFullRingStopsEverything)
{
    Played p;
    p.processor.pushKeyboardNote (60, 1.0f, false);
    // Note 128 is one above the MIDI range, and the next call passes a velocity that is not a
    // number. Both must be dropped, so only note 60 counts below.
    p.processor.pushKeyboardNote (128, 1.0f, false);
    p.processor.pushKeyboardNote (61, std::nanf (""), false);
    p.block();
    EXPECT_TRUE (p.processor.noteFlags[60].load());
    EXPECT_EQ (p.processor.voiceCount.load(), 1);
    p.processor.pushKeyboardNote (60, 0.0f, true);
    p.block();
    EXPECT_FALSE (p.processor.noteFlags[60].load());

    // 255 notes fill the ring; one more overflows, and the next block stops every voice.
    for (int i = 0; i < 256; ++i)
        p.processor.pushKeyboardNote (i % 128, 0.8f, false);
    p.block();
    EXPECT_EQ (p.processor.voiceCount.load(), 0);
    // The voices are cut rather than released: the following block holds no fading tail.
    EXPECT_EQ (peakOf (p.block()), 0.0);
    // Shows that the overflow is cleared once handled and the ring accepts notes again.
    p.processor.pushKeyboardNote (62, 0.8f, false);
    p.block();
    EXPECT_EQ (p.processor.voiceCount.load(), 1);
}

TEST (SynthProcessor, KeyboardNotesPushedBeforeAResetAreIgnored)
{
    Played p;
    // The note is still waiting when reset is called, because no block has picked it up.
    p.processor.pushKeyboardNote (60, 1.0f, false);
    p.processor.reset();
    EXPECT_EQ (peakOf (p.blocks (4)), 0.0);
    EXPECT_EQ (p.processor.voiceCount.load(), 0);
}

TEST (SynthProcessor, AMonoOutputIsTheDrySynth)
{
    Played mono (1), dry (2);
    mono.set ({ { "chorusenabled", 1.0f }, { "delayenabled", 1.0f }, { "reverbenabled", 1.0f } });
    dry.set ({ { "fxenabled", 0.0f } });
    // Both receive the same note at the same sample, so the output must match exactly: with one
    // channel the enabled effects have no influence at all.
    auto a = mono.block ({ { 0, noteOn (60) } });
    auto b = dry.block ({ { 0, noteOn (60) } });
    EXPECT_GT (peakOf (a), 0.0);
    EXPECT_EQ (a, b);
    EXPECT_EQ (mono.blocks (20), dry.blocks (20));
    // In stereo the effects are heard.
    Played wet (2);
    wet.set ({ { "chorusenabled", 1.0f }, { "delayenabled", 1.0f }, { "reverbenabled", 1.0f } });
    wet.block ({ { 0, noteOn (60) } });
    EXPECT_NE (wet.blocks (20), dry.blocks (20));
}

TEST (SynthProcessor, AnyBlockSizeAndASecondPrepareWork)
{
    {
        // Before any prepare: silence, no crash.
        Processor unprepared;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (60), 0);
        unprepared.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    }
    Played p;
    p.set ({ { "lfoenabled", 0.0f },
             { "chorusenabled", 1.0f },
             { "delayenabled", 1.0f },
             { "reverbenabled", 1.0f } });
    // Covers the smallest blocks, an empty one, one far above the prepared 512 and one a single
    // sample above it. The note depends on the size, so that each block starts a different one:
    // 8192 % 12 is 8, which gives note 56.
    for (const int size : { 1, 0, 7, 8192, 513 })
    {
        juce::AudioBuffer<float> buffer (2, size);
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (48 + size % 12), 0);
        p.processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << size;
    }
    EXPECT_GT (p.processor.voiceCount.load(), 0);
    // Prepared again at another rate, it sounds as an instance prepared at that rate alone.
    Processor again;
    // Gives both instances the same settings and preparation. They differ only in their past: one
    // has already played at 48 kHz, the other never has.
    for (auto* processor : { &p.processor, &again })
    {
        for (const auto& [id, value] : std::map<juce::String, float> { { "lfoenabled", 0.0f },
                                                                       { "chorusenabled", 1.0f },
                                                                       { "delayenabled", 1.0f },
                                                                       { "reverbenabled", 1.0f } })
            testing::setPlain (*processor, id, value);
        processor->setPlayConfigDetails (0, 2, 96000.0, 64);
        processor->prepareToPlay (96000.0, 64);
    }
    // Preparing again ends the voices left from the earlier blocks.
    EXPECT_EQ (p.processor.voiceCount.load(), 0);
    EXPECT_EQ (p.processor.engineForTests().sampleRate(), 96000.0);
    juce::AudioBuffer<float> first (2, 1000), second (2, 1000);
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (69), 0);
    // processBlock takes the MIDI buffer by non-const reference and may change it, so the second
    // instance gets its own copy made beforehand.
    auto midiAgain = midi;
    p.processor.processBlock (first, midi);
    again.processBlock (second, midiAgain);
    EXPECT_GT (first.getMagnitude (0, 1000), 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (first.getSample (c, i), second.getSample (c, i)) << c << " " << i;
}

TEST (SynthProcessor, TheTailCoversTheEffectsAndTheLongestRelease)
{
    struct Case
    {
        std::map<juce::String, float> settings;
        double seconds;
    };
    // The base of 8 s is the longest release the parameter allows, not the one set. Chorus adds 1
    // s unless its mix is 0, and reverb adds 23 s. A delay of 1 s with feedback 0.9 adds 66 s,
    // after which its echoes are below a thousandth (0.9^66 is about 0.00096). Without feedback it
    // adds its time once, 0.5 s. The first case shows that nothing is added while the common
    // switch is off.
    const std::vector<Case> cases {
        { { { "fxenabled", 0.0f }, { "delayenabled", 1.0f }, { "reverbenabled", 1.0f } }, 8.0 },
        { {}, 8.0 },
        { { { "chorusenabled", 1.0f } }, 9.0 },
        { { { "chorusenabled", 1.0f }, { "chorusmix", 0.0f } }, 8.0 },
        { { { "delayenabled", 1.0f },
            { "delaytime", 1000.0f },
            { "delayfeedback", 0.9f },
            { "delaymix", 0.3f } },
          74.0 },
        { { { "delayenabled", 1.0f }, { "delaytime", 500.0f }, { "delayfeedback", 0.0f } }, 8.5 },
        { { { "reverbenabled", 1.0f } }, 31.0 },
    };
    for (const auto& c : cases)
    {
        Played p;
        p.set (c.settings);
        EXPECT_NEAR (p.processor.getTailLengthSeconds(), c.seconds, 1e-9);
    }
}

/** The processor's own state as XML, to take apart. */
std::unique_ptr<juce::XmlElement> stateXml (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// The reverse of stateXml; together they let a test alter a saved state before it is loaded.
void restoreXml (Processor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

TEST (SynthProcessor, StatesFromBeforeTheOutputStagingComeBackQuieter)
{
    struct Case
    {
        float saved, restored;
    };
    // -12.0412 dB is a gain of one quarter. Taking it from -55 would give about -67, below the
    // range, so that case ends at the minimum of -60.
    for (const auto& c :
         { Case { 0.0f, -12.0412f }, Case { -55.0f, -60.0f }, Case { 6.0f, 6.0f - 12.0412f } })
    {
        Played source;
        source.set ({ { "output", c.saved } });
        auto xml = stateXml (source.processor);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getIntAttribute ("voiceGain"), 2);
        // A state without this attribute is treated as an older one, whose output is lowered on
        // loading.
        xml->removeAttribute ("voiceGain");
        Played target;
        restoreXml (target.processor, *xml);
        EXPECT_NEAR (target.value ("output"), c.restored, 1e-3) << c.saved;
        // Saving again writes the current mark, so the reduction is not applied a second time when
        // that state is loaded.
        EXPECT_EQ (stateXml (target.processor)->getIntAttribute ("voiceGain"), 2);

        // A state of the current staging keeps its level.
        Played current;
        auto same = stateXml (source.processor);
        restoreXml (current.processor, *same);
        EXPECT_NEAR (current.value ("output"), c.saved, 1e-3);
    }
}

TEST (SynthProcessor, AStateThatIsNotOursChangesNothingAndStopsNoNote)
{
    Played p;
    p.set ({ { "cutoff", 900.0f } });
    p.block ({ { 0, noteOn (60) } });
    const char garbage[] = "not a state at all";
    p.processor.setStateInformation (garbage, (int) sizeof garbage);
    // Valid XML with a different tag. It even has the staging attribute, so the tag alone must be
    // enough to turn it down.
    juce::XmlElement foreign ("OTHER");
    foreign.setAttribute ("voiceGain", 1);
    restoreXml (p.processor, foreign);
    p.block();
    // A rejected state must not silence the voices the way an accepted one does.
    EXPECT_EQ (p.processor.voiceCount.load(), 1);
    EXPECT_FLOAT_EQ (p.value ("cutoff"), 900.0f);
    EXPECT_GT (peakOf (p.block()), 0.0);
}

TEST (SynthProcessor, ARestoredStateSilencesTheVoicesAtTheNextBlockAndSoundsAsInAFreshInstance)
{
    Played source;
    source.set (
        { { "cutoff", 1200.0f }, { "osc2semi", 7.0f }, { "delayenabled", 1.0f }, { "output", -6.0f } });
    juce::MemoryBlock state;
    source.processor.getStateInformation (state);

    Played target;
    target.set ({ { "cutoff", 9000.0f }, { "output", 0.0f } });
    target.block ({ { 0, noteOn (72) } });
    target.processor.setStateInformation (state.getData(), (int) state.getSize());
    target.block();
    EXPECT_EQ (target.processor.voiceCount.load(), 0);

    Played fresh;
    fresh.processor.setStateInformation (state.getData(), (int) state.getSize());
    // Runs the one block that the other instance also ran after its restore, so both enter the
    // comparison after equal numbers of blocks.
    fresh.block();
    for (auto* p : { &fresh, &target })
        p->block ({ { 5, noteOn (60) }, { 300, noteOn (67, 90) } });
    // The instance that played with other settings before sounds as a fresh one: nothing glides
    // from its old settings.
    const auto expected = fresh.blocks (30);
    EXPECT_GT (peakOf (expected), 0.0);
    EXPECT_EQ (target.blocks (30), expected);
}

TEST (SynthProcessor, ThePlaybackDescriptionHoldsTheVoiceValues)
{
    Played p;
    p.set ({ { "cutoff", 777.0f } });
    plugin::PlaybackInfo info;
    p.processor.describePlayback (info);
    EXPECT_EQ (info.product, "qsynth");
    // The changed cutoff matches no preset, so the program is the general 81 and not the 89 that
    // "Ambient Motion" gives.
    EXPECT_EQ (info.generalMidiProgram, 81);
    ASSERT_EQ (info.synthValues.size(), voiceParameterCount);
    for (std::size_t i = 0; i < voiceParameterCount; ++i)
        EXPECT_EQ (info.synthValues[i].name, parameterTable()[i].id);
    // Index 12 is the cutoff: ten oscillator rows, the filter switch and the filter type come
    // before it.
    EXPECT_FLOAT_EQ ((float) info.synthValues[12].value, 777.0f);
    EXPECT_TRUE (info.sounds.empty());
    EXPECT_FALSE (info.percussion);
}

TEST (SynthProcessor, ProcessingWithNotesWheelsTheRingAndEffectsAllocatesNothing)
{
    Played p;
    p.set ({ { "chorusenabled", 1.0f }, { "delayenabled", 1.0f }, { "reverbenabled", 1.0f } });
    // One block runs before counting starts, so anything allocated only the first time is left out
    // of the total.
    p.block();
    long allocations = 0;
    for (int round = 0; round < 20; ++round)
    {
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (40 + round), round * 20);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 300 * round), 100);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, round), 200);
        midi.addEvent (juce::MidiMessage::noteOff (1, 39 + round), 300);
        p.processor.pushKeyboardNote (80 + round % 10, 0.7f, round % 2 == 1);
        p.processor.modWheelRequest.store (round * 3);
        p.processor.pitchWheelRequest.store (8192 + round * 100);
        // Opened only after the MIDI buffer is filled, because adding events may itself allocate.
        // The counts are read while the scope is still open.
        testing::CountingScope counting;
        p.processor.processBlock (p.buffer, midi);
        allocations += counting.counts().allocations;
    }
    EXPECT_EQ (allocations, 0);
}

/** Blocks run on a thread of their own, as a host's audio thread runs them, under the callback
    lock as hosts' wrappers take it, until stopped; each finished block is counted. */
struct AudioThread
{
    Played& played;
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, locksInBlocks { 0 };
    std::mutex mutex;
    std::condition_variable finished;
    // Comes last so that everything run() touches is already constructed when the thread starts.
    std::thread thread;

    explicit AudioThread (Played& p)
        : played (p)
        , thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        while (running)
        {
            juce::MidiBuffer midi;
            midi.addEvent (noteOn (60), 0);
            {
                const juce::ScopedLock lock (played.processor.getCallbackLock());
                // Starts once the callback lock is held, so that lock is not counted and
                // locksInBlocks holds only those taken during processing.
                testing::CountingScope counting;
                played.processor.processBlock (buffer, midi);
                locksInBlocks += counting.counts().locks;
            }
            {
                const std::lock_guard<std::mutex> guard (mutex);
                // The count is atomic, yet it is raised under the mutex so that a waiter cannot
                // check it, miss the notification and then sleep.
                ++blocks;
            }
            finished.notify_all();
        }
    }

    /** Waits for the block after the current one; false after ten seconds without one. */
    bool waitForABlock()
    {
        std::unique_lock<std::mutex> guard (mutex);
        // One block may already be under way, so two ends are needed to be sure that a whole block
        // ran after the call.
        const long target = blocks + 2;
        return finished.wait_for (guard, std::chrono::seconds (10), [&] { return blocks >= target; });
    }
};

/** A host that, told of a parameter change, waits for its audio thread to finish a block. */
struct WaitingHost : juce::AudioProcessorListener
{
    AudioThread& audio;
    std::atomic<int> notifications { 0 }, timeouts { 0 };

    explicit WaitingHost (AudioThread& a)
        : audio (a)
    {
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        ++notifications;
        // Once stuck, it gives up waiting, so a stuck processor fails the test instead of hanging it.
        if (timeouts == 0 && !audio.waitForABlock())
            ++timeouts;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

TEST (SynthProcessor, RestoringAndChoosingPresetsNeverWaitForTheAudioThreadNorBlockIt)
{
    Played source;
    source.set ({ { "output", 0.0f }, { "cutoff", 600.0f } });
    auto xml = stateXml (source.processor);
    // Makes the state count as an older one, so the restore also goes through the step that lowers
    // the output.
    xml->removeAttribute ("voiceGain");

    Played p;
    // Declared after the processor's owner, so the thread is joined before the processor is
    // destroyed.
    AudioThread audio (p);
    WaitingHost host (audio);
    p.processor.addListener (&host);
    restoreXml (p.processor, *xml);
    for (int preset : { 20, 53, 0 })
        p.processor.selectFactoryPreset (preset);
    // The listener is removed while it still exists; it is destroyed before the processor that
    // would call it.
    p.processor.removeListener (&host);
    EXPECT_GT (host.notifications.load(), 0);
    EXPECT_EQ (host.timeouts.load(), 0);
    ASSERT_TRUE (audio.waitForABlock());
    // With no lock taken inside processing, a restore or a choice of preset cannot make a block
    // wait for one.
    EXPECT_EQ (audio.locksInBlocks.load(), 0);
}
} // namespace
} // namespace corvane::synth
