/*
 * Counts allocations, frees and locks while whole blocks run through a processor, and expects
 * none. Buffers, MIDI and the pack are set up beforehand, so that what is counted comes from the
 * audio path and the engine calls made beside it.
 */
#include "instrument/melodic/tests/MelodicFixtures.h"
#include "testing/AllocationCounter.h"

namespace corvane::melodic
{
namespace
{
using juce::MidiMessage;

TEST (MelodicAllocation, TheAudioPathAllocatesAndLocksNothing)
{
    fixtures::PackShelf shelf;
    fixtures::TestProduct processor (2);
    processor.pedal = true;
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.loadPack (shelf.write ("pack", "test.pack", 2)).wasOk());
    // The loop pushes two events in each of four blocks. Without the reserved room, push_back
    // itself would allocate inside the counted scope.
    processor.toGenerate.reserve (64);

    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 512);
    std::vector<juce::MidiBuffer> blocks (4);
    for (int note = 40; note < 80; ++note)
        blocks[0].addEvent (MidiMessage::noteOn (1 + note % 16, note, (juce::uint8) 100), note);
    blocks[1].addEvent (MidiMessage::controllerEvent (1, 64, 127), 0);
    blocks[1].addEvent (MidiMessage::pitchWheel (1, 12000), 10);
    blocks[1].addEvent (MidiMessage::controllerEvent (1, 1, 64), 20);
    // The pedal went down earlier in this block on channel 1 alone, so both sustained and plain
    // releases are covered.
    for (int note = 40; note < 80; ++note)
        blocks[1].addEvent (MidiMessage::noteOff (1 + note % 16, note), 100 + note);
    blocks[2].addEvent (MidiMessage::controllerEvent (1, 64, 0), 30);
    blocks[3].addEvent (MidiMessage::allNotesOff (1), 200);
    for (int i = 0; i < 10; ++i)
        processor.pushNoteEvent (60 + i, 0.5f, i % 2 == 1);

    fixtures::renderOnce (processor, 512); // the first block, with its one-time work
    testing::Counts counts;
    {
        const testing::CountingScope scope;
        for (auto& midi : blocks)
        {
            processor.toGenerate.push_back ({ 70, 90, 50, false });
            processor.toGenerate.push_back ({ 70, 0, 400, true });
            processor.processBlock (buffer, midi);
            auto& engine = processor.melodicEngine();
            engine.setEnvelopeOverride (0.02, 0.3);
            engine.setEnvelopeOverride (-1.0, 0.1);
            engine.queueEvent (60, 1, 100, 10, false);
            engine.dispatchDueEvents();
        }
        // Copied out before the scope closes, so the checks run uncounted.
        counts = scope.counts();
    }
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.frees, 0);
    EXPECT_EQ (counts.locks, 0);
}
} // namespace
} // namespace corvane::melodic
