#pragma once

#include "app/engine/callback/RecordedMidiEvent.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mirelo
{
class Engine;
class ProjectController;

/** Notes played while SCORE is armed, from the engine's recorded-note queue into one pattern
    part, all inside the undo step "Record". Message thread. */
class ScoreRecorder
{
public:
    struct HeldNote
    {
        std::int64_t start = 0;
        int velocity = 0, note = 0;
    };
    struct FinishedNote
    {
        std::int64_t start = 0, end = 0;
        int note = 0, velocity = 0;
    };

    ScoreRecorder (ProjectController& controller, Engine& engine);

    /** The part that receives the notes: the selected channel's part in the selected pattern, the
        pattern's first part, or a new "Rec" channel's; invalid without any pattern. */
    juce::ValueTree findTarget (const juce::String& selectedPatternId, const juce::ValueTree& selectedPart);

    /** Arming: opens "Record", forgets held notes and the drop count; true when a target exists. */
    bool begin (const juce::String& selectedPatternId, const juce::ValueTree& selectedPart);
    /** Takes every queued event in and writes the notes they finish. */
    void drain();
    /** Disarming: the last drain, held notes end at the play position, the queue is emptied. */
    void end();
    void writeRecordedNote (std::int64_t startSample, std::int64_t endSample, int note, int velocity);

    bool hasHeldNotes() const noexcept { return !held.empty(); }
    const juce::ValueTree& getTarget() const noexcept { return target; }

    /** The SONG loop in ticks while it plays looped; a note that ends before it starts wrapped there. */
    std::function<std::optional<std::pair<juce::int64, juce::int64>>()> activeLoop;

private:
    double rate() const;
    void take (const RecordedMidiEvent& event, std::vector<FinishedNote>& finished);

    ProjectController& controller;
    Engine& engine;
    juce::ValueTree target;
    std::map<int, HeldNote> held;
};
} // namespace mirelo
