#pragma once

#include "plugin/drawing/Scene.h"

#include <functional>

namespace corvane::presets
{
struct PresetControls;
}

namespace corvane::drawing
{
/** A target's focus ring: the bounds moved in by 1, corner 4, 2 wide. */
void paintFocusRing (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour);

/** An invisible, focusable, accessible button over an area of the face. */
class Target : public juce::Component, public juce::SettableTooltipClient
{
public:
    Target (SceneFunction sceneFn, const juce::var& targetRecord, juce::Point<float> origin);
    ~Target() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Makes a preset action ("Next preset", "Compare A" ...) this target's click action, as
        presets::wirePresetControl does; false, and the target unchanged, for an action the
        controls cannot serve. */
    bool bindPresetAction (const juce::String& actionName, juce::Component& owner,
                           const presets::PresetControls& controls);

    /** Enabled and focusable with its name as title and tooltip, whatever the scene said, for
        an editor that gives a disabled target an action. */
    void resetState();

    std::function<void()> action; ///< set by the editor; may stay empty
    SceneFunction sceneFn = nullptr;
    bool focusVisible = false; ///< the focus last arrived by Tab

private:
    void run();
};
} // namespace corvane::drawing
