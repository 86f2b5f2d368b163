/*
 * Turns key presses into slider moves: it works out a target value and sets it inside a drag
 * notification, so listeners get a drag start, the value change and a drag end. Keys it has no use
 * for go on to the base slider.
 */
#include "plugin/controls/ControlSlider.h"

namespace corvane::kit
{
bool ControlSlider::keyPressed (const juce::KeyPress& key)
{
    if (!isEnabled())
        return false;

    const int code = key.getKeyCode();
    const bool up = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;
    const bool down = code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey;
    const bool home = code == juce::KeyPress::homeKey;
    const bool end = code == juce::KeyPress::endKey;
    if (!up && !down && !home && !end)
        return juce::Slider::keyPressed (key);

    // In a range of 0 to 1 without an interval a key moves 0.01, or 0.06 with Shift.
    double step = getInterval() > 0.0 ? getInterval() : (getMaximum() - getMinimum()) / 100.0;
    if (key.getModifiers().isShiftDown())
        step *= 6.0;

    double target = getValue() + (up ? step : -step);
    if (home)
        target = getMinimum();
    else if (end)
        target = getMaximum();

    const ScopedDragNotification drag (*this);
    // Sent synchronously, so listeners get the value before drag leaves scope and reports the end.
    setValue (target, juce::sendNotificationSync);
    return true;
}
} // namespace corvane::kit
