/*
 * Drives a ProjectController as the application would, with scripted dialogs in place of windows,
 * and checks what the user would notice: title, dirty state, files on disk, questions asked. A
 * test issues a command, looks at the box or chooser that got queued, answers it, and then looks
 * at the result; one answer may queue the next question. The fixture supplies the controller, a
 * temporary folder and edits that rename the project to a numbered title, so a title tells which
 * version is loaded. Edits reach the controller through an asynchronous message, so the message
 * loop has to run before their effect can be checked.
 */
#include "app/interchange/controller/ProjectController.h"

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
    // onButton takes the zero-based index into buttons, so for "Yes", "No", "Cancel" an answer of
    // 2 cancels.
    struct Box
    {
        Icon icon;
        juce::String title, text;
        juce::StringArray buttons;
        std::function<void (int)> onButton;
    };

    // An empty juce::File passed to onResult stands for a cancelled chooser.
    struct Chooser
    {
        FileChooserRequest request;
        std::function<void (juce::File)> onResult;
    };

    // Both queues are answered oldest first. An unanswered entry stays and counts in later size
    // checks, so tests answer a box before they count the next one.
    std::deque<Box> boxes;
    std::deque<Chooser> choosers;

    // Returns at once without an answer: the controller's code after this call runs before any
    // button is pressed, as with a real asynchronous box.
    void showMessageBox (juce::Component*, Icon icon, const juce::String& title, const juce::String& text,
                         const juce::StringArray& buttons, std::function<void (int)> onButton) override
    {
        boxes.push_back ({ icon, title, text, buttons, std::move (onButton) });
    }

    void chooseFile (const FileChooserRequest& request, std::function<void (juce::File)> onResult) override
    {
        choosers.push_back ({ request, std::move (onResult) });
    }

    void answer (int button)
    {
        // A gtest ASSERT leaves only this function, not the calling test, and it needs a void
        // return type.
        ASSERT_FALSE (boxes.empty());
        // Take the entry out of the queue before calling it, because the callback may queue a
        // follow-up question. That one is then alone in front, and a test can expect a size of 1
        // again.
        auto box = std::move (boxes.front());
        boxes.pop_front();
        // A box may come without a callback; answering it then just removes it.
        if (box.onButton != nullptr)
            box.onButton (button);
    }

    void choose (const juce::File& file)
    {
        ASSERT_FALSE (choosers.empty());
        auto chooser = std::move (choosers.front());
        choosers.pop_front();
        // Called without a null check, unlike a box: an empty std::function would throw here.
        chooser.onResult (file);
    }
};

// Writes a mono 16-bit sine at 48 kHz; the default of 4800 frames lasts 0.1 seconds. Parent
// folders are created as needed.
void writeWav (const juce::File& file, int frames = 4800)
{
    file.getParentDirectory().createDirectory();
    // JUCE output streams append to an existing file, so an old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
    // The writer takes over the stream only when it was created. On failure the unique_ptr still
    // owns the stream and frees it on the early return; on success it must let go, or the stream
    // would be deleted twice.
    ASSERT_NE (writer, nullptr);
    stream.release();
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.05f * (float) i));
    // The WAV header gets its final length when the writer is destroyed at the end of the
    // function, so the file is complete only after the return.
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

/** Rewrites a zip file with one more entry. */
void addZipEntry (const juce::File& zipFile, const juce::String& name, const juce::MemoryBlock& bytes)
{
    juce::ZipFile::Builder builder;
    {
        // The reader lives in its own block, so it is gone before the same file is replaced below.
        juce::ZipFile zip (zipFile);
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
            juce::MemoryBlock content;
            in->readIntoMemoryBlock (content);
            // The builder owns the streams but reads them only in writeToStream. By then content
            // no longer exists, so true makes each stream keep its own copy of the bytes.
            builder.addEntry (new juce::MemoryInputStream (content, true), 6, zip.getEntry (i)->filename,
                              juce::Time::getCurrentTime());
        }
    }
    builder.addEntry (new juce::MemoryInputStream (bytes, true), 6, name, juce::Time::getCurrentTime());
    // The new archive is put together in memory first, since its old entries come from the very
    // file that gets overwritten.
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    ASSERT_TRUE (zipFile.replaceWithData (out.getData(), out.getDataSize()));
}

