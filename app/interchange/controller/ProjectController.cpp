/*
 * Holds the open project together with its file, its unsaved-changes flag and its staging folder,
 * and keeps them in step while projects are created, opened and saved. The new and open commands
 * first settle unsaved work in maybeDiscardThen, and a replacement goes through installDocument,
 * which swaps the document and raises the generation number. Dialogs answer later through
 * callbacks, so these hold a weak reference, and those about saving or a changed file also compare
 * the generation and give up when the project has been replaced. Saves meet in writeProjectFile;
 * its callers then record the file's identity and clear the unsaved-changes flag.
 */
#include "app/interchange/controller/ProjectController.h"
#include "platform/FileTimes.h"

#include "app/interchange/midi/MidiFileInterop.h"
#include "app/library/catalogue/FactoryLibraryLocation.h"
#include "app/project/archive/ProjectArchive.h"
#include "app/project/media/KeptMedia.h"

namespace mirelo
{
namespace
{
constexpr int autosaveIntervalMs = 30000;

juce::String newSessionId()
{
    return juce::Uuid().toString().toLowerCase();
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}
} // namespace

// One megabyte is 1048576 bytes here, shown with one decimal: 1 asset of 1572864 bytes reads "Save
// compacted 1 unused asset (1.5 MB)."
juce::String makeCompactionMessage (int removedAssets, juce::int64 removedBytes)
{
    return "Save compacted " + juce::String (removedAssets) + " unused" +
           (removedAssets == 1 ? " asset" : " assets") + " (" +
           juce::String (static_cast<double> (removedBytes) / 1048576.0, 1) + " MB).";
}

// Starts with an empty untitled document, so document is set from here on. Passing null for the
// dialogs selects the JUCE ones.
ProjectController::ProjectController (juce::String version, std::unique_ptr<ProjectDialogs> dialogsToUse)
    : appVersion (std::move (version))
    , dialogs (dialogsToUse != nullptr ? std::move (dialogsToUse) : std::make_unique<JuceProjectDialogs>())
    , document (std::make_unique<ProjectDocument> ("Untitled"))
    , sessionId (newSessionId())
{
    document->getUndoManager().addChangeListener (this);
    renewStagingLease();
    startTimer (autosaveIntervalMs);
}

ProjectController::~ProjectController()
{
    // The timer stops first so that no tick meets members already torn down. The listener must go
    // before the document, because the undo manager it is registered with belongs to the document.
    stopTimer();
    document->getUndoManager().removeChangeListener (this);
    stagingLease.reset();
    dialogs.reset();
    document.reset();
}

void ProjectController::notifyChanged()
{
    if (onChanged != nullptr)
        onChanged();
}

// Any message from the undo manager counts as an unsaved change, except the one announced by
// ignoreNextChange. That flag is used up by a single message, so the next edit marks the project
// as changed again.
void ProjectController::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (ignoreNextChange)
    {
        dirty = false;
        ignoreNextChange = false;
        autosavePending = false;
    }
    else
    {
        dirty = true;
        autosavePending = true;
    }
    notifyChanged();
}

// For changes that do not pass through the undo manager. Listeners hear only of the step from
// clean to changed, but the autosave is requested on each call.
void ProjectController::markChanged()
{
    const bool wasDirty = dirty;
    dirty = true;
    autosavePending = true;
    if (!wasDirty)
        notifyChanged();
}

juce::String ProjectController::makeWindowTitle() const
{
    return juce::String ("Corvane") + juce::String::fromUTF8 (" \xe2\x80\x94 ") + getProjectTitle() +
           (dirty ? " *" : "");
}

// The document's own title wins. When it is empty or still "Untitled", the file name stands in: an
// untitled project saved as song.krv is shown as "song". The result is also the name that Save As
// suggests.
juce::String ProjectController::getProjectTitle() const
{
    auto title = document->getTitle();
    if ((title.isEmpty() || title == "Untitled") && currentFile.getFullPathName().isNotEmpty())
        title = currentFile.getFileNameWithoutExtension();
    return title.isEmpty() ? juce::String ("Untitled") : title;
}

