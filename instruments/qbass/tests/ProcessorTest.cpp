/*
 * Runs whole Processor instances through rendered blocks, saved states and face commands, and
 * checks the sound, the meters and the restored settings. The pack is installed or removed before
 * an instance is built, because its presence decides whether the pack or the fallback synth
 * sounds. Parameters, held keys and glides live on in the instance from one render to the next, so
 * the order of steps within a case matters. The face's note queue is also tested by itself, and
 * the last case counts allocations and locks inside processBlock.
 */
#include "instruments/qbass/tests/QBassFixtures.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace corvane::qbass
{
namespace
{
using fixtures::plainValue;
using fixtures::render;
using fixtures::setPlain;
using fixtures::waitFor;

/** A processor with the default pack in the factory library, loaded and prepared offline. */
std::unique_ptr<Processor> withPack()
{
    // The pack must be in place before the instance is built, and the wait comes after the
    // prepare. EXPECT is used because ASSERT cannot leave a function that returns a value; after a
    // timeout the caller still gets the processor, without its pack.
    fixtures::installDefaultPack();
    auto processor = std::make_unique<Processor>();
    fixtures::prepareOffline (*processor);
    EXPECT_TRUE (waitFor ([&] { return processor->isPackInstalled(); }))
        << processor->snapshotStatus().statusText;
    return processor;
}

/** The largest magnitude of samples from..to of the left channel. */
float peakBetween (const fixtures::Render& r, int from, int to)
{
    // The end is exclusive and is cut to the render's length. A range wholly past the end gives 0,
    // which would satisfy a silence check, so callers must stay within what they rendered.
    float p = 0.0f;
    for (int i = from; i < to && i < (int) r.left.size(); ++i)
        p = std::max (p, std::abs (r.left[(std::size_t) i]));
    return p;
}

TEST (QBassProcessor, FaceSettingsAreClampedAndRestored)
{
    fixtures::removeDefaultPack();
    Processor processor;
    // Only 4 and 5 are kept: 6 falls back to 4. Further down, view 7 is held at 2 and tab -2 at 0,
    // and those held values are what the second instance must read back.
    processor.setStringCount (6);
    EXPECT_EQ (processor.stringCount(), 4);
    processor.setStringCount (5);
    processor.setFretView (7);
    processor.setAmpTab (-2);
    processor.setPlayThrough (false);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    Processor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.stringCount(), 5);
    EXPECT_EQ (restored.fretView(), 2);
    EXPECT_EQ (restored.ampTab(), 0);
    // Play-through off and MIDI only are the same setting seen from opposite sides.
    EXPECT_TRUE (restored.midiOnly());

    // Only 5 is five strings; any other stored count is four.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    // Writing the attribute directly bypasses the setter, so this tests the check made on
    // restoring. The instance held 5 strings before, so the 4 has to come from this state.
    xml->setAttribute ("stringCount", 3);
    juce::MemoryBlock changed;
    juce::AudioProcessor::copyXmlToBinary (*xml, changed);
    restored.setStateInformation (changed.getData(), (int) changed.getSize());
    EXPECT_EQ (restored.stringCount(), 4);
}

TEST (QBassProcessor, TheAmpTabNamesAndStepsTheEffectPresets)
{
    fixtures::removeDefaultPack();
    Processor processor;
    processor.setAmpTab (2);
    // No preset is chosen here: the label is worked out from the current parameter values. These
    // three read as Tight, and moving room from 0.4 to 0.6 is enough to make it Custom.
    setPlain (processor, "comp", 30.0f);
    setPlain (processor, "saturate", 15.0f);
    setPlain (processor, "room", 0.4f);
    EXPECT_EQ (processor.ampTabLabel(), "Tight");
    setPlain (processor, "room", 0.6f);
    EXPECT_EQ (processor.ampTabLabel(), "Custom");

    processor.stepAmpTabSelection (+1);
    EXPECT_EQ (processor.ampTabLabel(), "Dry");
    setPlain (processor, "room", 0.6f);
    processor.stepAmpTabSelection (-1);
    EXPECT_EQ (processor.ampTabLabel(), "Crunch");
    // Stepping writes the preset's values into the parameters; it does not merely change the
    // label.
    EXPECT_FLOAT_EQ (plainValue (processor, "saturate"), 50.0f);

    // The same step call acts on whichever tab is open, so tab 0 moves through its own list.
    processor.setAmpTab (0);
    processor.stepAmpTabSelection (-1);
    EXPECT_EQ (processor.ampTabLabel(), "Fuzz") << "stepping wraps";
    processor.setAmpTab (1);
    EXPECT_EQ (processor.ampTabLabel(), "No cab installed");
}

TEST (QBassProcessor, ThePresetTrimGlidesWithA480SampleConstant)
{
    fixtures::removeDefaultPack();
    Processor processor;
    fixtures::prepareOffline (processor);
    setPlain (processor, "presettrim", -6.0f);
    // A constant input of 1 makes the output the gain itself. That holds only while the other
    // effects, left at their defaults, pass the signal unchanged.
    std::vector<float> left (960, 1.0f), right (960, 1.0f);
    processor.processEffects (nullptr, 0, left.data(), right.data(), 960, 0);
    const double target = std::pow (10.0, -6.0 / 20.0);
    // The gain moves before it is applied, so sample 479 has had 480 steps, one time constant:
    // from 1 towards 0.501 it stands at about 0.685. Sample 959 has had two and stands at about
    // 0.569.
    EXPECT_NEAR (left[479], 1.0 + (target - 1.0) * (1.0 - std::exp (-1.0)), 1e-4);
    EXPECT_NEAR (left[959], 1.0 + (target - 1.0) * (1.0 - std::exp (-2.0)), 1e-4);
    EXPECT_EQ (left, right);
}

TEST (QBassProcessor, AnArrivedTrimHoldsItsGainWhateverTheChunks)
{
    // Well past arriving, in chunks of every kind: each sample is the glide's gain at that sample,
    // step for step as the one-pole takes it.
    constexpr int total = 24000;
    const double target = std::pow (10.0, 4.0 / 20.0), glide = 1.0 - std::exp (-1.0 / 480.0);
    std::vector<float> expected ((std::size_t) total);
    double gain = 1.0;
    for (auto& sample : expected)
    {
        // The gain stays in double and only the product is rounded to float. The comparison below
        // is exact, so this arithmetic must match the processor's, including 0.3f, the float value
        // the buffers hold, instead of the double 0.3.
        gain += (target - gain) * glide;
        sample = (float) (0.3f * gain);
    }
    // 37, 512 and 4096 do not divide 24000, so their last chunk is a short one: with 37 it is 24
    // samples.
    for (const int chunk : { 1, 37, 512, 4096, total })
    {
        SCOPED_TRACE (chunk);
        fixtures::removeDefaultPack();
        // A new instance for each chunk size, so that each glide starts from a gain of 1.
        Processor processor;
        fixtures::prepareOffline (processor);
        setPlain (processor, "presettrim", 4.0f);
        std::vector<float> left ((std::size_t) total, 0.3f), right ((std::size_t) total, 0.3f);
        for (int start = 0; start < total; start += chunk)
            processor.processEffects (nullptr, 0, left.data() + start, right.data() + start,
                                      std::min (chunk, total - start), start);
        EXPECT_EQ (left, expected);
        EXPECT_EQ (right, expected);
    }
}

TEST (QBassProcessor, WhileTheRhythmRunsNotesPlayOnlyThroughIt)
{
    auto processor = withPack();
    setPlain (*processor, "seqfollow", 0.0f);
    setPlain (*processor, "seqrate", 2.0f);
    processor->applyRhythmPreset (0);
    setPlain (*processor, "seqrun", 1.0f);
    const auto note = juce::MidiMessage::noteOn (1, 40, (juce::uint8) 110);
    // This key gets no note-off. It stays held into the next render, where the new pattern plays
    // it without another event.
    EXPECT_LT (render (*processor, 12000, { { note, 0 } }).peak(), 1e-6f) << "no step, no sound";

    processor->applyRhythmPreset (1);
    EXPECT_GT (render (*processor, 12000).peak(), 0.05f) << "the held key plays on every step";

    // Off: everything stops and the held key is forgotten, so the rhythm has nothing to play.
    setPlain (*processor, "seqrun", 0.0f);
    const auto released = render (*processor, 24000);
    // Only the second half is measured, which leaves 12000 samples for the release to fade.
    EXPECT_LT (peakBetween (released, 12000, 24000), 1e-4f);
    setPlain (*processor, "seqrun", 1.0f);
    EXPECT_LT (render (*processor, 12000).peak(), 1e-4f);
}

TEST (QBassProcessor, WithoutAPackTheSynthPlaysThroughTheFirstSourcesSwitch)
{
    fixtures::removeDefaultPack();
    Processor processor;
    fixtures::prepareOffline (processor);
    const auto note = juce::MidiMessage::noteOn (1, 45, (juce::uint8) 120);
    EXPECT_GT (render (processor, 4800, { { note, 0 } }).peak(), 0.05f);
    setPlain (processor, "source1enabled", 0.0f);
    // Exactly zero, although the key from the render before is still held: the switch silences
    // sounding voices as well as new ones.
    EXPECT_EQ (render (processor, 4800, { { note, 0 } }).peak(), 0.0f);

    // The face's notes reach the synth too, and its release ends them.
    setPlain (processor, "source1enabled", 1.0f);
    // The keys held so far are released and faded first; otherwise they could pass for the face's
    // note in the next check.
    render (processor, 9600, { { juce::MidiMessage::allNotesOff (1), 0 } });
    processor.playNote (45, 0.9f, false);
    EXPECT_GT (render (processor, 4800).peak(), 0.05f);
    // The last argument marks a release. The first 4800 samples after it are left out of the check
    // for the fade.
    processor.playNote (45, 0.0f, true);
    const auto released = render (processor, 9600);
    EXPECT_LT (peakBetween (released, 4800, 9600), 1e-6f);
}

TEST (QBassProcessor, TheMetersShowEachChannelsLargestMagnitude)
{
    fixtures::removeDefaultPack();
    Processor processor;
    fixtures::prepareOffline (processor);
    // Width parts the channels, so each meter has its own answer.
    setPlain (processor, "width", 80.0f);
    render (processor, 2048, { { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 120), 0 } });
    // One note rings through all of these blocks. The sizes lie on and beside 8, 16 and 64, where
    // a loop that works in groups of samples would have leftovers to handle.
    for (const int n : { 1, 3, 7, 8, 9, 16, 63, 64, 65, 333, 512 })
    {
        SCOPED_TRACE (n);
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), n);
        juce::MidiBuffer none;
        processor.processBlock (buffer, none);
        // Stops on a silent block, in which a meter stuck at 0 would match by accident.
        ASSERT_GT (buffer.getMagnitude (0, 0, n), 0.0f);
        // Exact equality: the meter holds the peak of this block alone, with no smoothing and
        // nothing carried over from a louder block before.
        EXPECT_EQ (processor.meterLevel (0), buffer.getMagnitude (0, 0, n));
        EXPECT_EQ (processor.meterLevel (1), buffer.getMagnitude (1, 0, n));
    }
}

