/*
 * Runs a pitch or modulation wheel by mouse, scroll and keys. User input and the spring-back both
 * go through setValue, which reports changes, while setShownValue only updates the display.
 */
#include "instrument/faces/WheelControl.h"

#include <cmath>
#include <cstdlib>

namespace corvane::shell
{
namespace
{
constexpr int pitchMaximum = 16383, pitchCentre = 8192, modulationMaximum = 127;
// Within this distance of the centre the spring-back snaps instead of easing further.
constexpr int snapDistance = 40;
} // namespace

// restValue() reads kind, so kind has to be initialised before value, and value before
// dragStartValue.
WheelControl::WheelControl (int wheelKind)
    : kind (wheelKind)
    , value (restValue())
    , dragStartValue (value)
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    setTitle (kind == pitch ? "Pitch wheel" : "Modulation wheel");
}

WheelControl::~WheelControl()
{
    stopTimer();
}

int WheelControl::maximum() const
{
    return kind == pitch ? pitchMaximum : modulationMaximum;
}

int WheelControl::restValue() const
{
    return kind == pitch ? pitchCentre : 0;
}

void WheelControl::setValue (int newValue)
{
    newValue = juce::jlimit (0, maximum(), newValue);
    // Clamping comes first, so pushing against an end stop reports nothing new.
    if (newValue == value)
        return;
    value = newValue;
    if (onChange)
        onChange (value);
    repaint();
}

float WheelControl::normalisedValue() const
{
    return (float) value / (float) maximum();
}

void WheelControl::setShownValue (int newValue)
{
    // The hand on the wheel wins over values from outside. Otherwise the new value also ends a
    // running spring-back.
    if (dragging)
        return;
    stopTimer();
    newValue = juce::jlimit (0, maximum(), newValue);
    if (newValue == value)
        return;
    value = newValue;
    repaint();
}

void WheelControl::mouseDown (const juce::MouseEvent&)
{
    stopTimer();
    dragStartValue = value;
    dragging = true;
    grabKeyboardFocus();
}

void WheelControl::mouseDrag (const juce::MouseEvent& e)
{
    const auto height = (float) std::max (1, getHeight());
    const auto travel = -(float) e.getDistanceFromDragStartY() / height;
    // Measured from the value at the press, so rounding does not build up. On a modulation wheel
    // 100 high, 25 up adds 127 * 0.25, rounded to 32.
    setValue (dragStartValue + juce::roundToInt ((float) maximum() * travel));
}

void WheelControl::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    if (kind == pitch && value != pitchCentre)
        startTimerHz (60);
}

void WheelControl::mouseDoubleClick (const juce::MouseEvent&)
{
    stopTimer();
    // The release that follows finds a pitch wheel at its centre and starts no spring-back.
    setValue (restValue());
}

void WheelControl::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (kind == modulation)
        setValue (value + juce::roundToInt (wheel.deltaY * 20.0f));
}

bool WheelControl::keyPressed (const juce::KeyPress& key)
{
    const int step = kind == pitch ? 511 : 3;
    const auto code = key.getKeyCode();
    if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey && code != juce::KeyPress::homeKey)
        return false;
    // A running spring-back would pull the new value away again.
    stopTimer();
    if (code == juce::KeyPress::upKey)
        setValue (value + step);
    else if (code == juce::KeyPress::downKey)
        setValue (value - step);
    else
        setValue (restValue());
    return true;
}

void WheelControl::timerCallback()
{
    const int distance = pitchCentre - value;
    // Each tick covers a third of the way: from 11192 the distance is -3000, so the next value is
    // 10192.
    if (std::abs (distance) > snapDistance)
        setValue (value + distance / 3);
    else
    {
        stopTimer();
        setValue (pitchCentre);
    }
}
} // namespace corvane::shell