// The pair of size and modification time tells whether a file is still the one last read or
// written. Without a file the default identity is returned; hasChangedOnDisk takes a size below
// zero as no file, so a file of 0 bytes still counts as present.
ProjectController::FileIdentity ProjectController::readFileIdentity (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return {};
    return { file.getSize(), corvane::platform::lastModifiedMs (file) };
}

bool ProjectController::hasChangedOnDisk() const
{
    // With no file, or no identity recorded for it, there is nothing to compare with. Otherwise
    // any difference counts, so an older copy put back in place is noticed as well.
    if (currentFile.getFullPathName().isEmpty() || recordedIdentity.size < 0)
        return false;
    const auto now = readFileIdentity (currentFile);
    // A file that disappeared is not a change: the next save simply writes it again.
    return now.size >= 0 &&
           (now.size != recordedIdentity.size || now.modifiedMs != recordedIdentity.modifiedMs);
}

void ProjectController::installDocument (std::unique_ptr<ProjectDocument> newDocument, const juce::File& file,
                                         bool isDirty, std::shared_ptr<AudioImportStagingLease> lease)
{
    jassert (newDocument != nullptr);
    // The assignment below destroys the old document and its undo manager, so the listener has to
    // leave the old one first and then join the new one.
    document->getUndoManager().removeChangeListener (this);
    document = std::move (newDocument);
    document->getUndoManager().addChangeListener (this);

    currentFile = file;
    // Media is read from the project's own file by default. installArchiveResult changes this
    // afterwards when the archive was read from another path.
    mediaSourceArchive = file;
    recordedIdentity = readFileIdentity (file);
    sessionId = newSessionId();
    autosaveOverride.clear();
    // Dialogs still open for the previous project compare this number when they are answered, and
    // so leave the new project alone.
    ++generation;

    // A lease handed in is used only while its folder exists. In all other cases the project gets
    // a new folder, so staged files are not mixed with those of the project before it.
    if (lease != nullptr && lease->folder.isDirectory())
        stagingLease = std::move (lease);
    else
        renewStagingLease();

    dirty = isDirty;
    autosavePending = isDirty;
    notifyChanged();
}

// The result can be null, so stageSample and writeProjectFile check the lease before they use its
// folder.
void ProjectController::renewStagingLease()
{
    stagingLease = makeAudioImportStagingLease();
}

void ProjectController::newProject (juce::Component* parent)
{
    maybeDiscardThen (
        parent,
        [this]
        {
            // The empty document has to be installed first, because populateDefaultProject works
            // on the current document.
            installDocument (std::make_unique<ProjectDocument> ("Untitled"), {}, false, nullptr);
            populateDefaultProject();
        },
        nullptr);
}

void ProjectController::populateDefaultProject()
{
    auto& tree = document->getTree();
    // A document that already has patterns is left as it is, including its undo history and flags.
    if (tree.getChildWithName (ids::PATTERNS).getNumChildren() > 0)
        return;

    // The kit is optional. Without its folder the project still gets its pattern, and a single
    // missing sample is skipped without affecting the others.
    const auto kit = defaultFactoryLibraryPath().getChildFile ("corvane.factory.kit.acoustic");
    auto pattern = document->addPattern ("pat-1", "Pattern 1", 3840, "ff1fa88c");

    if (pattern.isValid() && kit.isDirectory())
    {
        const std::pair<const char*, const char*> samples[] = { { "Kick v1.wav", "Kick" },
                                                                { "Snare v1.wav", "Snare" },
                                                                { "Hat Closed v1.wav", "Hat" } };
        for (auto& [fileName, shortName] : samples)
        {
            const auto sample = kit.getChildFile ("samples").getChildFile (fileName);
            if (!sample.existsAsFile())
                continue;
            if (addSampledInstrument (pattern, sample).ok)
            {
                // The instrument just added is taken to be the last channel, which is then renamed
                // from the sample's name to the short one.
                auto channels = tree.getChildWithName (ids::CHANNELS);
                channels.getChild (channels.getNumChildren() - 1).setProperty (ids::name, shortName, nullptr);
            }
        }
    }

    // A new project starts clean and with nothing to undo; the undo manager's notification of
    // the steps above arrives later and is swallowed.
    document->getUndoManager().clearUndoHistory();
    dirty = false;
    // One flag covers all the steps above, since a change broadcaster merges messages that are
    // still waiting into a single callback.
    ignoreNextChange = true;
    autosavePending = false;
    notifyChanged();
}

