#pragma once

#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Target.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::drawing
{
/** The floating panel of extra knobs and buttons that a scene's "overlay" describes, placed over
    the face at the overlay's "bounds" and painted in design units. It starts hidden; its owner
    shows it. Message thread. */
class OverlayPanel : public juce::Component
{
public:
    /** The readout text of a parameter's plain value. */
    using ValueText = std::function<juce::String (const juce::String& parameterId, float value)>;
    /** What a target click reports: the target's id, or "overlay." + its label for an id ending in
        ".additional". */
    using ClickFunction = std::function<void (const juce::String& name, juce::Component& target)>;

    OverlayPanel (SceneFunction sceneFn, juce::AudioProcessorValueTreeState& tree, ValueSource choiceIndex,
                  ValueText valueText, ClickFunction click);
    ~OverlayPanel() override;

    /** The overlay's layers and texts, then the live readout of each knob that names a parameter. */
    void paint (juce::Graphics& g) override;

    /** The name a click on a target of that record reports. */
    static juce::String clickName (const juce::var& targetRecord);

    SceneFunction sceneFn;
    juce::AudioProcessorValueTreeState& tree;
    ValueSource choiceIndex;
    ValueText valueText;
    juce::Point<float> origin; ///< the overlay's top-left in design units
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<Target>> targets;

private:
    ClickFunction click;
};

/** Takes the panel out of its owner and frees it (targets and knobs first); nothing for none. */
void deleteOverlayPanel (juce::Component* owner, OverlayPanel* panel);

/** Sets a parameter to a value in its own units as one gesture, then repaints the canvas and the
    overlay panel when there is one; false, and nothing done, for an unknown id. Message thread. */
bool setControlValue (juce::AudioProcessor& processor, const juce::String& parameterId, float value,
                      juce::Component& canvas, OverlayPanel* overlay);
} // namespace corvane::drawing
