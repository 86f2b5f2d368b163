#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::synth
{
/** The look of the qSynth editor's child controls: focus rings instead of button faces and no
    button texts (the face paints those), pill and power switches, flat selectors with their own
    text and chevron, thin sliders and dome knobs. Geometry follows each control's "scale"
    property (1 when missing). Keeps no state. Message thread. */
class SynthLook : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool, int, int, int, int,
                       juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override { return 0; }
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion, float,
                           float, juce::Slider&) override;
};

/** The "scale" property of a control; 1 when it has none. */
float controlScale (const juce::Component& control);

/** Whether the component or one of its children holds the keyboard focus. */
bool showsFocus (const juce::Component& component);

/** A colour of the face: the plug-in token layer, the application layer under the dark theme. */
juce::Colour faceToken (const char* name);

/** "--plugin-display-ink", or "--text" where the token is transparent black. */
juce::Colour displayInk();

/** A selector's text inset, text reserve and chevron offset in design units: compact below 48. */
struct SelectorInsets
{
    float left, reserve, chevron;
};
SelectorInsets selectorInsets (float height, float scale);
} // namespace corvane::synth