void ProjectController::openProject (juce::Component* parent)
{
    maybeDiscardThen (
        parent, [this] { doOpenProject(); }, nullptr);
}

void ProjectController::doOpenProject()
{
    FileChooserRequest request;
    request.title = "Open project";
    request.start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    request.patterns = "*.krv;*.mirelo";
    // The chooser may be answered after the controller is gone; the weak reference is then null.
    // An empty file means that the user cancelled.
    juce::WeakReference<ProjectController> self (this);
    dialogs->chooseFile (request,
                         [self] (juce::File result)
                         {
                             if (self != nullptr && result != juce::File())
                                 self->openFile (result);
                         });
}

void ProjectController::openProjectFromDesktop (juce::Component* parent, const juce::File& file)
{
    maybeDiscardThen (
        parent, [this, file] { openFile (file); }, nullptr);
}

// Replaces the project without asking about unsaved work, so callers must have settled that
// before. The current project stays in place if reading or installing fails, because it is
// replaced only after both the archive and its linked MIDI files were read.
void ProjectController::openFile (const juce::File& file)
{
    auto result = readProjectArchive (file);
    if (!result.project.isValid())
    {
        dialogs->showWarning ("Open failed", "This file could not be opened as a " +
                                                 juce::String ("Corvane") + " project:\n" +
                                                 file.getFullPathName() + "\n\n" + result.error);
        return;
    }

    juce::String error;
    if (!installArchiveResult (result, file, error))
        dialogs->showWarning ("Open failed", file.getFullPathName() + "\n\n" + error);
}

bool ProjectController::installArchiveResult (ProjectArchiveReadResult& result, const juce::File& file,
                                              juce::String& error)
{
    // Runs on the tree before it becomes a document, so an error here leaves the open project
    // untouched. Linked files are looked up from the path actually read, which can differ from the
    // file that was asked for.
    const auto linked = MidiFileInterop::inlineLinkedParts (result.project, juce::File (result.path));
    if (linked.error.isNotEmpty())
    {
        error = linked.error;
        return false;
    }

    installDocument (std::make_unique<ProjectDocument> (result.project), file, false, nullptr);
    // Must come after installDocument, which sets the media source to file. Saves go to file,
    // while media is still fetched from the archive that was really read.
    mediaSourceArchive = juce::File (result.path);

    // Notices from the archive, the count of parts read in and the warnings are joined into one
    // status text, so that one does not replace another.
    juce::StringArray pieces (result.notices);
    if (linked.inlinedParts > 0)
        pieces.add (juce::String (linked.inlinedParts) +
                    (linked.inlinedParts == 1 ? " part was" : " parts were") +
                    " read from linked MIDI files and is now stored as notes in the project.");
    pieces.addArray (linked.warnings);
    if (onStatus != nullptr && !pieces.isEmpty())
        onStatus (pieces.joinIntoString (" "));
    return true;
}

// Does the same as openFile but shows no dialog: a failure is returned as false, with its text in
// error unless that is null.
bool ProjectController::loadFromFile (const juce::File& file, juce::String* error)
{
    auto result = readProjectArchive (file);
    if (!result.project.isValid())
    {
        if (error != nullptr)
            *error = result.error;
        return false;
    }
    juce::String installError;
    if (!installArchiveResult (result, file, installError))
    {
        if (error != nullptr)
            *error = installError;
        return false;
    }
    return true;
}

