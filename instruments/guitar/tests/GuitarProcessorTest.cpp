/*
 * Drives a guitar Processor block by block and checks the notes, events and sound each block
 * yields. Most tests go through Fixture, which prepares a TestGuitar at 48 kHz and feeds it MIDI,
 * with a RecordingChain in place of the effects so that chain calls can be counted and the synth's
 * sound passes unaltered. Settings go in through the guitar's wanted member, and results are read
 * after the block that took them in. Tests that need real effects build a TestGuitar around an
 * EffectChain instead.
 */
#include "instrument/melodic/tests/MelodicFixtures.h"
#include "instruments/guitar/EffectChain.h"
#include "instruments/guitar/Processor.h"
#include "instruments/guitar/tests/CabinetLibraryFixture.h"
#include "platform/UserDataFolder.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace corvane::guitar
{
namespace
{
/** A chain that records what the processor asks of it. */
struct RecordingChain : ChainStage
{
    // One request for impulses, with the thread that made it, so a test can tell whether the
    // render itself asked.
    struct Selection
    {
        int cab, room;
        std::thread::id thread;
    };
    // Both pointers refer to storage the chain does not own. It must outlive the processor that
    // owns the chain.
    std::vector<Selection>* selections;
    int* processed;

    RecordingChain (std::vector<Selection>* list, int* count)
        : selections (list)
        , processed (count)
    {
    }
    void prepare (double, int) override {}
    void reset() override {}
    void applySettings (const EngineSettings&) override {}
    // Counts chunks and leaves the samples as they are, so magnitudes measured after a block are
    // those of the synth or pack.
    void process (float*, float*, int) override { ++*processed; }
    void loadLibraries (const std::vector<juce::File>&) override {}
    void selectImpulses (int cab, int room) override
    {
        // A repeat of the latest pair is dropped, so the list holds changes only. Asking for (2,
        // 3), (2, 3), (0, 3) leaves two entries, and the first keeps the thread that asked for (2,
        // 3) first.
        if (selections->empty() || selections->back().cab != cab || selections->back().room != room)
            selections->push_back ({ cab, room, std::this_thread::get_id() });
    }
};

shell::ShellSpec guitarSpec()
{
    shell::ShellSpec spec;
    spec.title = "Guitar Test";
    return spec;
}

/** The smallest guitar product: the test fills the settings it reads every block. */
class TestGuitar : public Processor
{
public:
    explicit TestGuitar (std::unique_ptr<ChainStage> effects = nullptr)
        : Processor (guitarSpec(), 1, nullptr, 1, "guitartest", { "Clean" }, { "sustain", "mute" },
                     std::move (effects))
    {
        // Humanising off makes note positions exact, which the tests that compare sample numbers
        // depend on. A test that wants the randomness sets these again before it plays.
        wanted.humanize = 0.0;
        wanted.timing = 0.0;
        wanted.realistic = false;
    }
    void readSettings (EngineSettings& into) override { into = wanted; }

    EngineSettings wanted;
    // Opens the processor's pending wheel value to the tests, which can then read it even in a
    // block that sends no pitch event.
    int pitchWheelToSend() const { return pendingPitchWheel; }
};

struct Fixture
{
    // The list and the counter are declared before the guitar because its chain points at them:
    // members are built in this order and destroyed in reverse, so the chain never outlives what
    // it writes to.
    std::vector<RecordingChain::Selection> selections;
    int processed = 0;
    TestGuitar guitar { std::make_unique<RecordingChain> (&selections, &processed) };
    juce::AudioBuffer<float> buffer { 2, 512 };

    Fixture() { guitar.prepareToPlay (48000.0, 512); }

    // The MIDI is taken by value because processBlock gets a mutable buffer. A caller's buffer
    // with events in it is therefore copied, which allocates.
    void block (int n, juce::MidiBuffer midi = {})
    {
        // The last argument keeps the present storage when the new size fits, so only a block
        // longer than any before, such as 2000 after 512, has to grow it.
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        guitar.processBlock (buffer, midi);
    }

    // Copies the list out of the processor, so what a test holds stays unchanged when the next
    // block runs. Positions count from the start of the block just rendered.
    std::vector<Processor::SynthNote> notes() const
    {
        int count = 0;
        const auto* first = guitar.blockNotes (count);
        return { first, first + count };
    }
    std::vector<Processor::SynthEvent> events() const
    {
        int count = 0;
        const auto* first = guitar.blockEvents (count);
        return { first, first + count };
    }
    bool anySounding() const
    {
        for (int key = 0; key < 128; ++key)
            if (guitar.isSounding (key))
                return true;
        return false;
    }
};

TEST (GuitarProcessor, StrumsHostNotesAndPlaysThemWithoutAPack)
{
    Fixture f;
    juce::MidiBuffer midi;
    // Added out of order on purpose of time: the buffer sorts by position, so 60 at sample 10
    // reaches the processor before 64 at sample 40.
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 40);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    f.block (512, midi);
    auto notes = f.notes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].note, 60);
    EXPECT_EQ (notes[0].position, 10);
    EXPECT_TRUE (f.guitar.isSounding (60));
    // A key counts as held from its note-on, even while its string still waits its turn in the
    // strum.
    EXPECT_TRUE (f.guitar.isHeldKey (64));
    f.block (512);
    notes = f.notes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].note, 64);
    // The second string sounds 672 samples, or 14 ms, after the first: 10 + 672 = 682. That lies
    // past the first block's 512 samples, so it comes out at 170 in the second, whatever the key's
    // own arrival at 40.
    EXPECT_EQ (notes[0].position, 682 - 512);
    EXPECT_GT (f.buffer.getMagnitude (0, 0, 512), 0.01f);
    EXPECT_GT (f.guitar.meter (1), 0.01f);
    EXPECT_GT (f.processed, 0);
}