TEST (QBassProcessor, ABusyBlockStillEndsItsNotes)
{
    for (const bool useSynth : { false, true })
    {
        SCOPED_TRACE (useSynth ? "synth" : "pack");
        std::unique_ptr<Processor> processor;
        if (useSynth)
        {
            fixtures::removeDefaultPack();
            processor = std::make_unique<Processor>();
            fixtures::prepareOffline (*processor);
        }
        else
            processor = withPack();
        std::vector<std::pair<juce::MidiMessage, int>> events {
            { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 110), 0 }
        };
        // 600 controller events fall on samples 512 to 911, the first 200 of those samples getting
        // two each. They come ahead of the note-off at 1000, so events dropped for lack of room
        // could include it and leave the note sounding.
        for (int i = 0; i < 600; ++i)
            events.push_back ({ juce::MidiMessage::controllerEvent (1, 7, i % 128), 512 + i % 400 });
        events.push_back ({ juce::MidiMessage::noteOff (1, 40), 1000 });
        const auto played = render (*processor, 24000, events);
        EXPECT_GT (peakBetween (played, 0, 1000), 0.05f);
        // 18200 samples after the note-off, the release must be over.
        EXPECT_LT (peakBetween (played, 19200, 24000), 1e-4f) << "the note was released";
    }
}

