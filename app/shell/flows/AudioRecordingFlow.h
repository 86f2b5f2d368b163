#pragma once

#include "app/engine/recording/AudioTake.h"
#include "app/shell/flows/RecordingHooks.h"
#include "app/views/common/ViewTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace mirelo
{
class Engine;
class ProjectController;
struct PreparedAudioImportBatch;

/** The arrangement track on that mixer strip; invalid for an empty id or none. */
juce::ValueTree findArrangeTrackByMixerId (const juce::ValueTree& project, const juce::String& mixerId);

/** The take's WAV with its recovery and placement sidecars. */
void removeTakeFiles (const juce::File& wav);

/** "recorded-takes" in the user data folder. */
juce::File recordedTakesFolder();

/** "take-" + local time + "-" + eight characters of a random UUID + ".wav" in the folder. */
juce::File composeTakeFile (const juce::File& folder);

/** The window's transport state that the recording flows read and the toggle writes. */
struct RecordSession
{
    bool& armed;
    RecordMode& recordMode;
    PlaybackMode& playbackMode;
    bool& loop;
};

/** An audio take from the destination menu to its clip in the arrangement: the take files lie in
    the take folder from arming on and are removed only once the clip holds the audio, or when the
    take holds no frames at all. Message thread. */
class AudioRecordingFlow
{
public:
    enum class TakeState
    {
        idle = 0,
        choosing = 1,
        armed = 2,
        saving = 3
    };

    /** One entry of the destination menu after "New audio track". */
    struct Destination
    {
        juce::String mixerId, name;
    };

    AudioRecordingFlow (ProjectController& controller, Engine& engine, RecordSession session,
                        const RecordingHooks& hooks);
    ~AudioRecordingFlow();

    /** Record in AUDIO mode: the destination menu, or the stop of the armed take. */
    void toggle();
    void chooseDestination();
    /** The menu of the tracks a take can go to; ids 1 and 100 + index of destinations. */
    static juce::PopupMenu buildDestinationMenu (const std::vector<Destination>& destinations);
    static std::vector<Destination> listDestinations (const juce::ValueTree& project);
    void handleDestinationResult (int result, juce::int64 generation, const std::vector<Destination>& list);
    void arm (const juce::String& targetMixerId, const juce::String& targetTrackName);
    void stop();
    void finish (const AudioTake& take, std::shared_ptr<AudioTakePlacementContext> context);
    /** The recorder ended the armed take by itself (the device stopped or restarted). */
    void recorderStopped (const AudioTake& take);
    /** Runs the action once no take is armed or being saved; at once when none is. */
    void whenNoTake (std::function<void()> action);

    TakeState getTakeState() const noexcept { return takeState; }
    const std::shared_ptr<AudioTakePlacementContext>& getArmedTake() const noexcept { return armedTake; }
    const std::shared_ptr<AudioTakePlacementContext>& getSavingTake() const noexcept { return savingTake; }
    /** Set by the main timer when it stops a take the recorder ended by itself. */
    bool inputStopped = false;
    /** Where takes go; the user data folder's take folder unless a caller sets another. */
    juce::File takeFolder = recordedTakesFolder();

private:
    void beginSaving();
    void backToIdle (bool withMessage, const juce::String& message);
    void place (const AudioTake& take, std::shared_ptr<AudioTakePlacementContext> context,
                juce::int64 startTick, PreparedAudioImportBatch batch, const juce::String& note);
    void releaseSavingTake();

    ProjectController& controller;
    Engine& engine;
    RecordSession session;
    const RecordingHooks& hooks;
    TakeState takeState = TakeState::idle;
    std::shared_ptr<AudioTakePlacementContext> armedTake, savingTake, placing;
    std::vector<std::function<void()>> afterTake;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace mirelo