/** A format 1 file at 480 ticks per quarter: count notes of one tick on key 60, one after the
    other. */
juce::MemoryBlock midiWithNotes (int count)
{
    juce::MidiMessageSequence sequence;
    for (int i = 0; i < count; ++i)
    {
        // Note i starts at tick 2i and ends at 2i + 1: two notes give on 0, off 1, on 2, off 3. No
        // two notes on the key overlap, so each note-on pairs with its own note-off.
        sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 2 * i);
        sequence.addEvent (juce::MidiMessage::noteOff (1, 60), 2 * i + 1);
    }
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (sequence);
    juce::MemoryOutputStream out;
    file.writeTo (out, 1);
    return out.getMemoryBlock();
}

/** Runs the message loop briefly so the undo manager's asynchronous notification arrives. */
void pumpMessages()
{
    // Blocks for 50 milliseconds while delivering queued messages; it has to be called on the
    // message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

struct ControllerFixture : ::testing::Test
{
    ControllerFixture()
    {
        auto owned = std::make_unique<ScriptedDialogs>();
        // Keep the raw pointer before ownership moves into the controller; it stays valid for as
        // long as the controller lives.
        dialogs = owned.get();
        controller = std::make_unique<ProjectController> ("0.3.0", std::move (owned));
        controller->onChanged = [this] { ++changes; };
        controller->onStatus = [this] (const juce::String& text) { statuses.add (text); };
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("controller-test");
        // Clears what an interrupted earlier run may have left, so existence checks on files start
        // from an empty folder.
        folder.deleteRecursively();
        folder.createDirectory();
    }

    ~ControllerFixture() override
    {
        // The controller goes first, so it no longer exists when the files it worked with are
        // deleted. The dialogs pointer dangles from here on.
        controller.reset();
        folder.deleteRecursively();
        kitRoot().deleteRecursively();
    }

    // This place is outside the temporary folder, so the destructor removes it separately. That
    // also keeps a kit installed by one test from showing up in the next.
    static juce::File kitRoot()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Corvane/factory-library");
    }

    // Has to run before the project is populated. With these three files in place the default
    // project gets the channels Kick, Snare and Hat; without them it gets none.
    void installKit()
    {
        const auto samples = kitRoot().getChildFile ("corvane.factory.kit.acoustic/samples");
        for (auto* name : { "Kick v1.wav", "Snare v1.wav", "Hat Closed v1.wav" })
            writeWav (samples.getChildFile (name));
    }

    // Each call gives a title not used before in this test: "Song 1", then "Song 2". The rename is
    // a real document change, and the pump lets the controller hear of it before the test goes on.
    void edit()
    {
        controller->getDocument().renameProject ("Song " + juce::String (++edits));
        pumpMessages();
    }

    /** Saves a never-saved project through the save-as chooser. */
    juce::File saveAsNew (const juce::String& name)
    {
        // Returns the path as chosen, which is not always the path written: choosing "first" saves
        // to "first.krv".
        const auto file = folder.getChildFile (name);
        controller->save (nullptr);
        // EXPECT instead of ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ (dialogs->choosers.size(), 1u);
        dialogs->choose (file);
        return file;
    }

    // Not owned; the controller holds the object.
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ProjectController> controller;
    juce::File folder;
    juce::StringArray statuses;
    // Counts onChanged calls, which shows whether a notification was sent twice.
    int changes = 0;
    // The number in the latest title made by edit().
    int edits = 0;
};

TEST_F (ControllerFixture, NewProjectWithTheKitIsCleanAndHasNothingToUndo)
{
    installKit();
    controller->populateDefaultProject();
    // Let the change messages caused by populating arrive first; the clean state checked below has
    // to survive them.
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
    // The title has no trailing " *", which would mark unsaved changes. The escapes are UTF-8
    // bytes, so the text has to go through fromUTF8 rather than the plain constructor.
    EXPECT_EQ (controller->makeWindowTitle(), juce::String::fromUTF8 ("Corvane \xe2\x80\x94 Untitled"));

    // Already has a pattern: nothing changes.
    controller->populateDefaultProject();
    EXPECT_EQ (tree.getChildWithName (ids::PATTERNS).getNumChildren(), 1);
}