TEST (QBassProcessor, AnEmptyBlockWithEventsIsHarmless)
{
    for (const bool rhythmOn : { false, true })
    {
        fixtures::removeDefaultPack();
        Processor processor;
        fixtures::prepareOffline (processor);
        setPlain (processor, "seqrun", rhythmOn ? 1.0f : 0.0f);
        // A block of no samples can still carry events, and the rhythm has to cope with it as
        // well.
        juce::AudioBuffer<float> empty (processor.getTotalNumOutputChannels(), 0);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 0);
        processor.processBlock (empty, midi);
        int count = -1;
        const auto* events = processor.blockEvents (count);
        // With no samples in the block, 0 is the one offset an event may have; a larger one would
        // point past the buffer.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (events[i].offset, 0);
        EXPECT_TRUE (render (processor, 512).finite());
    }
}

TEST (QBassProcessor, ABlockBeforeThePrepareIsHarmless)
{
    fixtures::removeDefaultPack();
    Processor processor;
    // These are turned up so that the effect sections have work to do before anything has been
    // prepared. The result only has to be finite; its level is not checked.
    for (const char* id : { "width", "drive", "comp", "room", "noise" })
        setPlain (processor, id, 60.0f);
    setPlain (processor, "amp", 2.0f);
    const auto played =
        render (processor, 1024, { { juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0 } });
    EXPECT_TRUE (played.finite());
}