TEST (GuitarProcessor, AnEmptyBlockTakesNotesButRendersNothing)
{
    Fixture f;
    // Both changes of mode arrive in blocks without samples, and must still take effect there for
    // the later notes to be strummed.
    f.guitar.wanted.patternPlay = true;
    f.block (0);
    f.guitar.wanted.patternPlay = false;
    f.block (0); // pattern play off again: notes are strummed as they come
    f.guitar.queueUiNote (50, 1.0f, false);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 100), 0);
    const int processedBefore = f.processed;
    f.block (0, midi);
    EXPECT_TRUE (f.guitar.isHeldKey (50));
    EXPECT_TRUE (f.guitar.isHeldKey (70));
    EXPECT_EQ (f.processed, processedBefore);
    // One long block holds the whole strum, so both notes taken in during the empty block show up
    // in a single list.
    f.block (2000);
    std::vector<int> played;
    for (const auto& note : f.notes())
        played.push_back (note.note);
    EXPECT_EQ (played, (std::vector<int> { 50, 70 }));
    // With pattern play off, the step reads -1 and not the last step played.
    EXPECT_EQ (f.guitar.currentPatternStep(), -1);
}

TEST (GuitarProcessor, TogglingPatternPlayEndsEveryNoteAtTheStart)
{
    Fixture f;
    // The fixture starts with pattern play off, so each pass is a real change: off to on, then on
    // to off.
    for (bool on : { true, false })
    {
        f.guitar.wanted.patternPlay = on;
        f.block (256);
        const auto events = f.events();
        ASSERT_FALSE (events.empty());
        EXPECT_EQ (events[0].kind, Processor::SynthEvent::allNotesOff);
        EXPECT_EQ (events[0].position, 0);
        // The setting is unchanged in this block, so the all-notes-off must not come again. It
        // belongs to the change and not to the mode.
        f.block (256);
        for (const auto& event : f.events())
            EXPECT_NE (event.kind, Processor::SynthEvent::allNotesOff);
    }
}