TEST_F (ControllerFixture, NewCommandReplacesTheProjectWithACleanDefaultOne)
{
    installKit();
    edit();
    saveAsNew ("old.krv");
    edit();
    // Read after the save, so that the difference of one comes from replacing the project alone.
    const auto generation = controller->getGeneration();
    controller->newProject (nullptr);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    dialogs->answer (1); // No: give the edit up
    pumpMessages();

    EXPECT_EQ (controller->getGeneration(), generation + 1);
    EXPECT_EQ (controller->getProjectTitle(), "Untitled");
    // The new project must have no tie to old.krv, or a plain save would overwrite the old song.
    EXPECT_EQ (controller->getCurrentFile(), juce::File());
    EXPECT_EQ (controller->getMediaSourceArchive(), juce::File());
    // Fetched after the command, because the document was replaced and a tree taken earlier would
    // show the old project.
    const auto& tree = controller->getDocument().getTree();
    EXPECT_EQ (tree.getChildWithName (ids::PATTERNS).getNumChildren(), 1);
    EXPECT_EQ (tree.getChildWithName (ids::CHANNELS).getNumChildren(), 3);
    EXPECT_FALSE (controller->isDirty());
    EXPECT_FALSE (controller->getDocument().getUndoManager().canUndo());
    EXPECT_EQ (controller->makeWindowTitle(), juce::String::fromUTF8 ("Corvane \xe2\x80\x94 Untitled"));

    // The first edit of the new project counts.
    edit();
    EXPECT_TRUE (controller->isDirty());
}

// Relies on no kit being present under kitRoot(), so installKit() is left out on purpose.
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

    const int before = changes;
    // The number of onChanged calls must stay the same: the notification marks the step from clean
    // to dirty, not each change.
    controller->markChanged(); // already dirty: no second notification
    EXPECT_EQ (changes, before);
}

TEST_F (ControllerFixture, SaveAsNamesAnUntitledProjectAfterItsFileButKeepsAGivenTitle)
{
    controller->populateDefaultProject();
    pumpMessages();
    const auto file = saveAsNew ("demo-song.krv");
    EXPECT_EQ (controller->getProjectTitle(), "demo-song");
    EXPECT_EQ (controller->makeWindowTitle(), juce::String::fromUTF8 ("Corvane \xe2\x80\x94 demo-song"));

    // The next Save As offers the file's name; a title the musician gives wins over it.
    controller->saveAs (nullptr);
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    EXPECT_EQ (dialogs->choosers.front().request.start.getFileName(), "demo-song.krv");
    // Cancels, so the project keeps its file and title for the edit that follows.
    dialogs->choose (juce::File());
    edit();
    EXPECT_EQ (controller->makeWindowTitle(), juce::String::fromUTF8 ("Corvane \xe2\x80\x94 Song 1 *"));

    // Reopening the file saved while untitled shows its name too.
    juce::String error;
    // loadFromFile does not ask about unsaved work: the "Song 1" edit is simply dropped and the
    // result is returned at once.
    ASSERT_TRUE (controller->loadFromFile (file, &error)) << error;
    EXPECT_EQ (controller->getProjectTitle(), "demo-song");
}

TEST_F (ControllerFixture, OpenEditSaveReopen)
{
    edit();
    const auto file = saveAsNew ("first");
    // The name was chosen without an extension, so the controller added .krv.
    EXPECT_EQ (file.withFileExtension (".krv"), controller->getCurrentFile());
    EXPECT_TRUE (controller->getCurrentFile().existsAsFile());
    EXPECT_FALSE (controller->isDirty());

    edit();
    controller->save (nullptr); // no question, no chooser: straight to the file
    EXPECT_TRUE (dialogs->boxes.empty());
    EXPECT_TRUE (dialogs->choosers.empty());
    EXPECT_FALSE (controller->isDirty());

    const auto generation = controller->getGeneration();
    juce::String error;
    ASSERT_TRUE (controller->loadFromFile (controller->getCurrentFile(), &error)) << error;
    // The second title proves that the plain save reached the disk, as the first save had stored
    // "Song 1".
    EXPECT_EQ (controller->getProjectTitle(), "Song 2");
    EXPECT_EQ (controller->getGeneration(), generation + 1);
    EXPECT_FALSE (controller->isDirty());

    // Through the Open command: the unsaved edit is given up with "No", then the chooser.
    edit();
    controller->openProject (nullptr);
    dialogs->answer (1);
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    dialogs->choose (file.withFileExtension (".krv"));
    EXPECT_EQ (controller->getProjectTitle(), "Song 2");
    EXPECT_EQ (controller->getMediaSourceArchive(), file.withFileExtension (".krv"));
    EXPECT_FALSE (controller->isDirty());
    // Messages still queued from loading must not mark the freshly opened project as changed.
    pumpMessages();
    EXPECT_FALSE (controller->isDirty());
    EXPECT_FALSE (controller->getDocument().getUndoManager().canUndo());
}

