#pragma once

#include "app/interchange/DawProjectInterop.h"
#include "app/interchange/controller/ProjectDialogs.h"
#include "app/interchange/midi/MidiFileInterop.h"
#include "app/project/autosave/AutosaveScan.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/imports/FileJobResults.h"
#include "app/project/media/AudioImportStagingLease.h"
#include "app/project/media/StagedWavFile.h"

#include <functional>
#include <memory>

namespace mirelo
{
struct ProjectArchiveReadResult;

/** What the main window reports after capturing plug-in states into the tree before a save. */
struct RuntimeStateCaptureResult
{
    bool ok = true;       ///< false when a capture failed
    bool changed = false; ///< at least one plug-in state was written into the tree
    juce::String error;   ///< the failure in one sentence
};

/** The compaction note a save shows: "Save compacted 3 unused assets (1.5 MB)." */
juce::String makeCompactionMessage (int removedAssets, juce::int64 removedBytes);

/** Owns the open project and runs its file life: new, open, save, save as, the questions asked
    before work would be lost, and the check for changes another program made to the file.

    Dialogs are asynchronous: an operation that asks returns at once and continues when the
    answer arrives. Every install of a document raises the generation; answers and results that
    started under an older generation are dropped. While changed, the project is autosaved
    every 30 seconds. Message thread only; background jobs get copies and report back. */
class ProjectController : private juce::ChangeListener, private juce::Timer
{
public:
    enum class DiskChangeChoice
    {
        reload = 0,
        overwrite = 1,
        saveAs = 2
    };

    /** dialogs may be null: the application's own JUCE dialogs are used then. */
    explicit ProjectController (juce::String appVersion, std::unique_ptr<ProjectDialogs> dialogs = nullptr);
    ~ProjectController() override;

    //==============================================================================
    // Hooks wired by the main window; each may be empty.
    std::function<void()> onChanged;
    std::function<void (const juce::String&)> onStatus;
    std::function<RuntimeStateCaptureResult()> captureRuntimeState;
    std::function<void()> beforePrompt;

    //==============================================================================
    void newProject (juce::Component* parent);
    void openProject (juce::Component* parent);
    void openProjectFromDesktop (juce::Component* parent, const juce::File& file);

    /** Asks to save unsaved changes first; onContinue runs once the work is safe or given up. */
    void maybeDiscardThen (juce::Component* parent, std::function<void()> onContinue,
                           std::function<void()> onCancel);

    void save (juce::Component* parent);
    void saveAs (juce::Component* parent);

    /** Makes sure the file on disk holds the project before another program reads it. */
    void saveThen (juce::Component* parent, std::function<void()> continuation);

    /** Asks what to do when another program changed the project file. */
    void checkChangedOnDisk (juce::Component* parent);

    /** Opens a file without any dialog; on failure error (when given) holds the sentence. */
    bool loadFromFile (const juce::File& file, juce::String* error);

    /** The first pattern and, when the factory kit is installed, its kick, snare and hat. */
    void populateDefaultProject();

    /** Marks the project changed after edits that bypass the undo manager. */
    void markChanged();

    juce::String makeWindowTitle() const;
    /** The document's title; while it is still the default "Untitled", the saved file's name
        (without extension) once there is one, so a Save As names the project. */
    juce::String getProjectTitle() const;

    SampleAssignResult addSampledInstrument (juce::ValueTree pattern, const juce::File& wav);
    SampleAssignResult assignSampleToInstrument (juce::ValueTree channel, const juce::File& wav);

    bool stageSample (const juce::File& wav, StagedWavFile& out, juce::String& error);
    void renewStagingLease();

    //==============================================================================
    ProjectDocument& getDocument() noexcept { return *document; }
    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    bool isDirty() const noexcept { return dirty; }
    juce::int64 getGeneration() const noexcept { return generation; }
    /** The boxes and choosers the views show go through the same seam as the controller's. */
    ProjectDialogs& getDialogs() noexcept { return *dialogs; }
    const juce::File& getMediaSourceArchive() const noexcept { return mediaSourceArchive; }
    std::shared_ptr<AudioImportStagingLease> getStagingLease() const { return stagingLease; }
    const juce::String& getSessionId() const noexcept { return sessionId; }
    const juce::String& getAppVersion() const noexcept { return appVersion; }

