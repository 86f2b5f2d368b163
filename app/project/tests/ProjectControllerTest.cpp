/*
 * Drives a ProjectController through saving, opening, on-disk changes and document replacement,
 * with the user's answers supplied by the test. Message boxes and choosers are queued in
 * ScriptedDialogs instead of being shown; a test then calls answer or choose, which runs the
 * stored callback and may queue the next question. The fixture owns the controller, which owns the
 * dialogs, so the raw dialogs pointer is good only while the controller lives. Edits go through
 * the document and need the message loop pumped before the dirty state is checked. Files go to a
 * temporary folder and a kit folder, both deleted after each test.
 */
#include "app/project/ProjectController.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <deque>

namespace mirelo
{
namespace
{
/** Records every box and chooser; the test answers them when it likes. */
class ScriptedDialogs final : public ProjectDialogs
{
public:
    struct Box
    {
        Icon icon;
        juce::String title, text;
        juce::StringArray buttons;
        std::function<void (int)> onButton;
    };

    struct Chooser
    {
        FileChooserRequest request;
        std::function<void (juce::File)> onResult;
    };

    std::deque<Box> boxes;
    std::deque<Chooser> choosers;

    void showMessageBox (juce::Component*, Icon icon, const juce::String& title, const juce::String& text,
                         const juce::StringArray& buttons, std::function<void (int)> onButton) override
    {
        boxes.push_back ({ icon, title, text, buttons, std::move (onButton) });
    }

    void chooseFile (const FileChooserRequest& request, std::function<void (juce::File)> onResult) override
    {
        choosers.push_back ({ request, std::move (onResult) });
    }

    // Answers the oldest pending box with a zero-based button index. An empty queue fails the test
    // but returns only from this method, so the calling test goes on.
    void answer (int button)
    {
        ASSERT_FALSE (boxes.empty());
        // The box leaves the queue before its callback runs, since the callback may queue a
        // follow-up box; after that the front is the new question, not the answered one.
        auto box = std::move (boxes.front());
        boxes.pop_front();
        if (box.onButton != nullptr)
            box.onButton (button);
    }

    // Completes the oldest chooser; a default-constructed File stands for a cancelled one.
    void choose (const juce::File& file)
    {
        ASSERT_FALSE (choosers.empty());
        auto chooser = std::move (choosers.front());
        choosers.pop_front();
        chooser.onResult (file);
    }
};

void writeWav (const juce::File& file, int frames = 4800)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    // A successful writer owns the stream and deletes it, so the unique_ptr must let go here. On
    // failure the assertion returns earlier and the stream is still freed.
    stream.release();
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    // The writer's destructor completes the WAV header and closes the file on return, so callers
    // can read the file at once.
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

/** Runs the message loop briefly so the undo manager's asynchronous notification arrives. */
void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

struct ControllerFixture : ::testing::Test
{
    ControllerFixture()
    {
        auto owned = std::make_unique<ScriptedDialogs>();
        dialogs = owned.get();
        controller = std::make_unique<ProjectController> ("0.3.0", std::move (owned));
        controller->onChanged = [this] { ++changes; };
        controller->onStatus = [this] (const juce::String& text) { statuses.add (text); };
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("controller-test");
        folder.deleteRecursively();
        folder.createDirectory();
    }

    ~ControllerFixture() override
    {
        // Destroyed first, while the counters and lists its callbacks write to still exist;
        // dialogs dangles from here on.
        controller.reset();
        folder.deleteRecursively();
        // The kit lies outside folder, so it needs its own removal; a leftover kit would add
        // channels in the test that expects none.
        kitRoot().deleteRecursively();
    }

    static juce::File kitRoot()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Corvane/factory-library");
    }

    void installKit()
    {
        const auto samples = kitRoot().getChildFile ("corvane.factory.kit.acoustic/samples");
        for (auto* name : { "Kick v1.wav", "Snare v1.wav", "Hat Closed v1.wav" })
            writeWav (samples.getChildFile (name));
    }

    void edit()
    {
        // Each call uses a new number, so the title changes every time: the first edit gives "Song
        // 1", the second "Song 2", and tests tell saved versions apart by it.
        controller->getDocument().renameProject ("Song " + juce::String (++edits));
        pumpMessages();
    }

