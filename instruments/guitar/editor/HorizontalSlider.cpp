/*
 * Edits one parameter through its normalised 0 to 1 value and paints straight from that value, so
 * the slider keeps no copy that could drift. A pointer press opens a change gesture that stays
 * open through the drag until mouseUp closes it. Arrow keys and double-clicks each wrap their
 * single change in a gesture of their own.
 */
#include "instruments/guitar/editor/HorizontalSlider.h"

namespace corvane::guitar
{
HorizontalSlider::HorizontalSlider (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                    juce::Colour fill, juce::Colour track, juce::Colour thumb)
    : parameter (tree.getParameter (parameterId))
    , fillColour (fill)
    , trackColour (track)
    , thumbColour (thumb)
{
    const auto name = parameter != nullptr ? parameter->getName (100) : juce::String();
    setName (name);
    setTooltip (name);
    setComponentID ("slider." + parameterId);
    setWantsKeyboardFocus (true);
}

void HorizontalSlider::nudge (float steps)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    // The clamp stops a nudge at the ends: 0.995 plus one step gives 1, not 1.005.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, parameter->getValue() + steps * 0.01f));
    parameter->endChangeGesture();
    repaint();
}

void HorizontalSlider::setFromPointer (float x)
{
    // The track is inset 6 pixels on each side, so at a width of 212 the span is 200 and x 106
    // gives 0.5. The floor of 1 avoids dividing by zero in a tiny view. Callers check the
    // parameter for null first.
    const auto span = (float) std::max (getWidth() - 12, 1);
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (x - 6.0f) / span));
    repaint();
}

void HorizontalSlider::mouseDown (const juce::MouseEvent& e)
{
    if (parameter == nullptr)
        return;
    // A second button pressed during a drag must not begin the gesture twice, since mouseUp ends
    // it once.
    if (!gestureOpen)
        parameter->beginChangeGesture();
    gestureOpen = true;
    setFromPointer (e.position.x);
}

void HorizontalSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (parameter != nullptr && gestureOpen)
        setFromPointer (e.position.x);
}

void HorizontalSlider::mouseUp (const juce::MouseEvent&)
{
    if (parameter != nullptr && gestureOpen)
        parameter->endChangeGesture();
    gestureOpen = false;
}

void HorizontalSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (parameter == nullptr)
        return;
    // JUCE reports a double-click after the second mouse up, so the press's gesture is already
    // closed here.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getDefaultValue());
    parameter->endChangeGesture();
    repaint();
}

bool HorizontalSlider::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Other keys return false, which lets JUCE offer them to the parent components.
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        nudge (-1.0f);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        nudge (1.0f);
    else
        return false;
    return true;
}

void HorizontalSlider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto cy = h / 2.0f;
    const auto v = parameter != nullptr ? juce::jlimit (0.0f, 1.0f, parameter->getValue()) : 0.0f;
    // Uses the same inset as setFromPointer, which keeps the thumb's centre under the pointer.
    const auto fillWidth = (w - 12.0f) * v;
    g.setColour (trackColour);
    g.fillRoundedRectangle (6.0f, cy - 2.0f, w - 12.0f, 4.0f, 2.0f);
    g.setColour (fillColour);
    g.fillRoundedRectangle (6.0f, cy - 2.0f, fillWidth, 4.0f, 2.0f);
    g.setColour (thumbColour);
    g.fillEllipse (6.0f + fillWidth - 7.0f, cy - 7.0f, 14.0f, 14.0f);
    if (hasKeyboardFocus (false))
    {
        g.setColour (fillColour);
        g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 4.0f, 1.5f);
    }
}
} // namespace corvane::guitar
