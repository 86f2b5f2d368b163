#pragma once

#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace corvane::kit
{
/** The kit knob of the instrument faces: a rotary ControlSlider from 0 to 100 sized from the
    design tokens and bound through a polled attachment; double click returns it to 50. The face
    paints it. Message thread. */
class Knob : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The knob's component id is id, its slider's id + ".control". */
    Knob (const juce::String& label, const juce::String& id, bool showLabel, bool bipolar);
    ~Knob() override;

    /** Binds the slider to the tree's parameter, replacing an earlier binding; the parameter
        must exist. */
    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

    ControlSlider& getSlider() { return slider; }
    const juce::String& getLabel() const { return label; }
    bool isBipolar() const { return bipolar; }
    bool showsLabel() const { return showLabel; }
    bool isAttached() const { return attachment != nullptr; }

    /** 0 takes "--control-knob-size". */
    float knobSize = 0.0f;

    void resized() override;
    void enablementChanged() override;

private:
    void updateCursor();

    juce::String label;
    bool showLabel = true;
    bool bipolar = false;
    ControlSlider slider;
    std::unique_ptr<PolledSliderAttachment, PolledSliderAttachmentDeleter> attachment;
};

/** The knob's value arc around centre from "--knob-start-angle" over "--knob-sweep-angle"
    (from the middle when bipolar), in the override colour or the active or muted token. */
void drawValueArc (juce::Graphics& g, juce::Point<float> centre, float radius, float value, bool active,
                   bool bipolar, std::optional<juce::Colour> colourOverride = std::nullopt);

/** drawValueArc; with applicationColours the application layer's "--teal-light" and "--muted". */
void drawValueArcInContext (juce::Graphics& g, juce::Point<float> centre, float radius, float value,
                            bool active, bool bipolar, std::optional<juce::Colour> colourOverride,
                            bool applicationColours);

/** "--text" of the plug-in layer outside the application context and the dark theme. */
juce::Colour labelTextColour (bool applicationContext);
} // namespace corvane::kit
