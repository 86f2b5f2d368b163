/*
 * Simulates drags of samples, plugin instruments and packs onto the pattern view and checks the
 * project tree, the rows and the message boxes that follow. The fixture holds one pattern with one
 * instrument and a plugin host that knows a single synth, so a drop either meets that row or the
 * empty space below it. Hooks on the view stand in for recording state, pack lookup and pack
 * loading, and a test changes them between drops to reach each outcome. Samples are real files
 * written by the sox command, which must be installed. The file chooser behind the set sample
 * command is covered as well.
 */
#include "app/engine/hosting/PluginHost.h"
#include "app/views/patterns/tests/PatternsViewFixture.h"

namespace mirelo::testing
{
namespace
{
/** A short mono WAV made by sox, the way a sample from the library arrives. */
juce::File soxWav (const juce::String& name)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    juce::ChildProcess sox;
    const bool started =
        sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-c", "1", "-b", "16",
                                       file.getFullPathName(), "synth", "0.1", "sine", "440" });
    // The failure is recorded without ending the test, so the file is returned even when it was
    // not written, and later expectations may fail because of it. The wait is limited to ten
    // seconds.
    if (!started || !sox.waitForProcessToFinish (10000))
        ADD_FAILURE() << "sox did not run";
    return file;
}

// Selecting the pattern in the constructor gives the view its row before a test asks for a
// position. The synth's description must be in the host's list, since instrument drops name it by
// its identifier string.
struct PatternsViewDrop : public PatternsViewFixture
{
    PluginHost host;
    juce::ValueTree pattern, channel;
    juce::PluginDescription synth;
    juce::StringArray used;

    PatternsViewDrop()
    {
        pattern = addPattern ("p1");
        channel = addInstrument (pattern, "ch-a");
        view.selectPattern ("p1");
        synth.pluginFormatName = "VST3";
        synth.name = "Pad Synth";
        synth.fileOrIdentifier = "/plugins/PadSynth.vst3";
        synth.uniqueId = 0x51;
        synth.isInstrument = true;
        host.getKnownPlugins().addType (synth);
        view.pluginHost = &host;
        view.onLibraryItemUsed = [this] (juce::String id) { used.add (id); };
    }

    // Runs the target's side of a drag in order: interest, move, drop. A refused description ends
    // this helper and marks the test as failed, but the calling test carries on with its next
    // line.
    void drop (const juce::String& description, juce::Point<int> at)
    {
        juce::DragAndDropTarget::SourceDetails details (description, nullptr, at);
        ASSERT_TRUE (view.isInterestedInDragSource (details)) << description;
        view.itemDragMove (details);
        view.itemDropped (details);
    }
    // A point 40 pixels into the first row's header. It is worked out at each call because a drop
    // can add rows and change the layout.
    juce::Point<int> onRow()
    {
        return view.getRows().front().header.getCentre().withX (view.getRows().front().header.getX() + 40);
    }
    juce::Point<int> onEmpty() { return view.rowsRemainder.getCentre(); }
    int channelCount() { return doc().getTree().getChildWithName (ids::CHANNELS).getNumChildren(); }
    juce::StringArray boxTexts()
    {
        juce::StringArray texts;
        for (const auto& b : dialogs->boxes)
            texts.add (b.title + ": " + b.text);
        return texts;
    }
};

TEST_F (PatternsViewDrop, OnlyLibraryAndSampleDescriptionsAreAccepted)
{
    // This is the text the pattern rail gives its own drags, which the rack must leave alone.
    juce::DragAndDropTarget::SourceDetails patternDrag ("pattern:p1", nullptr, {});
    EXPECT_FALSE (view.isInterestedInDragSource (patternDrag));
}

TEST_F (PatternsViewDrop, ASoxSampleOnTheRackAddsAnInstrumentAndOnARowAssignsIt)
{
    const auto wav = soxWav ("kick.wav");
    const auto before = channelCount();
    drop ("sample:" + wav.getFullPathName(), onEmpty());
    EXPECT_EQ (channelCount(), before + 1);
    EXPECT_EQ (view.getRows().size(), 2u);
    EXPECT_EQ (view.selectedChannelId, view.getRows()[1].channelId);
    // The same file on the existing row must fill that instrument's asset and leave the channel
    // count as the first drop left it.
    drop ("sample:" + wav.getFullPathName(), onRow());
    EXPECT_EQ (channelCount(), before + 1);
    EXPECT_TRUE (channel.getChildWithName (ids::INSTRUMENT)[ids::asset].toString().isNotEmpty());
    // Each successful drop reports its item once, whether it added an instrument or filled one.
    EXPECT_EQ (used.size(), 2);
    EXPECT_TRUE (dialogs->boxes.empty()) << boxTexts().joinIntoString ("\n").toStdString();
    EXPECT_EQ (view.dropRow, -1);
}

TEST_F (PatternsViewDrop, DropsWhileRecordingChangeNothing)
{
    const auto wav = soxWav ("snare.wav");
    view.canEdit = [] { return false; };
    int refusals = 0;
    view.onEditRefused = [&] { ++refusals; };
    // A working loader is set so that the pack drop is refused because of recording and not for
    // want of a loader.
    view.onApplyPack = [] (juce::ValueTree, juce::File) { return juce::String(); };
    const auto before = doc().getTree().toXmlString();
    drop ("sample:" + wav.getFullPathName(), onRow());
    drop ("sample:" + wav.getFullPathName(), onEmpty());
    drop ("library:pack:/packs/strings", onRow());
    drop ("library:instrument:" + synth.createIdentifierString(), onEmpty());
    EXPECT_EQ (doc().getTree().toXmlString(), before);
    // Each of the four drops is still accepted as a drag and then reports one refusal, with no
    // message box.
    EXPECT_EQ (refusals, 4);
    EXPECT_TRUE (dialogs->boxes.empty());
}

