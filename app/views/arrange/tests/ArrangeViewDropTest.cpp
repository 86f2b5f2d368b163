/*
 * Drops files, samples, patterns and effects on the arrange view and checks the clips, status
 * lines, notices and undo entries that follow. An audio drop only starts an import: staging jobs
 * run on the file work pool and their results arrive as messages, so a test has to pump the
 * message loop through waitForImport or settle before it looks at the clips. Horizontal positions
 * are the 172 px header column plus an offset in the lanes, where 96 px are one beat of 960 ticks,
 * or 10 ticks per pixel. The WAV files are generated by sox in the temporary folder.
 */
#include "app/interchange/controller/FileJobs.h"
#include "app/views/arrange/tests/ArrangeEditFixture.h"

namespace mirelo::testing
{
namespace
{
const auto ellipsis = juce::String::charToString (static_cast<juce::juce_wchar> (0x2026));

struct ArrangeDrops : public ArrangeEditFixture
{
    // This body runs before the base fixture's members are destroyed, so jobs still in flight
    // finish and deliver while the view and controller exist.
    ~ArrangeDrops() override { settle(); }

    /** Lets the staging jobs finish and deliver what they post. */
    static void settle()
    {
        // An empty pool means only that the jobs have ended. What they posted may still be queued,
        // so the loop runs for another 50 ms to deliver it.
        runMessagesUntil ([] { return fileWorkPool().getNumJobs() == 0; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    bool waitForImport()
    {
        // Messages must be dispatched while waiting, because the running flag is cleared on the
        // message thread. Callers assert the result so that an import that never ends is not
        // mistaken for a finished one.
        return runMessagesUntil ([this] { return !view.audioImport.running; });
    }

    // A point 307 px into the lanes, which is tick 3070, and 40 px under the last of the two rows.
    // The extra 7 px keep it off a grid line, so snapping has a visible effect.
    juce::Point<int> belowTracks() { return { 172 + 300 + 7, row (1).lane.getBottom() + 40 }; }

    void dropItem (const juce::String& description, juce::Point<int> at, bool alt = false)
    {
        // The drop details carry no modifier keys, so Alt has to be set in JUCE's global modifier
        // state before itemDropped runs. It is cleared afterwards because the state is shared and
        // would otherwise leak into later drops.
        juce::DragAndDropTarget::SourceDetails details (description, nullptr, at);
        view.itemDragMove (details);
        juce::ModifierKeys::currentModifiers = alt ? juce::ModifierKeys::altModifier : juce::ModifierKeys();
        view.itemDropped (details);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    std::vector<juce::ValueTree> audioClips()
    {
        // Clips come back in track order and, within a track, in child order, so front() is the
        // clip on the topmost track that has audio.
        std::vector<juce::ValueTree> found;
        for (const auto& track : project().getChildWithName (ids::ARRANGEMENT))
            for (const auto& item : track)
                if (item[ids::itemType].toString() == "audio")
                    found.push_back (item);
        return found;
    }
};

TEST_F (ArrangeDrops, ThreeStemsBelowTheTracksBecomeAlignedClips)
{
    const juce::StringArray stems { soxStem ("kick.wav", 0.2, 60).getFullPathName(),
                                    soxStem ("snare.wav", 0.3, 200).getFullPathName(),
                                    soxStem ("hats.wav", 0.25, 900).getFullPathName() };
    view.fileDragMove (stems, belowTracks().x, belowTracks().y);
    EXPECT_EQ (view.externalFileCount, 3);
    // A hover track of -1 stands for a place under the rows, where no existing track takes the
    // drop.
    EXPECT_EQ (view.dropHover.track, -1);
    view.filesDropped (stems, belowTracks().x, belowTracks().y);
    EXPECT_EQ (view.externalFileCount, 0);
    EXPECT_EQ (statusLines.joinIntoString ("|"), "Preparing 3 WAV stems" + ellipsis);
    EXPECT_TRUE (view.audioImport.running);
    EXPECT_EQ (view.audioImport.total, 3);

    // A second import waits for the first; only pattern and effect drags are still taken.
    EXPECT_FALSE (view.isInterestedInFileDrag (stems));
    EXPECT_FALSE (view.isInterestedInDragSource ({ "sample:" + stems[0], nullptr, {} }));
    EXPECT_TRUE (view.isInterestedInDragSource ({ "pattern:p1", nullptr, {} }));
    EXPECT_TRUE (view.isInterestedInDragSource ({ "library:effect:gain", nullptr, {} }));
    // The drop is sent although the view has just declared no interest, which shows that
    // filesDropped refuses by itself and does not rely on the interest check.
    view.filesDropped (stems, belowTracks().x, belowTracks().y);
    EXPECT_EQ (statusLines[1], "An audio import is already in progress.");

    ASSERT_TRUE (waitForImport());
    EXPECT_EQ (statusLines[2], "Imported 3 aligned stems.");
    const auto clips = audioClips();
    ASSERT_EQ (clips.size(), 3u);
    for (const auto& c : clips)
        EXPECT_EQ (startOf (c), 2880) << "the grid line before tick 3070";
    EXPECT_EQ (view.selectedClip, clips.front());
    // Three clips and the tracks they needed make a single undo entry, so one undo takes back the
    // whole import.
    EXPECT_EQ (history().joinIntoString ("|"), "Import audio");
}

TEST_F (ArrangeDrops, OneSampleOnALaneLandsOnTheGridLineBeforeOrExactlyWithAlt)
{
    const auto wav = soxStem ("hit.wav");
    // 107 px into the lanes is tick 1070, between the grid lines at 960 and 1200. A plain drop
    // goes down to 960, while the Alt drop below keeps 1070.
    const juce::Point<int> lane { 172 + 100 + 7, row (1).lane.getCentreY() };
    view.itemDragMove ({ "sample:" + wav.getFullPathName(), nullptr, lane });
    EXPECT_EQ (view.dropHover.track, 1);
    EXPECT_EQ (view.dropHover.count, 1);
    dropItem ("sample:" + wav.getFullPathName(), lane);
    EXPECT_EQ (statusLines[0], "Preparing 1 WAV" + ellipsis);
    ASSERT_TRUE (waitForImport());
    EXPECT_EQ (statusLines[1], "Imported 1 audio clip.");
    ASSERT_EQ (second.getNumChildren(), 1);
    EXPECT_EQ (startOf (second.getChild (0)), 960);

    // The import before this one has to be finished first, or this drop would be refused as a
    // second import.
    dropItem ("sample:" + wav.getFullPathName(), lane, true);
    ASSERT_TRUE (waitForImport());
    ASSERT_EQ (second.getNumChildren(), 2);
    EXPECT_EQ (startOf (second.getChild (1)), 1070);
}

TEST_F (ArrangeDrops, OpeningAnotherProjectMidImportDropsProgressAndResult)
{
    view.filesDropped ({ soxStem ("a.wav").getFullPathName(), soxStem ("b.wav", 0.4).getFullPathName() },
                       belowTracks().x, belowTracks().y);
    ASSERT_TRUE (view.audioImport.running);
    // The document is replaced while the jobs are still running. The refresh must reset the
    // progress at once, and the result that arrives later must be discarded, since it was prepared
    // for the previous document.
    openNewProject();
    view.refreshFromProject();
    EXPECT_FALSE (view.audioImport.running);
    EXPECT_EQ (view.audioImport.total, 0);
    EXPECT_EQ (view.audioImport.currentFile, "");
    settle();
    // The one line is the "Preparing" message from the start of the import. A success or failure
    // line after the switch would make it two.
    EXPECT_EQ (statusLines.size(), 1);
    EXPECT_EQ (project().getChildWithName (ids::ARRANGEMENT).getNumChildren(), 0);
}

TEST_F (ArrangeDrops, ASampleWithAnotherTempoGetsANoticeOnlyWhenItsImportStarts)
{
    // The generated tone has no beat, so the 120 in the expected notice can only come from the
    // file name.
    doc().setBpm (90.0);
    const auto loop = soxStem ("loop 120bpm.wav");
    dropItem ("sample:" + loop.getFullPathName(), belowTracks());
    EXPECT_EQ (notices.joinIntoString ("|"),
               "loop 120bpm is 120 BPM and the project is 90 BPM, so it plays at its own speed.");

    // The refusal stays readable: no notice covers it.
    dropItem ("sample:" + loop.getFullPathName(), belowTracks());
    EXPECT_EQ (statusLines[1], "An audio import is already in progress.");
    EXPECT_EQ (notices.size(), 1);
    ASSERT_TRUE (waitForImport());

    // 90.4 against 90 differs by 0.4 BPM, which is inside the tolerance of half a BPM, so no
    // notice is added.
    doc().setBpm (90.4);
    dropItem ("sample:" + soxStem ("beat 90bpm.wav").getFullPathName(), belowTracks());
    EXPECT_EQ (notices.size(), 1) << "within half a BPM";
    ASSERT_TRUE (waitForImport());
    // The fraction is chosen to check the text as well: 97.25 must appear with both decimals,
    // while 120 and 90 appear with none.
    doc().setBpm (97.25);
    dropItem ("sample:" + loop.getFullPathName(), belowTracks());
    EXPECT_EQ (notices[1],
               "loop 120bpm is 120 BPM and the project is 97.25 BPM, so it plays at its own speed.");
}

TEST_F (ArrangeDrops, RefusedImportsSayWhy)
{
    const auto wav = soxStem ("refused.wav");
    const juce::StringArray one { wav.getFullPathName() };
    // The view starts its lanes at x 172 and y 96. The point 600, 50 is therefore above the lanes
    // in the ruler, and 100, 120 is left of them in the header column.
    const Refusal cases[] = {
        { "on the ruler", [&] { view.filesDropped (one, 600, 50); },
          "Drop WAV files in an Arrange lane or below the lanes." },
        { "on the headers", [&] { view.filesDropped (one, 100, 120); },
          "Drop WAV files in an Arrange lane or below the lanes." },
        { "no files", [&] { view.startAudioImport ({}, belowTracks(), false); },
          "The audio import contains no files." },
        { "recording",
          [&]
          {
              // Nothing in this table sets editable back to true, so a case added after this one
              // would also run in the recording state.
              editable = false;
              view.filesDropped (one, belowTracks().x, belowTracks().y);
          },
          "Stop recording before importing audio." },
    };
    for (const auto& c : cases)
        expectRefused (c);
    EXPECT_FALSE (view.audioImport.running);
}

TEST_F (ArrangeDrops, PatternsBecomeClipsOnLanesAndEffectsGoToTheTracksStrip)
{
    const juce::Point<int> header { 100, row (1).header.getCentreY() };
    view.itemDragMove ({ "pattern:p1", nullptr, header });
    EXPECT_EQ (view.patternDropLane, -1) << "no lane under the header column";
    dropItem ("pattern:p1", header);
    EXPECT_EQ (second.getNumChildren(), 0);

    // 207 px into the lanes is tick 2070, which snaps down to 1920, the eighth line of the 240
    // tick grid.
    const juce::Point<int> lane { 172 + 200 + 7, row (1).lane.getCentreY() };
    view.itemDragMove ({ "pattern:p1", nullptr, lane });
    EXPECT_EQ (view.patternDropLane, 1);
    dropItem ("pattern:p1", lane);
    ASSERT_EQ (second.getNumChildren(), 1);
    EXPECT_EQ (startOf (second.getChild (0)), 1920);
    EXPECT_EQ (view.patternDropLane, -1);

    juce::StringArray added;
    // The callback answers with a sentence, and the view must pass it on as a status line. It
    // records what it was given, so the test sees that the "library:effect:" prefix is removed and
    // that the strip is the one of the track under the pointer.
    view.onAddEffect = [&added] (const juce::String& effect, const juce::String& strip)
    {
        added.add (effect + "@" + strip);
        return juce::String ("That strip is full.");
    };
    dropItem ("library:effect:corvane.delay", lane);
    EXPECT_EQ (added.joinIntoString ("|"), "corvane.delay@" + row (1).stripId);
    EXPECT_EQ (statusLines.joinIntoString ("|"), "That strip is full.");
    // Only the pattern drop reached the document. The effect went to the callback, which changes
    // nothing here.
    EXPECT_EQ (history().joinIntoString ("|"), "add clip");
}

TEST_F (ArrangeDrops, AnImportedClipIsTrimmedAndTheSavedProjectShowsTheEdits)
{
    // Four beats of 96 px put the drop exactly on tick 3840. One second of audio at 48 kHz is
    // 48000 frames and, at 120 BPM, two beats or 192 px.
    view.filesDropped ({ soxStem ("vocal.wav", 1.0, 330).getFullPathName() }, 172 + 96 * 4,
                       row (1).lane.getCentreY());
    ASSERT_TRUE (waitForImport());
    ASSERT_EQ (second.getNumChildren(), 1);
    const auto audio = second.getChild (0);
    EXPECT_EQ (startOf (audio), 3840);

    // Trim its start by one beat: at 120 BPM and 48 kHz that is 24000 frames.
    const auto bounds = rowOf (audio).bounds;
    // Pressing 2 px inside the edge grabs the edge and not the body. Moving by 96 px takes the
    // start from 3840 to 4800 and skips 24000 frames, which leaves 24000 of the 48000.
    drag (at (bounds.getX() + 2, bounds.getCentreY()), at (bounds.getX() + 2 + 96, bounds.getCentreY()));
    EXPECT_EQ (startOf (audio), 4800);
    EXPECT_EQ (static_cast<juce::int64> (audio[ids::clipStart]), 24000);
    EXPECT_EQ (static_cast<juce::int64> (audio[ids::clipLength]), 24000);

    // Its end pulled in by half a beat: 12000 frames remain, the start stays.
    const auto trimmed = rowOf (audio).bounds;
    drag (at (trimmed.getRight() - 2, trimmed.getCentreY()),
          at (trimmed.getRight() - 2 - 48, trimmed.getCentreY()));
    EXPECT_EQ (startOf (audio), 4800);
    EXPECT_EQ (static_cast<juce::int64> (audio[ids::clipLength]), 12000);

    // The press is 20 px in, well away from the edge zone, so this is a move. 192 px are 1920
    // ticks, which takes the pattern clip from 960 to 2880.
    const auto moved = rowOf (clip).bounds;
    drag (at (moved.getX() + 20, moved.getCentreY()), at (moved.getX() + 20 + 192, moved.getCentreY()));
    EXPECT_EQ (history().joinIntoString ("|"), "Import audio|Trim audio clip|Trim audio clip|move clip");

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("edited.krv");
    // The new project has no file yet, so saving asks for one and the queued dialog supplies the
    // path. The file exists only after choose has run.
    controller.save (nullptr);
    dialogs->choose (file);
    ASSERT_TRUE (file.existsAsFile());

    juce::ChildProcess shell;
    // The saved project is a ZIP archive. The project.json in it is unpacked and parsed by outside
    // tools, so the check does not rest on the application's own loader.
    ASSERT_TRUE (shell.start (juce::StringArray {
        "sh", "-c", "unzip -p \"" + file.getFullPathName() + "\" project.json | python3 -m json.tool" }));
    const auto json = juce::JSON::parse (shell.readAllProcessOutput());
    ASSERT_TRUE (json.isObject()) << "python3 -m json.tool read the saved project";
    juce::StringArray items;
    // A std::function is needed because the lambda calls itself through the captured reference. It
    // visits each object and array, so clips are found by having type, ref and start, wherever the
    // format nests them.
    std::function<void (const juce::var&)> walk = [&] (const juce::var& v)
    {
        if (auto* object = v.getDynamicObject())
        {
            if (object->hasProperty ("type") && object->hasProperty ("ref") && object->hasProperty ("start"))
                items.add (object->getProperty ("type").toString() + "@" +
                           juce::String (static_cast<juce::int64> (object->getProperty ("start"))) + "+" +
                           juce::String (static_cast<juce::int64> (object->getProperty ("clipStart"))));
            for (const auto& p : object->getProperties())
                walk (p.value);
        }
        else if (auto* array = v.getArray())
            for (const auto& e : *array)
                walk (e);
    };
    walk (json);
    // Sorting makes the comparison independent of track order. The pattern clip's +0 is also what
    // a missing clipStart converts to.
    items.sort (false);
    EXPECT_EQ (items.joinIntoString ("|"), "audio@4800+24000|pattern@2880+0");
}
} // namespace
} // namespace mirelo::testing
