/*
 * Turns mouse and key input into frequency values for a handle that is painted elsewhere. A press
 * first has to pass hitTest, which measures its distance from the point position gives; presses
 * and drags then go through dragTo, which converts canvas x with xToValue and hands the result to
 * setValue. Keys read getValue and write through setValue. No frequency is stored here, so the
 * callbacks' owner holds the value.
 */
#include "effects/face/FrequencyHandle.h"

#include "effects/face/FaceTextHelpers.h"

namespace corvane::drawing
{
juce::String frequencyText (double hertz)
{
    // The branch is chosen before rounding, so 999.6 reads "1000 Hz", not "1.0 kHz".
    if (hertz < 1000.0)
        return juce::String (juce::roundToInt (hertz)) + " Hz";
    auto text = formatNumber (hertz / 1000.0, 3);
    if (!text.containsChar ('.'))
        text << ".0";
    return text + " kHz";
}

FrequencyHandle::FrequencyHandle()
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

FrequencyHandle::~FrequencyHandle()
{
    // The callbacks may hold the editor; drop them before the editor's members go.
    position = nullptr;
    xToValue = nullptr;
    setValue = nullptr;
    getValue = nullptr;
    enabled = nullptr;
}

void FrequencyHandle::dragTo (const juce::MouseEvent& event)
{
    // The event's x is relative to this component, so getX() turns it into the parent's x that
    // xToValue expects.
    if (xToValue && setValue)
        setValue (xToValue ((float) getX() + event.position.x));
}

void FrequencyHandle::mouseDown (const juce::MouseEvent& event)
{
    dragTo (event);
}

void FrequencyHandle::mouseDrag (const juce::MouseEvent& event)
{
    dragTo (event);
}

void FrequencyHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    if (doubleClickValue && setValue)
        setValue (*doubleClickValue);
}

bool FrequencyHandle::hitTest (int x, int y)
{
    // Returning false lets the press through to whatever lies beneath this canvas-wide component.
    if (!position || !enabled || !enabled())
        return false;
    const juce::Point<float> point ((float) (getX() + x), (float) (getY() + y));
    return point.getDistanceFrom (position()) <= reach;
}

bool FrequencyHandle::keyPressed (const juce::KeyPress& key)
{
    if (!getValue || !setValue)
        return false;
    // With the default keyStep of 1, an arrow key moves by 1 and Shift with it by 6. The sum is
    // not limited here, so setValue receives values past either end as they are.
    const double step = keyStep * (key.getModifiers().isShiftDown() ? 6.0 : 1.0);
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::homeKey && homeValue)
        setValue (*homeValue);
    else if (code == juce::KeyPress::endKey && endValue)
        setValue (*endValue);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        setValue (getValue() + step);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        setValue (getValue() - step);
    else
        return false;
    // True marks the key as used; the false above, also reached by Home or End without a value,
    // lets JUCE offer it to the parent.
    return true;
}
} // namespace corvane::drawing
