/*
 * Mouse positions over the step display become parameter edits inside host gestures. editAt turns
 * a position into a step and a value for onEdit, which connectStepEditor routes to StepGestures;
 * that class keeps the parameters with an open gesture in begun until the release calls endAll.
 * Both gestures and state are captured by reference, so they must live as long as the callbacks
 * can run.
 */
#include "effects/tremolo/steps/StepEditor.h"

#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/steps/StepOperations.h"

#include <cmath>

namespace corvane::tremolo
{
StepEditor::StepEditor()
{
    setComponentID ("tremolo.display.pattern");
}

StepEditor::~StepEditor()
{
    isActive = nullptr;
    onEdit = nullptr;
    onEditEnd = nullptr;
    onReset = nullptr;
}

float StepEditor::valueAt (float y)
{
    // y grows downwards, hence the distance from bottomY: y 71.5 gives 154.5 / 206 = 0.75. Heights
    // outside the two limits clamp to 0 or 1.
    const float value = juce::jlimit (0.0f, 1.0f, (bottomY - y) / (bottomY - topY));
    return (float) std::round (value * 100.0f) / 100.0f;
}

void StepEditor::editAt (juce::Point<float> position)
{
    // floor, since a cast alone would turn x = -10 into step 0 when a drag leaves on the left;
    // floor gives -1, which is rejected.
    const int step = (int) std::floor (position.x / stepPitch);
    if (step < 0 || step >= stepCount || !onEdit)
        return;
    const bool first = !touched[(size_t) step];
    touched[(size_t) step] = true;
    onEdit (step, valueAt (position.y), first);
}

void StepEditor::mouseDown (const juce::MouseEvent& event)
{
    touched.fill (false);
    editAt (event.position);
}

void StepEditor::mouseDrag (const juce::MouseEvent& event)
{
    editAt (event.position);
}

void StepEditor::mouseUp (const juce::MouseEvent&)
{
    if (onEditEnd)
        onEditEnd();
    touched.fill (false);
}

void StepEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    const int step = (int) (event.position.x / stepPitch);
    // The cast above truncates towards zero, so x needs its own test against 0.
    if (event.position.x >= 0.0f && step < stepCount && onReset)
        onReset (step);
}

bool StepEditor::hitTest (int x, int y)
{
    // An empty isActive counts as inactive and must be tested before the call, which would throw.
    return isActive && isActive() && x >= 0 && y >= 0 && x < getWidth() && y < getHeight();
}

StepGestures::StepGestures (juce::AudioProcessorValueTreeState& tree)
    : state (tree)
{
}

StepGestures::~StepGestures()
{
    // Closes what a press cut short left open; state must still exist here.
    endAll();
}

void StepGestures::edit (int step, float value)
{
    auto* parameter = state.getParameter (stepId (editedPattern (state), step));
    if (parameter == nullptr)
        return;
    // Keyed by parameter, not by step: after a pattern change the same step is another parameter.
    if (std::find (begun.begin(), begun.end(), parameter) == begun.end())
    {
        parameter->beginChangeGesture();
        begun.push_back (parameter);
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void StepGestures::endAll()
{
    for (auto* parameter : begun)
        parameter->endChangeGesture();
    // Makes a second call harmless, such as the destructor's after a normal release.
    begun.clear();
}

void StepGestures::reset (int step)
{
    auto* parameter = state.getParameter (stepId (editedPattern (state), step));
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.5f));
    parameter->endChangeGesture();
}

void connectStepEditor (StepEditor& editor, StepGestures& gestures, juce::AudioProcessorValueTreeState& state,
                        std::function<void()> repaint)
{
    editor.isActive = [&state]
    {
        const auto* view = state.getRawParameterValue (ids::view);
        return view != nullptr && juce::roundToInt (view->load()) == 1;
    };
    // The first flag is ignored because StepGestures tracks by parameter what has begun.
    editor.onEdit = [&gestures, repaint] (int step, float value, bool)
    {
        gestures.edit (step, value);
        if (repaint)
            repaint();
    };
    editor.onEditEnd = [&gestures] { gestures.endAll(); };
    editor.onReset = [&gestures, repaint] (int step)
    {
        gestures.reset (step);
        if (repaint)
            repaint();
    };
}
} // namespace corvane::tremolo