TEST_F (ControllerFixture, SaveAsKeepsAnotherExtension)
{
    edit();
    // An extension the user typed is kept; .krv is added only to a name without one.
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
    int continued = 0, cancelled = 0;
    // Exactly one of the two counters goes up per finished question, so together they show which
    // way each answer went.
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
    // A ValueTree copy shares its data, so only createCopy() gives a snapshot that later changes
    // cannot reach.
    const auto tree = controller->getDocument().getTree().createCopy();
    dialogs->answer (2);
    EXPECT_EQ (cancelled, 1);
    EXPECT_EQ (continued, 1);
    EXPECT_TRUE (controller->getDocument().getTree().isEquivalentTo (tree));
    EXPECT_TRUE (controller->isDirty());

    ask();
    // No continues but does not clear the dirty state by itself: the next ask() puts up the
    // question again.
    dialogs->answer (1);
    EXPECT_EQ (continued, 2);

    // Yes: save as, then continue; a cancelled chooser cancels.
    ask();
    dialogs->answer (0);
    // Cancelling the chooser after Yes must count as cancelling the whole action, otherwise the
    // caller would go on without the work being saved.
    dialogs->choose ({});
    EXPECT_EQ (cancelled, 2);
    ask();
    dialogs->answer (0);
    dialogs->choose (folder.getChildFile ("saved.krv"));
    EXPECT_EQ (continued, 3);
    EXPECT_FALSE (controller->isDirty());
}

TEST_F (ControllerFixture, GivingUpOrSavingTheWorkDeletesItsAutosave)
{
    edit();
    // Called directly, so the test need not wait for the timer to write the autosave.
    controller->timerCallback();
    const auto autosave = controller->autosaveFile();
    ASSERT_TRUE (autosave.existsAsFile());

    bool goneBeforeContinuing = false;
    // The check runs inside the callback because the order matters: the autosave has to be gone
    // before the next action starts, not just some time later.
    controller->maybeDiscardThen (
        nullptr, [&] { goneBeforeContinuing = !autosave.exists(); }, nullptr);
    dialogs->answer (1); // No
    EXPECT_TRUE (goneBeforeContinuing);

    // A cancelled question keeps it.
    edit();
    controller->timerCallback();
    ASSERT_TRUE (controller->autosaveFile().existsAsFile());
    // No cancel callback is given, so answering Cancel below also shows that a null one is
    // tolerated.
    controller->maybeDiscardThen (
        nullptr, [] {}, nullptr);
    dialogs->answer (2);
    EXPECT_TRUE (controller->autosaveFile().existsAsFile());

    // A save makes it pointless.
    const auto saved = controller->autosaveFile();
    saveAsNew ("saved.krv");
    EXPECT_FALSE (saved.exists());
}

