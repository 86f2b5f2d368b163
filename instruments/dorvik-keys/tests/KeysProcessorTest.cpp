/*
 * Drives the instrument's processor block by block and checks its MIDI handling, editor wheels,
 * envelope times, pack search, saved state and freedom from allocation. Most playing tests start
 * from a prepared processor with a pack already loaded, then render blocks and read back what the
 * Probe exposes. Editor wheel changes wait in a ring until the next block, so a test must render
 * before it looks at their effect on the sound. State tests save to a block, often edit the
 * decoded tree, and restore it into another processor. The preset library belongs to the message
 * thread, which the threaded test relies on.
 */
#include "instruments/dorvik-keys/KeysParameters.h"
#include "instruments/dorvik-keys/tests/KeysFixtures.h"
#include "testing/AllocationCounter.h"

#include <cmath>
#include <thread>

namespace corvane::keys
{
namespace
{
using fixtures::CleanLibrary;
using fixtures::Probe;
using juce::MidiMessage;

/** A prepared processor playing a pack of the user library. */
struct Playing
{
    explicit Playing (int block = 512)
    {
        processor.prepareToPlay (48000.0, block);
        // Expected, not asserted: the fatal assertions of GoogleTest return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE (processor.loadPack (pack.getFullPathName()).wasOk());
    }

    // The order of these members matters, as they are initialised from top to bottom: the library
    // is set up, the pack is written into it, and only then is the processor built. They are
    // destroyed in reverse, so the processor goes before the library it reads.
    CleanLibrary clean;
    juce::File pack = fixtures::writePack (fixtures::userLibrary().getChildFile ("test-pack"), "test.keys");
    Probe processor;
};

TEST (KeysProcessor, DescribesItselfAndItsDefaults)
{
    CleanLibrary clean;
    Probe processor;
    EXPECT_EQ (processor.getName(), "Dorvik Keys");
    // 536870912 is 2 to the power of 29, so the base's budget is 2 to the power of 28.
    EXPECT_EQ (processor.melodicEngine().sampleBudget(), 536870912u) << "twice the base's";
    EXPECT_EQ (processor.getTailLengthSeconds(), 12.8);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.instrumentId(), "dorvik");
    EXPECT_EQ (makeDescription().subtitle, "Pianos, synths, orchestral and performance keys");
    EXPECT_EQ (juce::StringArray (packCategories.data(), (int) packCategories.size()).joinIntoString (","),
               "Grand,Upright,Electric,Hybrid,Synth,Orchestral,Pads,Energy,World");

    // Percent parameters arrive as fractions, so the tone default of 50 % reads 0.5, while times
    // stay in milliseconds. Mode 1 is Electric.
    const auto s = processor.characterSettings();
    EXPECT_EQ (s.warmth, 0.0);
    EXPECT_EQ (s.tone, 0.5);
    EXPECT_EQ (s.releaseMs, 50.0);
    EXPECT_EQ (s.blend, 0.5);
    EXPECT_EQ (s.mode, 1);
    EXPECT_EQ (processor.snapshotStatus().packPath, "") << "no default pack is installed";
}

TEST (KeysProcessor, CharacterSettingsScaleThePercentMacrosAndRoundTheMode)
{
    CleanLibrary clean;
    Processor processor;
    // None of the values set here is its parameter's default, so a setting that ignored its
    // parameter would show.
    fixtures::setPlain (processor, ids::warmth, 45.0f);
    fixtures::setPlain (processor, ids::attack, 380.0f);
    fixtures::setPlain (processor, ids::release, 1400.0f);
    fixtures::setPlain (processor, ids::blend, 100.0f);
    fixtures::setPlain (processor, ids::mode, 2.0f);
    const auto s = processor.characterSettings();
    EXPECT_NEAR (s.warmth, 0.45, 1e-6);
    EXPECT_NEAR (s.attackMs, 380.0, 0.05);
    EXPECT_NEAR (s.releaseMs, 1400.0, 0.05);
    EXPECT_NEAR (s.blend, 1.0, 1e-6);
    EXPECT_EQ (s.mode, 2);
}

TEST (KeysProcessor, AModulationChangeStartsASegmentAtItsSample)
{
    Playing playing;
    auto& p = playing.processor;
    // Switched on before the render so that the Probe notes each segment of the block as a start
    // and a length.
    p.recording = true;
    auto midi = melodic::fixtures::notesAt ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                              { MidiMessage::controllerEvent (1, 1, 40), 100 },
                                              { MidiMessage::controllerEvent (2, 1, 127), 100 },
                                              { MidiMessage::controllerEvent (1, 1, 20), 300 } });
    melodic::fixtures::renderOnce (p, 512, midi);
    // The three lengths, 100, 200 and 212, add up to the whole block of 512. The note at sample 0
    // adds no segment.
    ASSERT_EQ (p.segmentCount, 3);
    EXPECT_EQ (p.segments[0], std::make_pair (0, 100));
    EXPECT_EQ (p.segments[1], std::make_pair (100, 200)) << "both changes at 100 are one step";
    EXPECT_EQ (p.segments[2], std::make_pair (300, 212));
    EXPECT_EQ (p.modWheelValue.load(), 20);
    // The 127 sent on channel 2 does not outlast the later 20 on channel 1.
    EXPECT_NEAR (p.character().modulationTarget(), 20.0 / 127.0, 1e-12);
}

