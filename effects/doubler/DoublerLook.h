#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::doubler
{
/** Voice v's colour (0-based): four band colours, voices 5..8 repeating 1..4. */
juce::Colour voiceColour (int voice);

/** A pill: on, the accent fill (outlined in the accent outside the dorvik theme); off, "--surface"
    outlined in "--edge-control". 1-pixel outline. */
void drawPill (juce::Graphics& g, juce::Rectangle<float> area, float corner, bool on);

/** The Doubler's look: every control it draws reads the editor's scale from its "scale" property.
    Buttons are told apart by their component names ("count0".."count3", "bank", "compare0",
    "compare1", "settings", "previous", "save", "menu"). Message thread. */
class DoublerLook : public juce::LookAndFeel_V4
{
public:
    DoublerLook();

    /** Popup menus in the theme's panel colours; again after every theme change. */
    void applyMenuColours();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                           bool down) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float minimum, float maximum, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;
};
} // namespace corvane::doubler