TEST_F (ControllerFixture, ChangedOnDiskBeforeASave)
{
    edit();
    const auto file = saveAsNew ("disk.krv");
    edit();

    // Another program rewrites the file.
    juce::Thread::sleep (20);
    ASSERT_TRUE (file.replaceWithText ("not an archive any more"));
    // A time five seconds ahead differs clearly from the one of the save, even where the file
    // system stores coarse times.
    ASSERT_TRUE (
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5)));

    bool result = true;
    controller->saveThen (nullptr, [] {});
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Save first");
    dialogs->answer (0);
    // The answer to "Save first" led to the disk check, so this single box is the follow-up
    // question.
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    // The reference is valid only until answer() removes the box from the queue.
    auto& box = dialogs->boxes.front();
    EXPECT_EQ (box.title, "Changed on disk");
    EXPECT_EQ (box.buttons[2], juce::String::fromUTF8 ("Save As\xe2\x80\xa6"));
    EXPECT_TRUE (box.text.startsWith ("\"Song 2\" was changed on disk by another program since you opened"));

    // "Save anyway" overwrites it with this version.
    dialogs->answer (1);
    EXPECT_FALSE (controller->isDirty());
    juce::String error;
    // A second controller reads the file with no memory of the first. Since the file held plain
    // text before, a successful load proves that it was overwritten.
    ProjectController other ("0.3.0", std::make_unique<ScriptedDialogs>());
    ASSERT_TRUE (other.loadFromFile (file, &error)) << error;
    EXPECT_EQ (other.getProjectTitle(), "Song 2");

    // "Reload" reopens the file and the save reports false.
    edit();
    // Further ahead than before, so the time differs from the one of the save just made.
    ASSERT_TRUE (
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (60)));
    controller->maybeDiscardThen (
        nullptr, [] {}, [&] { result = false; });
    dialogs->answer (0); // Yes, save
    dialogs->answer (0); // Reload
    // Reloading replaces the project instead of saving it, so the waiting action is cancelled;
    // "Song 3" is lost and the file's "Song 2" is back.
    EXPECT_FALSE (result);
    EXPECT_EQ (controller->getProjectTitle(), "Song 2");
    EXPECT_FALSE (controller->isDirty());
}

TEST_F (ControllerFixture, CheckChangedOnDiskAsksOnceAndKeepMineSticks)
{
    edit();
    const auto file = saveAsNew ("watched.krv");
    controller->checkChangedOnDisk (nullptr);
    EXPECT_TRUE (dialogs->boxes.empty()); // nothing changed

    // Only the time changes, not the content: the time alone counts as a change on disk.
    ASSERT_TRUE (
        file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (30)));
    controller->checkChangedOnDisk (nullptr);
    // A second check while the question is still open must not queue another box.
    controller->checkChangedOnDisk (nullptr);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().buttons, (juce::StringArray { "Reload", "Keep mine" }));
    dialogs->answer (1);
    // Keep mine makes the project dirty, though nothing was edited, because it now counts as
    // different from the file.
    EXPECT_TRUE (controller->isDirty());

    // The same change on disk is not reported again once the user has decided.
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

    // No save happens after this, so a difference of one means a single replacement by the reload.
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
    // The box named the project in memory, "Song 2"; after the reload the title is the one stored
    // in the file.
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
    controller->openProject (nullptr);
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    // A copy, because answering the chooser removes the entry from the queue.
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
    // A project never saved is offered under its title in the documents folder.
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

    // The project is replaced while the chooser is still open, so its answer belongs to a project
    // that no longer exists.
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
        edit();
        int continued = 0, cancelled = 0;
        controller->maybeDiscardThen (
            nullptr, [&] { ++continued; }, [&] { ++cancelled; });
        ASSERT_EQ (dialogs->boxes.size(), 1u);
        controller->installDocument (std::make_unique<ProjectDocument> ("Imported"), {}, true, nullptr);
        dialogs->answer (button);
        EXPECT_EQ (continued, 0) << button;
        // Even No, which otherwise continues, has to end in a cancel, and exactly once, so the
        // caller is not left waiting.
        EXPECT_EQ (cancelled, 1) << button;
        // For Yes, this shows that no save was started for the imported project.
        EXPECT_TRUE (dialogs->choosers.empty()) << button;
        EXPECT_TRUE (controller->isDirty()) << button;
    }

    bool handedOff = false;
    // saveThen has no cancel callback, so a dropped answer can be seen only by the action not
    // running and no chooser opening.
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

    // The project is clean at this point; the capture reports success and changed states, and
    // there is no error text.
    controller->captureRuntimeState = [] { return RuntimeStateCaptureResult { true, true, {} }; };
    controller->save (nullptr);
    EXPECT_FALSE (controller->isDirty()); // dirty before the write, clean after it

    edit();
    controller->captureRuntimeState = [] {
        return RuntimeStateCaptureResult { false, false, "The plug-in crashed." };
    };
    // Taken before the save, to show that a failed capture leaves the existing file unchanged to
    // the last character.
    const auto before = file.loadFileAsString();
    controller->save (nullptr);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Save failed");
    EXPECT_EQ (dialogs->boxes.front().text,
               "Could not capture the current plugin state:\nThe plug-in crashed.");
    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_TRUE (controller->isDirty());
}