TEST_F (PatternsViewDrop, EachFailureHasItsText)
{
    struct Case
    {
        const char* description;
        bool onRow;
        const char* box;
    };
    // An empty identifier means that no plugin was found for the pack.
    view.findPackPlugin = [] (juce::File f)
    { return f.getFileName() == "unknown" ? juce::String() : juce::String ("x"); };
    const Case cases[] = {
        { "library:instrument:VST3-Missing-1-2", false,
          "Drop failed: That instrument is not in the plugin list. Rescan plugins and try again." },
        { "library:pack:/packs/unknown", false,
          "Drop failed: The plugin that plays this pack is not in the plugin list." },
        { "sample:/nowhere/missing.wav", true, "Sample drop failed: " },
    };
    // Boxes are emptied before each drop so that the count of one belongs to this case. Texts are
    // compared by their beginning, which leaves the reason after "Sample drop failed: " open.
    for (const auto& c : cases)
    {
        dialogs->boxes.clear();
        drop (c.description, c.onRow ? onRow() : onEmpty());
        ASSERT_EQ (dialogs->boxes.size(), 1u) << c.description;
        EXPECT_TRUE (boxTexts()[0].startsWith (c.box)) << boxTexts()[0];
    }
}

TEST_F (PatternsViewDrop, APackOnTheRackLoadsIntoTheNewInstrumentOrTakesItAway)
{
    view.findPackPlugin = [this] (juce::File) { return synth.createIdentifierString(); };
    juce::ValueTree appliedTo;
    // The loader's answer is an error text, and an empty one means success. The lambda captures it
    // by reference, so assigning it later changes what the next drop gets.
    juce::String answer = "Nothing plays this pack yet.";
    view.onApplyPack = [&] (juce::ValueTree target, juce::File)
    {
        appliedTo = target;
        return answer;
    };
    const auto before = channelCount();
    drop ("library:pack:/packs/strings", onEmpty());
    // The instrument made for the pack is taken out again when loading fails, and the selection
    // must not keep pointing at it.
    EXPECT_EQ (channelCount(), before);
    EXPECT_TRUE (view.selectedChannelId.isEmpty() || view.selectedChannelId == "ch-a");
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (boxTexts()[0], "Drop failed: Nothing plays this pack yet.");

    answer = {};
    drop ("library:pack:/packs/strings", onEmpty());
    EXPECT_EQ (channelCount(), before + 1);
    EXPECT_EQ (appliedTo[ids::id].toString(), view.selectedChannelId);
    EXPECT_NE (appliedTo, channel);
    // One use after two drops: the failed one was not reported.
    EXPECT_EQ (used.size(), 1);

    view.onApplyPack = nullptr;
    dialogs->boxes.clear();
    drop ("library:pack:/packs/strings", onEmpty());
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (boxTexts()[0], "Drop failed: No loader.");
    EXPECT_EQ (channelCount(), before + 1);
}

TEST_F (PatternsViewDrop, SetSampleAsksTheDialogsForAWavAndAppliesItWhileTheProjectHolds)
{
    const auto instrument = [this] { return channel.getChildWithName (ids::INSTRUMENT); };
    ASSERT_EQ (instrument()[ids::kind].toString(), "sampler");
    // Every choice below answers one chooser, so each step opens a new one and expects exactly one
    // to be waiting.
    const auto openChooser = [this]
    {
        view.handleInstrumentMenu (4, view.menuContextFor (channel));
        ASSERT_EQ (dialogs->choosers.size(), 1u);
    };

    openChooser();
    // An empty file stands for a cancelled chooser, which changes nothing and shows no box.
    dialogs->choose ({});
    EXPECT_TRUE (instrument()[ids::asset].toString().isEmpty());

    openChooser();
    dialogs->choose (juce::File ("/nowhere/missing.wav"));
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Set sample failed");
    EXPECT_TRUE (instrument()[ids::asset].toString().isEmpty());
    dialogs->boxes.clear();

    openChooser();
    // Recording starts after the chooser is open, so the permission has to be checked again when
    // the choice arrives.
    view.canEdit = [] { return false; };
    dialogs->choose (soxWav ("hat.wav"));
    EXPECT_TRUE (instrument()[ids::asset].toString().isEmpty());
    view.canEdit = nullptr;

    openChooser();
    dialogs->choose (soxWav ("hat.wav"));
    EXPECT_TRUE (instrument()[ids::asset].toString().isNotEmpty());
    EXPECT_TRUE (dialogs->boxes.empty());

    // A choice that arrives after another project opened is dropped.
    openChooser();
    openNewProject();
    // The snapshot is taken from the new project, which the late choice must leave unchanged.
    const auto before = doc().getTree().toXmlString();
    dialogs->choose (soxWav ("hat.wav"));
    EXPECT_EQ (doc().getTree().toXmlString(), before);
}

TEST_F (PatternsViewDrop, AnInstrumentOnARowAddsANewRow)
{
    drop ("library:instrument:" + synth.createIdentifierString(), onRow());
    EXPECT_EQ (view.getRows().size(), 2u);
    // Unlike a sample, an instrument does not replace what the row holds: the old channel stays
    // first and the new one follows it.
    EXPECT_EQ (view.getRows()[0].channel, channel);
    EXPECT_EQ (used, juce::StringArray (synth.createIdentifierString()));
}
} // namespace
} // namespace mirelo::testing