/** A host transport at a quarter-note position, playing or stopped. */
struct PositionPlayHead : juce::AudioPlayHead
{
    double bpm = 120.0, quarterNotes = 0.0;
    bool playing = true;

    // Only tempo, play state and quarter-note position are filled in; the other fields of the
    // position stay empty.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (quarterNotes);
        return info;
    }
};

TEST (GuitarProcessor, ThePatternFollowsTheHostPosition)
{
    Fixture f;
    PositionPlayHead head;
    f.guitar.setPlayHead (&head);
    auto& wanted = f.guitar.wanted;
    wanted.patternPlay = true;
    wanted.syncToHost = true;
    wanted.tempo = 60.0; // the host's 120 must win while it plays
    wanted.stepsPerBeat = 2;
    wanted.patternMode = 1; // up through the held keys
    wanted.stepVelocity.fill (100);

    // Note-ons with the absolute sample they sound at; the host moves 512 samples a block.
    std::vector<std::pair<std::int64_t, int>> played;
    std::int64_t clock = 0;
    const auto run = [&] (int blocks, juce::MidiBuffer midi = {})
    {
        for (int b = 0; b < blocks; ++b, clock += 512)
        {
            f.block (512, b == 0 ? midi : juce::MidiBuffer());
            for (const auto& note : f.notes())
                if (note.noteOn)
                    played.emplace_back (clock + note.position, note.note);
            // A quarter at 120 lasts 24000 samples at 48 kHz. The head moves after the block is
            // rendered, so the processor reads the position of the block's first sample.
            head.quarterNotes += 512.0 / 24000.0;
        }
    };

    // At a quarter note of 0.75 the next step (half a quarter each) starts 6000 samples on.
    head.quarterNotes = 0.75;
    juce::MidiBuffer keys;
    for (const int key : { 55, 48, 52 })
        keys.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    // 60 blocks are 30720 samples, just enough for the steps at 6000, 18000 and 30000. These are
    // steps 2, 3 and 4 of the host's grid, yet the walk begins at the lowest key, 48, and rises
    // although the keys came as 55, 48, 52.
    run (60, keys);
    ASSERT_GE (played.size(), 3u);
    EXPECT_EQ (played[0], std::make_pair (std::int64_t { 6000 }, 48));
    EXPECT_EQ (played[1], std::make_pair (std::int64_t { 18000 }, 52));
    EXPECT_EQ (played[2], std::make_pair (std::int64_t { 30000 }, 55));
    // 60 blocks end at quarter 0.75 + 1.28: step 4 of the 16-step cycle.
    EXPECT_EQ (f.guitar.currentPatternStep(), 4);

    // The host jumps back to the start: the next step sounds at once, on the block's first sample.
    played.clear();
    head.quarterNotes = 0.0;
    const auto jumpedAt = clock;
    run (1);
    ASSERT_EQ (played.size(), 1u);
    EXPECT_EQ (played[0].first, jumpedAt);
    EXPECT_EQ (f.guitar.currentPatternStep(), 0);

    // A stopped host leaves the pattern to its own tempo: a step every 24000 samples at 60.
    played.clear();
    head.playing = false;
    // 120 blocks are 61440 samples, room for two steps 24000 apart wherever the first one falls.
    // Only the distance is checked, as the pattern's own clock sets the starting point.
    run (120);
    ASSERT_GE (played.size(), 2u);
    EXPECT_EQ (played[1].first - played[0].first, 24000);
}

TEST (GuitarProcessor, TwoHundredNotesInOneBlockAllEnd)
{
    Fixture f;
    juce::MidiBuffer midi;
    for (int i = 0; i < 200; ++i)
    {
        // Keys 0 to 71 are struck twice while still held: key 0 goes on at 0 and 128 and off at
        // 300 and 428. The last note-off falls at 499, inside the block.
        midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 100), i);
        midi.addEvent (juce::MidiMessage::noteOff (1, i % 128), 300 + i);
    }
    f.block (512, midi);
    // Another 20480 samples, about 0.43 s, give strummed notes that start late the time to start
    // and end as well.
    for (int i = 0; i < 40; ++i)
        f.block (512);
    EXPECT_FALSE (f.anySounding());
}