TEST (KeysProcessor, APitchBendOffChannelOneLeavesTheWheelValue)
{
    Playing playing;
    auto& p = playing.processor;
    melodic::fixtures::renderOnce (
        p, 512, melodic::fixtures::notesAt ({ { MidiMessage::pitchWheel (3, 12000), 10 } }));
    // 8192 is the centre of the 14-bit bend range, so the bend on channel 3 left the value at
    // rest. The same message on channel 1 moves it.
    EXPECT_EQ (p.pitchWheelValue.load(), 8192);
    melodic::fixtures::renderOnce (
        p, 512, melodic::fixtures::notesAt ({ { MidiMessage::pitchWheel (1, 3000), 10 } }));
    EXPECT_EQ (p.pitchWheelValue.load(), 3000);
}

TEST (KeysProcessor, EditorWheelsReachTheNextBlockAndAFullRingStopsEverythingOnce)
{
    Playing playing;
    auto& p = playing.processor;
    // The values are clamped when set, before a block runs: 300 becomes 127, and -5 becomes 0 for
    // the pitch wheel.
    p.setModWheel (300);
    EXPECT_EQ (p.modWheelValue.load(), 127) << "clamped";
    p.setPitchWheel (-5);
    EXPECT_EQ (p.pitchWheelValue.load(), 0);
    // Takes both waiting changes out of the ring; the modulation target then reads 127 / 127.
    melodic::fixtures::renderOnce (p, 512);
    EXPECT_NEAR (p.character().modulationTarget(), 1.0, 1e-12);

    melodic::fixtures::renderOnce (
        p, 512,
        melodic::fixtures::notesAt ({ { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 },
                                      { MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0 } }));
    ASSERT_TRUE (p.isKeyDown (60));
    // The ring is empty at this point, so 255 changes fill it exactly. No block may be rendered
    // between here and the pitch change, or the ring would drain and not overflow.
    for (int i = 0; i < 255; ++i)
        p.setModWheel (i % 128);
    p.setPitchWheel (12000); // the 256th finds the ring full
    melodic::fixtures::renderOnce (p, 512);
    // One lost event stops everything: both keys come up, and further down the pitch wheel reads
    // its centre, not the 12000 that was set, and the modulation reads 0.
    EXPECT_FALSE (p.isKeyDown (60));
    EXPECT_FALSE (p.isKeyDown (64));
    // Twenty blocks are 10240 samples, about 213 ms at 48 kHz, which leaves the released voices
    // time to end.
    for (int block = 0; block < 20; ++block)
        melodic::fixtures::renderOnce (p, 512);
    EXPECT_EQ (p.soundingVoices(), 0) << "released, they fade out";
    EXPECT_EQ (p.pitchWheelValue.load(), 8192);
    EXPECT_EQ (p.modWheelValue.load(), 0);
    EXPECT_EQ (p.character().modulationTarget(), 0.0);

    // The ring was discarded: a new note plays on.
    melodic::fixtures::renderOnce (
        p, 512, melodic::fixtures::notesAt ({ { MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0 } }));
    melodic::fixtures::renderOnce (p, 512);
    // Had the stop been repeated in later blocks, this note would have been released as well.
    EXPECT_GT (p.soundingVoices(), 0);
}

