#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::qkeys
{
/** Buttons as tiles: the tile, the focus ring and the label, lit while toggled on. */
class PlateLook : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                           bool down) override;
};

/** Text-only buttons lying on painted chips: the text at the "fontSize" property (17.2 without)
    and the focus ring. */
class TextOnlyLook : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
};

/** The standard look with larger slider thumbs. */
class ThumbLook : public juce::LookAndFeel_V4
{
public:
    int getSliderThumbRadius (juce::Slider&) override { return 12; }
};

/** A layer's switch drawn as a power symbol in the layer's colour, muted while off. */
class PowerButton : public juce::ToggleButton
{
public:
    explicit PowerButton (int layerIndex)
        : layer (layerIndex)
    {
    }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    const int layer;
};
} // namespace corvane::qkeys
