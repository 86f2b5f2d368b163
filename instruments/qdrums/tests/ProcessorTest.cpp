/*
 * Plays notes into a whole Processor and checks its timing, queue, mix, readouts and parameter
 * layout. Several tests run two fresh processors that differ in one setting or block size and
 * compare their output, so the expected signal need not be written down. Parameter changes are
 * taken up with a block and some of them glide, so a test that needs settled levels runs further
 * blocks or resets first.
 */
#include "instruments/qdrums/Parameters.h"
#include "instruments/qdrums/tests/ProcessorFixture.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::drums
{
using namespace fixtures;

TEST (DrumsParameters, IdsNamesAndOrder)
{
    Processor processor;
    const auto& parameters = processor.getParameters();
    // Sixteen pads with 13 parameters each fill indices 0 to 207; the 30 shared ones follow at 208
    // to 237. Adding or moving a parameter shifts these indices.
    ASSERT_EQ (parameters.size(), 238);
    // The list holds pointers to a base class without an id, hence the cast.
    const auto id = [&parameters] (int index)
    { return dynamic_cast<juce::RangedAudioParameter*> (parameters[index])->paramID; };
    EXPECT_EQ (id (0), "pad01gain");
    EXPECT_EQ (parameters[0]->getName (100), "Pad 1 Level");
    EXPECT_EQ (id (207), "pad16res");
    EXPECT_EQ (parameters[207]->getName (100), "Pad 16 Resonance");
    EXPECT_EQ (id (208), "output");
    EXPECT_EQ (id (237), "satout");
    EXPECT_EQ (padParameterId (0, "gain"), "pad01gain");
    EXPECT_EQ (padParameterId (15, "res"), "pad16res");
    EXPECT_EQ (padName (15), "Pad 16");
    for (const char* missing : { "eq1q", "eq4q" })
        EXPECT_EQ (processor.parameterState().getParameter (missing), nullptr);
    EXPECT_EQ (presetScope().size(), 25u);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.acceptsMidi());
}

TEST (DrumsProcessor, ANoteStartsItsHitAtItsSample)
{
    auto processor = preparedProcessor();
    const auto buffer = processNotes (*processor, { { 100, 36, 127 } }, 512);
    EXPECT_EQ (firstSound (buffer.getReadPointer (0), 512), 100);
    EXPECT_GT (processor->padFlash (0), 0.9f);
    EXPECT_EQ (processor->padFlash (1), 0.0f);

    // In MIDI a note-on with velocity 0 means note-off, so it must neither sound nor enter the
    // queue.
    auto silent = preparedProcessor();
    const auto none = processNotes (*silent, { { 10, 36, 0 } }, 512);
    EXPECT_EQ (firstSound (none.getReadPointer (0), 512), -1);
    EXPECT_EQ (silent->pendingHits(), 0);
}

TEST (DrumsProcessor, NotesAtOnePositionAllSound)
{
    auto both = preparedProcessor(), kick = preparedProcessor(), snare = preparedProcessor();
    const auto together = processNotes (*both, { { 50, 36, 100 }, { 50, 37, 100 } }, 512);
    const auto a = processNotes (*kick, { { 50, 36, 100 } }, 512);
    const auto b = processNotes (*snare, { { 50, 37, 100 } }, 512);
    // Two pads simply add up; the tolerance covers float rounding in the sum.
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (together.getSample (0, i), a.getSample (0, i) + b.getSample (0, i), 1e-6f) << i;

    // On one pad the later of two hits at one sample wins: they fire in the buffer's order, also
    // behind a hit queued for later.
    for (const int last : { 30, 127 })
    {
        // The first of the two hits gets the other velocity, 157 - 30 = 127 or 157 - 127 = 30, so
        // both soft after loud and loud after soft are tried. A MidiBuffer keeps events at one
        // position in the order they were added.
        auto twice = preparedProcessor(), once = preparedProcessor();
        const auto repeated =
            processNotes (*twice, { { 400, 38, 90 }, { 60, 36, 157 - last }, { 60, 36, last } }, 512);
        const auto single = processNotes (*once, { { 400, 38, 90 }, { 60, 36, last } }, 512);
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (repeated.getSample (0, i), single.getSample (0, i)) << last << " at " << i;
    }
}

