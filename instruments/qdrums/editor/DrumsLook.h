#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace corvane::drums
{
/** A design token's colour in the current theme: the plug-in rows under the Dorvik themes, the
    application rows under dark. */
juce::Colour tokenColour (std::string_view name);

/** A design token's length in that layer, with no viewport, em or rem. */
float tokenMetric (std::string_view name);

/** The opaque fill of an active well or the kit selector in the current theme. */
juce::Colour oliveSurface();

/** Text drawn on the olive surface. */
juce::Colour oliveInk();

/** The drums editor's look for its own children: buttons draw only a focus ring (the face is
    painted beneath them), combo boxes a compact well, toggles a small switch and knobs a dome with
    a value arc. Reads the "scale", "domeRatio" and "olive" properties of each control. Holds no
    state, so it follows the theme without being rebuilt. */
class DrumsLook : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle, bool highlighted,
                           bool down) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    int getSliderThumbRadius (juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;
};
} // namespace corvane::drums
