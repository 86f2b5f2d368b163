#pragma once

#include "effects/multiband/mbui/Painting.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledComboBoxAttachment.h"
#include "plugin/controls/PolledSliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** The Multiband editor's widgets: each parameter widget binds one parameter through a polled
    attachment, carries the id "multiband.parameter." + id (its inner control + ".control") and
    skips its painting when culling says its area is not being repainted. Message thread. */
namespace corvane::multiband::mbui
{
/** The band names, "LOW" to "HIGH", by band index. */
const char* bandName (int band);
/** The band colour tokens by band index. */
const char* bandToken (int band);

/** A titled panel whose cached body is not painted under its registered sub-panels. */
class Panel : public juce::Component
{
public:
    Panel (const juce::String& title, const juce::String& componentId);

    void addSubPanel (juce::Component& child) { subPanels.push_back (&child); }
    void paint (juce::Graphics& g) override;

    juce::String title, subtitle;
    bool selected = false;
    juce::uint32 accent = 0;
    LayerCache layer;

private:
    void paintBody (juce::Graphics& g);
    std::vector<juce::Component*> subPanels;
};

/** A push or toggle button drawn in style 0 plain (also the segmented header solos), 1 power,
    2 link or 4 gear. */
class ActionButton : public juce::TextButton
{
public:
    enum Style
    {
        plain = 0,
        power = 1,
        link = 2,
        gear = 4
    };

    explicit ActionButton (const juce::String& buttonText = {});
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    int style = plain;
    bool inverted = false;
};

/** A button plate; segment 0 squares the right corners, 3 the left, -1, 1 and 2 none. */
void paintButtonPlate (juce::Graphics& g, juce::Rectangle<float> box, float corner, bool lit, bool shadow,
                       int segment, bool lightThemeEdge);

/** A switch parameter's button: the kit toggle for "autoMakeup", an ActionButton otherwise. */
class Toggle : public juce::Component
{
public:
    Toggle (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
            const juce::String& name, const juce::String& buttonText);
    ~Toggle() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Button& button() noexcept;

    juce::String name;
    bool isBypass = false, isAutoMakeup = false;
    ActionButton action;
    juce::ToggleButton toggle;

private:
    std::unique_ptr<kit::PolledButtonAttachment> attachment;
};

class FieldLook : public juce::LookAndFeel_V4
{
public:
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
    juce::Font getLabelFont (juce::Label& label) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
};

/** A choice parameter's box with its name above or, inline, to its left. */
class Choice : public juce::Component
{
public:
    Choice (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
            const juce::String& name);
    ~Choice() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String name;
    FieldLook look;
    juce::ComboBox box;
    bool isInline = false;

private:
    std::unique_ptr<kit::PolledComboBoxAttachment> attachment;
};

class DomeLook : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                           float startAngle, float endAngle, juce::Slider& slider) override;
};

/** A rotary parameter control: name, value arc, dome knob, value text and unit. */
class FloatControl : public juce::Component
{
public:
    FloatControl (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                  const juce::String& name, const juce::String& unit);
    ~FloatControl() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void lookAndFeelChanged() override;

    /** The value as the control writes it under the knob. */
    juce::String valueText() const;
    /** The inline row's value with its unit. */
    juce::String inlineValueText() const;

    juce::RangedAudioParameter* parameter = nullptr;
    juce::String name, unit;
    DomeLook look;
    kit::ControlSlider knob;
    bool isInline = false, compact = false;
    int labelWidth = 0;

private:
    kit::PolledSliderAttachmentPtr attachment;
};

/** A crossover's handle, dragged along the overview plot. */
class SplitHandle : public juce::Component
{
public:
    SplitHandle (juce::RangedAudioParameter& crossover, int index, std::function<void()> onChange);
    ~SplitHandle() override;

    /** The frequency of a position in the parent plot: 20 Hz at x 44, 20 kHz at x 1134. */
    static float frequencyAt (float x);
    /** Clamps and snaps, then writes it as one whole gesture. */
    void setValue (float hz);
    float value() const noexcept { return hz; }
    int handleIndex() const noexcept { return index; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void dragTo (const juce::MouseEvent& event);
    void changed();

    juce::RangedAudioParameter& parameter;
    int index;
    std::function<void()> onChange;
    float hz = 0.0f;
    bool dragging = false;
    kit::PolledParameterAttachment attachment;
};
} // namespace corvane::multiband::mbui