TEST (DrumsProcessor, AHumaniseEarlierThanTheBlockSoundsAtItsStart)
{
    // The pad's gate decides the same way as one prepared with its seed.
    HitGate gate;
    // This has to be the seed the processor gives its first pad; with another one the predicted
    // offsets would not match.
    gate.prepare (48000.0, 2654435769u);
    gate.setHumanise (40.0);
    auto processor = preparedProcessor();
    setPlain (*processor, "pad01hum", 40.0f);
    int earlyHits = 0;
    for (int trial = 0; trial < 12; ++trial)
    {
        SCOPED_TRACE (trial);
        // One decision here for each note played keeps this gate in step with the one inside the
        // processor.
        const int offset = gate.decide (1.0).offset;
        // Rendered long enough for the latest hit to sound.
        std::vector<float> left;
        // 40 ms is 1920 samples, so the hit at sample 5 may be due as late as 1925 or well before
        // the block. Six blocks, 3072 samples, cover the latest; an early one is moved to sample
        // 0.
        const auto first = processNotes (*processor, { { 5, 36, 127 } }, 512);
        left.insert (left.end(), first.getReadPointer (0), first.getReadPointer (0) + 512);
        for (int block = 0; block < 5; ++block)
        {
            const auto more = processNotes (*processor, {}, 512);
            left.insert (left.end(), more.getReadPointer (0), more.getReadPointer (0) + 512);
        }
        EXPECT_EQ (firstSound (left.data(), (int) left.size()), std::max (5 + offset, 0)) << offset;
        earlyHits += 5 + offset < 0 ? 1 : 0;
        // Until the kick has ended and the kit is silent again.
        for (int block = 0; block < 40; ++block)
            processNotes (*processor, {}, 512);
    }
    // Without at least one early hit the limit at sample 0 would have gone untested.
    EXPECT_GT (earlyHits, 0);
}

TEST (DrumsProcessor, AFullQueueLosesHitsUntilSomeHaveSounded)
{
    auto processor = preparedProcessor();
    std::vector<Note> notes;
    // Together 2124 hits are sent and the queue holds 2048, so the last 76 are lost. Sample 600
    // falls 88 samples into the next block.
    for (int i = 0; i < 1024; ++i)
        notes.push_back ({ 600, 36, 100 }); // sounds in the next block
    for (int i = 0; i < 1100; ++i)
        notes.push_back ({ 100000, 37, 100 }); // long after
    processNotes (*processor, notes, 512);
    EXPECT_EQ (processor->pendingHits(), 2048);
    processNotes (*processor, { { 10, 38, 100 } }, 512); // queued while full: lost
    // The 1024 hits due in this block have left the queue, but only after the new note had been
    // turned away.
    EXPECT_EQ (processor->pendingHits(), 1024);
    processNotes (*processor, { { 10, 38, 100 } }, 512); // now the queue moves up and takes it
    // The count is unchanged because the new hit was queued and sounded within the same block.
    EXPECT_EQ (processor->pendingHits(), 1024);
    processNotes (*processor, { { 99000, 38, 100 } }, 512);
    EXPECT_EQ (processor->pendingHits(), 1025);
}

TEST (DrumsProcessor, AMonoOutputCarriesTheLeftOfTheMix)
{
    auto stereo = preparedProcessor(), mono = preparedProcessor();
    // Panning makes left and right differ; with a centred pad a mono sum or the right channel
    // could pass for the left.
    for (auto* p : { stereo.get(), mono.get() })
        setPlain (*p, "pad02pan", -0.7f);
    const auto both = processNotes (*stereo, { { 0, 37, 100 } }, 512);
    const auto one = processNotes (*mono, { { 0, 37, 100 } }, 512, 1);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (one.getSample (0, i), both.getSample (0, i)) << i;
    EXPECT_NE (both.getSample (0, 100), both.getSample (1, 100));
}