TEST (KeysProcessor, WheelEventsFromBeforeAResetAreDropped)
{
    Playing playing;
    auto& p = playing.processor;
    p.setModWheel (90);
    // The change is still waiting in the ring when the reset comes. It must not reach the next
    // block, and the displayed value falls back from 90 to 0 with it.
    p.reset();
    melodic::fixtures::renderOnce (p, 512);
    EXPECT_EQ (p.character().modulationTarget(), 0.0);
    EXPECT_EQ (p.modWheelValue.load(), 0);
}

TEST (KeysProcessor, AFullTimedListTurnsTheModulationOff)
{
    Playing playing;
    auto& p = playing.processor;
    juce::MidiBuffer midi;
    // Each change has its own sample, so none can merge into one step as two at the same sample
    // would.
    for (int i = 0; i < 257; ++i)
        midi.addEvent (MidiMessage::controllerEvent (1, 1, 100), i);
    melodic::fixtures::renderOnce (p, 512, midi);
    // The value falls to 0 and does not stay at the 100 that every event carried: an overfull list
    // ends in the off state, not in the last change that fitted.
    EXPECT_EQ (p.modWheelValue.load(), 0);
}

TEST (KeysProcessor, EnvelopeMacrosHandTheirTimesAndTheDefaultsKeepThePacksOwn)
{
    // The parameters in milliseconds and the times in seconds expected from them, where -1 stands
    // for the pack's own time.
    struct Case
    {
        float attackMs, releaseMs;
        double attackSeconds, releaseSeconds;
    };
    Playing playing;
    auto& p = playing.processor;
    // 0.1 ms becomes 0.0001 s and 300 ms becomes 0.3 s, each without touching the other time. The
    // last case repeats the first on the same processor, so it shows that going back to the
    // defaults takes an earlier override away.
    for (const auto& c : { Case { 0.0f, 50.0f, -1.0, -1.0 }, Case { 0.1f, 50.0f, 0.0001, -1.0 },
                           Case { 0.0f, 300.0f, -1.0, 0.3 }, Case { 0.0f, 50.0f, -1.0, -1.0 } })
    {
        fixtures::setPlain (p, ids::attack, c.attackMs);
        fixtures::setPlain (p, ids::release, c.releaseMs);
        // No voice sounds, so the times apply at once.
        melodic::fixtures::renderOnce (p, 512);
        const auto [attack, release] = p.handedEnvelopeTimes();
        EXPECT_NEAR (attack, c.attackSeconds, 1e-9) << c.attackMs;
        EXPECT_NEAR (release, c.releaseSeconds, 1e-9) << c.releaseMs;
    }
}

TEST (KeysProcessor, TheSustainPedalHoldsNotes)
{
    Playing playing;
    auto& p = playing.processor;
    melodic::fixtures::renderOnce (
        p, 512,
        melodic::fixtures::notesAt ({ { MidiMessage::controllerEvent (1, 64, 127), 0 },
                                      { MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1 },
                                      { MidiMessage::noteOff (1, 60), 200 } }));
    // The key was released at sample 200, but the pedal went down before the note and keeps it
    // held. Lifting the pedal in the next block lets the waiting release through.
    EXPECT_TRUE (p.isNoteHeld (60));
    melodic::fixtures::renderOnce (
        p, 512, melodic::fixtures::notesAt ({ { MidiMessage::controllerEvent (1, 64, 0), 0 } }));
    EXPECT_FALSE (p.isNoteHeld (60));
}

TEST (KeysProcessor, TheUserLibrarysDefaultPackIsChosen)
{
    CleanLibrary clean;
    const auto pack = fixtures::writePack (fixtures::userLibrary().getChildFile (Processor::defaultPackId),
                                           Processor::defaultPackId);
    Processor processor;
    // Read before prepareToPlay: the pack is already chosen and saved by path at construction,
    // though its samples arrive later.
    EXPECT_EQ (fixtures::treeOf (fixtures::saveState (processor)).getProperty ("packPath").toString(),
               pack.getFullPathName());
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (fixtures::waitForPack (processor, pack));
    // The user's library comes first among the folders searched.
    EXPECT_EQ (Processor::packRoots().front(), fixtures::userLibrary());
}