TEST_F (ControllerFixture, FailedSavesLeaveNoFileAndKeepTheProjectDirty)
{
    // A capture that reports written states marks a clean project dirty even when the write
    // then fails.
    edit();
    saveAsNew ("clean.krv");
    ASSERT_FALSE (controller->isDirty());
    controller->captureRuntimeState = [] { return RuntimeStateCaptureResult { true, true, {} }; };
    const auto blocker = folder.getChildFile ("a-file");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // Nothing can be created below a plain file, so this write fails without any special
    // permissions.
    const auto unwritable = blocker.getChildFile ("song.krv");
    controller->saveAs (nullptr);
    dialogs->choose (unwritable);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Save failed");
    EXPECT_EQ (dialogs->boxes.front().text,
               "Could not write the project to:\n" + unwritable.getFullPathName());
    // Removes the first failure box, so the single box counted further down is the one of the
    // failed capture.
    dialogs->answer (0);
    EXPECT_TRUE (controller->isDirty());
    // The current file changes only after a successful write, so the next plain save still goes to
    // clean.krv.
    EXPECT_EQ (controller->getCurrentFile(), folder.getChildFile ("clean.krv"));

    // A failed capture creates no file at all.
    controller->captureRuntimeState = [] { return RuntimeStateCaptureResult { false, false, "Stuck." }; };
    const auto fresh = folder.getChildFile ("fresh.krv");
    controller->saveAs (nullptr);
    dialogs->choose (fresh);
    EXPECT_FALSE (fresh.exists());
    EXPECT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (controller->getCurrentFile(), folder.getChildFile ("clean.krv"));
}

TEST_F (ControllerFixture, LinkedMidiPartsAreStoredAsNotesOnOpenAndTold)
{
    const auto wav = folder.getChildFile ("tone.wav");
    writeWav (wav);
    auto pattern = controller->getDocument().addPattern ("pat-1", "Pattern 1", 3840, {});
    // Two channels, each with its part: one links a file that is there, one a file that is not.
    for (auto* rel : { "midi/a.mid", "midi/missing.mid" })
    {
        auto part = controller->addSampledInstrument (pattern, wav).channel;
        ASSERT_TRUE (part.isValid());
        // The new instrument added its part at the end of the pattern, so the last child is the
        // one to change.
        part = pattern.getChild (pattern.getNumChildren() - 1);
        ASSERT_TRUE (part.hasType (ids::PART));
        // The part's own children are removed, and the kind and path below turn it into a link to
        // a MIDI file in the archive.
        part.removeAllChildren (nullptr);
        part.setProperty (ids::sourceKind, "smf", nullptr);
        part.setProperty (ids::rel, rel, nullptr);
    }
    const auto file = saveAsNew ("linked.krv");
    // Added after saving and only for the first part, so the second link points to an entry that
    // does not exist.
    addZipEntry (file, "midi/a.mid", midiWithNotes (2));

    // Drops messages from the steps before, so the single status checked below comes from the
    // load.
    statuses.clear();
    juce::String error;
    ASSERT_TRUE (controller->loadFromFile (file, &error)) << error;
    ASSERT_EQ (statuses.size(), 1);
    EXPECT_EQ (statuses[0],
               "1 part was read from linked MIDI files and is now stored as notes in the project. "
               "The MIDI file linked from \"Pattern 1\" (midi/missing.mid) is not in the "
               "project file.");
    // The pattern used above belongs to the replaced document, so the loaded one is fetched again.
    auto opened = controller->getDocument().getTree().getChildWithName (ids::PATTERNS).getChild (0);
    auto inlined = opened.getChild (0);
    EXPECT_EQ (inlined[ids::sourceKind].toString(), "inline");
    EXPECT_EQ (inlined.getChildWithName (ids::NOTES).getNumChildren(), 2);
    // A link that cannot be read stays as it was, so the path is not lost.
    EXPECT_EQ (opened.getChild (1)[ids::rel].toString(), "midi/missing.mid");
    EXPECT_FALSE (controller->isDirty());
}