TEST (QBassProcessor, AFullFaceQueueDropsEverythingWaiting)
{
    NoteQueue queue;
    // 300 pushes without a drain exceed the queue's room. The whole backlog is then discarded, not
    // just the excess, so no key is left on because its release was the part that got lost.
    for (int i = 0; i < 300; ++i)
        queue.push (40 + i % 20, 0.5f, false);
    // A note outside the MIDI range and a velocity that is not a number must not reach the drain
    // either.
    queue.push (200, 0.5f, false);
    queue.push (40, std::numeric_limits<float>::quiet_NaN(), false);
    int taken = 0;
    EXPECT_TRUE (queue.drain ([&] (int, int, bool) { ++taken; })) << "the overflow is reported";
    EXPECT_EQ (taken, 0);

    // The earlier drain cleared the overflow, so these arrive in order and the next drain returns
    // false. Velocity 1.0 becomes 127 and a release carries 0 whatever was passed. A note-on at
    // 0.0 becomes 1, because velocity 0 would mean note-off in MIDI.
    queue.push (41, 1.0f, false);
    queue.push (41, 0.2f, true);
    queue.push (42, 0.0f, false);
    std::vector<std::tuple<int, int, bool>> notes;
    EXPECT_FALSE (
        queue.drain ([&] (int note, int velocity, bool off) { notes.emplace_back (note, velocity, off); }));
    const std::vector<std::tuple<int, int, bool>> expected { { 41, 127, false },
                                                             { 41, 0, true },
                                                             { 42, 1, false } };
    EXPECT_EQ (notes, expected);
}

TEST (QBassProcessor, TheStateRoundTripsWithItsPatternAndPreset)
{
    fixtures::removeDefaultPack();
    Processor processor;
    processor.selectPreset (5);
    processor.applyRhythmPreset (3);
    processor.setFretView (1);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    Processor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.currentPresetName(), processor.currentPresetName());
    EXPECT_EQ (restored.rhythmPattern(), "d...d...d...d...");
    EXPECT_EQ (restored.fretView(), 1);
    // The restored values must be those the preset set, not the defaults of a new instance.
    for (const auto& id : presetParameterIds())
        EXPECT_FLOAT_EQ (plainValue (restored, id), plainValue (processor, id)) << id;

    // A pattern that is not sixteen steps of the text form gives the default.
    for (const char* bad : { "d...d...d...d....", "d...d...d...-...", "D...d...d...d..." })
    {
        // Each round starts again from the good state, so one bad pattern is the only difference.
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("rhythmPattern", bad);
        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*xml, changed);
        restored.setStateInformation (changed.getData(), (int) changed.getSize());
        EXPECT_EQ (restored.rhythmPattern(), Processor::defaultPattern) << bad;
    }

    // Saving never writes the name into the live tree.
    EXPECT_FALSE (processor.parameterState().state.hasProperty ("presetName"));
}

TEST (QBassProcessor, GarbageStateKeepsTheDefaults)
{
    fixtures::removeDefaultPack();
    Processor processor;
    const char garbage[] = "not a state at all";
    // sizeof counts the closing zero byte too. Data that cannot be read as a state must leave the
    // instance as it was built.
    processor.setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_FLOAT_EQ (plainValue (processor, "body"), 50.0f);
    EXPECT_EQ (processor.rhythmPattern(), Processor::defaultPattern);
    EXPECT_EQ (processor.stringCount(), 4);
}

