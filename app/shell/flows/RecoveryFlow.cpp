/*
 * Offers autosaved projects for recovery first, then audio takes that were never placed, one
 * question box at a time. A scan fills a queue, the front entry is asked about, and the answer
 * handler goes on to the next entry or, once the autosaves are settled, to the take scan. The
 * prompt and scan flags keep two boxes or two scans of one kind from overlapping. Callbacks hold a
 * weak reference to a shared flag, so a late answer does nothing once the flow is destroyed.
 * Answers and imports also compare the project generation noted earlier, so that results meant for
 * one project are not applied to another.
 */
#include "app/shell/flows/RecoveryFlow.h"

#include "app/engine/recording/TakeSidecars.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/AudioRecordingFlow.h"

namespace mirelo
{
namespace
{
/** The boxes answer with the button index; the flow's answers are 1, 2 and 0 for the third
    button or a dismissed box. */
int answerOfButton (int index)
{
    // Index 0 gives 1, index 1 gives 2, and everything else, including a negative index, gives 0,
    // which the handlers treat as "Later".
    return index == 0 ? 1 : index == 1 ? 2 : 0;
}

juce::String dateAndTime (const juce::Time& time)
{
    const auto hours = time.getHours();
    // Hours 0 and 12 both leave remainder 0 and must read as 12: 00:05 becomes "12:05am", 12:05
    // becomes "12:05pm" and 13:05 becomes "1:05pm".
    const auto twelve = hours % 12 == 0 ? 12 : hours % 12;
    return juce::String (time.getDayOfMonth()) + " " + time.getMonthName (true) + " " +
           juce::String (time.getYear()) + " " + juce::String (twelve) + ":" +
           juce::String (time.getMinutes()).paddedLeft ('0', 2) + (hours < 12 ? "am" : "pm");
}
} // namespace

// Keeps references to the controller, the owner and the hooks, so all three must outlive this
// object. Hooks assigned later in the caller's struct are therefore seen here.
RecoveryFlow::RecoveryFlow (ProjectController& c, juce::Component& o, const RecordingHooks& h)
    : takeFolder (recordedTakesFolder())
    , controller (c)
    , owner (o)
    , hooks (h)
{
}

// Pending callbacks check both that the flag still exists and that it is true. Writing false
// covers a callback that has already locked the pointer and so keeps the flag itself in existence.
RecoveryFlow::~RecoveryFlow()
{
    *alive = false;
}

juce::String RecoveryFlow::autosaveQuestion (const AutosaveEntry& entry)
{
    auto text = "Project: " + entry.projectName + "\nAutosaved: " + dateAndTime (entry.modified);
    // The path is shown only when the entry both claims an original project and carries a path for
    // it; either one missing gives the untitled wording.
    if (entry.hasOriginalProject && entry.originalProjectPath.isNotEmpty())
        text << "\nOriginal: " << entry.originalProjectPath;
    else
        text << "\nOriginal: location unavailable; Restore will open it as untitled.";
    return text + "\n\nRestore this autosaved project without overwriting the original?";
}

juce::String RecoveryFlow::laterMessage (int count)
{
    // Only a count of exactly 1 drops the plural "s"; 0 would read "0 more autosaves".
    return juce::String (count) + " more autosave" + (count == 1 ? "" : "s") +
           " kept — offered again next launch.";
}

void RecoveryFlow::scanRecoveredProjects()
{
    // A scan appends to the queue, so starting one while another runs, or while entries still
    // wait, would ask about the same autosave twice.
    if (autosaveScanRunning || projectPromptShowing || !autosaves.empty())
        return;
    autosaveScanRunning = true;
    // Noted before the scan starts, so the callback can tell whether the project changed while the
    // scan ran. If it did, the entries found are dropped unasked and the flow moves on to the
    // takes.
    const auto generation = controller.getGeneration();
    controller.scanAutosavesAsync (
        [this, weak = std::weak_ptr<bool> (alive), generation] (ProjectAutosaveScanResult result)
        {
            const auto live = weak.lock();
            if (live == nullptr || !*live)
                return;
            // Must be cleared before the next call: with no autosaves found,
            // showNextRecoveredProject starts the take scan only when this flag is false.
            autosaveScanRunning = false;
            if (controller.getGeneration() == generation)
            {
                for (auto& entry : result.entries)
                    autosaves.push_back (std::move (entry));
                return showNextRecoveredProject();
            }
            if (!projectPromptShowing)
                scanRecoveredTakes();
        });
}

// Starts the take scan only when no autosave scan or question is pending, so take questions wait
// for the autosave questions to end.
void RecoveryFlow::takesUnlessBusy()
{
    if (!autosaveScanRunning && !projectPromptShowing)
        scanRecoveredTakes();
}

void RecoveryFlow::showNextRecoveredProject()
{
    if (projectPromptShowing)
        return;
    if (autosaves.empty())
    {
        if (!autosaveScanRunning)
            scanRecoveredTakes();
        return;
    }
    // Copied rather than removed: the entry stays at the front until it is answered, which keeps
    // the queue non-empty and blocks a rescan. The callback works on its own copy.
    const auto entry = autosaves.front();
    projectPromptShowing = true;
    const auto generation = controller.getGeneration();
    controller.getDialogs().showMessageBox (
        &owner, ProjectDialogs::Icon::question, "Recover autosaved project", autosaveQuestion (entry),
        { "Restore", "Discard", "Later" },
        [this, weak = std::weak_ptr<bool> (alive), entry, generation] (int index)
        {
            if (const auto live = weak.lock(); live != nullptr && *live)
                answerAutosave (answerOfButton (index), entry, generation);
        });
}

void RecoveryFlow::answerAutosave (int answer, const AutosaveEntry& entry, juce::int64 generation)
{
    // Cleared before any branch, because both the next question and the take scan refuse to start
    // while it is set.
    projectPromptShowing = false;
    // The question was asked about a different project state, so the answer is ignored. The queue
    // is emptied in memory only and no autosave is deleted.
    if (controller.getGeneration() != generation)
    {
        autosaves.clear();
        hooks.status ("Autosave kept because the current project changed.");
        return takesUnlessBusy();
    }
    if (answer == 1)
    {
        // Choosing Restore ends the round of autosave questions. The other entries leave the queue
        // without being deleted.
        autosaves.clear();
        const auto weak = std::weak_ptr<bool> (alive);
        // Either continuation may run after this function has returned, so each captures the weak
        // flag and checks it again. The entry is captured by value because the parameter is only a
        // reference. Both paths end by moving on to the takes.
        controller.maybeDiscardThen (
            &owner,
            [this, weak, entry]
            {
                if (const auto live = weak.lock(); live == nullptr || !*live)
                    return;
                hooks.status (controller.restoreRecoveredProject (entry)
                                  ? "Autosaved project restored. Save to keep it."
                                  : "Autosave changed during recovery and was kept.");
                takesUnlessBusy();
            },
            [this, weak]
            {
                if (const auto live = weak.lock(); live == nullptr || !*live)
                    return;
                hooks.status ("Project recovery postponed; autosaves were kept.");
                takesUnlessBusy();
            });
        return;
    }
    if (answer == 2)
    {
        // Removed before the deletion is tried, so an autosave that could not be deleted is not
        // asked about again in this round.
        if (!autosaves.empty())
            autosaves.pop_front();
        if (!entry.deleteIfUnchanged())
            hooks.status ("Autosave changed or could not be discarded; it was kept.");
        return showNextRecoveredProject();
    }
    // The entry just answered is still at the front and is counted too: with three queued, the
    // message says 3. The lower bound of 1 covers a queue emptied in the meantime.
    const auto count = (int) autosaves.size();
    autosaves.clear();
    hooks.status (laterMessage (std::max (count, 1)));
    takesUnlessBusy();
}

void RecoveryFlow::scanRecoveredTakes()
{
    // Same guard as for autosaves, plus the folder check: without a take folder there is nothing
    // to offer.
    if (takePromptShowing || !takes.empty() || !takeFolder.isDirectory())
        return;
    auto sidecars = takeFolder.findChildFiles (juce::File::findFiles, false, "*.corvane-take.json");
    std::sort (sidecars.begin(), sidecars.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareIgnoreCase (b.getFileName()) < 0; });
    // Applied after sorting by name, so with 70 sidecars the first 64 are kept. The limit counts
    // sidecars before they are read, so unreadable ones use up places as well.
    sidecars.removeRange (maxTakesPerRun, sidecars.size());