// Runs onContinue at once when nothing is unsaved, otherwise after the user's answer. The caller
// must not count on it having run when this returns.
void ProjectController::maybeDiscardThen (juce::Component* parent, std::function<void()> onContinue,
                                          std::function<void()> onCancel)
{
    jassert (onContinue != nullptr);
    // Called before the dirty flag is read, so a change that the hook marks is still included in
    // the question.
    if (beforePrompt != nullptr)
        beforePrompt();

    if (!dirty)
    {
        onContinue();
        return;
    }

    juce::WeakReference<ProjectController> self (this);
    const auto startedIn = generation;
    dialogs->showMessageBox (parent, ProjectDialogs::Icon::question, "Unsaved changes",
                             "Save changes to " + quoted (getProjectTitle()) + " before continuing?",
                             { "Yes", "No", "Cancel" },
                             [self, parent, startedIn, onContinue, onCancel] (int button)
                             {
                                 // With the controller gone neither callback runs, since both may
                                 // refer to it.
                                 if (self == nullptr)
                                     return;
                                 // The question was about a project that has been replaced since:
                                 // neither saving nor discarding the new one was agreed to.
                                 if (self->generation != startedIn)
                                     button = 2;
                                 if (button == 0)
                                 {
                                     // The result is false for a failed write, a cancelled file
                                     // chooser and a reload from disk. In all three the action
                                     // that was waiting is dropped instead of running over unsaved
                                     // work.
                                     self->saveProjectThen (parent,
                                                            [onContinue, onCancel] (bool ok)
                                                            {
                                                                if (ok)
                                                                    onContinue();
                                                                else if (onCancel != nullptr)
                                                                    onCancel();
                                                            });
                                 }
                                 else if (button == 1)
                                 {
                                     // The unsaved work is given up, so its autosave goes too.
                                     self->deleteAutosave();
                                     onContinue();
                                 }
                                 else if (onCancel != nullptr)
                                 {
                                     onCancel();
                                 }
                             });
}

void ProjectController::save (juce::Component* parent)
{
    saveProjectThen (parent, nullptr);
}

void ProjectController::saveAs (juce::Component* parent)
{
    saveProjectAsThen (parent, nullptr);
}

// Saves to the current file, asking for a name when there is none and for a decision when another
// program changed the file. If done is set it receives the outcome on each of these paths, perhaps
// only after a dialog is answered.
void ProjectController::saveProjectThen (juce::Component* parent, std::function<void (bool)> done)
{
    if (currentFile.getFullPathName().isEmpty())
    {
        saveProjectAsThen (parent, std::move (done));
        return;
    }

    if (hasChangedOnDisk())
    {
        juce::WeakReference<ProjectController> self (this);
        const auto startedIn = generation;
        showDiskChangeChoice (parent,
                              [self, parent, startedIn, done] (DiskChangeChoice choice)
                              {
                                  // The waiting caller is still told false, so it does not go on
                                  // as if the project had been saved.
                                  if (self == nullptr || self->generation != startedIn)
                                  {
                                      if (done != nullptr)
                                          done (false);
                                      return;
                                  }
                                  switch (choice)
                                  {
                                      // Reloading drops the version that was to be saved, so done
                                      // gets false and a pending New or Open does not continue.
                                      case DiskChangeChoice::reload:
                                          self->openFile (self->currentFile);
                                          if (done != nullptr)
                                              done (false);
                                          break;
                                      case DiskChangeChoice::overwrite:
                                          self->saveToCurrentFile (done);
                                          break;
                                      case DiskChangeChoice::saveAs:
                                          self->saveProjectAsThen (parent, done);
                                          break;
                                  }
                              });
        return;
    }

    saveToCurrentFile (std::move (done));
}

void ProjectController::showDiskChangeChoice (juce::Component* parent,
                                              std::function<void (DiskChangeChoice)> answer)
{
    dialogs->showMessageBox (
        parent, ProjectDialogs::Icon::warning, "Changed on disk",
        quoted (getProjectTitle()) +
            " was changed on disk by another program since you opened or saved it.\n\nReload loads that "
            "version and drops the changes made here. Save anyway overwrites it with this version. Save As "
            "keeps both.",
        { "Reload", "Save anyway", juce::String::fromUTF8 ("Save As\xe2\x80\xa6") },
        [answer = std::move (answer)] (int button)
        {
            // Any index other than 0 and 1 becomes Save As, the one choice that by itself neither
            // drops changes nor overwrites the file.
            answer (button == 0   ? DiskChangeChoice::reload
                    : button == 1 ? DiskChangeChoice::overwrite
                                  : DiskChangeChoice::saveAs);
        });
}