TEST (DrumsProcessor, BlocksLongerThanPreparedAndBlocksBeforeThePrepare)
{
    for (const int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        auto small = preparedProcessor (64), large = preparedProcessor (4096);
        // The first processor was prepared for 64 samples and gets 4096 at once, with a note far
        // beyond its own block size. It has to work through them in pieces and still put the note
        // at sample 3000.
        const auto a = processNotes (*small, { { 10, 36, 100 }, { 3000, 37, 100 } }, 4096, channels);
        const auto b = processNotes (*large, { { 10, 36, 100 }, { 3000, 37, 100 } }, 4096, channels);
        for (int i = 0; i < 4096; ++i)
            ASSERT_NEAR (a.getSample (0, i), b.getSample (0, i), 1e-6f) << i;
        // Two silent buffers would also be equal, so this checks that there is sound after the
        // second note.
        EXPECT_GT (a.getMagnitude (0, 3000, 1000), 0.05f);
    }
    Processor unprepared;
    // Saturation is on to show that a bus stage, too, copes with a block before any prepare; the
    // result is silence.
    setPlain (unprepared, "fxsat", 1.0f);
    const auto silent = processNotes (unprepared, { { 0, 36, 100 } }, 512);
    EXPECT_EQ (silent.getMagnitude (0, 512), 0.0f);
}

TEST (DrumsProcessor, OutputMinus60DbIsExactlyAThousandth)
{
    auto plain = preparedProcessor(), quiet = preparedProcessor();
    setPlain (*quiet, "output", -60.0f);
    const auto a = processNotes (*plain, { { 0, 36, 100 } }, 512);
    const auto b = processNotes (*quiet, { { 0, 36, 100 } }, 512);
    // 10^(-60 / 20) is 0.001. Exact equality also means that the gain stands at its setting from
    // the first block, with no glide from the default.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (b.getSample (0, i), a.getSample (0, i) * 0.001f) << i;
    EXPECT_NE (firstSound (b.getReadPointer (0), 512), -1);
}

TEST (DrumsProcessor, GainReductionShowsOnlyWithTheCompressorOn)
{
    auto processor = preparedProcessor();
    setPlain (*processor, "compthresh", -40.0f);
    processNotes (*processor, { { 0, 36, 127 } }, 512);
    processNotes (*processor, {}, 512);
    // The threshold is low enough for heavy reduction, but with the stage off the readout must
    // stay at zero.
    EXPECT_EQ (processor->gainReduction(), 0.0f);
    setPlain (*processor, "fxcomp", 1.0f);
    processNotes (*processor, { { 0, 36, 127 } }, 512);
    processNotes (*processor, {}, 512);
    EXPECT_LT (processor->gainReduction(), -1.0f);
    setPlain (*processor, "fxcomp", 0.0f);
    processNotes (*processor, {}, 512); // fading out
    // The stage fades out before it stops, so the readout is checked only after further blocks.
    for (int i = 0; i < 3; ++i)
        processNotes (*processor, {}, 512);
    EXPECT_EQ (processor->gainReduction(), 0.0f);
}

TEST (DrumsProcessor, PadReadoutsFollowTheHits)
{
    auto processor = preparedProcessor();
    processNotes (*processor, { { 0, 37, 127 } }, 512);
    EXPECT_GT (processor->padLevel (1), 0.01f);
    const float flash = processor->padFlash (1);
    // An empty block lets the flash fade; the reset below clears it and the level at once.
    processNotes (*processor, {}, 512);
    EXPECT_LT (processor->padFlash (1), flash);
    processor->reset();
    EXPECT_EQ (processor->padLevel (1), 0.0f);
    EXPECT_EQ (processor->padFlash (1), 0.0f);
}

