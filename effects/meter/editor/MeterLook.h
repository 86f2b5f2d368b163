#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::meter
{
/** The Meter's child controls, drawn from the theme at paint time and scaled by each control's
    "scale" property: pill buttons and combo boxes, a gear glyph for the "gear" button, power
    symbols for toggles and nothing but a focus ring for "legend" toggles. Message thread. */
class MeterLook : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonWidth, int buttonHeight, juce::ComboBox& box) override;
    /** The box draws its own text, so its label takes no room. */
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                           bool down) override;
};

/** A control's "scale" property, 1 when unset. */
float controlScale (const juce::Component& control);
} // namespace corvane::meter
