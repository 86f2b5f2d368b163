#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace corvane::plugin
{
class EditorSize;
}

namespace corvane::qbass
{
class Processor;

/** A rectangle of the layout description: exactly four numbers x, y, width, height; anything
    else reads as the empty rectangle. */
juce::Rectangle<float> readRect (const juce::var& value);

/** A member of a layout entry; absent gives void, which reads as "", 0 or false. */
juce::var layoutProperty (const juce::var& entry, const juce::Identifier& name);

/** A length written as text ("13px") or a number: its leading number. */
float layoutLength (const juce::var& value);

/** A colour text of the layout description: "rgb()", "rgba()", "color(srgb r g b [/ a])" or
    "#rrggbb[aa]"; anything else ("transparent" included) gives fallback. */
juce::Colour parseLayoutColour (const juce::String& text, juce::Colour fallback);

/** A knob's arc from its lowest position, clockwise over proportion of its 270 degrees; a
    proportion of zero still draws a dot. */
void strokeValueArc (juce::Graphics& g, juce::Point<float> centre, float radius, float proportion,
                     juce::Colour colour, float thickness);

/** The first symbol role font ("app-symbol-font", "app-symbol2-font", "app-math-symbol-font")
    holding the character, at an em of height; "app-symbol-font" when none does. */
juce::Font symbolFont (juce::juce_wchar character, float height);

/** Hides a slider completely: the face paints the control itself. */
class SilentSliderLook : public juce::LookAndFeel_V4
{
public:
    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override
    {
    }
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override
    {
    }
    int getSliderThumbRadius (juce::Slider&) override { return 12; }
};

/** The qBass window: one drawn face of design size 1448 x 1086, scaled into a window that keeps
    the 933 : 700 proportions between 640 x 480 and 1866 x 1400. */
class Editor : public juce::AudioProcessorEditor
{
public:
    class Face;

    static constexpr int defaultWidth = 933, defaultHeight = 700;
    static constexpr int minimumWidth = 640, minimumHeight = 480;
    static constexpr int maximumWidth = 1866, maximumHeight = 1400;
    static constexpr int designWidth = 1448, designHeight = 1086;
    static constexpr double aspectRatio = 1.332857142857143;

    explicit Editor (Processor& processor);
    ~Editor() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    Face& getFace() { return *face; }
    plugin::EditorSize& getEditorSize() { return *editorSize; }

private:
    /** The size the window should have for its current one: clamped, then of the fixed ratio. */
    juce::Point<int> wantedSize() const;
    void scaleFace();

    std::unique_ptr<Face> face;
    std::unique_ptr<plugin::EditorSize> editorSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace corvane::qbass