    /** Saves a never-saved project through the save-as chooser. */
    juce::File saveAsNew (const juce::String& name)
    {
        // The returned path is the one given to the chooser; the controller may save under another
        // name, as "first" becomes "first.krv".
        const auto file = folder.getChildFile (name);
        controller->save (nullptr);
        EXPECT_EQ (dialogs->choosers.size(), 1u);
        dialogs->choose (file);
        return file;
    }

    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ProjectController> controller;
    juce::File folder;
    juce::StringArray statuses;
    int changes = 0;
    int edits = 0;
};

TEST_F (ControllerFixture, NewProjectWithTheKitIsCleanAndHasNothingToUndo)
{
    // The kit has to be on disk before populateDefaultProject runs, as the three channels depend
    // on its files: "Hat Closed v1.wav" yields "Hat".
    installKit();
    controller->populateDefaultProject();
    // Gives a late change notification the chance to arrive, so the clean state checked below is
    // the settled one.
    pumpMessages();

    auto& tree = controller->getDocument().getTree();
    auto patterns = tree.getChildWithName (ids::PATTERNS);
    ASSERT_EQ (patterns.getNumChildren(), 1);
    EXPECT_EQ (patterns.getChild (0)[ids::id].toString(), "pat-1");
    EXPECT_EQ (patterns.getChild (0)[ids::name].toString(), "Pattern 1");
    EXPECT_EQ (patterns.getChild (0)[ids::color].toString(), "ff1fa88c");

    auto channels = tree.getChildWithName (ids::CHANNELS);
    ASSERT_EQ (channels.getNumChildren(), 3);
    const char* names[] = { "Kick", "Snare", "Hat" };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (channels.getChild (i)[ids::name].toString(), names[i]);

    EXPECT_FALSE (controller->isDirty());
    EXPECT_FALSE (controller->getDocument().getUndoManager().canUndo());
    EXPECT_EQ (controller->makeWindowTitle(), juce::String::fromUTF8 ("Corvane \xe2\x80\x94 Untitled"));

    // Already has a pattern: nothing changes.
    controller->populateDefaultProject();
    EXPECT_EQ (tree.getChildWithName (ids::PATTERNS).getNumChildren(), 1);
}

TEST_F (ControllerFixture, NewProjectWithoutTheKitHasOnlyThePattern)
{
    controller->populateDefaultProject();
    pumpMessages();
    auto& tree = controller->getDocument().getTree();
    EXPECT_EQ (tree.getChildWithName (ids::PATTERNS).getNumChildren(), 1);
    EXPECT_EQ (tree.getChildWithName (ids::CHANNELS).getNumChildren(), 0);
    EXPECT_FALSE (controller->isDirty());
}

TEST_F (ControllerFixture, EditsMarkTheProjectDirtyAndShowInTheTitle)
{
    edit();
    EXPECT_TRUE (controller->isDirty());
    EXPECT_TRUE (controller->makeWindowTitle().endsWith ("Song 1 *"));

    // The count is taken after the edit's own notifications, so that only markChanged could raise
    // it.
    const int before = changes;
    controller->markChanged(); // already dirty: no second notification
    EXPECT_EQ (changes, before);
}

TEST_F (ControllerFixture, OpenEditSaveReopen)
{
    edit();
    const auto file = saveAsNew ("first");
    EXPECT_EQ (file.withFileExtension (".krv"), controller->getCurrentFile());
    EXPECT_TRUE (controller->getCurrentFile().existsAsFile());
    EXPECT_FALSE (controller->isDirty());

    // This title, "Song 2", goes to the known file; reading it back below proves that the second
    // save reached the disk, since the first wrote "Song 1".
    edit();
    controller->save (nullptr); // no question, no chooser: straight to the file
    EXPECT_TRUE (dialogs->boxes.empty());
    EXPECT_TRUE (dialogs->choosers.empty());
    EXPECT_FALSE (controller->isDirty());

    // Loading replaces the document, which raises the generation by exactly one.
    const auto generation = controller->getGeneration();
    juce::String error;
    ASSERT_TRUE (controller->loadFromFile (controller->getCurrentFile(), &error)) << error;
    EXPECT_EQ (controller->getProjectTitle(), "Song 2");
    EXPECT_EQ (controller->getGeneration(), generation + 1);
    EXPECT_FALSE (controller->isDirty());
}

TEST_F (ControllerFixture, SaveAsKeepsAnotherExtension)
{
    edit();
    saveAsNew ("notes.txt");
    EXPECT_EQ (controller->getCurrentFile().getFileName(), "notes.txt");
    EXPECT_TRUE (folder.getChildFile ("notes.txt").existsAsFile());

    // A cancelled chooser saves nothing.
    edit();
    controller->saveAs (nullptr);
    dialogs->choose ({});
    EXPECT_TRUE (controller->isDirty());
}

TEST_F (ControllerFixture, UnsavedChangesQuestion)
{
    // Button indexes follow the list order: 0 is Yes, 1 is No and 2 is Cancel. The running totals
    // show which callback each answer led to.
    int continued = 0, cancelled = 0;
    auto ask = [&]
    {
        controller->maybeDiscardThen (
            nullptr, [&] { ++continued; }, [&] { ++cancelled; });
    };

    ask(); // clean: no question
    EXPECT_EQ (continued, 1);
    EXPECT_TRUE (dialogs->boxes.empty());

    edit();
    ask();
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Unsaved changes");
    EXPECT_EQ (dialogs->boxes.front().text, "Save changes to \"Song 1\" before continuing?");
    EXPECT_EQ (dialogs->boxes.front().buttons, (juce::StringArray { "Yes", "No", "Cancel" }));
    // A ValueTree assignment shares its data, so only a deep copy can show that Cancel left the
    // document untouched.
    const auto tree = controller->getDocument().getTree().createCopy();
    dialogs->answer (2);
    EXPECT_EQ (cancelled, 1);
    EXPECT_EQ (continued, 1);
    EXPECT_TRUE (controller->getDocument().getTree().isEquivalentTo (tree));
    EXPECT_TRUE (controller->isDirty());

    // No continues without saving and leaves the project dirty, so the next ask puts the question
    // again.
    ask();
    dialogs->answer (1);
    EXPECT_EQ (continued, 2);

    // Yes: save as, then continue; a cancelled chooser cancels.
    ask();
    // The project has no file yet, so Yes needs a chooser before it can save.
    dialogs->answer (0);
    dialogs->choose ({});
    EXPECT_EQ (cancelled, 2);
    ask();
    dialogs->answer (0);
    dialogs->choose (folder.getChildFile ("saved.krv"));
    EXPECT_EQ (continued, 3);
    EXPECT_FALSE (controller->isDirty());
}

TEST_F (ControllerFixture, ChangedOnDiskBeforeASave)
{
    edit();
    const auto file = saveAsNew ("disk.krv");
    edit();

    // Another program rewrites the file.
    juce::Thread::sleep (20);
    ASSERT_TRUE (file.replaceWithText ("not an archive any more"));
    // Moves the time five seconds ahead so that the change shows even on a file system with coarse
    // timestamps.
    ASSERT_TRUE (
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5)));

    bool result = true;
    // saveThen first puts up "Save first"; only after its button 0 does the save find the changed
    // file and ask again.
    controller->saveThen (nullptr, [] {});
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Save first");
    dialogs->answer (0);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    // This reference dies with the next answer, which removes the box from the queue.
    auto& box = dialogs->boxes.front();
    EXPECT_EQ (box.title, "Changed on disk");
    EXPECT_EQ (box.buttons[2], juce::String::fromUTF8 ("Save As\xe2\x80\xa6"));
    EXPECT_TRUE (box.text.startsWith ("\"Song 2\" was changed on disk by another program since you opened"));

    // "Save anyway" overwrites it with this version.
    dialogs->answer (1);
    EXPECT_FALSE (controller->isDirty());
    juce::String error;
    // A second controller reads the file independently, so the title proves what was written
    // rather than what the first one holds in memory.
    ProjectController other ("0.3.0", std::make_unique<ScriptedDialogs>());
    ASSERT_TRUE (other.loadFromFile (file, &error)) << error;
    EXPECT_EQ (other.getProjectTitle(), "Song 2");

    // "Reload" reopens the file and the save reports false.
    edit();
    // The edit made the title "Song 3"; the changed time makes the save ask once more.
    ASSERT_TRUE (
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (60)));
    controller->maybeDiscardThen (
        nullptr, [] {}, [&] { result = false; });
    dialogs->answer (0); // Yes, save
    dialogs->answer (0); // Reload
    EXPECT_FALSE (result);
    // "Song 3" is dropped because Reload brings back the "Song 2" written above.
    EXPECT_EQ (controller->getProjectTitle(), "Song 2");
    EXPECT_FALSE (controller->isDirty());
}