TEST (QBassProcessor, AnOfflineBlockRightAfterARestoreWaitsForThePack)
{
    auto source = withPack();
    juce::MemoryBlock state;
    source->getStateInformation (state);

    // The pack is taken away before the second instance is built and comes back only after the
    // state is restored. Nothing here waits for it to load, so the offline block has to do the
    // waiting itself; if it did not, the synth would play the note.
    fixtures::removeDefaultPack();
    Processor restored;
    fixtures::prepareOffline (restored);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    fixtures::installDefaultPack();
    const auto played =
        render (restored, 4096, { { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 110), 0 } });
    EXPECT_TRUE (restored.isPackInstalled());
    // The pack's sine: src0 turns by 0.02 per sample, far above the synth's 82 Hz for key 40.
    int crossings = 0;
    // Counts changes of sign both ways, two per cycle. 0.02 radians per sample over 4096 samples
    // is about 13 cycles, or 26 changes. At 48 kHz an 82 Hz tone would give about 14, well outside
    // the tolerance of 4.
    for (std::size_t i = 1; i < played.left.size(); ++i)
        crossings += (played.left[i - 1] < 0.0f) != (played.left[i] < 0.0f);
    EXPECT_NEAR (crossings, 2.0 * 0.02 / 6.283185307179586 * 4096, 4.0);
}

TEST (QBassProcessor, TheAudioThreadAllocatesAndLocksNothing)
{
    auto processor = withPack();
    fixtures::CabLibrary cabs (R"({"cabinets": [{"id": "a", "name": "A", "file": "a.wav"}]})");
    cabs.impulse ("a.wav", 0.5);
    processor->effectStage().loadCabLibrary (cabs.folder);
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 512);
    // The events come by value, so processBlock can alter them without spoiling the notes for
    // later blocks. Copying them and clearing the buffer happen before the counting starts; only
    // processBlock is measured. Locks are checked here for each block, while allocations are
    // returned for the caller to add up.
    const auto block = [&] (juce::MidiBuffer midi)
    {
        buffer.clear();
        const testing::CountingScope counting;
        processor->processBlock (buffer, midi);
        const auto counts = counting.counts();
        EXPECT_EQ (counts.locks, 0);
        return counts.allocations;
    };
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), 0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 47, (juce::uint8) 100), 100);
    notes.addEvent (juce::MidiMessage::pitchWheel (1, 3000), 200);
    block (notes);
    // Settings are not undone between phases, so later phases run with the effects of the earlier
    // ones still on; the last one turns the rhythm and the cabinet off again. The cabinet's row
    // must stay at index 3, which the loop below tests for.
    const std::vector<std::vector<std::pair<const char*, float>>> phases {
        { { "drive", 50.0f }, { "punch", 60.0f }, { "body", 10.0f }, { "character", 50.0f } },
        { { "noise", 70.0f },
          { "width", 60.0f },
          { "tone", 80.0f },
          { "attack", 30.0f },
          { "release", 30.0f } },
        { { "comp", 70.0f },
          { "saturate", 60.0f },
          { "room", 60.0f },
          { "amp", 3.0f },
          { "presettrim", 3.0f } },
        { { "cab", 1.0f } },
        { { "seqrun", 1.0f }, { "seqfollow", 0.0f }, { "seqrate", 3.0f } },
        { { "seqrun", 0.0f }, { "cab", 0.0f } },
    };
    for (std::size_t phase = 0; phase < phases.size(); ++phase)
    {
        for (const auto& [id, plain] : phases[phase])
            setPlain (*processor, id, plain);
        // Called outside the counted block, so the work of selecting a cabinet does not add to the
        // sum.
        processor->selectCabNow();
        long allocations = 0;
        // The notes return in blocks 0, 6, 12 and 18, so starting voices is measured under each
        // group of settings as well as sustaining them.
        for (int i = 0; i < 24; ++i)
            allocations += block (i % 6 == 0 ? notes : juce::MidiBuffer());
        // The cabinet's impulse is built in the background; blocks go on until it plays.
        if (phase == 3)
        {
            EXPECT_TRUE (waitFor (
                [&]
                {
                    // These blocks add to the same sum, so the one in which the finished cabinet
                    // takes over is held to zero allocations too.
                    allocations += block ({});
                    return processor->effectStage().cabEngineLoaded();
                }));
        }
        EXPECT_EQ (allocations, 0) << "phase " << phase;
    }
}
} // namespace
} // namespace corvane::qbass