void ProjectController::saveToCurrentFile (std::function<void (bool)> done)
{
    const bool ok = writeProjectFile (currentFile, true);
    if (ok)
    {
        // The file just written has a new size or time. Without recording it, the next check would
        // take this save for a change by another program.
        recordedIdentity = readFileIdentity (currentFile);
        // writeProjectFile may have marked the project as changed while capturing plugin state.
        // That state is in the file now, so the flag is cleared after the write. A failed write
        // leaves it set.
        dirty = false;
        autosavePending = false;
        notifyChanged();
    }
    if (done != nullptr)
        done (ok);
}

void ProjectController::saveProjectAsThen (juce::Component* parent, std::function<void (bool)> done)
{
    juce::ignoreUnused (parent);
    FileChooserRequest request;
    request.title = "Save project as";
    request.start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                        .getChildFile (getProjectTitle() + ".krv");
    request.patterns = "*.krv";
    request.saving = true;
    request.warnOverwrite = true;

    juce::WeakReference<ProjectController> self (this);
    const auto startedIn = generation;
    dialogs->chooseFile (request,
                         [self, startedIn, done] (juce::File chosen)
                         {
                             auto finish = [&done] (bool ok)
                             {
                                 if (done != nullptr)
                                     done (ok);
                             };
                             // An empty file means the chooser was cancelled. The controller is
                             // tested for null first, because the generation is read through it.
                             if (self == nullptr || self->generation != startedIn || chosen == juce::File())
                             {
                                 finish (false);
                                 return;
                             }
                             // A name typed with another extension is kept as chosen.
                             if (chosen.getFileExtension().isEmpty())
                                 chosen = chosen.withFileExtension (".krv");

                             const bool ok = self->writeProjectFile (chosen, true);
                             if (ok)
                             {
                                 // The project moves to the new file only after a successful
                                 // write. After a failure it keeps its old file, identity and
                                 // unsaved mark.
                                 self->currentFile = chosen;
                                 self->recordedIdentity = readFileIdentity (chosen);
                                 self->dirty = false;
                                 self->autosavePending = false;
                                 self->notifyChanged();
                             }
                             finish (ok);
                         });
}

// Writes the archive in a fixed order: capture plugin state, keep removed media, then write. The
// current file and the dirty flag are left to the callers, who set them only when this returns
// true.
bool ProjectController::writeProjectFile (const juce::File& target, bool showErrors)
{
    if (captureRuntimeState != nullptr)
    {
        const auto capture = captureRuntimeState();
        // A failed capture marks the project as changed too, so it is not taken for saved when the
        // write is given up below.
        if (capture.changed || !capture.ok)
            markChanged();
        if (!capture.ok)
        {
            if (showErrors)
                dialogs->showWarning ("Save failed",
                                      "Could not capture the current plugin state:\n" + capture.error);
            return false;
        }
    }

    // Tries once more when an earlier attempt gave no folder, so that a passing failure does not
    // block each later save.
    if (stagingLease == nullptr)
        renewStagingLease();

    // Writing drops unused assets, and the target is often the very archive that holds them. Media
    // that undo could bring back is therefore copied to the staging folder first; if that fails,
    // nothing is written.
    juce::String keepError;
    if (stagingLease == nullptr ||
        !keepRemovedMediaForUndo (document->getTree(), mediaSourceArchive, stagingLease->folder, keepError))
    {
        if (showErrors)
            dialogs->showWarning ("Save failed",
                                  keepError.isNotEmpty()
                                      ? keepError
                                      : juce::String ("The folder for removed media is unavailable."));
        return false;
    }

    SaveCompactionStats stats { 0, 0 };
    const bool ok = writeProjectArchive (document->getTree(), target, mediaSourceArchive, &stats);
    if (ok)
    {
        // From now on media is read from the new archive. This must wait for success, because
        // after a failed write the previous archive is still the source.
        mediaSourceArchive = target;
        deleteAutosave();
        if (stats.removedAssets > 0 && onStatus != nullptr)
            onStatus (makeCompactionMessage (stats.removedAssets, stats.removedBytes));
    }
    else if (showErrors)
    {
        dialogs->showWarning ("Save failed", "Could not write the project to:\n" + target.getFullPathName());
    }
    return ok;
}

