#pragma once

#include "design/kit/StyleContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::kit
{
/** Place of a button in a joined group. */
enum class JoinedPosition : std::int32_t
{
    alone = 0,
    first = 1,
    middle = 2,
    last = 3,
};

/** The kit's look for the framework's standard widgets in plug-in editors and the
    application's panels. Colours, lengths and shadows come from the design tokens of the
    current theme on every paint; buttons are steered by "kit.role", "kit.plate" and
    "kit.joined-position". Components must drop it before it goes. Message thread. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit LookAndFeel (StyleContext styleToUse);

    /** The plug-in context, for a component that keeps its own instance. */
    LookAndFeel();

    const StyleContext& getStyle() const noexcept { return style; }

    /** Sets the colour ids from the current theme; the constructor calls it. */
    void applyColours();

    /** "--teal-light" in the application context, else accentInk. */
    juce::Colour accent() const;

    /** Text on an accent fill. */
    juce::Colour selectedInk() const;

    /** True for the plug-in context outside the dark theme. */
    bool usesDorvikMaterial() const;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    /** The font of a text button, with its fallback settings. */
    Font textButtonFont (const juce::TextButton& button) const;

private:
    void paintKnob (juce::Graphics&, juce::Rectangle<float> knob, bool enabled) const;
    juce::TextLayout tooltipLayout (const juce::String& text, float maxWidth) const;

    StyleContext style;
};

/** A button of a joined group: the outer corners rounded, a seam strip towards the left
    neighbour for the middle and last positions. */
void paintJoinedButton (juce::Graphics& g, juce::Button& button, bool highlighted);

/** Makes button part of a joined group at a position and repaints it. */
void setJoinedPosition (juce::Button& button, JoinedPosition position);

/** The component's "kit.role", empty when absent. */
juce::String kitRole (const juce::Component& component);
} // namespace corvane::kit
