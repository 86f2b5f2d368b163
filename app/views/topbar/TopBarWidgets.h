#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo
{
/** A caption chip of the top bar: a tab chip (style 1) or a toggle chip (style 0). */
class TextChip : public juce::Component, public juce::SettableTooltipClient
{
public:
    TextChip (juce::String caption, int chipStyle);

    std::function<void()> onClick;
    std::function<void (float)> onWheel;

    void setText (const juce::String& caption);
    const juce::String& getText() const { return text; }
    void setOn (bool shouldBeOn);
    bool isOn() const { return on; }
    void setChipEnabled (bool shouldBeEnabled);
    bool isChipEnabled() const { return enabled; }
    int getStyle() const { return style; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    juce::String text;
    int style;
    bool on = false, enabled = true;
};

/** A clickable widget with a tooltip that lights up under the pointer. */
class HoverWidget : public juce::Component, public juce::SettableTooltipClient
{
public:
    HoverWidget();

    std::function<void()> onClick;

    bool isHovered() const { return hover; }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    bool hover = false;
};

/** A transport button of the top bar: Rewind 0, Play 1, Stop 2, Record 3, Loop 4. */
class IconButton : public HoverWidget
{
public:
    explicit IconButton (int iconIndex);

    int getIconIndex() const { return icon; }
    void setOn (bool shouldBeOn);
    bool isOn() const { return on; }
    juce::Colour getAccent() const { return accent; }

    /** The icon's outline in its 12-unit design box. */
    static juce::Path iconPath (int iconIndex);

    void paint (juce::Graphics& g) override;

private:
    int icon;
    bool on = false;
    juce::Colour accent { 0xff4fd1c5 };
};

/** The MIDI input lamp of the top bar. */
class MidiIndicator : public HoverWidget
{
public:
    /** Active only while there are inputs; returns whether anything changed. */
    bool setState (bool hasAnyInputs, bool isActive);
    bool hasInputs() const { return inputs; }
    bool isActive() const { return active; }

    void paint (juce::Graphics& g) override;

private:
    bool inputs = false, active = false;
};
} // namespace mirelo
