#pragma once

#include "instrument/orchestral/Editor.h"
#include "instrument/orchestral/LiveSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace corvane::strings
{
class Processor;

/** The qStrings face "strings.face", parsed once per module. */
const drawing::Scene& stringsScene();

/** The twelve preset categories in the face's order; the last is the favourites. */
const juce::StringArray& categoryNames();

/** What a click on one of the face's targets does, by the qStrings rules tried in order; none for
    a target that stays as the face describes it. */
std::optional<orchestral::TargetRule> stringsRule (const juce::String& key, const juce::String& id,
                                                   const juce::String& label);

/** The "Space" page: the four space types as stages following "spacetype", the room selector and
    the width. */
orchestral::RackSetup spaceRack();
/** What the "Space" page adds to the layer's rack description: the stages follow "spacetype". */
void finishSpaceDescription (plugin::FxRackPage::Description& description);
/** The whole description the "Space" page is built from. */
plugin::FxRackPage::Description spaceDescription();

/** What a readout text of the face shows now: a section level with one decimal and " dB", the
    octave, the preset name; empty for any other text. */
juce::String readoutText (const orchestral::Editor& editor, const juce::var& text);

/** The orchestral editor's qStrings constants over the processor. */
orchestral::EditorConstants stringsConstants (Processor& processor);

/** The two-way emotion pad: across sets "emotionstill" (motion), up sets "emotionsoft"
    (intensity), each rounded to 0.1; arrows nudge by 5. A drag is one gesture pair per parameter. */
class Pad : public juce::Component, public juce::SettableTooltipClient
{
public:
    Pad (orchestral::Editor& owner, Processor& stringsProcessor);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    // The focus ring is part of the pad's picture.
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

private:
    void setFromPosition (const juce::MouseEvent&);
    void setPercent (const juce::String& id, float value);
    void beginGestures();
    void endGestures();
    float raw (const juce::String& id) const;

    orchestral::Editor& editor;
    Processor& processor;
};

/** The sixteen level bars of the selected motion pattern: a click or drag sets the level under
    the pointer through the processor; the step the sequencer plays is outlined. */
class Steps : public juce::Component, public juce::SettableTooltipClient
{
public:
    Steps (orchestral::Editor& owner, Processor& stringsProcessor);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    int paintCount() const { return paints; }

private:
    void setFromPosition (const juce::MouseEvent&);
    int pattern() const;
    float cellWidth() const { return ((float) getWidth() - 30.0f) / 16.0f; }

    orchestral::Editor& editor;
    Processor& processor;
    int paints = 0;
};

/** The range keyboard of notes 12 to 100 with four fixed section bands. */
class Keyboard : public orchestral::Keyboard
{
public:
    Keyboard (orchestral::Editor& owner);
    void paint (juce::Graphics&) override;

private:
    orchestral::Editor& editor;
};

/** A pitch or modulation wheel whose thumb is drawn in the expression ink. */
class Wheel : public orchestral::Wheel
{
public:
    Wheel (orchestral::Editor& owner, const juce::String& sceneId);
    void paint (juce::Graphics&) override;

private:
    orchestral::Editor& editor;
};

/** The level sliders' look: vertical section faders in their section's ink, or the horizontal
    "character" slider with a gradient fill. */
class SliderLook : public juce::LookAndFeel_V4
{
public:
    SliderLook (orchestral::Editor& owner, int sectionIndex);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    /** The section's knob ink: expression, vibrato, bow noise, dynamics. */
    juce::Colour sectionInk() const;
    const int section;

private:
    orchestral::Editor& editor;
};

/** A level slider: vertical for a section level, horizontal for "character". */
class LiveSlider : public orchestral::LiveSlider
{
public:
    LiveSlider (orchestral::Editor& owner, juce::RangedAudioParameter& parameter, bool vertical, int section,
                const juce::String& controlId);

    const SliderLook& sliderLook() const { return static_cast<const SliderLook&> (look()); }
};

/** The qStrings editor: the orchestral editor filled with the qStrings face and tables. */
class Editor : public orchestral::Editor
{
public:
    explicit Editor (Processor& instrument);

    /** Sets the switch to 0 when its raw value is above 0.5, else to 1, as one gesture. */
    void toggleParameter (const juce::String& parameterId);
    /** Returns the parameter to its default as one gesture. */
    void resetToDefault (const juce::String& parameterId);

    Steps* stepsDisplay() const;
    Pad* padDisplay() const;
    Processor& stringsProcessor() const { return strings; }

private:
    Processor& strings;
};
} // namespace corvane::strings
