/*
 * Drives MIDI export and import from option dialog to finished file, with choosers and message
 * boxes queued so the test can answer them. A typical test opens a flow, clicks a button inside
 * the real dialog content, runs messages until the next dialog or chooser appears, answers it and
 * calls settle, which returns once fileJobRunning is false. Files are made and read back through
 * miditool, so the flows are not checked against their own reader or writer. The fixture is
 * rebuilt for each test, but the temporary folder is shared and keeps its files between runs.
 */
#include "app/shell/flows/MidiFileFlows.h"

#include "app/interchange/midi/tests/MidiTool.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/tests/FlowTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
juce::File folder()
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("flows-midi");
    f.createDirectory();
    return f;
}

/** A format-1 file at 480 ticks per quarter, written by mido: per track, notes a quarter apart. */
juce::File writeMidi (const juce::String& name, int tracks, int notesPerTrack)
{
    // Note n of a track starts at tick n * 480, lasts 240 ticks and has pitch 60 + n. With 2
    // tracks and 3 notes, each track holds ticks 0, 480 and 960, six notes in total.
    const auto file = folder().getChildFile (name);
    std::vector<juce::Array<juce::var>> all;
    for (int t = 0; t < tracks; ++t)
    {
        juce::Array<juce::var> events;
        for (int n = 0; n < notesPerTrack; ++n)
            events.addArray (*miditool::note (n * 480, 240, 60 + n, t).getArray());
        all.push_back (events);
    }
    // EXPECT is used because the function returns a value, and the ASSERT macros can only leave a
    // void function.
    EXPECT_TRUE (miditool::write (file, 480, all));
    return file;
}

/** Ticks of every note-on of the file, read back by mido. */
std::vector<juce::int64> noteOnTicks (const juce::File& file)
{
    std::vector<juce::int64> ticks;
    const auto dump = miditool::dump (file);
    // A dump without a tracks array gives an empty list, so the caller's comparison fails instead
    // of crashing. A note-on with velocity 0 is a note-off in MIDI and is left out. Ticks are
    // gathered track by track, so they are not sorted across tracks.
    if (auto* tracks = dump["tracks"].getArray())
        for (const auto& track : *tracks)
            for (const auto& event : *track.getArray())
                if (event["type"].toString() == "note_on" && static_cast<int> (event["velocity"]) > 0)
                    ticks.push_back (static_cast<juce::int64> (event["time"]));
    return ticks;
}

struct Fixture : testing::FlowFixture
{
    MidiFileFlows flows { host, [] { return false; } };
    juce::String selectedPattern;

    Fixture()
    {
        // The id is read when the flow asks for it, so a test can set selectedPattern after
        // construction. It starts empty, which stands for no selection.
        host.selectedPatternId = [this] { return selectedPattern; };
    }
};

// Bars of 3840 ticks make bars 2 to 4 the range from 3840 up to, but not including, 15360. Of the
// four notes, 0 lies before it and 15360 opens bar 5, so 3840 and 10000 are exported. They are
// moved to the start of the file, giving 0 and 10000 - 3840 = 6160.
TEST (MidiFileFlows, BarsOfAPatternExportTheirTickRangeAndTheNameTakesMid)
{
    Fixture f;
    auto& doc = f.document();
    auto pattern = doc.addPattern ("p9", "Riff", 5 * 3840, {});
    doc.addChannel ("c9", "Lead", {}, 60, {});
    auto part = doc.findOrAddPart (pattern, "c9");
    for (const juce::int64 tick : { 0, 3840, 10000, 15360 })
        doc.addNote (part, tick, 240, 60, 100);
    f.selectedPattern = "p9";

    f.flows.showMidiExportOptions (true, false);
    ASSERT_NE (f.flows.getExportDialog(), nullptr);
    EXPECT_TRUE (f.host.fileJobRunning);
    auto* content = dynamic_cast<MidiExportContent*> (f.flows.getExportDialog()->getContentComponent());
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->scopeBox().getText(), "Pattern: Riff");
    // Entry 3 narrows the export to the bars picked with the sliders; the dialog had opened on the
    // whole pattern.
    content->scopeBox().setSelectedId (3);
    content->fromSlider().setValue (2);
    content->toSlider().setValue (4);
    // triggerClick only posts a message, so the click takes effect once the message loop runs
    // below.
    content->exportButton().triggerClick();
    ASSERT_TRUE (testing::runMessagesUntil ([&f] { return !f.dialogs().choosers.empty(); }));
    EXPECT_EQ (f.flows.getExportDialog(), nullptr);
    // The job stays claimed after the dialog closes, through the chooser and the write, so another
    // file flow can't start in between.
    EXPECT_TRUE (f.host.fileJobRunning);

    const auto written = folder().getChildFile ("bars.mid");
    // A copy left by an earlier run would satisfy the existence check, so it goes first. The
    // chooser is then given bars.midi, while the flow writes bars.mid.
    written.deleteFile();
    f.dialogs().choose (folder().getChildFile ("bars.midi"));
    f.settle();
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (f.statuses.joinIntoString ("|"),
               "Exporting pattern MIDI...|Exported 2 MIDI notes to bars.mid.");
    EXPECT_EQ (noteOnTicks (written), (std::vector<juce::int64> { 0, 6160 }));
}

