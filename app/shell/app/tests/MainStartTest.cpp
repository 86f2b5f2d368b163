// The main component's start: the project it opens, its first view, quitting and file drags.

#include "app/engine/scan/PluginDenylist.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/project/archive/ProjectArchive.h"
#include "app/project/document/ProjectTree.h"
#include "app/shell/main/tests/MainComponentFixture.h"
#include "app/views/mixer/MixView.h"

#include <cstdlib>

namespace mirelo::testing
{
namespace
{
/** Sets or clears an environment variable for the scope. */
struct ScopedVariable
{
    juce::String name;
    ScopedVariable (const char* key, const char* value)
        : name (key)
    {
        if (value != nullptr)
            ::setenv (key, value, 1);
        else
            ::unsetenv (key);
    }
    // Clears the variable whatever it held before the scope, so an earlier value does not come
    // back.
    ~ScopedVariable() { ::unsetenv (name.toRawUTF8()); }
};

// Builds a MainComponent as a start would, with queued dialogs whose boxes a test can inspect and
// answer.
struct Started
{
    // Ownership goes to the MainComponent through the unique_ptr below; this pointer is only for
    // looking and must not be used once main is gone. It has to be declared before main, whose
    // initialiser reads it.
    QueuedDialogs* dialogs = new QueuedDialogs();
    std::unique_ptr<MainComponent> main;

    explicit Started (const juce::File& file = {})
        : main (std::make_unique<MainComponent> (file, noPluginFolders(),
                                                 std::unique_ptr<ProjectDialogs> (dialogs)))
    {
    }

    juce::ValueTree tree() const { return main->getController().getDocument().getTree(); }
    juce::StringArray patternNames() const
    {
        juce::StringArray names;
        for (const auto& pattern : tree().getChildWithName (ids::PATTERNS))
            names.add (pattern[ids::name].toString());
        return names;
    }
};

struct StartFiles : public ::testing::Test
{
    // Supplies a unique name, at which the constructor creates a directory.
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    StartFiles() { folder.createDirectory(); }
    ~StartFiles() override { folder.deleteRecursively(); }