TEST (GuitarProcessor, SysexIsNeitherReadNorPassed)
{
    Fixture f;
    juce::MidiBuffer midi;
    // A note-on's bytes inside a system-exclusive message.
    const juce::uint8 data[] { 0x90, 60, 100, 0x01 };
    // JUCE wraps the four bytes in 0xF0 and 0xF7, so the note-on's status byte is only payload
    // here.
    midi.addEvent (juce::MidiMessage::createSysExMessage (data, 4), 0);
    f.block (512, midi);
    EXPECT_TRUE (f.notes().empty());
    EXPECT_TRUE (f.events().empty());
    EXPECT_FALSE (f.guitar.isHeldKey (60));
}

TEST (GuitarProcessor, OnlyAMovedPitchWheelSendsPitch)
{
    Fixture f;
    f.block (512);
    f.block (512);
    // 8192 is the centre of the 14-bit wheel range. Resting there must not produce an event.
    EXPECT_EQ (f.guitar.pitchWheelToSend(), 8192);
    EXPECT_TRUE (f.events().empty());
    f.guitar.setScreenPitchWheel (12000);
    f.block (512);
    ASSERT_EQ (f.events().size(), 1u);
    EXPECT_EQ (f.events()[0].kind, Processor::SynthEvent::pitch);
    EXPECT_EQ (f.events()[0].b, 12000);
    EXPECT_EQ (f.guitar.pitchWheelToSend(), 12000);
    // The wheel still stands at 12000, but the value was already sent, so the block stays without
    // events.
    f.block (512);
    EXPECT_TRUE (f.events().empty());
}

TEST (GuitarProcessor, OfflineTheRenderSelectsChangedImpulsesItself)
{
    Fixture f;
    f.guitar.setNonRealtime (true);
    f.guitar.wanted.cab = 2;
    f.guitar.wanted.room = 3;
    f.block (512);
    ASSERT_FALSE (f.selections.empty());
    EXPECT_EQ (f.selections.back().cab, 2);
    EXPECT_EQ (f.selections.back().room, 3);
    // Since the chain records a pair only when it changes, this is the thread that first asked for
    // (2, 3). It has to be the one that called processBlock.
    EXPECT_EQ (f.selections.back().thread, std::this_thread::get_id());
}

TEST (GuitarProcessor, APlayStateResetFollowsARestoredState)
{
    Fixture f;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    f.block (512, midi);
    ASSERT_TRUE (f.guitar.isSounding (60));
    juce::MemoryBlock state;
    f.guitar.getStateInformation (state);
    f.guitar.setStateInformation (state.getData(), (int) state.getSize());
    // The held and sounding keys are looked at after one more block, with the restored state
    // already in place.
    f.block (512);
    EXPECT_FALSE (f.guitar.isSounding (60));
    EXPECT_FALSE (f.guitar.isHeldKey (60));
}

TEST (GuitarProcessor, AFullEditorQueueStopsEveryNote)
{
    Fixture f;
    f.guitar.queueUiNote (40, 1.0f, false);
    f.block (512);
    ASSERT_TRUE (f.guitar.isHeldKey (40));
    // The ring holds 255; the 256th is dropped and marks the overflow.
    for (int i = 0; i < 256; ++i)
        f.guitar.queueUiNote (60 + i % 8, 0.5f, false);
    f.block (512);
    // Key 40 was held before the ring filled up. It is let go too, since after a lost event no
    // key's state can be relied on.
    EXPECT_FALSE (f.guitar.isHeldKey (40));
    EXPECT_FALSE (f.guitar.isHeldKey (60));
    ASSERT_FALSE (f.events().empty());
    EXPECT_EQ (f.events()[0].kind, Processor::SynthEvent::allNotesOff);
    // Out-of-range notes and velocities that are no numbers never reach the queue.
    f.guitar.queueUiNote (128, 1.0f, false);
    f.guitar.queueUiNote (-1, 1.0f, false);
    f.guitar.queueUiNote (50, std::nanf (""), false);
    f.block (512);
    EXPECT_TRUE (f.notes().empty());
}