TEST (KeysProcessor, FindsPacksByIdOfferedToDorvikKeysOnly)
{
    CleanLibrary clean;
    const auto library = fixtures::userLibrary();
    // Has the wanted id but is offered to another product. Its folder name sorts ahead of the
    // right one, so taking the first matching id would pick it.
    fixtures::writePack (library.getChildFile ("a-other"), "wanted.pack", { "qdrums" });
    const auto offered = fixtures::writePack (library.getChildFile ("b-keys"), "wanted.pack");
    const auto named = fixtures::writePack (library.getChildFile ("by.folder.name"), "", {});
    // Differs from the wanted id only in case. Together with the last check below it shows that
    // ids are compared exactly.
    fixtures::writePack (library.getChildFile ("c-case"), "Wanted.Pack");
    EXPECT_EQ (Processor::findPackFolder ("wanted.pack"), offered);
    EXPECT_EQ (Processor::findPackFolder ("by.folder.name"), named) << "no id: the folder's name";
    // Not found is reported as an empty File, not as an error.
    EXPECT_EQ (Processor::findPackFolder ("missing"), juce::File());
    EXPECT_EQ (Processor::findPackFolder ("wanted.PACK"), juce::File());
}

TEST (KeysState, AFreshInstanceRestoresIdenticalOutput)
{
    Playing playing;
    auto& p = playing.processor;
    fixtures::setAll (p, { { ids::warmth, 40.0f },
                           { ids::wood, 30.0f },
                           { ids::motion, 20.0f },
                           { ids::space, 35.0f },
                           { ids::tone, 62.0f },
                           { ids::blend, 70.0f },
                           { ids::mode, 0.0f },
                           { ids::release, 600.0f } });
    const auto state = fixtures::saveState (p);
    // Puts this processor into the same starting state as the restored one, which is reset before
    // it renders too.
    p.reset();
    const auto first = fixtures::renderChord (p, 8);

    Probe restored;
    restored.prepareToPlay (48000.0, 512);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // The state carries only the path of the pack, so the samples must be loaded before the
    // comparison.
    ASSERT_TRUE (fixtures::waitForPack (restored, playing.pack));
    restored.reset();
    // Compared sample for sample with no tolerance, so anything that moves by itself, such as the
    // motion macro, has to restart identically after a reset.
    EXPECT_EQ (fixtures::renderChord (restored, 8), first);
}

TEST (KeysState, AStateWithoutMacrosKeepsTheirCurrentValues)
{
    CleanLibrary clean;
    Processor older;
    fixtures::setPlain (older, melodic::sourceGainId (0), -7.0f);
    auto tree = fixtures::treeOf (fixtures::saveState (older));
    // Leaves a state that still holds the source gains but has no entry for any macro.
    for (const auto* id : macroIds)
        tree.removeChild (tree.getChildWithProperty ("id", juce::String (id)), nullptr);

    Processor processor;
    fixtures::setPlain (processor, ids::warmth, 33.0f);
    fixtures::setPlain (processor, ids::mode, 2.0f);
    const auto state = fixtures::blockOf (tree);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (fixtures::plain (processor, melodic::sourceGainId (0)), -7.0f, 1e-3f);
    // Warmth and mode keep what was set on this instance before the restore. Tone and release read
    // their defaults only because nobody had changed them here.
    EXPECT_NEAR (fixtures::plain (processor, ids::warmth), 33.0f, 1e-3f);
    EXPECT_EQ (fixtures::plain (processor, ids::mode), 2.0f);
    EXPECT_NEAR (fixtures::plain (processor, ids::tone), 50.0f, 1e-3f);
    EXPECT_NEAR (fixtures::plain (processor, ids::release), 50.0f, 1e-3f);
}

TEST (KeysState, GarbageLeavesTheDefaults)
{
    CleanLibrary clean;
    Processor processor;
    // No bytes at all, a single byte, and a longer run that is not a valid state.
    const std::vector<std::vector<char>> inputs { {}, { 'x' }, std::vector<char> (100, '\xff') };
    for (const auto& bytes : inputs)
    {
        processor.setStateInformation (bytes.data(), (int) bytes.size());
        EXPECT_NEAR (fixtures::plain (processor, ids::tone), 50.0f, 1e-3f);
        EXPECT_EQ (fixtures::plain (processor, ids::mode), 1.0f);
    }
    // This one decodes properly but has the wrong root type. It names a real preset, so reading
    // the name before checking the root would change the selection, which the last check would
    // catch.
    juce::ValueTree foreign ("SOMETHING");
    foreign.setProperty ("presetName", "Dream Haze", nullptr);
    const auto state = fixtures::blockOf (foreign);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (fixtures::plain (processor, ids::tone), 50.0f, 1e-3f);
    EXPECT_EQ (processor.presetLibrary().currentName(), "Init");
}