    // Writes a default project with its own title as an archive, so that a test can tell the
    // loaded project from a newly started one.
    juce::File savedSong()
    {
        auto project = makeDefaultProjectTree ("Loaded song");
        const auto file = folder.getChildFile ("loaded.krv");
        EXPECT_TRUE (writeProjectArchive (project, file, {}, nullptr));
        return file;
    }
};

TEST_F (StartFiles, AFileThatLoadsIsTheProjectWithoutDemoOrAlert)
{
    // The demo is asked for as well, to show that a file that loads takes precedence over it.
    ScopedVariable demo ("CORVANE_DEMO", "1");
    Started start (savedSong());
    EXPECT_EQ (start.main->getController().getProjectTitle(), "Loaded song");
    EXPECT_FALSE (start.patternNames().contains ("Night Drums"));
    // A new default project has "Pattern 1", so its absence shows that the saved project replaced
    // the default one.
    EXPECT_FALSE (start.patternNames().contains ("Pattern 1"));
    EXPECT_EQ (start.main->getController().getCurrentFile(), folder.getChildFile ("loaded.krv"));
    // A failed open shows its alert from the message loop, so the loop has to run before an empty
    // queue proves anything.
    corvane::testing::runMessages (50);
    EXPECT_TRUE (start.dialogs->boxes.empty());
}

TEST_F (StartFiles, AFileThatFailsStartsTheDefaultProjectAndSaysWhyOnceTheWindowIsUp)
{
    // Even with the demo asked for, a failed open must lead to the default project.
    ScopedVariable demo ("CORVANE_DEMO", "1");
    const auto broken = folder.getChildFile ("broken.krv");
    broken.replaceWithText ("not a project archive");
    Started start (broken);
    EXPECT_EQ (start.patternNames(), juce::StringArray ("Pattern 1"));
    EXPECT_TRUE (start.dialogs->boxes.empty()) << "the alert waits for the message loop";

    corvane::testing::runMessages (50);
    ASSERT_EQ (start.dialogs->boxes.size(), 1u);
    const auto& box = start.dialogs->boxes.front();
    EXPECT_EQ (box.title, "Open failed");
    EXPECT_TRUE (box.text.startsWith ("This file could not be opened as a Corvane project:\n" +
                                      broken.getFullPathName() + "\n\n"))
        << box.text;
    EXPECT_TRUE (box.text.endsWith ("\n\nA new project was started instead.")) << box.text;
    // Cuts out the part between the path and the closing sentence: the reason itself, which must
    // not be blank.
    const auto error = box.text.fromFirstOccurrenceOf (broken.getFullPathName() + "\n\n", false, false)
                           .upToLastOccurrenceOf ("\n\nA new project", false, false);
    EXPECT_TRUE (error.trim().isNotEmpty()) << box.text;
}

TEST (MainStart, WithoutAFileTheDemoVariableChoosesBetweenDemoAndDefault)
{
    struct Case
    {
        const char* value;
        juce::StringArray patterns;
    };
    // An empty value counts as unset, so only "1" in this table brings the demo.
    for (const auto& c :
         { Case { "1", { "Night Drums" } }, Case { "", { "Pattern 1" } }, Case { nullptr, { "Pattern 1" } } })
    {
        // Declared before start, so the variable is in place while the component is built and is
        // cleared only after it is destroyed.
        ScopedVariable demo ("CORVANE_DEMO", c.value);
        Started start;
        EXPECT_EQ (start.patternNames(), c.patterns) << (c.value == nullptr ? "unset" : c.value);
    }
}

TEST (MainStart, TheFirstViewComesFromTheSettingAndTheVariable)
{
    struct Case
    {
        int stored;
        const char* variable;
        View expected;
    };
    // 3 and -1 lie outside 0 to 2 and fall back to Patterns. "Mix" is not an exact match, so the
    // stored 1 decides; "mix" is one and overrides the stored 0.
    const Case cases[] = {
        { 3, nullptr, View::Patterns }, { -1, nullptr, View::Patterns }, { 2, nullptr, View::Mix },
        { 1, "Mix", View::Patterns },   { 0, "mix", View::Mix },
    };
    for (const auto& c : cases)
    {
        // The setting must be written before the component is built, as the view is chosen during
        // the start.
        writeIntSetting ("workspaceView", c.stored);
        ScopedVariable view ("CORVANE_VIEW", c.variable);
        Started start;
        EXPECT_EQ (start.main->getDockedView(), c.expected)
            << c.stored << " " << (c.variable ? c.variable : "");
        EXPECT_EQ (start.main->getActiveView(), c.expected);
        EXPECT_TRUE (start.main->getView (c.expected)->isVisible());
        // The fallback of -9 is not among the stored values, so a missing setting cannot pass for
        // a kept one. Even the out-of-range 3 and -1 must stay as they were.
        EXPECT_EQ (readIntSetting ("workspaceView", -9), c.stored) << "the start only reads the stored view";
    }
    // Leaves the Patterns view stored, so that the last case does not decide the first view of
    // later tests.
    writeIntSetting ("workspaceView", 1);
}

TEST (MainStart, ItStartsAtItsDesignSizeWithTheEmptyProjectsMeterAndNoScan)
{
    ScopedVariable scan ("CORVANE_SCAN", nullptr);
    Started start;
    EXPECT_EQ (start.main->getWidth(), 1774);
    EXPECT_EQ (start.main->getHeight(), 887);
    // The meter packs two numbers of 16 bits into one value; 4/4 is 4 * 65536 + 4 = 262148.
    EXPECT_EQ (start.main->getEngine().timeSignature.load(), (4u << 16) | 4u);
    EXPECT_TRUE (start.main->getEngine().audioStarted);
    EXPECT_FALSE (start.main->isScanRunning());
    EXPECT_NE (start.main->getArrangeView(), nullptr);
}

TEST (MainStart, AScanRunsWhenAskedAndThenOnEveryStartWithASavedList)
{
    // Without plug-ins to look at, a scan ends at once: what shows it ran is the list it saves.
    const auto list = knownPluginsFile();
    // The blocks below depend on their order: the first needs the list to be missing, the second
    // makes a scan write it, and the last starts with one in place.
    list.deleteFile();
    const auto startOnce = []
    {
        Started start;
        // Pumps messages for at most 200 rounds of 20 ms, about four seconds, so a scan that hangs
        // fails the check below instead of blocking the run.
        for (int i = 0; i < 200 && start.main->isScanRunning(); ++i)
            corvane::testing::runMessages (20);
        EXPECT_FALSE (start.main->isScanRunning());
    };
    {
        // Set but empty, which environmentFlagSet treats as not set.
        ScopedVariable scan ("CORVANE_SCAN", "");
        startOnce();
        EXPECT_FALSE (list.exists()) << "a first start scans nothing unless asked";
    }
    {
        ScopedVariable scan ("CORVANE_SCAN", "1");
        startOnce();
        EXPECT_TRUE (list.existsAsFile());
    }
    ScopedVariable scan ("CORVANE_SCAN", nullptr);
    // With the variable cleared, only the existing list can start a scan. The marker shows whether
    // the file was rewritten, which its mere existence could not.
    list.replaceWithText ("<KNOWNPLUGINS marker=\"before the scan\"/>");
    startOnce();
    EXPECT_FALSE (list.loadFileAsString().contains ("before the scan")) << "a saved list starts a scan";
    // A list left behind would make later starts scan.
    list.deleteFile();
}

using MainQuit = MainComponentFixture;

TEST_F (MainQuit, UnsavedChangesAskOnceAndCancelKeepsEverything)
{
    main->tryQuit();
    EXPECT_TRUE (dialogs->boxes.empty()) << "nothing to save, nothing asked";

    corvane::testing::runMessages (20);
    // The edit goes through the undo manager in a transaction of its own, as a user's edit would,
    // and must make the project dirty.
    doc().getUndoManager().beginNewTransaction ("Rename");
    doc().getTree().getChildWithName (ids::META).setProperty (ids::title, "Edited", doc().undo());
    corvane::testing::runMessages (20);
    ASSERT_TRUE (controller().isDirty());
    // A deep copy is needed: a plain ValueTree would share the live data and match it whatever
    // happened.
    const auto before = tree().createCopy();

    main->tryQuit();
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Unsaved changes");
    // Answer 2 is the cancel: the project must stay dirty and its tree unchanged, and no second
    // box may follow.
    EXPECT_EQ (dialogs->answer (2), "Unsaved changes");
    corvane::testing::runMessages (20);
    EXPECT_TRUE (dialogs->boxes.empty());
    EXPECT_TRUE (controller().isDirty());
    EXPECT_TRUE (tree().isEquivalentTo (before));
}

// The project has no unsaved edit here, so the test looks only at the open editor: quitting must
// deliver its text and close it.
TEST_F (MainQuit, ARenameOpenAtQuitIsCommitted)
{
    juce::String committed;
    main->getNameEditor().beginEditing (*main, "Old", { 10, 10, 100, 20 },
                                        [&] (const juce::String& text) { committed = text; });
    // Set without a notification, so the text reaches the callback through the quit and not
    // through a change message.
    main->getNameEditor().setText ("New name", juce::dontSendNotification);
    main->tryQuit();
    EXPECT_EQ (committed, "New name");
    EXPECT_FALSE (main->getNameEditor().isEditing());
}

TEST_F (MainQuit, OnlyMidiFilesAreTakenAndNotWhileArmed)
{
    struct Case
    {
        juce::StringArray files;
        bool armed;
        bool expected;
    };
    // One MIDI file among others is enough, and the extension's case does not matter. An armed
    // recording refuses even a MIDI file, and an empty list is refused too.
    const Case cases[] = {
        { { "/tmp/a.mid" }, false, true },
        { { "/tmp/b.wav", "/tmp/A.MIDI" }, false, true },
        { { "/tmp/b.wav", "/tmp/c.WAV" }, false, false },
        { { "/tmp/a.mid" }, true, false },
        { {}, false, false },
    };
    for (const auto& c : cases)
    {
        // Set for each case, because all of them share one component and the armed state would
        // carry over.
        MainComponentTestAccess::setRecordArmed (*main, c.armed, RecordMode::SCORE);
        EXPECT_EQ (main->isInterestedInFileDrag (c.files), c.expected)
            << c.files.joinIntoString (",") << c.armed;
    }
}
TEST_F (MainQuit, TheMixerRenamesInTheSharedEditor)
{
    const auto master = tree().getChildWithName (ids::MIXER).getChild (0);
    ASSERT_TRUE (master.isValid());
    main->setDockedView (View::Mix);
    main->getMixView()->refresh();
    main->getMixView()->startRename (master, false);
    EXPECT_TRUE (main->getNameEditor().isEditing());
    // The editor is shared between views, so it has to become a child of the view in which the
    // rename started.
    EXPECT_EQ (main->getNameEditor().getParentComponent(), main->getView (View::Mix));
    // Cancelled, so the open rename does not reach the master strip when the test ends.
    main->getNameEditor().cancel();
    // Docking the mixer may have changed the stored view, so it is set back to Patterns for later
    // tests.
    writeIntSetting ("workspaceView", 1);
}

} // namespace
} // namespace mirelo::testing