    auto& document = controller.getDocument();
    for (const auto& sidecar : sidecars)
    {
        juce::String error;
        const auto take = readTakeSidecar (sidecar, error);
        // Skips sidecars that cannot be read and takes without audio. Writing the rate test as a
        // negated comparison also rejects NaN.
        if (!take || take->frames <= 0 || !(take->sampleRate > 0.0))
            continue;
        PendingRecoveredTake pending;
        pending.take = *take;
        // A take without a readable placement is still offered. It gets the current project's
        // tempo and resolution, and placementKnown stays false, which rules out restoring it at a
        // recorded position.
        if (const auto context = readTakePlacement (placementSidecarPath (take->file), error))
        {
            pending.context = *context;
            pending.placementKnown = true;
        }
        else
        {
            pending.context.wavFile = take->file;
            pending.context.projectName = "Unknown project";
            pending.context.tempo = document.getBpm();
            pending.context.ppq = document.getPpq();
        }
        takes.push_back (std::move (pending));
    }
    showNextRecoveredAudioTake();
}

void RecoveryFlow::showNextRecoveredAudioTake()
{
    if (takePromptShowing || takes.empty())
        return;
    const auto pending = takes.front();
    juce::StringArray mixerIds;
    for (const auto& track : controller.getDocument().getTree().getChildWithName (ids::ARRANGEMENT))
        if (track.hasType (ids::ARRTRACK))
            mixerIds.add (track[ids::mixer].toString());
    // Decides between the two questions and is carried through to the import as the restore flag.
    // The placement must be known before its context is compared with the open file and its track
    // mixer ids.
    const bool matches =
        pending.placementKnown && pending.context.matchesProject (controller.getCurrentFile(), mixerIds);
    // An empty mixer id means the take had no target track; the import then passes an invalid
    // track, in line with this wording.
    const auto destination = pending.context.targetMixerId.isNotEmpty() ? pending.context.targetTrackName
                                                                        : juce::String ("a new audio track");
    auto text = "A finalized audio take was not committed before the app closed:\n\n" +
                pending.take.file.getFileName();
    if (matches)
        text << "\n\nOriginal project: " << pending.context.projectName << "\nDestination: " << destination
             << "\n\nRestore it at its recorded transport position?";
    else
        text << "\n\nIts original project/track is not open. Import it into the current project at the "
                "playhead, reveal the WAV, or keep it for later.";
    takePromptShowing = true;
    controller.getDialogs().showMessageBox (
        &owner, ProjectDialogs::Icon::question, "Recover audio take", text,
        { matches ? "Restore" : "Import at playhead", "Reveal WAV", "Later" },
        [this, weak = std::weak_ptr<bool> (alive), pending, matches] (int index)
        {
            if (const auto live = weak.lock(); live != nullptr && *live)
                answerTake (answerOfButton (index), pending, matches);
        });
}