TEST_F (ControllerFixture, LinkedMidiPartsOverTheLimitKeepTheOpenProject)
{
    const auto wav = folder.getChildFile ("tone.wav");
    writeWav (wav);
    auto pattern = controller->getDocument().addPattern ("pat-1", "Pattern 1", 3840, {});
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (controller->addSampledInstrument (pattern, wav).ok);
        auto part = pattern.getChild (pattern.getNumChildren() - 1);
        part.removeAllChildren (nullptr);
        part.setProperty (ids::sourceKind, "smf", nullptr);
        part.setProperty (ids::rel, "midi/big.mid", nullptr);
    }
    const auto file = saveAsNew ("big.krv");
    // The limit is on the sum: 300000 notes would fit once, but two parts linking the file make
    // 600000, above 500000.
    addZipEntry (file, "midi/big.mid", midiWithNotes (300000));
    edit();
    // save() would write to the current file without a chooser, so saveAs is needed here. It also
    // leaves the project clean, so opening asks nothing and the only box is the failure.
    controller->saveAs (nullptr);
    dialogs->choose (folder.getChildFile ("current.krv"));
    const auto generation = controller->getGeneration();

    controller->openProjectFromDesktop (nullptr, file);
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Open failed");
    EXPECT_EQ (dialogs->boxes.front().text,
               file.getFullPathName() +
                   "\n\nThis project was not opened: the part \"Pattern 1\" (midi/big.mid) would take the "
                   "notes read from linked MIDI files to 600000 notes, over the limit of 500000. Parts that "
                   "link the same MIDI file each count in full.");
    EXPECT_EQ (controller->getGeneration(), generation);
    EXPECT_EQ (controller->getCurrentFile(), folder.getChildFile ("current.krv"));

    juce::String error;
    EXPECT_FALSE (controller->loadFromFile (file, &error));
    EXPECT_TRUE (error.startsWith ("This project was not opened: "));
}

TEST_F (ControllerFixture, OpenFailuresKeepTheProject)
{
    edit();
    const auto garbage = folder.getChildFile ("garbage.krv");
    garbage.replaceWithText ("no zip here");
    controller->openProjectFromDesktop (nullptr, garbage);
    dialogs->answer (1); // discard the unsaved edit
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes.front().title, "Open failed");
    EXPECT_TRUE (dialogs->boxes.front().text.startsWith (
        "This file could not be opened as a Corvane project:\n" + garbage.getFullPathName() + "\n\n"));
    // No gives up the edit only if another project really opens; after a failure the old one is
    // still there.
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
    // The right type but not part of this document, so it is refused like an invalid tree.
    juce::ValueTree foreign (ids::PATTERN);
    EXPECT_EQ (controller->addSampledInstrument (foreign, wav).error,
               "Choose a pattern before adding a sampled instrument.");

    auto pattern = controller->getDocument().addPattern ("pat-1", "Pattern 1", 3840, {});
    const auto added = controller->addSampledInstrument (pattern, wav);
    ASSERT_TRUE (added.ok) << added.error;

    // A ValueTree is a handle, so changes through this copy reach the channel in the document.
    auto channel = added.channel;
    // The kind is compared with case: "Sampler" is refused, "sampler" is accepted.
    channel.getChildWithName (ids::INSTRUMENT).setProperty (ids::kind, "Sampler", nullptr);
    EXPECT_EQ (controller->assignSampleToInstrument (channel, wav).error,
               "Samples can only be assigned to Sampler instruments.");
    channel.getChildWithName (ids::INSTRUMENT).setProperty (ids::kind, "sampler", nullptr);
    EXPECT_TRUE (controller->assignSampleToInstrument (channel, wav).ok);
}

TEST (CompactionMessage, WordsTheCountAndMegabytes)
{
    // A megabyte is 1048576 bytes here: 1572864 / 1048576 = 1.5. The size has one decimal even for
    // zero, and a count of 1 uses the singular "asset".
    EXPECT_EQ (makeCompactionMessage (3, 1572864), "Save compacted 3 unused assets (1.5 MB).");
    EXPECT_EQ (makeCompactionMessage (2, 3 * 1048576), "Save compacted 2 unused assets (3.0 MB).");
    EXPECT_EQ (makeCompactionMessage (1, 0), "Save compacted 1 unused asset (0.0 MB).");
}
} // namespace
} // namespace mirelo
