/*
 * Takes a small in-memory MIDI file the whole way from raw bytes to a project document. The parsed
 * import supplies the meter changes and length from which the bar range is worked out, the range
 * then filters the import, and the filtered result is applied to the document. The expectations
 * read the pattern's tree and the undo history.
 */
#include "app/interchange/midi/MidiFileInterop.h"
#include "app/interchange/midi/tests/MidiTestFiles.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (MidiImportApply, ChosenBarsOfAFileBecomeOneUndoableImport)
{
    // Two notes on channel 1, one in bar 1 and one in bar 3, and a pedal held from bar 1.
    const auto bytes =
        rawMidi (1, 960, { { 0x00, 0xb0, 64,   127,  0x00, 0x90, 60,   90,   0x83, 0x60, 0x80, 60,
                             0,    0xb8, 0x20, 0x90, 62,   90,   0x83, 0x60, 0x80, 62,   0 } });
    // The delta 0x83 0x60 is 3 * 128 + 96 = 480 ticks and 0xb8 0x20 is 56 * 128 + 32 = 7200, so
    // the second note starts at 480 + 7200 = 7680. The stream reads the block in place, so bytes
    // must outlive it.
    juce::MemoryInputStream stream (bytes, false);
    PreparedMidiImport prepared;
    juce::String error;
    ASSERT_TRUE (MidiFileInterop::parse (stream, 960, "riff.mid", prepared, error)) << error;

    const auto map = MidiFileInterop::importMeterMap (prepared.meterChanges, 960, 4, 4);
    MidiImportChoices choices;
    const auto range = MidiFileInterop::clipImportRange (choices, 3, 3, map, prepared.lengthTicks);
    PreparedMidiImport filtered;
    ASSERT_TRUE (MidiFileInterop::applyImportChoices (prepared, range, filtered, error)) << error;

    ProjectDocument document ("Song");
    const auto pattern = document.applyMidiImport (filtered, {}, error);
    ASSERT_TRUE (pattern.isValid()) << error;
    EXPECT_EQ (corvane::testing::undoTransactionNames (document.getUndoManager()),
               juce::StringArray ("Import MIDI"));
    EXPECT_EQ (pattern[ids::name].toString(), "riff");
    EXPECT_EQ (static_cast<int> (pattern[ids::length]), 3840);
    const auto part = pattern.getChildWithName (ids::PART);
    const auto notes = part.getChildWithName (ids::NOTES);
    ASSERT_EQ (notes.getNumChildren(), 1);
    // The note at 7680 moves to 0 because bar 3 starts at 2 * 3840.
    EXPECT_EQ (static_cast<int> (notes.getChild (0)[ids::t]), 0);
    EXPECT_EQ (static_cast<int> (notes.getChild (0)[ids::n]), 62);
    const auto controls = part.getChildWithName (ids::CONTROLS);
    ASSERT_EQ (controls.getNumChildren(), 1);
    // The pedal went down before bar 3, so its value is carried into the range.
    EXPECT_EQ (static_cast<int> (controls.getChild (0)[ids::val]), 127);
}
} // namespace
} // namespace mirelo