TEST (DrumsProcessor, TheRoomStageAddsOnlyWhatIsTurnedUp)
{
    const auto play = [] (std::initializer_list<std::pair<const char*, float>> settings)
    {
        auto processor = preparedProcessor();
        // An off-centre snare gives the mix a side signal; without it the width comparisons below
        // would have nothing to act on.
        setPlain (*processor, "pad02pan", 0.6f);
        for (const auto& [id, value] : settings)
            setPlain (*processor, id, value);
        // Taken with a block, then settled: a reset puts every level at its target.
        processNotes (*processor, {}, 64);
        processor->reset();
        return processNotes (*processor, { { 0, 37, 100 }, { 0, 36, 100 } }, 2048);
    };
    const auto plain = play ({});
    // At -60 the sends are fully off, not merely faint: a gain of 0.001 would already change some
    // samples.
    const auto off = play ({ { "room", -60.0f }, { "overheads", -60.0f } });
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (off.getSample (c, i), plain.getSample (c, i)) << i;

    const auto room = play ({ { "room", -20.0f } });
    // Absolute differences are summed because the room may push a sample either way and plain
    // differences could cancel.
    double added = 0.0;
    for (int i = 0; i < 2048; ++i)
        added += std::abs (room.getSample (0, i) - plain.getSample (0, i));
    EXPECT_GT (added, 0.01);

    // Turned up while playing, the room glides in with a 20 ms time constant.
    auto gliding = preparedProcessor();
    processNotes (*gliding, {}, 480);
    setPlain (*gliding, "room", -20.0f);
    processNotes (*gliding, {}, 480);
    // -20 dB is a level of 0.1. After 480 samples, 10 ms or half a time constant, the glide has
    // covered 1 - e^-0.5, about 39%, so the level is near 0.039.
    EXPECT_NEAR (gliding->roomStage().reverbLevel(), 0.1 * (1.0 - std::exp (-0.5)), 0.005);
    for (int block = 0; block < 20; ++block)
        processNotes (*gliding, {}, 480);
    EXPECT_NEAR (gliding->roomStage().reverbLevel(), 0.1, 0.001);

    // Width scales the difference between the channels: 0 removes it and leaves them identical,
    // 200 doubles it.
    const auto mono = play ({ { "width", 0.0f } });
    const auto wide = play ({ { "width", 200.0f } });
    for (int i = 0; i < 2048; ++i)
    {
        ASSERT_EQ (mono.getSample (0, i), mono.getSample (1, i)) << i;
        const float side = plain.getSample (0, i) - plain.getSample (1, i);
        ASSERT_NEAR (wide.getSample (0, i) - wide.getSample (1, i), 2.0f * side, 1e-5f) << i;
    }
}

TEST (DrumsProcessor, HitsBusRoomAndSequencerAllocateNothing)
{
    auto processor = preparedProcessor();
    // Bus stages, sequencer, room sends, a pad filter and damping are all switched on, so that
    // their code runs while allocations are counted.
    for (const char* id : { "fxeq", "fxcomp", "fxsat", "seqrun" })
        setPlain (*processor, id, 1.0f);
    setPlain (*processor, "room", -20.0f);
    setPlain (*processor, "overheads", -20.0f);
    setPlain (*processor, "pad03cut", 900.0f);
    setPlain (*processor, "pad04damp", 40.0f);
    for (int step = 0; step < 16; ++step)
        processor->setStep (step % 8, step, 100);
    processNotes (*processor, { { 0, 36, 100 } }, 512); // the first block sets up what glides
    // The MIDI and audio buffers are made before counting starts, as filling them allocates.
    juce::MidiBuffer midi;
    // Notes come every 8 samples, the last at 63 × 8 = 504, still inside the block, and go round
    // all 16 pads, empty ones included.
    for (int i = 0; i < 64; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 16, (juce::uint8) 100), i * 8);
    juce::AudioBuffer<float> buffer (2, 512);
    long allocations = 0, locks = 0;
    for (int block = 0; block < 8; ++block)
    {
        // A new scope for each block counts processBlock alone.
        const testing::CountingScope scope;
        processor->processBlock (buffer, midi);
        allocations += scope.counts().allocations;
        locks += scope.counts().locks;
    }
    // The audio thread has a deadline for each block, and a heap call or a lock can wait for an
    // unbounded time.
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}
} // namespace corvane::drums
