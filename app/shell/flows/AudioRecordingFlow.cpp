/*
 * Records an audio take and places it in the arrangement, moving takeState from idle through
 * choosing, armed and saving back to idle. arm stores where the take belongs in a context and
 * starts the engine; stop or recorderStopped moves that context to savingTake; finish checks the
 * take and has it prepared for import; place adds the clip. The project can change while a menu or
 * the import is pending, so the generation and target track are checked again after such waits.
 * Take files are deleted once the clip is placed or the take is empty, and otherwise kept for
 * recovery.
 */
#include "app/shell/flows/AudioRecordingFlow.h"

#include "app/engine/callback/Engine.h"
#include "app/engine/recording/TakeSidecars.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TempoMap.h"
#include "platform/UserDataFolder.h"

namespace mirelo
{
namespace
{
/** A take with frames is placed even when it was cut short; the user is told how. */
juce::String takeNote (const AudioTake& take, bool inputStopped)
{
    // A stopped device outranks lost input, so a take with both gets just the first note.
    if (inputStopped || take.aborted)
        return " The input device stopped during the take.";
    if (take.droppedFrames > 0)
        return " Some input was lost to an overrun.";
    return {};
}
} // namespace

juce::ValueTree findArrangeTrackByMixerId (const juce::ValueTree& project, const juce::String& mixerId)
{
    // A track without a mixer property reads as an empty string, so an empty id would match the
    // wrong track.
    if (mixerId.isEmpty())
        return {};
    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
        if (track.hasType (ids::ARRTRACK) && track[ids::mixer].toString() == mixerId)
            return track;
    return {};
}

// Removes the recovery data along with the WAV, so call it just for a take that has been placed or
// holds nothing.
void removeTakeFiles (const juce::File& wav)
{
    removeTakePlacement (wav);
    removeTakeSidecar (wav);
    wav.deleteFile();
}

juce::File recordedTakesFolder()
{
    return corvane::platform::userDataFolder().getChildFile ("recorded-takes");
}

juce::File composeTakeFile (const juce::File& folder)
{
    const auto time = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    // The time is exact to the second, so the random part keeps two takes within the same second
    // apart.
    const auto uuid = juce::Uuid().toString().substring (0, 8);
    return folder.getChildFile ("take-" + time + "-" + uuid + ".wav");
}

AudioRecordingFlow::AudioRecordingFlow (ProjectController& c, Engine& e, RecordSession s,
                                        const RecordingHooks& h)
    : controller (c)
    , engine (e)
    , session (s)
    , hooks (h)
{
}

// Pending callbacks hold a weak pointer to this flag and test both the pointer and its value
// before touching the object.
AudioRecordingFlow::~AudioRecordingFlow()
{
    *alive = false;
}

void AudioRecordingFlow::toggle()
{
    if (session.armed)
        stop();
    else
        chooseDestination();
    hooks.refresh();
}

std::vector<AudioRecordingFlow::Destination>
AudioRecordingFlow::listDestinations (const juce::ValueTree& project)
{
    // Tracks without a mixer id are left out, because the id is how the chosen track is found
    // again later.
    std::vector<Destination> list;
    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
        if (track.hasType (ids::ARRTRACK) && track[ids::mixer].toString().isNotEmpty())
            list.push_back (
                { track[ids::mixer].toString(), track.getProperty (ids::name, "Track").toString() });
    return list;
}

juce::PopupMenu AudioRecordingFlow::buildDestinationMenu (const std::vector<Destination>& destinations)
{
    juce::PopupMenu menu;
    menu.addItem (1, "New audio track");
    // Ids from 100 keep the tracks clear of 1, the new track, and 0, which a dismissed menu
    // returns. The third track gets 102, and handleDestinationResult turns that back into index 2.
    for (size_t i = 0; i < destinations.size(); ++i)
        menu.addItem (100 + (int) i, destinations[i].name);
    return menu;
}

void AudioRecordingFlow::chooseDestination()
{
    if (session.playbackMode != PlaybackMode::SONG)
        return hooks.status ("Switch to SONG before recording audio.");
    if (session.loop)
        return hooks.status ("Turn Loop off before arming AUDIO recording.");
    if (!engine.inputOptIn)
    {
        hooks.status ("Enable Audio input in Settings before recording.");
        if (hooks.showSettings)
            hooks.showSettings (0);
        return;
    }
    if (takeState != TakeState::idle)
        return;
    // Set before the menu opens, since handleDestinationResult ignores an answer that arrives in
    // any other state.
    takeState = TakeState::choosing;
    auto list = listDestinations (controller.getDocument().getTree());
    hooks.modeChangeable (false);
    // Kept with the menu so that an answer given after the project changed is turned down.
    const auto generation = controller.getGeneration();
    if (!hooks.showMenu)
        return;
    hooks.showMenu (buildDestinationMenu (list),
                    [this, weak = std::weak_ptr<bool> (alive), generation, list] (int result)
                    {
                        if (const auto live = weak.lock(); live != nullptr && *live)
                            handleDestinationResult (result, generation, list);
                    });
}

void AudioRecordingFlow::backToIdle (bool withMessage, const juce::String& message)
{
    takeState = TakeState::idle;
    hooks.modeChangeable (true);
    if (withMessage)
        hooks.status (message);
    hooks.refresh();
}

void AudioRecordingFlow::handleDestinationResult (int result, juce::int64 generation,
                                                  const std::vector<Destination>& list)
{
    if (takeState != TakeState::choosing)
        return;
    // A dismissed menu goes back to idle silently; the message is for a real choice that no longer
    // fits.
    if (result == 0 || session.recordMode != RecordMode::AUDIO || generation != controller.getGeneration())
        return backToIdle (result != 0, "Audio arm cancelled because the project changed.");
    if (result == 1)
        return arm ({}, "New audio track");
    const auto index = result - 100;
    if (index >= 0 && index < (int) list.size())
    {
        const auto& chosen = list[(size_t) index];
        // The list was made when the menu opened, so the track is looked up again in the current
        // document.
        if (findArrangeTrackByMixerId (controller.getDocument().getTree(), chosen.mixerId).isValid())
            return arm (chosen.mixerId, chosen.name);
        return backToIdle (true, "Audio arm cancelled because the destination track changed.");
    }
    backToIdle (false, {});
}

// An empty mixer id stands for a new track. The conditions from chooseDestination are tested again
// because the session may have changed while the menu was open.
void AudioRecordingFlow::arm (const juce::String& targetMixerId, const juce::String& targetTrackName)
{
    if (takeState != TakeState::choosing)
        return hooks.modeChangeable (true);
    if (session.recordMode != RecordMode::AUDIO || session.playbackMode != PlaybackMode::SONG)
        return backToIdle (false, {});
    if (session.loop)
        return backToIdle (true, "Audio arm cancelled because Loop was enabled.");
    if (!takeFolder.createDirectory())
        return backToIdle (true, "The audio take folder could not be created.");

    auto& document = controller.getDocument();
    // The context fixes tempo, tempo map, ppq and generation at arming time. It is shared because
    // finish later recognises its take by comparing this pointer.
    auto context = std::make_shared<AudioTakePlacementContext>();
    context->wavFile = composeTakeFile (takeFolder);
    context->projectPath = controller.getCurrentFile().getFullPathName();
    context->projectName = controller.getProjectTitle();
    context->targetMixerId = targetMixerId;
    context->targetTrackName = targetTrackName;
    context->tempo = document.getBpm();
    for (const auto& point : readTempoPoints (document.getTree()))
        context->tempoMap.emplace_back (point.tick, point.bpm);
    context->ppq = document.getPpq();
    context->documentGeneration = controller.getGeneration();

    juce::String error;
    // Written before the recorder starts, so a WAV on disk has its placement beside it from the
    // beginning. If the start fails, the placement is removed again.
    if (!writeTakePlacement (*context, error))
        return backToIdle (true, "Audio could not arm: " + error);
    if (!engine.startAudioRecording (context->wavFile, error))
    {
        removeTakePlacement (context->wavFile);
        backToIdle (true, "Audio could not arm: " + error);
        if (hooks.showSettings)
            hooks.showSettings (0);
        return;
    }
    // If the state moved on during startAudioRecording, the recorder is stopped and the placement
    // removed, without anything being marked as armed.
    if (takeState != TakeState::choosing)
    {
        engine.stopAudioRecording ({});
        removeTakePlacement (context->wavFile);
        return;
    }
    // recorderStopped accepts a take once both the state and armedTake are set, so they come
    // before the engine is told that recording is active.
    takeState = TakeState::armed;
    armedTake = context;
    session.armed = true;
    engine.setAudioRecordingActive (true);
    if (hooks.showArmed)
        hooks.showArmed (true);
    hooks.modeChangeable (false);
    hooks.status ("AUDIO armed to " + targetTrackName + "; start playback to capture.");
    hooks.refresh();
}

void AudioRecordingFlow::stop()
{
    if (!session.armed || session.recordMode != RecordMode::AUDIO || armedTake == nullptr ||
        takeState != TakeState::armed)
        return;
    // Runs before the engine is stopped, because the callback below captures savingTake and finish
    // compares against it.
    beginSaving();
    hooks.status ("SAVING TAKE...");
    engine.stopAudioRecording (
        [this, weak = std::weak_ptr<bool> (alive), context = savingTake] (const AudioTake& take)
        {
            if (const auto live = weak.lock(); live != nullptr && *live)
                finish (take, context);
        });
    hooks.refresh();
}

void AudioRecordingFlow::recorderStopped (const AudioTake& take)
{
    // After stop the state is already saving, so a device report for the same take is ignored
    // here. The file comparison turns away reports that belong to another take.
    if (takeState != TakeState::armed || armedTake == nullptr || take.file != armedTake->wavFile)
        return;
    inputStopped = true;
    beginSaving();
    finish (take, savingTake);
}

void AudioRecordingFlow::beginSaving()
{
    takeState = TakeState::saving;
    session.armed = false;
    engine.setAudioRecordingActive (false);
    if (hooks.showArmed)
        hooks.showArmed (false);
    // From here savingTake holds the context and armedTake is empty, so a second stop does
    // nothing.
    savingTake = std::move (armedTake);
    armedTake.reset();
}

void AudioRecordingFlow::finish (const AudioTake& take, std::shared_ptr<AudioTakePlacementContext> context)
{
    // A second report for a take already being placed counts as another arm's.
    if (context == nullptr || context != savingTake || context == placing)
        return hooks.status ("Audio take completion no longer matches its arm.");

    // Read and cleared in one step, so the flag cannot mark the next take as stopped by the
    // device.
    const bool stoppedByDevice = std::exchange (inputStopped, false);
    // The negated comparison also catches a sample rate that is not a number.
    const bool empty =
        take.file == juce::File() || !(take.sampleRate > 0.0) || take.channels <= 0 || take.frames <= 0;
    if (empty)
    {
        // A take without a file was never this recorder's: its files may belong to an aborted
        // take that is reported separately.
        if (take.file != juce::File())
            removeTakeFiles (take.file);
        releaseSavingTake();
        if (stoppedByDevice || take.aborted)
            return hooks.status ("Audio take discarded because the input device stopped.");
        if (take.droppedFrames > 0)
            return hooks.status ("Audio take discarded after an input overrun.");
        return hooks.status ("No audio was captured.");
    }
    // The take belongs to the project it was armed in. After a change it is released without
    // deleting its files.
    if (controller.getGeneration() != context->documentGeneration)
    {
        releaseSavingTake();
        return hooks.status ("Project changed; the audio take was kept for recovery.");
    }
    const auto& project = controller.getDocument().getTree();
    if (context->targetMixerId.isNotEmpty() &&
        !findArrangeTrackByMixerId (project, context->targetMixerId).isValid())
    {
        releaseSavingTake();
        return hooks.status ("Destination track changed; the audio take was kept for recovery.");
    }
    const auto startTick = takeStartTick (take, *context, 0);
    const auto note = takeNote (take, stoppedByDevice);
    hooks.status ("Preparing recorded audio for the project...");
    // Set before the asynchronous import, so a repeated report for this take is rejected while the
    // state stays at saving.
    placing = context;
    controller.prepareAudioImportAsync ({ take.file }, nullptr,
                                        [this, weak = std::weak_ptr<bool> (alive), take, context, startTick,
                                         note] (PreparedAudioImportBatch batch)
                                        {
                                            if (const auto live = weak.lock(); live != nullptr && *live)
                                                place (take, context, startTick, std::move (batch), note);
                                        });
}

void AudioRecordingFlow::place (const AudioTake& take, std::shared_ptr<AudioTakePlacementContext> context,
                                juce::int64 startTick, PreparedAudioImportBatch batch,
                                const juce::String& note)
{
    const auto generation = controller.getGeneration();
    // Compares three generations: the project now, the one the batch was prepared for and the one
    // at arming.
    if (generation != batch.generation || generation != context->documentGeneration)
    {
        releaseSavingTake();
        return hooks.status ("Project changed; the audio take was kept for recovery.");
    }
    auto& document = controller.getDocument();
    // For a new track the id is empty and the lookup gives an invalid tree, which is passed to
    // importAudio as it is. For a chosen track an invalid tree means it has gone.
    const auto track = findArrangeTrackByMixerId (document.getTree(), context->targetMixerId);
    if (context->targetMixerId.isNotEmpty() && !track.isValid())
    {
        releaseSavingTake();
        return hooks.status ("Destination track changed; the audio take was kept for recovery.");
    }
    if (batch.error.isNotEmpty() || batch.files.size() != 1)
    {
        releaseSavingTake();
        return hooks.status (
            "Recorded take import failed; recovery files were kept: " +
            (batch.error.isNotEmpty() ? batch.error : juce::String ("the WAV was not staged.")));
    }
    batch.files.front().displayName = "Recorded take";
    AudioImportResult result;
    document.importAudio (result, batch.files, track, startTick, "Record audio take");
    // Success means one clip, applied without an error. The take's files are deleted in this
    // branch alone, after the clip exists.
    if (result.applied && result.error.isEmpty() && result.createdClips.size() == 1)
    {
        if (hooks.selectClip)
            hooks.selectClip (result.createdClips.front());
        removeTakeFiles (take.file);
        releaseSavingTake();
        return hooks.status ("Audio take recorded and placed." + note);
    }
    releaseSavingTake();
    hooks.status ("Recorded take placement failed; recovery files were kept: " + result.error);
}

// The shared end of finish and place on every outcome. It drops the context, returns from saving
// to idle and lets the mode be changed again.
void AudioRecordingFlow::releaseSavingTake()
{
    savingTake.reset();
    placing.reset();
    if (takeState == TakeState::saving)
        takeState = TakeState::idle;
    hooks.modeChangeable (true);
    hooks.refresh();
    // After the outcome's message, which the caller posts once the take is released.
    if (takeState == TakeState::idle && !afterTake.empty())
        juce::MessageManager::callAsync (
            [weak = std::weak_ptr<bool> (alive), actions = std::exchange (afterTake, {})]
            {
                if (const auto live = weak.lock(); live != nullptr && *live)
                    for (const auto& action : actions)
                        action();
            });
}

// Runs the action once no take is in progress. An armed take is stopped first; when idle or still
// choosing, the action runs at once, and during saving it is queued for releaseSavingTake.
void AudioRecordingFlow::whenNoTake (std::function<void()> action)
{
    if (takeState == TakeState::armed)
        stop();
    if (takeState == TakeState::idle || takeState == TakeState::choosing)
        return action();
    afterTake.push_back (std::move (action));
}
} // namespace mirelo