    //==============================================================================
    // Background file jobs: each returns at once, works on copies on the file-work pool and
    // delivers on the message thread. Batches carry the generation they started with.
    void exportDawProjectAsync (juce::File target, std::function<void (DawProjectExportResult)> onDone);
    void exportMidiAsync (bool wholeSong, juce::String patternId, juce::File target,
                          MidiExportOptions options, std::function<void (MidiFileIoResult)> onDone);
    void prepareAudioImportAsync (std::vector<juce::File> files, FileJobProgress onProgress,
                                  std::function<void (PreparedAudioImportBatch)> onDone);
    void prepareDawProjectImportAsync (juce::File file, FileJobProgress onProgress,
                                       std::function<void (PreparedDawProjectImportBatch)> onDone);
    void prepareMidiImportAsync (juce::File file, std::function<void (PreparedMidiImportBatch)> onDone);

    /** Installs a prepared DAWproject import as the open project (dirty, no file), refusing a
        batch of another generation or with media outside its own staging folder. */
    bool applyDawProjectImport (PreparedDawProjectImportBatch batch, juce::String& error);

    //==============================================================================
    // Autosave and recovery

    /** The autosave tick: writes the autosave and its sidecar when a change is pending. */
    void timerCallback() override;

    /** Scans the autosave folder on the file-work pool; onDone runs on the message thread. */
    void scanAutosavesAsync (std::function<void (ProjectAutosaveScanResult)> onDone);

    /** A new document adopting (and repairing) the tree of an archive that was read. */
    static std::unique_ptr<ProjectDocument>
    documentFromRecoveredFile (const ProjectArchiveReadResult& archive);

    /** Opens a scanned autosave as the dirty open project, unless the file changed since. */
    bool restoreRecoveredProject (AutosaveEntry entry);

    /** Deletes the open project's autosave and sidecar (never the project file itself). */
    void deleteAutosave();

    /** Where the open project autosaves: the restored autosave while pinned, else its own name. */
    juce::File autosaveFile() const;

    /** The time the recovery scan measures ages against; tests replace it. */
    std::function<juce::Time()> clock = [] { return juce::Time::getCurrentTime(); };

    /** Replaces the open project; every path that does goes through here. */
    void installDocument (std::unique_ptr<ProjectDocument> newDocument, const juce::File& file, bool isDirty,
                          std::shared_ptr<AudioImportStagingLease> lease);

private:
    struct FileIdentity
    {
        juce::int64 size = -1;
        juce::int64 modifiedMs = 0;
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void openFile (const juce::File& file);
    bool installArchiveResult (ProjectArchiveReadResult& result, const juce::File& file, juce::String& error);
    void doOpenProject();
    void saveProjectThen (juce::Component* parent, std::function<void (bool)> done);
    void saveProjectAsThen (juce::Component* parent, std::function<void (bool)> done);
    void showDiskChangeChoice (juce::Component* parent, std::function<void (DiskChangeChoice)> answer);
    void saveToCurrentFile (std::function<void (bool)> done);
    bool writeProjectFile (const juce::File& target, bool showErrors);
    bool hasChangedOnDisk() const;
    static FileIdentity readFileIdentity (const juce::File& file);
    static SampleAssignResult refusal (const juce::String& error);
    void notifyChanged();

    juce::String appVersion;
    std::unique_ptr<ProjectDialogs> dialogs;
    std::unique_ptr<ProjectDocument> document;
    juce::File currentFile;
    FileIdentity recordedIdentity;
    bool diskPromptOpen = false;
    juce::File mediaSourceArchive;
    std::shared_ptr<AudioImportStagingLease> stagingLease;
    juce::int64 generation = 1;
    bool dirty = false;
    bool ignoreNextChange = false;
    bool autosavePending = false;
    juce::String sessionId;
    juce::String autosaveOverride;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectController)
    JUCE_DECLARE_NON_COPYABLE (ProjectController)
};
} // namespace mirelo