TEST (MidiFileFlows, TheSongChooserOffersTheSavedProjectsName)
{
    Fixture f;
    ASSERT_TRUE (f.saveProjectAs (folder().getChildFile ("demo-song.krv")));

    f.flows.showMidiExportOptions (false, false);
    auto* content = dynamic_cast<MidiExportContent*> (f.flows.getExportDialog()->getContentComponent());
    ASSERT_NE (content, nullptr);
    content->exportButton().triggerClick();
    ASSERT_TRUE (testing::runMessagesUntil ([&f] { return !f.dialogs().choosers.empty(); }));
    // The suggestion takes the project file's base name and swaps its extension: demo-song.krv
    // becomes demo-song.mid.
    EXPECT_EQ (f.dialogs().requests.back().start.getFileName(), "demo-song.mid");
    // An empty file stands for a dismissed chooser; settle then shows that the job was released
    // without an export.
    f.dialogs().choose ({});
    f.settle();
}

TEST (MidiFileFlows, ImportsADroppedFileIntoANewPatternInSingularAndPlural)
{
    struct Case
    {
        int tracks, notes;
        const char* status;
    };
    // The counts are tracks times notes: 1 x 1 gives the singular sentence and 2 x 3 gives 6 notes
    // in the plural one.
    const Case cases[] = { { 1, 1, "Imported 1 MIDI note from 1 track into " },
                           { 2, 3, "Imported 6 MIDI notes from 2 tracks into " } };
    for (const auto& c : cases)
    {
        Fixture f;
        // The upper-case extension checks that files are recognised whatever the case of their
        // suffix.
        const auto name = "drop" + juce::String (c.tracks) + ".MID";
        const auto file = writeMidi (name, c.tracks, c.notes);
        // This second file has 4 notes. The status counts below match only the first file, so a
        // drop of several imports just the first.
        const auto other = writeMidi ("other.mid", 1, 4);
        const auto patternsBefore = f.document().getTree().getChildWithName (ids::PATTERNS).getNumChildren();

        // A drop without a MIDI file is turned down with false and adds no status; statuses[0]
        // below is still the reading line.
        EXPECT_FALSE (f.flows.importDroppedFiles ({ folder().getChildFile ("a.txt").getFullPathName() }));
        EXPECT_TRUE (f.flows.importDroppedFiles ({ file.getFullPathName(), other.getFullPathName() }));
        ASSERT_TRUE (testing::runMessagesUntil ([&f] { return f.flows.getImportDialog() != nullptr; }))
            << f.statuses.joinIntoString ("|")
            << (f.dialogs().boxes.empty() ? "" : f.dialogs().boxes[0].text);
        auto* content = dynamic_cast<MidiImportContent*> (f.flows.getImportDialog()->getContentComponent());
        ASSERT_NE (content, nullptr);
        content->importButton().triggerClick();
        f.settle();
        EXPECT_EQ (f.flows.getImportDialog(), nullptr);
        EXPECT_EQ (f.statuses[0], "Reading MIDI: " + name);
        EXPECT_TRUE (f.statuses[1].startsWith (c.status)) << f.statuses[1];
        EXPECT_EQ (f.document().getTree().getChildWithName (ids::PATTERNS).getNumChildren(),
                   patternsBefore + 1);
        EXPECT_EQ (f.document().getUndoManager().getUndoDescription(), "Import MIDI");
    }
}

TEST (MidiFileFlows, AProjectReplacedWhileTheDialogIsOpenCancelsTheImport)
{
    Fixture f;
    const auto file = writeMidi ("replaced.mid", 1, 2);
    ASSERT_TRUE (f.flows.importDroppedFiles ({ file.getFullPathName() }));
    ASSERT_TRUE (testing::runMessagesUntil ([&f] { return f.flows.getImportDialog() != nullptr; }));

    // The project is swapped under an open import dialog. The dialog survives that, and the change
    // is noticed only when Import is pressed.
    f.harness.controller->newProject (nullptr);
    testing::deliverChanges();
    while (!f.dialogs().boxes.empty())
        f.dialogs().answer (1);
    testing::deliverChanges();
    auto* content = dynamic_cast<MidiImportContent*> (f.flows.getImportDialog()->getContentComponent());
    ASSERT_NE (content, nullptr);
    // Counted after the swap, so the final comparison is against the new project and not the one
    // the file was dropped on.
    const auto patternsBefore = f.document().getTree().getChildWithName (ids::PATTERNS).getNumChildren();
    content->importButton().triggerClick();
    f.settle();
    EXPECT_EQ (f.statuses.strings.getLast(), "MIDI import cancelled because the project changed.");
    EXPECT_EQ (f.flows.getImportDialog(), nullptr);
    EXPECT_EQ (f.document().getTree().getChildWithName (ids::PATTERNS).getNumChildren(), patternsBefore);
}

TEST (MidiFileFlows, BusyFlowsAndDismissedChoosersClearTheFileJob)
{
    Fixture f;
    // A job claimed elsewhere must keep both flows from opening anything. The flag was set by hand
    // here, so it is also cleared by hand before the next part.
    f.host.fileJobRunning = true;
    f.flows.showMidiImportChooser (false);
    f.flows.showMidiExportOptions (false, false);
    EXPECT_TRUE (f.dialogs().choosers.empty());
    EXPECT_EQ (f.flows.getExportDialog(), nullptr);
    f.host.fileJobRunning = false;

    f.flows.showMidiImportChooser (false);
    EXPECT_TRUE (f.host.fileJobRunning);
    // Dismissing the import chooser releases the job at once, without running the message loop.
    f.dialogs().choose ({});
    EXPECT_FALSE (f.host.fileJobRunning);

    f.flows.showMidiExportOptions (false, false);
    auto* content = dynamic_cast<MidiExportContent*> (f.flows.getExportDialog()->getContentComponent());
    ASSERT_NE (content, nullptr);
    // With no pattern selected, the scope box has a single entry.
    EXPECT_EQ (content->scopeBox().getNumItems(), 1);
    content->cancelButton().triggerClick();
    f.settle();
    EXPECT_EQ (f.flows.getExportDialog(), nullptr);
}
} // namespace
} // namespace mirelo