TEST_F (ControllerFixture, CheckChangedOnDiskAsksOnceAndKeepMineSticks)
{
    edit();
    const auto file = saveAsNew ("watched.krv");
    controller->checkChangedOnDisk (nullptr);
    EXPECT_TRUE (dialogs->boxes.empty()); // nothing changed

    ASSERT_TRUE (
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (30)));
    controller->checkChangedOnDisk (nullptr);
    // This call comes while the first question is still unanswered and must not queue another.
    controller->checkChangedOnDisk (nullptr);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().buttons, (juce::StringArray { "Reload", "Keep mine" }));
    dialogs->answer (1);
    // Keep mine turns the project, clean after its save, dirty again, so a later save writes it
    // over the file.
    EXPECT_TRUE (controller->isDirty());

    // Keep mine is remembered for this change: neither the check nor the save asks again.
    controller->checkChangedOnDisk (nullptr);
    EXPECT_TRUE (dialogs->boxes.empty());
    controller->save (nullptr); // writes without asking
    EXPECT_TRUE (dialogs->boxes.empty());
    EXPECT_FALSE (controller->isDirty());

    // A deleted file is not a change.
    ASSERT_TRUE (file.deleteFile());
    controller->checkChangedOnDisk (nullptr);
    EXPECT_TRUE (dialogs->boxes.empty());
}

