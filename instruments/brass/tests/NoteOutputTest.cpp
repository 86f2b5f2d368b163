/*
 * Checks the helpers that write notes into a JUCE MIDI buffer: first what the events hold and how
 * they are ordered, then that writing them allocates nothing once the buffer is reserved.
 */
#include "instrument/orchestral/NoteOutput.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane::orchestral
{
namespace
{
TEST (NoteOutput, WritesNotesOnTheirChannelsAndKeepsTheOrderAtOnePosition)
{
    juce::MidiBuffer buffer;
    reserveNoteOutput (buffer);
    // The arguments are note, velocity, sample position and channel; a note-off has no velocity.
    // The position 0 event is written third on purpose, to show that the buffer sorts by time.
    emitNoteOn (buffer, 64, 100, 17, 1);
    emitNoteOff (buffer, 60, 17, 1);
    emitNoteOn (buffer, 127, 1, 0, 16);
    emitNoteOff (buffer, 0, 300, 9);

    std::vector<juce::MidiMessage> messages;
    std::vector<int> positions;
    for (const auto metadata : buffer)
    {
        messages.push_back (metadata.getMessage());
        positions.push_back (metadata.samplePosition);
    }
    ASSERT_EQ (messages.size(), 4u);
    EXPECT_EQ (positions, (std::vector<int> { 0, 17, 17, 300 }));
    EXPECT_TRUE (messages[0].isNoteOn());
    EXPECT_EQ (messages[0].getNoteNumber(), 127);
    EXPECT_EQ (messages[0].getVelocity(), 1);
    EXPECT_EQ (messages[0].getChannel(), 16);
    // The new legato note sounds before the old one stops at the same sample.
    EXPECT_TRUE (messages[1].isNoteOn());
    EXPECT_EQ (messages[1].getNoteNumber(), 64);
    EXPECT_EQ (messages[1].getVelocity(), 100);
    EXPECT_TRUE (messages[2].isNoteOff());
    EXPECT_EQ (messages[2].getNoteNumber(), 60);
    EXPECT_EQ (messages[2].getVelocity(), 0);
    EXPECT_EQ (messages[3].getChannel(), 9);
    EXPECT_TRUE (messages[3].isNoteOff());
}

TEST (NoteOutput, AReservedBufferTakesABlockOfNotesWithoutAllocating)
{
    juce::MidiBuffer buffer;
    reserveNoteOutput (buffer);
    for (int round = 0; round < 3; ++round)
    {
        // Clearing drops the events but keeps the storage, so the later rounds reuse it.
        buffer.clear();
        // Counting starts after the reserve and the clear, so only the 600 writes are measured.
        const testing::CountingScope scope;
        for (int i = 0; i < 600; ++i)
            (i % 2 == 0 ? emitNoteOn (buffer, i % 128, 90, i, 1) : emitNoteOff (buffer, i % 128, i, 1));
        EXPECT_EQ (scope.counts().allocations, 0);
    }
}
} // namespace
} // namespace corvane::orchestral
