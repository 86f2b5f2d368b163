/*
 * Turns mouse and key input over the room picture into callbacks that the editor fills in, holding
 * no position of its own.
 */
#include "effects/space/editor/ListenerPad.h"

namespace corvane::space
{
ListenerPad::ListenerPad()
{
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

bool ListenerPad::hitTest (int, int)
{
    // Where this is false the mouse goes to whatever lies beneath; an unset callback counts as
    // inactive.
    return isActive && isActive();
}

void ListenerPad::mouseDown (const juce::MouseEvent& e)
{
    grabKeyboardFocus();
    // The press comes before the position, so the host's change gesture is open when the first
    // value is set.
    if (onPress)
        onPress();
    if (onPosition)
        onPosition (e.position);
}

void ListenerPad::mouseDrag (const juce::MouseEvent& e)
{
    if (onPosition)
        onPosition (e.position);
}

void ListenerPad::mouseUp (const juce::MouseEvent&)
{
    if (onRelease)
        onRelease();
}

void ListenerPad::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

bool ListenerPad::keyPressed (const juce::KeyPress& key)
{
    // Returning false lets the key travel on to the parent. Without onNudge, Home and End are
    // passed on too.
    if (!onNudge)
        return false;
    const float step = key.getModifiers().isShiftDown() ? 6.0f : 1.0f;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey)
        onNudge (-step, 0.0f);
    else if (code == juce::KeyPress::rightKey)
        onNudge (step, 0.0f);
    else if (code == juce::KeyPress::upKey)
        onNudge (0.0f, -step);
    else if (code == juce::KeyPress::downKey)
        onNudge (0.0f, step);
    else if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        if (!onJump)
            return false;
        onJump (code == juce::KeyPress::endKey);
    }
    else
        return false;
    return true;
}
} // namespace corvane::space