// Runs the continuation only once the project is in its file. A project without a file is asked
// about even when it has no changes, as there would be nothing for the other program to read.
// Cancelling or a failed save drops the continuation.
void ProjectController::saveThen (juce::Component* parent, std::function<void()> continuation)
{
    if (beforePrompt != nullptr)
        beforePrompt();

    if (!dirty && currentFile.getFullPathName().isNotEmpty())
    {
        continuation();
        return;
    }

    juce::WeakReference<ProjectController> self (this);
    const auto startedIn = generation;
    dialogs->showMessageBox (parent, ProjectDialogs::Icon::question, "Save first",
                             "The other program reads the saved file. Save " + quoted (getProjectTitle()) +
                                 " now?",
                             { "OK", "Cancel" },
                             [self, parent, startedIn, continuation] (int button)
                             {
                                 if (self == nullptr || self->generation != startedIn || button != 0)
                                     return;
                                 self->saveProjectThen (parent,
                                                        [continuation] (bool ok)
                                                        {
                                                            if (ok)
                                                                continuation();
                                                        });
                             });
}

void ProjectController::checkChangedOnDisk (juce::Component* parent)
{
    // The flag keeps repeated checks from stacking up several dialogs about the same change.
    if (diskPromptOpen || !hasChangedOnDisk())
        return;

    diskPromptOpen = true;
    juce::WeakReference<ProjectController> self (this);
    const auto startedIn = generation;
    dialogs->showMessageBox (
        parent, ProjectDialogs::Icon::warning, "Changed on disk",
        quoted (getProjectTitle()) +
            " was changed on disk by another program.\n\nReload loads that version and drops "
            "the changes made here. Keep mine leaves the file alone until you save.",
        { "Reload", "Keep mine" },
        [self, startedIn] (int button)
        {
            if (self == nullptr)
                return;
            // Cleared before the generation is compared. If the early return came first, one
            // project replaced under an open dialog would block this question from then on.
            self->diskPromptOpen = false;
            if (self->generation != startedIn)
                return;
            if (button == 0)
            {
                self->openFile (self->currentFile);
                return;
            }
            // Keeping this version accepts the file's present state as known, so the same change
            // is not asked about again and the next save overwrites it. The project counts as
            // changed because it now differs from the file.
            self->recordedIdentity = readFileIdentity (self->currentFile);
            self->markChanged();
        });
}

// Copies the sample into the folder of the current project's lease. Without a lease, out is reset
// so that no earlier result can be mistaken for this one.
bool ProjectController::stageSample (const juce::File& wav, StagedWavFile& out, juce::String& error)
{
    if (stagingLease == nullptr)
    {
        out = {};
        error = "The document's sample staging directory is unavailable.";
        return false;
    }
    return stageWavFile (stagingLease->folder, wav, out, error);
}

SampleAssignResult ProjectController::refusal (const juce::String& error)
{
    SampleAssignResult result;
    result.error = error;
    return result;
}

SampleAssignResult ProjectController::addSampledInstrument (juce::ValueTree pattern, const juce::File& wav)
{
    // Comparing the root rejects a pattern that was removed or belongs to a project replaced
    // since. This comes before staging, so a refused call copies no file.
    if (!pattern.isValid() || pattern.getRoot() != document->getTree() || !pattern.hasType (ids::PATTERN))
        return refusal ("Choose a pattern before adding a sampled instrument.");

    StagedWavFile staged;
    juce::String error;
    if (!stageSample (wav, staged, error))
        return refusal (error);
    return document->addSampledInstrument (pattern, staged);
}

SampleAssignResult ProjectController::assignSampleToInstrument (juce::ValueTree channel,
                                                                const juce::File& wav)
{
    // Looking up a child of an invalid tree just gives another invalid tree, so this may come
    // before the channel itself is checked.
    const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    if (!channel.isValid() || channel.getRoot() != document->getTree() || !channel.hasType (ids::CHANNEL) ||
        !instrument.isValid() || instrument[ids::kind].toString() != "sampler")
        return refusal ("Samples can only be assigned to Sampler instruments.");

    StagedWavFile staged;
    juce::String error;
    if (!stageSample (wav, staged, error))
        return refusal (error);
    return document->setSample (channel, staged);
}
} // namespace mirelo