TEST (GuitarProcessor, AChordPreviewIsLetGoByTheTimer)
{
    Fixture f;
    f.guitar.previewChord ({ 48, 55, 60 }, 0.0);
    f.block (512);
    ASSERT_TRUE (f.guitar.isHeldKey (55));
    // A deadline of 20 seconds turns a release that never comes into a failed check instead of an
    // endless loop.
    const auto end = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    while (f.guitar.isHeldKey (55) && juce::Time::getMillisecondCounterHiRes() < end)
    {
        // JUCE timers fire from the message loop, so it has to run here. The block after it then
        // lets the processor take in the release.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        f.block (512);
    }
    EXPECT_FALSE (f.guitar.isHeldKey (55));
    EXPECT_FALSE (f.guitar.isHeldKey (48));
}

TEST (GuitarProcessor, TheModWheelSwingsThePitchAroundTheScreenWheel)
{
    Fixture f;
    f.guitar.setModWheel (127);
    // Each bound starts at the opposite end of the 14-bit range, so the first block's value
    // replaces both.
    int lowest = 16383, highest = 0, pitchEvents = 0;
    // 40 blocks last about 0.43 s, long enough for the swing to pass 1500 on both sides of the
    // centre. It may not go beyond 2048, a quarter of the wheel's travel to one side.
    for (int i = 0; i < 40; ++i)
    {
        f.block (512);
        lowest = std::min (lowest, f.guitar.pitchWheelToSend());
        highest = std::max (highest, f.guitar.pitchWheelToSend());
        for (const auto& event : f.events())
            pitchEvents += event.kind == Processor::SynthEvent::pitch ? 1 : 0;
    }
    EXPECT_LT (lowest, 8192 - 1500);
    EXPECT_GT (highest, 8192 + 1500);
    EXPECT_GE (lowest, 8192 - 2048);
    EXPECT_LE (highest, 8192 + 2048);
    // One pitch event per block, as the swing moves the value in each of them.
    EXPECT_EQ (pitchEvents, 40);
}