TEST (KeysState, ThePresetNameIsSavedIntoTheCopyOnly)
{
    CleanLibrary clean;
    Processor processor;
    auto& library = processor.presetLibrary();
    ASSERT_TRUE (library.load (1));
    const auto tree = fixtures::treeOf (fixtures::saveState (processor));
    EXPECT_EQ (tree.getProperty ("presetName").toString(), "Dream Haze");
    // The name is added to the copy being saved, so the live parameter tree stays without it.
    EXPECT_FALSE (processor.parameterState().state.hasProperty ("presetName"));
    // With nothing selected the property is still written, as an empty string.
    library.current = -1;
    EXPECT_EQ (fixtures::treeOf (fixtures::saveState (processor)).getProperty ("presetName").toString(), "");

    // A restore re-selects by the name and leaves it out of the live tree too.
    const auto state = fixtures::blockOf (tree);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (library.current, 1);
    EXPECT_FALSE (processor.parameterState().state.hasProperty ("presetName"));
}

TEST (KeysState, ASaveOrRestoreOffTheMessageThreadLeavesTheLibraryToIt)
{
    CleanLibrary clean;
    Processor processor;
    auto& library = processor.presetLibrary();
    ASSERT_TRUE (library.load (2));
    fixtures::saveState (processor); // on the message thread: the name is known
    // No save follows on the message thread, so the name noted for saving is still that of preset
    // 2.
    ASSERT_TRUE (library.load (3));

    juce::MemoryBlock saved;
    // The join ends the thread before the result is read, so the block needs no lock.
    std::thread ([&] { processor.getStateInformation (saved); }).join();
    EXPECT_EQ (fixtures::treeOf (saved).getProperty ("presetName").toString(), "Slow Rooms")
        << "the name last seen on the message thread";

    // Saved on the message thread again, so this state carries the name of preset 3.
    const auto state = fixtures::saveState (processor);
    library.current = -1;
    std::thread ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); }).join();
    // The selection is untouched because the message loop has not run since the restore. The check
    // must come before the wait below, which runs it.
    EXPECT_EQ (library.current, -1) << "not re-selected off the message thread";
    EXPECT_TRUE (melodic::fixtures::waitFor (
        [&]
        {
            // The test occupies the message thread itself, so work posted to it runs only when the
            // loop is pumped here, 5 ms at a time.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            return library.current == 3;
        }))
        << "re-selected on it";
}

TEST (KeysState, ThePresetNameReselectsWithoutChangingAValue)
{
    CleanLibrary clean;
    struct Case
    {
        const char* what;
        const char* name;
        float sourceGainDb;    ///< the restored gains of both sources
        bool builtIn, retired; ///< which preset ends up current
    };
    // Warm Glass Pad's built-in gain is -1.3 dB; its retired twin's is 0 dB.
    const Case cases[] = {
        { "the built-in values", "Warm Glass Pad", -1.3f, true, false },
        { "the retired values", "Warm Glass Pad", 0.0f, false, true },
        { "other values: the built-in one", "Warm Glass Pad", -9.0f, true, false },
        { "an unknown name", "No Such Preset", -9.0f, false, false },
    };
    for (const auto& c : cases)
    {
        // Supplies a state with the values of preset 0, in which the gains and the name are then
        // replaced to suit the case.
        Processor source;
        ASSERT_TRUE (source.presetLibrary().load (0));
        for (std::size_t s = 0; s < 2; ++s)
            fixtures::setPlain (source, melodic::sourceGainId (s), c.sourceGainDb);
        auto tree = fixtures::treeOf (fixtures::saveState (source));
        tree.setProperty ("presetName", c.name, nullptr);
        const auto state = fixtures::blockOf (tree);

        Processor processor;
        // A position that no case selects, so "left alone" can be told from "built-in chosen" and
        // "cleared".
        processor.presetLibrary().current = 5;
        processor.setStateInformation (state.getData(), (int) state.getSize());
        const auto& library = processor.presetLibrary();
        // A retired match clears the built-in selection to -1 and sets the retired index. An
        // unknown name leaves 5 in place.
        EXPECT_EQ (library.current, c.builtIn ? 0 : (c.retired ? -1 : 5)) << c.what;
        EXPECT_EQ (library.currentRetired, c.retired ? 0 : -1) << c.what;
        // The restored values win over those of the selected preset: in the third case the gain
        // stays at -9 although the built-in preset holds -1.3.
        EXPECT_NEAR (fixtures::plain (processor, melodic::sourceGainId (1)), c.sourceGainDb, 1e-3f) << c.what;
        EXPECT_NEAR (fixtures::plain (processor, ids::release), 1400.0f, 0.05f) << c.what;
    }
}