TEST_F (ControllerFixture, CheckChangedOnDiskReloadBringsBackTheFileVersion)
{
    edit();
    const auto file = saveAsNew ("reload.krv");
    edit(); // "Song 2", not saved
    ASSERT_TRUE (
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (30)));

    const auto generation = controller->getGeneration();
    controller->checkChangedOnDisk (nullptr);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().icon, ProjectDialogs::Icon::warning);
    EXPECT_EQ (dialogs->boxes.front().title, "Changed on disk");
    EXPECT_EQ (
        dialogs->boxes.front().text,
        "\"Song 2\" was changed on disk by another program.\n\nReload loads that version and drops the "
        "changes made here. Keep mine leaves the file alone until you save.");
    dialogs->answer (0);
    EXPECT_EQ (controller->getProjectTitle(), "Song 1");
    EXPECT_EQ (controller->getCurrentFile(), file);
    EXPECT_EQ (controller->getGeneration(), generation + 1);
    EXPECT_FALSE (controller->isDirty());

    // The reopened file is the new reference: nothing to report any more.
    controller->checkChangedOnDisk (nullptr);
    EXPECT_TRUE (dialogs->boxes.empty());
}

TEST_F (ControllerFixture, ChoosersAskWithTheirTitlesAndPatterns)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // The project is still clean here, so the chooser comes without a question about unsaved
    // changes.
    controller->openProject (nullptr);
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    const auto open = dialogs->choosers.front().request;
    EXPECT_EQ (open.title, "Open project");
    EXPECT_EQ (open.start, documents);
    EXPECT_EQ (open.patterns, "*.krv;*.mirelo");
    EXPECT_FALSE (open.saving);
    dialogs->choose ({}); // cancelled: nothing happens
    EXPECT_TRUE (dialogs->boxes.empty());

    edit();
    controller->saveAs (nullptr);
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    const auto save = dialogs->choosers.front().request;
    EXPECT_EQ (save.title, "Save project as");
    // With no file yet, the suggestion is the project title plus the extension, in the documents
    // folder.
    EXPECT_EQ (save.start, documents.getChildFile ("Song 1.krv"));
    EXPECT_EQ (save.patterns, "*.krv");
    EXPECT_TRUE (save.saving);
    EXPECT_TRUE (save.warnOverwrite);
}

TEST_F (ControllerFixture, AnswersAfterTheProjectWasReplacedAreDropped)
{
    edit();
    controller->saveThen (nullptr, [] {});
    dialogs->answer (0); // OK: opens the save-as chooser
    ASSERT_EQ (dialogs->choosers.size(), 1u);

    controller->installDocument (std::make_unique<ProjectDocument> ("Imported"), {}, true, nullptr);
    dialogs->choose (folder.getChildFile ("late.krv"));
    EXPECT_FALSE (folder.getChildFile ("late.krv").exists());
}

TEST_F (ControllerFixture, QuestionsAnsweredAfterTheProjectWasReplacedNeitherSaveNorDiscard)
{
    // Whatever the answer, it was given about the project that is gone: the imported one is
    // neither saved under it nor thrown away by it.
    for (int button : { 0, 1, 2 })
    {
        // Each round starts dirty, since a clean project would continue without a box.
        edit();
        int continued = 0, cancelled = 0;
        controller->maybeDiscardThen (
            nullptr, [&] { ++continued; }, [&] { ++cancelled; });
        ASSERT_EQ (dialogs->boxes.size(), 1u);
        controller->installDocument (std::make_unique<ProjectDocument> ("Imported"), {}, true, nullptr);
        dialogs->answer (button);
        // Even Yes and No end in the cancel callback; with the project still in place, No would
        // have continued.
        EXPECT_EQ (continued, 0) << button;
        EXPECT_EQ (cancelled, 1) << button;
        EXPECT_TRUE (dialogs->choosers.empty()) << button;
        EXPECT_TRUE (controller->isDirty()) << button;
    }

    // saveThen is given no cancel callback, so a stale OK shows only in that no chooser opens and
    // the continuation does not run.
    bool handedOff = false;
    controller->saveThen (nullptr, [&] { handedOff = true; });
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    controller->installDocument (std::make_unique<ProjectDocument> ("Imported again"), {}, true, nullptr);
    dialogs->answer (0);
    EXPECT_TRUE (dialogs->choosers.empty());
    EXPECT_FALSE (handedOff);
}

