#pragma once

#include "design/app/CorvaneLookAndFeel.h"
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvane::keys::pilot
{
/** A pill-shaped text button with an optional icon. Its painter draws shadows beyond its bounds,
    so it paints unclipped. Message thread. */
class Button : public juce::TextButton
{
public:
    explicit Button (const juce::String& buttonText);
    ~Button() override;

    float fontSize = 16.0f;
    float iconSize = 24.0f;
    float textInset = 8.0f;
    bool ghost = false;
    bool alwaysOpaque = false;
    bool iconAboveText = false;
    juce::String iconName;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};

/** One macro dial bound to its parameter; disabled with "Not connected yet" until attached. */
class Macro : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The dial's look: it keeps the groove picture it drew last and the colour it drew it in. */
    class DialLook : public juce::LookAndFeel_V4
    {
    public:
        std::string id;
        juce::Image groove;
        juce::uint32 grooveColour = 0;

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                               float startAngle, float endAngle, juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    };

    Macro (const std::string& parameterId, const juce::String& labelText);
    ~Macro() override;

    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    void updateTooltip();

    void paint (juce::Graphics& g) override;
    void resized() override;

    const std::string id;
    const juce::String label;
    DialLook look;
    kit::ControlSlider dial;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<kit::PolledSliderAttachment> attachment;
};

/** A framed panel whose static content is drawn once into a cached picture, redrawn only when
    its size, theme or key suffix changes. Kind true: a recessed layer row; false: a raised
    overlay. */
class Panel : public juce::Component
{
public:
    explicit Panel (bool isLayerRow);
    ~Panel() override;

    std::function<void (juce::Graphics&)> paintBackground;
    std::function<void (juce::Graphics&)> paintOverlay;
    std::function<juce::String()> cacheKeySuffix;
    const bool kind;
    juce::Image backdrop;
    juce::String backdropKey;
    /** How often the backdrop was drawn; tests see the cache work through it. */
    int backdropRenders = 0;

    void paint (juce::Graphics& g) override;
};

/** The on-screen keyboard: one held note at a time, played by mouse, drag or the computer
    keyboard through a focused key; lit keys follow the processor's sounding notes. */
class Keyboard : public juce::Component
{
public:
    class Key : public juce::Button
    {
    public:
        Key (Keyboard& owner, int noteNumber);

        Keyboard* keyboard = nullptr;
        int note = 0;
        bool isBlack = false;
        bool wasDown = false;

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        void focusLost (FocusChangeType cause) override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        void buttonStateChanged() override;
    };

    Keyboard();
    ~Keyboard() override;

    std::function<void (int note, float velocity)> onNoteOn;
    std::function<void (int note)> onNoteOff;
    int lowestNote = 48, highestNote = 105;
    int heldNote = -1;
    std::set<int> activeNotes;
    std::vector<std::unique_ptr<Key>> keys;

    /** Both ends must be white keys inside 0..127; false changes nothing. */
    bool setRange (int low, int high);
    void pressAt (juce::Point<float> position);
    void pressKey (int note, float velocity);
    void release();
    void setNoteActive (int note, bool active);
    /** Forgets the held note without a note-off: its voices went with the old pack. */
    void dropHeldNote();

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;
};

/** The note's name with sharps, middle C (60) being "C4". */
juce::String noteName (int note);
bool isBlackNote (int note);

/** The editor's look: the application look with the fonts and the wheel and blend sliders of
    this face. */
class LookAndFeel : public mirelo::CorvaneLookAndFeel
{
public:
    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float minimum, float maximum, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;
    juce::Font getLabelFont (juce::Label& label) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Font getPopupMenuFont() override;
};
} // namespace corvane::keys::pilot
