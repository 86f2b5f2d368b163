#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::space
{
/** The invisible listener-position control over the room picture: drags, arrow keys (Shift for
    6), Home and End and a double-click reach the editor through the callbacks. Paints nothing. */
class ListenerPad : public juce::Component, public juce::SettableTooltipClient
{
public:
    ListenerPad();

    std::function<bool()> isActive;
    std::function<void()> onPress, onRelease, onDoubleClick;
    std::function<void (juce::Point<float>)> onPosition;
    std::function<void (float dx, float dy)> onNudge;
    std::function<void (bool toEnd)> onJump;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
};
} // namespace corvane::space