TEST_F (ControllerFixture, CaptureHookMarksDirtyAndAFailedCaptureWritesNothing)
{
    edit();
    const auto file = saveAsNew ("capture.krv");

    // Hooked in after the first save, so the project is clean when this one starts.
    controller->captureRuntimeState = [] { return RuntimeStateCaptureResult { true, true, {} }; };
    controller->save (nullptr);
    EXPECT_FALSE (controller->isDirty()); // dirty before the write, clean after it

    edit();
    controller->captureRuntimeState = [] {
        return RuntimeStateCaptureResult { false, false, "The plug-in crashed." };
    };
    // Read after the edit and before the save, so equal contents afterwards prove that the failed
    // capture stopped the write.
    const auto before = file.loadFileAsString();
    controller->save (nullptr);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Save failed");
    EXPECT_EQ (dialogs->boxes.front().text,
               "Could not capture the current plugin state:\nThe plug-in crashed.");
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_TRUE (controller->isDirty());
}

TEST_F (ControllerFixture, OpenFailuresKeepTheProject)
{
    edit();
    const auto garbage = folder.getChildFile ("garbage.krv");
    garbage.replaceWithText ("no zip here");
    // The pending edit brings up the unsaved-changes box first; its No is what lets the open reach
    // the unreadable file.
    controller->openProjectFromDesktop (nullptr, garbage);
    dialogs->answer (1); // discard the unsaved edit
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Open failed");
    // Only the start is compared, because the reason that follows the blank line is left open
    // here.
    EXPECT_TRUE (dialogs->boxes.front().text.startsWith (
        "This file could not be opened as a Corvane project:\n" + garbage.getFullPathName() + "\n\n"));
    EXPECT_EQ (controller->getProjectTitle(), "Song 1");

    juce::String error;
    EXPECT_FALSE (controller->loadFromFile (garbage, &error));
    EXPECT_FALSE (error.isEmpty());
}

TEST_F (ControllerFixture, SampleRefusals)
{
    const auto wav = folder.getChildFile ("tone.wav");
    writeWav (wav);

    EXPECT_EQ (controller->addSampledInstrument ({}, wav).error,
               "Choose a pattern before adding a sampled instrument.");
    // A tree of the right type is still refused when it does not belong to the open document.
    juce::ValueTree foreign (ids::PATTERN);
    EXPECT_EQ (controller->addSampledInstrument (foreign, wav).error,
               "Choose a pattern before adding a sampled instrument.");

    auto pattern = controller->getDocument().addPattern ("pat-1", "Pattern 1", 3840, {});
    const auto added = controller->addSampledInstrument (pattern, wav);
    ASSERT_TRUE (added.ok) << added.error;

    auto channel = added.channel;
    // The kind is compared case-sensitively: "Sampler" is refused here, while "sampler" passes
    // below.
    channel.getChildWithName (ids::INSTRUMENT).setProperty (ids::kind, "Sampler", nullptr);
    EXPECT_EQ (controller->assignSampleToInstrument (channel, wav).error,
               "Samples can only be assigned to Sampler instruments.");
    channel.getChildWithName (ids::INSTRUMENT).setProperty (ids::kind, "sampler", nullptr);
    EXPECT_TRUE (controller->assignSampleToInstrument (channel, wav).ok);
}

TEST (CompactionMessage, WordsTheCountAndMegabytes)
{
    // A megabyte is 1048576 bytes: 1572864 / 1048576 gives 1.5. The value keeps one decimal even
    // at zero, and a count of 1 takes the singular.
    EXPECT_EQ (makeCompactionMessage (3, 1572864), "Save compacted 3 unused assets (1.5 MB).");
    EXPECT_EQ (makeCompactionMessage (2, 3 * 1048576), "Save compacted 2 unused assets (3.0 MB).");
    EXPECT_EQ (makeCompactionMessage (1, 0), "Save compacted 1 unused asset (0.0 MB).");
}
} // namespace
} // namespace mirelo
