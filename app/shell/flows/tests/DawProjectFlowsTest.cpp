/*
 * Tests export and import of DAWproject archives through the flows a user starts, with faked file
 * choosers and question boxes. The export is unpacked with unzip and validated by xmllint against
 * the schemas. The import reads a generated archive of four tracks and is followed through its
 * status texts to the replaced project. Both flows finish asynchronously, so settle() or message
 * pumping has to come between choosing a file and checking the outcome.
 */
#include "app/shell/flows/DawProjectFlows.h"

#include "app/interchange/dawproject/tests/DawProjectTestSupport.h"
#include "app/shell/flows/tests/FlowTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
struct Fixture : testing::FlowFixture
{
    DawProjectFlows flows { host, [] { return false; } };
    int imported = 0;

    Fixture()
    {
        flows.onImported = [this] { ++imported; };
    }
};

/** An archive of four audio tracks, each with its own sox tone. */
juce::File fourAudioArchive()
{
    const auto folder = testing::scratchFolder ("four-audio");
    std::vector<testing::Member> members;
    juce::String tracks, lanes;
    // Track i gets id "t" plus i and a tone of 220 * i Hz, so 220, 440, 660 and 880. The lane
    // names the same id, which is what ties the clip to its track, and the path in the File
    // element must equal the archive member's name.
    for (int i = 1; i <= 4; ++i)
    {
        const auto name = "tone" + juce::String (i) + ".wav";
        const auto wav = testing::writeSoxWav (folder.getChildFile (name), 1.0, 48000, 1, 220.0 * i);
        members.push_back ({ "audio/" + name, {}, wav });
        const auto id = "t" + juce::String (i);
        tracks << testing::track (id, "Track " + juce::String (i), "audio");
        lanes << "<Lanes timeUnit=\"seconds\" track=\"" << id << "\"><Clip time=\"0\" duration=\"1\">"
              << "<Audio timeUnit=\"seconds\" channels=\"1\" sampleRate=\"48000\" duration=\"1\"><File "
                 "path=\"audio/"
              << name << "\"/></Audio></Clip></Lanes>";
    }
    // The project XML can be built only after the loop has collected the tracks and lanes, yet it
    // is placed first in the archive.
    members.insert (
        members.begin(),
        { "project.xml", testing::projectXml (tracks, "<Lanes timeUnit=\"seconds\">" + lanes + "</Lanes>") });
    return testing::writeArchive (folder.getChildFile ("four.dawproject"), members);
}

TEST (DawProjectFlows, AnUntitledExportProposesUntitledAndValidatesAgainstTheSchema)
{
    Fixture f;
    // An empty title has no usable file name, so the chooser must propose the fallback.
    f.harness.rename ("");
    f.flows.showDawProjectExportChooser();
    ASSERT_EQ (f.dialogs().requests.size(), 1u);
    EXPECT_EQ (f.dialogs().requests[0].start.getFileName(), "Untitled.dawproject");
    EXPECT_EQ (f.dialogs().requests[0].patterns, "*.dawproject");
    // The job counts as running from the moment the chooser opens, not just while writing, so
    // other flows that check the flag stay out.
    EXPECT_TRUE (f.host.fileJobRunning);

    const auto folder = testing::scratchFolder ("daw-export");
    const auto written = folder.getChildFile ("song.dawproject");
    written.deleteFile();
    // The chosen zip extension is replaced, so the file to look for is song.dawproject. It was
    // deleted above to make sure that this export wrote it.
    f.dialogs().choose (folder.getChildFile ("song.zip"));
    f.settle();
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (f.statuses[0], "Exporting DAWproject...");
    EXPECT_TRUE (f.statuses[1].contains (" Saved song.dawproject.")) << f.statuses[1];

    const auto unpacked = folder.getChildFile ("unpacked");
    unpacked.deleteRecursively();
    ASSERT_TRUE (
        testing::runTool ({ "unzip", "-q", written.getFullPathName(), "-d", unpacked.getFullPathName() }));
    const auto schemas = juce::File (CORVANE_DAWPROJECT_TEST_TOOLS).getChildFile ("schemas");
    for (const auto* member : { "project.xml", "metadata.xml" })
    {
        const auto xml = unpacked.getChildFile (member);
        // A member that was not written is skipped here, so the check after the loop makes sure
        // that project.xml at least was there to validate.
        if (!xml.existsAsFile())
            continue;
        const auto schema =
            schemas.getChildFile (juce::String (member) == "project.xml" ? "Project.xsd" : "MetaData.xsd");
        EXPECT_TRUE (testing::runTool (
            { "xmllint", "--noout", "--schema", schema.getFullPathName(), xml.getFullPathName() }))
            << member;
    }
    EXPECT_TRUE (unpacked.getChildFile ("project.xml").existsAsFile());

    // The existing archive is asked about; Cancel ends the flow.
    f.flows.showDawProjectExportChooser();
    f.dialogs().choose (written);
    EXPECT_EQ (f.dialogs().answer (1), "Replace DAWproject?");
    // Cancelling must release the flag as well, or later file jobs would be refused.
    EXPECT_FALSE (f.host.fileJobRunning);
}

