#pragma once

#include "plugin/drawing/Scene.h"

#include <functional>
#include <memory>
#include <vector>

namespace corvane::drawing
{
/** A scene editor's face: paints through its painter, answers the scene's "when" conditions
    through its value function and owns the controls placed on it. Message thread. */
class Canvas : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        if (painter)
            painter (g);
    }

    /** The value function's answer for a name; 0 without a value function. */
    int valueOf (const juce::String& name) const { return values ? values (name) : 0; }

    /** Whether an item's "when" condition holds for the current values. */
    bool holds (const juce::var& item) const { return conditionHolds (item, values); }

    /** Makes the control a visible child that lives as long as the canvas. */
    template <typename Control>
    Control& adopt (std::unique_ptr<Control> control)
    {
        auto& added = *control;
        addAndMakeVisible (added);
        controls.push_back (std::move (control));
        return added;
    }

    std::function<void (juce::Graphics&)> painter;
    ValueSource values;
    /** The parameter names whose changes repaint the face. */
    juce::StringArray watched;

private:
    std::vector<std::unique_ptr<juce::Component>> controls;
};
} // namespace corvane::drawing
