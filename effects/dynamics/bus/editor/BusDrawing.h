#pragma once

#include "effects/dynamics/bus/BusParameters.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string_view>

namespace corvane::bus
{
class Processor;

/** A design token's colour for the current theme's layer. */
juce::Colour tokenColour (std::string_view name);

/** The panel behind every surface of the face: a raised one casts a shadow unless its opaque fill
    hides it. A negative radius is 10 for a raised panel in the dorvik themes, else 6. */
void paintPanel (juce::Graphics& g, juce::Rectangle<float> r, bool raised, float radius = -1.0f);

/** The face behind the controls, on the 1536 × 1024 design surface. */
void paintFace (juce::Graphics& g, const juce::Drawable* lightLogo, const juce::Drawable* darkLogo);

/** A component that paints through a hook. */
class DrawingCanvas : public juce::Component
{
public:
    std::function<void (juce::Graphics&)> paintHook;
    void paint (juce::Graphics& g) override
    {
        if (paintHook)
            paintHook (g);
    }
};

class DrawingKnobLook : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;

    /** The 102 × 102 dome; hovered brightens it by 18 % in the dark theme and 3 % otherwise. */
    static void paintDome (juce::Graphics& g, bool hovered);
    /** A shadow inside the dome along the edge facing away from the offset. */
    static void paintInnerShadow (juce::Graphics& g, const juce::Path& dome, juce::Rectangle<float> r,
                                  juce::Colour colour, juce::Point<int> offset, int radius);
};

/** One of the four knobs: its name, track, value arc and value text around a dome slider. */
class DrawingKnob : public juce::Component
{
public:
    DrawingKnob (Processor& processor, const FloatRow& row);
    ~DrawingKnob() override;

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The value as the knob shows it: glue in whole percent, ratio as "2.0:1", others in dB. */
    static juce::String valueText (const FloatRow& row, double value);
    juce::Slider& control() noexcept { return slider; }
    const FloatRow& parameterRow() const noexcept { return row; }

private:
    const FloatRow& row;
    DrawingKnobLook look;
    kit::ControlSlider slider;
    kit::PolledSliderAttachmentPtr attachment;
};

/** A header or style button in one of five kinds: 0 and 4 text, 1 compare, 2 the appearance
    glyph, 3 the save glyph. */
class DrawingButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::int32_t kind = 0;
    bool segment = false;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

class DrawingFieldLook : public juce::LookAndFeel_V4
{
public:
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
};
} // namespace corvane::bus