TEST (DawProjectFlows, AnImportReportsEachAudioFileThenReplacesTheProject)
{
    Fixture f;
    const auto archive = fourAudioArchive();
    f.flows.showDawProjectImportChooser();
    f.dialogs().choose (archive);
    f.settle();
    // On failure this prints the statuses and the first box, if there is one, because the reason
    // for a refused import is shown there.
    ASSERT_EQ (f.imported, 1) << f.statuses.joinIntoString ("|")
                              << (f.dialogs().boxes.empty() ? "" : f.dialogs().boxes[0].text);
    EXPECT_EQ (f.statuses[0], "Reading DAWproject: four.dawproject");
    // The progress texts are looked up by content and not by position, so other statuses may come
    // in between.
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE (f.statuses.contains ("Reading DAWproject audio " + juce::String (i) + " of 4: tone" +
                                          juce::String (i) + ".wav"))
            << f.statuses.joinIntoString ("|");
    const auto arrangement =
        f.harness.controller->getDocument().getTree().getChildWithName (ids::ARRANGEMENT);
    // Exactly four tracks means that the imported ones took the place of the old arrangement and
    // were not added to it.
    EXPECT_EQ (arrangement.getNumChildren(), 4);
}

TEST (DawProjectFlows, CancelAtTheUnsavedChangesQuestionLeavesProjectAndUndoAlone)
{
    Fixture f;
    // The rename makes the project dirty, which brings up the question, and also leaves an undo
    // step that must survive.
    f.harness.rename ("Changed");
    auto& undo = f.harness.controller->getDocument().getUndoManager();
    const auto undoBefore = undo.getUndoDescription();
    const auto generation = f.harness.controller->getGeneration();

    f.flows.showDawProjectImportChooser();
    f.dialogs().choose (fourAudioArchive());
    // The question does not appear in the same call as the choice, so messages are pumped until a
    // box is there.
    ASSERT_TRUE (testing::runMessagesUntil ([&f] { return !f.dialogs().boxes.empty(); }));
    // Answer 2 is Cancel in this box, unlike the two-button replace question, where it is 1.
    EXPECT_EQ (f.dialogs().answer (2), "Unsaved changes");
    f.settle();
    EXPECT_EQ (f.imported, 0);
    EXPECT_EQ (f.statuses.strings.getLast(), "DAWproject import cancelled.");
    // An unchanged generation shows that the project was never swapped, not even briefly. Title
    // and undo entry confirm that its content was left alone.
    EXPECT_EQ (f.harness.controller->getGeneration(), generation);
    EXPECT_EQ (f.harness.controller->getProjectTitle(), "Changed");
    EXPECT_EQ (undo.getUndoDescription(), undoBefore);
    EXPECT_TRUE (undo.canUndo());
}
} // namespace
} // namespace mirelo