TEST (GuitarProcessor, TheFallbackIsSilentWhileTheFirstSourceIsOff)
{
    Fixture f;
    auto* enabled = f.guitar.parameterState().getParameter (melodic::sourceEnabledId (0));
    ASSERT_NE (enabled, nullptr);
    enabled->setValueNotifyingHost (0.0f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    f.block (512, midi);
    EXPECT_EQ (f.buffer.getMagnitude (0, 0, 512), 0.0f);
    // Only the sound is muted: the note is still strummed and listed.
    EXPECT_EQ (f.notes().size(), 1u);
}

TEST (GuitarProcessor, FactoryLibrariesAreSearchedInTheUserFolderFirst)
{
    const auto roots = factoryLibraryRoots();
    ASSERT_FALSE (roots.empty());
    EXPECT_EQ (roots.front(), platform::userDataFolder().getChildFile ("factory-library"));
    for (std::size_t i = 1; i < roots.size(); ++i)
        EXPECT_NE (roots[i], roots.front());
}

TEST (GuitarProcessor, AnInstalledPackPlaysThroughTheChainAndStopsTheSynth)
{
    // Declared before the fixture, so the shelf is destroyed after the guitar that loaded a pack
    // from it.
    melodic::fixtures::PackShelf shelf;
    Fixture f;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    f.block (512, midi);
    ASSERT_GT (f.buffer.getMagnitude (0, 0, 512), 0.0f);
    ASSERT_TRUE (f.guitar.loadPack (shelf.write ("pack", "test.guitar", 1)).wasOk());
    ASSERT_TRUE (f.guitar.isPackInstalled());
    f.block (512);
    // Key 60 was never released, so without the stop its string would still ring in this block.
    EXPECT_EQ (f.buffer.getMagnitude (0, 0, 512), 0.0f) << "the synth's string was stopped";
    const int chunksBefore = f.processed;
    juce::MidiBuffer next;
    next.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
    f.block (512, next);
    EXPECT_GT (f.buffer.getMagnitude (0, 0, 512), 0.1f) << "the pack's constant source";
    EXPECT_EQ (f.processed, chunksBefore + 1) << "one chunk through the chain";
}

TEST (GuitarProcessor, TheBlockAllocatesNothing)
{
    Fixture f;
    f.guitar.wanted.patternPlay = true;
    f.guitar.wanted.syncToHost = false;
    f.guitar.wanted.stepVelocity.fill (100);
    f.guitar.wanted.octaveChance = 50.0;
    f.guitar.wanted.ghostArticulation = 1;
    f.guitar.wanted.ghostChance = 50.0;
    f.guitar.setModWheel (64);
    juce::MidiBuffer midi;
    for (int note : { 40, 47, 52, 55, 59, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 3);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 5);
    // Storage is reserved before counting starts, so that growth of this buffer does not appear in
    // the counts.
    midi.ensureSize (4096);
    f.block (512); // first touches
    float peak = 0.0f;
    const corvane::testing::CountingScope scope;
    for (int i = 0; i < 200; ++i)
    {
        f.buffer.clear();
        juce::MidiBuffer copy;
        // processBlock is called directly because block() would copy the filled MIDI buffer, and
        // that allocation would be counted. Only the first pass brings events; the keys then stay
        // held.
        if (i == 0)
            f.guitar.processBlock (f.buffer, midi);
        else
            f.guitar.processBlock (f.buffer, copy);
        peak = std::max (peak, f.buffer.getMagnitude (0, 0, 512));
        // From the next block on the held keys are no longer played by the pattern, so the counts
        // also cover the switch and the blocks after it.
        if (i == 100)
            f.guitar.wanted.patternPlay = false;
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
    EXPECT_GT (peak, 0.01f);
}
TEST (GuitarProcessor, TheEffectChainReadsItsLibrariesFromTheFactoryRootsAndPlaysWithoutAllocating)
{
    // The libraries stand in the user's factory library, the first root searched.
    Library library;
    const auto roots = factoryLibraryRoots();
    const auto cabs = roots.front().getChildFile (CabinetRoomImpulses::cabinetFolder);
    const auto rooms = roots.front().getChildFile (CabinetRoomImpulses::roomFolder);
    ASSERT_TRUE (cabs.createDirectory() && rooms.createDirectory());
    for (const auto& file : library.folder.findChildFiles (juce::File::findFiles, false))
        ASSERT_TRUE (file.copyFileTo (cabs.getChildFile (file.getFileName())) &&
                     file.copyFileTo (rooms.getChildFile (file.getFileName())));

    auto effects = std::make_unique<EffectChain>();
    // Taken before the move. Moving the pointer leaves the chain where it is, so this reference
    // holds for as long as the guitar owns it.
    auto& stages = effects->impulseStages();
    TestGuitar guitar (std::move (effects));
    guitar.wanted.cab = 1;
    guitar.wanted.roomOn = true;
    guitar.wanted.room = 2;
    guitar.prepareToPlay (48000.0, 512);
    // Cabinet and room are in place once prepareToPlay returns, before a block has run. The
    // settings therefore have to be filled in first.
    EXPECT_EQ (stages.handledCabinet(), 1);
    EXPECT_TRUE (stages.isRoomReady (2));

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    corvane::testing::Counts counts;
    {
        const corvane::testing::CountingScope scope;
        // 25600 samples reach well beyond the room's latency of 1024, so the convolved tail is
        // part of what is checked.
        for (int block = 0; block < 50; ++block)
        {
            buffer.clear();
            guitar.processBlock (buffer, midi);
            // The note-on is sent once; without this it would strike again in every block.
            midi.clear();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
        // Copied while the scope is still alive, so the checks below run outside the counted
        // stretch.
        counts = scope.counts();
    }
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
    // The folders stand in the user's own factory library, where later tests would find them.
    cabs.deleteRecursively();
    rooms.deleteRecursively();
}
TEST (GuitarProcessor, PreparedAgainItPlaysTheSameNotesAsAFreshInstance)
{
    // Humanised strums draw random numbers; a host preparing again starts the song over.
    const auto playChord = [] (Fixture& f)
    {
        std::vector<Processor::SynthNote> played;
        for (int block = 0; block < 6; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                for (int note : { 48, 52, 55, 60 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            if (block == 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, 52), 10);
            f.block (512, midi);
            const auto notes = f.notes();
            played.insert (played.end(), notes.begin(), notes.end());
        }
        return played;
    };
    const auto same =
        [] (const std::vector<Processor::SynthNote>& a, const std::vector<Processor::SynthNote>& b)
    {
        // Equal sizes come first, since the loop indexes both lists by the length of one.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].position != b[i].position || a[i].note != b[i].note || a[i].velocity != b[i].velocity ||
                a[i].noteOn != b[i].noteOn)
                return false;
        return true;
    };
    Fixture fresh, reused;
    // TestGuitar starts with both at 0. Without these values no random numbers would shape the
    // strum, and the comparison would show little.
    for (auto* f : { &fresh, &reused })
    {
        f->guitar.wanted.humanize = 80.0;
        f->guitar.wanted.timing = 70.0;
    }
    const auto first = playChord (fresh);
    ASSERT_FALSE (first.empty());
    // This run's notes are not compared. It uses up random numbers and leaves 48, 55 and 60 held,
    // all of which the next prepare must undo.
    playChord (reused);
    reused.guitar.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (same (playChord (reused), first));
}
} // namespace
} // namespace corvane::guitar

namespace corvane::guitar
{
// Humanized strums, the synth's plucks and the chain's stage ramps all restart with a prepare, so
// an instance that played before sounds exactly as a fresh one: what a restored state relies on.
TEST (GuitarProcessor, APreparedInstanceSoundsAsAFreshOneWhateverItPlayedBefore)
{
    const auto settings = []
    {
        EngineSettings s;
        s.humanize = 60.0;
        s.timing = 60.0;
        s.realistic = true;
        s.roomOn = true;
        s.roomMix = 40.0;
        s.delayOn = true;
        s.chorusOn = true;
        s.ghostChance = 40.0;
        s.ghostArticulation = 1;
        return s;
    }();
    // Prepares on each call, so playing one guitar twice is exactly the case under test. Only the
    // left channel is gathered.
    const auto play = [] (TestGuitar& guitar, int blocks)
    {
        guitar.prepareToPlay (48000.0, 512);
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, 512);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (const int note : { 52, 57, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            buffer.clear();
            guitar.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        return out;
    };
    TestGuitar played (std::make_unique<EffectChain>()), fresh (std::make_unique<EffectChain>());
    // Replaces the whole settings object, including the humanising that the constructor had
    // switched off.
    played.wanted = fresh.wanted = settings;
    // Stops after 3072 samples with the keys still held, so strings and effects are caught in the
    // middle of their work.
    play (played, 6);
    const auto again = play (played, 8), first = play (fresh, 8);
    // Guards against two silent runs passing as equal.
    ASSERT_GT (*std::max_element (first.begin(), first.end()), 0.01f);
    // Both runs hold 8 × 512 = 4096 samples, so the end of one range serves for both. The samples
    // must match exactly, without a tolerance.
    const auto differs = std::mismatch (again.begin(), again.end(), first.begin());
    EXPECT_EQ (differs.first, again.end())
        << "first difference at sample " << (differs.first - again.begin());
}
} // namespace corvane::guitar