void RecoveryFlow::answerTake (int answer, const PendingRecoveredTake& take, bool matches)
{
    takePromptShowing = false;
    // Every answer takes the entry off the queue, so "Later" and "Reveal WAV" do not repeat the
    // question. The files stay on disk.
    if (!takes.empty())
        takes.pop_front();
    if (answer == 1)
    {
        // An unset hook counts as permission. The return matters: the import finishes
        // asynchronously and shows the next take itself, so falling through would open that
        // question too early.
        if (!canImportTake || canImportTake())
            return importRecoveredAudioTake (take, matches);
        hooks.status ("Stop recording before importing a recovered take.");
    }
    else if (answer == 2 && revealFile)
    {
        revealFile (take.take.file);
    }
    showNextRecoveredAudioTake();
}

void RecoveryFlow::importRecoveredAudioTake (const PendingRecoveredTake& take, bool restore)
{
    const auto generation = controller.getGeneration();
    // The playhead position, or tick 0 without the hook, is used unless the take is being
    // restored, when the recorded position replaces it.
    auto startTick = hooks.snappedPlayheadTick ? hooks.snappedPlayheadTick() : (juce::int64) 0;
    if (restore)
    {
        const auto& mixerId = take.context.targetMixerId;
        // Only a named track that has vanished stops the restore. An empty id is valid and leads
        // to an import without a target track.
        if (mixerId.isNotEmpty() &&
            !findArrangeTrackByMixerId (controller.getDocument().getTree(), mixerId).isValid())
        {
            hooks.status ("The original recovery track is no longer available; take kept.");
            return showNextRecoveredAudioTake();
        }
        startTick = takeStartTick (take.take, take.context, 0);
    }
    hooks.status ("Preparing recovered audio for the project...");
    // Everything the completion needs is captured by value, because the take parameter refers to
    // data that may be gone by the time preparation ends.
    controller.prepareAudioImportAsync ({ take.take.file }, nullptr,
                                        [this, weak = std::weak_ptr<bool> (alive), take, restore, startTick,
                                         generation] (PreparedAudioImportBatch batch)
                                        {
                                            if (const auto live = weak.lock(); live != nullptr && *live)
                                                finishImport (take, restore, startTick, generation,
                                                              std::move (batch));
                                        });
}

