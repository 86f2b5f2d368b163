#pragma once

#include "app/engine/recording/AudioTake.h"
#include "app/project/autosave/AutosaveScan.h"
#include "app/shell/flows/RecordingHooks.h"

#include <deque>
#include <functional>
#include <memory>

namespace mirelo
{
class ProjectController;
struct PreparedAudioImportBatch;

/** A take found in the take folder at start. */
struct PendingRecoveredTake
{
    AudioTake take;
    AudioTakePlacementContext context;
    bool placementKnown = false;
};

/** At start: one question per autosave left by an earlier run, then one per audio take that was
    never placed. Nothing is deleted without an explicit answer. Message thread. */
class RecoveryFlow
{
public:
    static constexpr int maxTakesPerRun = 64;

    RecoveryFlow (ProjectController& controller, juce::Component& owner, const RecordingHooks& hooks);
    ~RecoveryFlow();

    void scanRecoveredProjects();
    void showNextRecoveredProject();
    void scanRecoveredTakes();
    void showNextRecoveredAudioTake();
    void importRecoveredAudioTake (const PendingRecoveredTake& take, bool restoreAtRecordedPosition);

    /** The question text for an autosave. */
    static juce::String autosaveQuestion (const AutosaveEntry& entry);
    /** n + " more autosave" + "s" unless n is 1 + " kept — offered again next launch.". */
    static juce::String laterMessage (int count);

    /** Whether a take import may start now (nothing armed, no take being recorded or saved). */
    std::function<bool()> canImportTake;
    /** Shows a WAV in the system's file browser. */
    std::function<void (const juce::File&)> revealFile = [] (const juce::File& file) { file.revealToUser(); };
    /** Where the take folder is; the user data folder's unless a caller sets another. */
    juce::File takeFolder;

    const std::deque<AutosaveEntry>& pendingAutosaves() const noexcept { return autosaves; }
    const std::deque<PendingRecoveredTake>& pendingTakes() const noexcept { return takes; }

private:
    void answerAutosave (int answer, const AutosaveEntry& entry, juce::int64 generation);
    void answerTake (int answer, const PendingRecoveredTake& take, bool matches);
    void takesUnlessBusy();
    void finishImport (const PendingRecoveredTake& take, bool restore, juce::int64 startTick,
                       juce::int64 generation, PreparedAudioImportBatch batch);

    ProjectController& controller;
    juce::Component& owner;
    const RecordingHooks& hooks;
    bool autosaveScanRunning = false, projectPromptShowing = false, takePromptShowing = false;
    std::deque<AutosaveEntry> autosaves;
    std::deque<PendingRecoveredTake> takes;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace mirelo
