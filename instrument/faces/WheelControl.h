#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::shell
{
/** The on-screen pitch-bend or modulation wheel of the instrument faces. It owns the wheel's
    value, turns mouse, wheel and key input into changes reported through onChange, and springs a
    released pitch wheel back to its centre. The owning face paints it from normalisedValue().
    Message thread. */
class WheelControl : public juce::Component, private juce::Timer
{
public:
    enum Kind
    {
        pitch = 0,
        modulation = 1
    };

    explicit WheelControl (int kind);
    ~WheelControl() override;

    /** Clamps; an unchanged value calls nothing and paints nothing. */
    void setValue (int newValue);
    int getValue() const { return value; }
    float normalisedValue() const;

    /** Mirrors a value held elsewhere: ignored while dragging, never calls onChange. */
    void setShownValue (int newValue);

    bool isSpringingBack() const { return isTimerRunning(); }
    int maximum() const;
    int restValue() const;

    std::function<void (int)> onChange;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void timerCallback() override;

    const int kind;
    int value;
    int dragStartValue;
    bool dragging = false;
};
} // namespace corvane::shell