void RecoveryFlow::finishImport (const PendingRecoveredTake& take, bool restore, juce::int64 startTick,
                                 juce::int64 generation, PreparedAudioImportBatch batch)
{
    auto& document = controller.getDocument();
    const auto& mixerId = take.context.targetMixerId;
    // Looked up again because the track may have been removed during preparation.
    const auto track = restore ? findArrangeTrackByMixerId (document.getTree(), mixerId) : juce::ValueTree();
    // Both generations must match: the one noted when the import began and the one the batch was
    // prepared for. Each failure below leaves the take's files in place.
    if (controller.getGeneration() != generation || controller.getGeneration() != batch.generation)
        hooks.status ("Project changed; the recovered take was kept.");
    else if (restore && mixerId.isNotEmpty() && !track.isValid())
        hooks.status ("Recovery track changed; the take was kept.");
    else if (batch.error.isNotEmpty() || batch.files.size() != 1)
        hooks.status ("Recovered take import failed; files were kept: " +
                      (batch.error.isNotEmpty() ? batch.error : juce::String ("the WAV was not staged.")));
    else
    {
        batch.files.front().displayName = "Recovered take";
        AudioImportResult result;
        document.importAudio (result, batch.files, track, startTick, "Recover audio take");
        // The files are removed only when the import was applied without error and created exactly
        // one clip. Any other outcome keeps them, so a later scan can offer the take again.
        if (result.applied && result.error.isEmpty() && result.createdClips.size() == 1)
        {
            if (hooks.selectClip)
                hooks.selectClip (result.createdClips.front());
            removeTakeFiles (take.take.file);
            hooks.status ("Recovered audio take imported.");
        }
        else
        {
            hooks.status ("Recovered take placement failed; files were kept: " + result.error);
        }
    }
    // Reached after success and failure alike, so one bad take does not hold up the rest of the
    // queue.
    showNextRecoveredAudioTake();
}
} // namespace mirelo