TEST (KeysState, ARetiredOnlyNameWithOtherValuesLeavesTheSelection)
{
    CleanLibrary clean;
    Processor processor;
    auto& library = processor.presetLibrary();
    // The new name has no built-in match. The state saved below holds default values, such as a
    // release of 50 ms where this retired preset has 1400, so neither name nor values lead to a
    // selection.
    library.retired[0].name = "Only Retired";
    library.current = 3;
    auto tree = fixtures::treeOf (fixtures::saveState (processor));
    tree.setProperty ("presetName", "Only Retired", nullptr);
    const auto state = fixtures::blockOf (tree);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (library.current, 3);
    EXPECT_EQ (library.currentRetired, -1);
}

TEST (KeysState, APackPathSetAfterTheSaveLoadsThatPackAndKeepsEveryParameter)
{
    Playing playing;
    auto& p = playing.processor;
    fixtures::setPlain (p, ids::space, 42.0f);
    fixtures::setPlain (p, melodic::sourceGainId (1), -4.5f);
    const auto dropped =
        fixtures::writePack (fixtures::userLibrary().getChildFile ("dropped"), "test.dropped");
    // As the application's pack drop writes it: an attribute on the root of the saved tree.
    auto tree = fixtures::treeOf (fixtures::saveState (p));
    // Replaces the path of the pack that was playing at the save. Only this property changes, so
    // the parameters must come through as saved.
    tree.setProperty ("packPath", dropped.getFullPathName(), nullptr);
    const auto state = fixtures::blockOf (tree);

    Processor restored;
    restored.prepareToPlay (48000.0, 512);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (fixtures::waitForPack (restored, dropped));
    EXPECT_EQ (restored.snapshotStatus().packId, "test.dropped");
    EXPECT_NEAR (fixtures::plain (restored, ids::space), 42.0f, 1e-3f);
    EXPECT_NEAR (fixtures::plain (restored, melodic::sourceGainId (1)), -4.5f, 1e-3f);
}

TEST (KeysAllocation, ProcessingAllocatesNothingCcFloodsIncluded)
{
    Playing playing;
    auto& p = playing.processor;
    // Raises the macros well away from zero so that their processing runs while the allocations
    // are counted.
    fixtures::setAll (p, { { ids::warmth, 60.0f },
                           { ids::wood, 50.0f },
                           { ids::motion, 40.0f },
                           { ids::space, 50.0f },
                           { ids::tone, 70.0f },
                           { ids::blend, 80.0f },
                           { ids::attack, 20.0f },
                           { ids::release, 800.0f } });
    std::vector<juce::MidiBuffer> blocks (4);
    // 32 notes, keys 48 to 79, each starting at the sample equal to its key number.
    for (int note = 48; note < 80; ++note)
        blocks[0].addEvent (MidiMessage::noteOn (1, note, (juce::uint8) 100), note);
    for (auto& midi : blocks)
        for (int i = 0; i < 300; ++i)
            midi.addEvent (MidiMessage::controllerEvent (1 + i % 16, 1, i % 128), i);
    blocks[2].addEvent (MidiMessage::pitchWheel (2, 15000), 40);
    blocks[3].addEvent (MidiMessage::controllerEvent (1, 64, 127), 10);
    // Made before the counting starts, as are the filled MIDI buffers; their memory is the test's
    // and not the processor's.
    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 512);
    melodic::fixtures::renderOnce (p, 512); // the first block, with its one-time work

    testing::Counts counts;
    {
        const testing::CountingScope scope;
        for (auto& midi : blocks)
        {
            p.setModWheel (50);
            p.setPitchWheel (9000);
            p.processBlock (buffer, midi);
        }
        // With no block in between, 300 changes exceed the 255 that the ring takes, so the next
        // block runs the full stop under the counter as well.
        for (int i = 0; i < 300; ++i)
            p.setModWheel (i % 128);
        juce::MidiBuffer none;
        p.processBlock (buffer, none);
        // Copied out while the scope is still open and checked after it closes, which keeps the
        // work of the checks out of the count.
        counts = scope.counts();
    }
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    EXPECT_EQ (counts.locks, 0);
}
} // namespace
} // namespace corvane::keys
