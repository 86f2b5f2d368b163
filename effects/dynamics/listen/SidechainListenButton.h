#pragma once

#include "plugin/Base.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::plugin
{
/** Press and hold to listen to a sidechain effect's key: on the monitor output when one is
    enabled, otherwise in place of the main output. The mode is fixed at press time; a layout
    change while held drops the request (routingFlags does) and the text asks to release. Release,
    mouse up, hiding and destruction end listening. Message thread. */
class SidechainListenButton : public juce::TextButton, private juce::Timer
{
public:
    /** label names what is heard for the button text, description for the tooltip; onPress runs at
        every press and may be empty. Sets text and tooltip at once, then follows the routing
        status at 30 Hz. */
    SidechainListenButton (Base& processor, bool compact, juce::String label, std::function<void()> onPress,
                           juce::String description);
    ~SidechainListenButton() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** The mode a press chooses now: 1 with the monitor output enabled, else 2. */
    int modeForLayout() const;
    bool monitorEnabled() const;

    /** The headphone mark in the area, in the colour. */
    static void paintHeadphones (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);

protected:
    Base& processor;

private:
    void timerCallback() override;
    void stateChanged();

    const bool compact;
    const juce::String label;
    const std::function<void()> onPress;
    const juce::String description;
    bool pressed = false;
    bool lastMonitor = false;
    int mode = 0;
};
} // namespace corvane::plugin
