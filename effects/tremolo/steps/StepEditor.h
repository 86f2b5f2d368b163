#pragma once

#include "effects/tremolo/TremoloEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace corvane::tremolo
{
/** Drawing the step pattern over the display well: a press or drag sets the step under the
    pointer from its height, a double-click resets it. Draws nothing; the well's painter draws the
    steps. Local geometry: step k from x = k × stepPitch, value 1 at y 20 and 0 at y 226.
    Message thread. */
class StepEditor : public juce::Component
{
public:
    static constexpr float stepPitch = 76.3f;
    static constexpr float topY = 20.0f, bottomY = 226.0f;

    StepEditor();
    ~StepEditor() override;

    /** Whether the editor takes the mouse; when not, clicks reach the component below. */
    std::function<bool()> isActive;
    /** A step and its value, hundredths only; first on the step's first touch of a press. */
    std::function<void (int step, float value, bool first)> onEdit;
    /** The press ended. */
    std::function<void()> onEditEnd;
    std::function<void (int step)> onReset;

    /** The value a press at this height sets: 0 .. 1, in hundredths. */
    static float valueAt (float y);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;

private:
    void editAt (juce::Point<float> position);

    std::array<bool, stepCount> touched {};
};

/** The step parameters' side of a press: each parameter's gesture begins at its first edit and
    ends when the press does, also when the pattern changed in between. Message thread. */
class StepGestures
{
public:
    explicit StepGestures (juce::AudioProcessorValueTreeState& state);
    ~StepGestures();

    /** Sets the edited pattern's step, inside that parameter's gesture. */
    void edit (int step, float value);
    /** Ends the gestures begun since the last end, and only those. */
    void endAll();
    /** The step back to 0.5 in a gesture of its own. */
    void reset (int step);

private:
    juce::AudioProcessorValueTreeState& state;
    std::vector<juce::RangedAudioParameter*> begun;
};

/** Connects the step editor to the parameters: active in Pattern view, edits through gestures,
    repaint after each change. The gestures must outlive the editor's callbacks. */
void connectStepEditor (StepEditor& editor, StepGestures& gestures, juce::AudioProcessorValueTreeState& state,
                        std::function<void()> repaint);
} // namespace corvane::tremolo
