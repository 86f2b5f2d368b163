/*
 * Turns pointer movement on a vertical track into a value from 0 to 1 and that value into
 * MIDI-sized numbers. Pointer moves, release, double-click and springing back all go through
 * set(), which clamps, tells the callback and repaints. The constructor calls nothing back.
 */
#include "instruments/keltoguitar/editor/Wheel.h"

#include <algorithm>
#include <cmath>

namespace corvane::keltoguitar
{
// The centre has 8191 steps on either side: 0 gives 1, 0.5 exactly 8192 and 1 gives 16383.
int pitchWheelPosition (float value)
{
    return std::clamp ((int) std::lround ((value - 0.5) * 2.0 * 8191.0 + 8192.0), 0, 16383);
}

int modulationAmount (float value)
{
    return std::clamp ((int) std::lround (value * 127.0), 0, 127);
}

Wheel::Wheel (juce::String wheelName, bool springs, std::function<void (float)> onChange,
              juce::Colour valueColour, juce::Colour trackColour)
    : name (std::move (wheelName))
    , spring (springs)
    , changed (std::move (onChange))
    , valueInk (valueColour)
    , trackInk (trackColour)
    , current (springs ? 0.5f : 0.0f)
{
    setComponentID ("wheel." + name.toLowerCase());
    setTooltip (name + " wheel");
    setWantsKeyboardFocus (true);
}

// A wheel destroyed mid-bend still calls the callback here, so whatever the callback uses must
// outlive the wheel.
Wheel::~Wheel()
{
    springBack();
}

void Wheel::setColours (juce::Colour valueColour, juce::Colour trackColour)
{
    valueInk = valueColour;
    trackInk = trackColour;
    repaint();
}

void Wheel::set (float newValue)
{
    current = std::clamp (newValue, 0.0f, 1.0f);
    if (changed)
        changed (current);
    repaint();
}

void Wheel::springBack()
{
    // The exact comparison works because release stores exactly 0.5, so losing focus later sends
    // nothing twice.
    if (spring && current != 0.5f)
        set (0.5f);
}

// The 7 pixel margins match paint(): at height 114, y 32 gives 1 - 25/100 = 0.75. The floor of 1
// avoids dividing by zero at height 14.
void Wheel::setFromPointer (float y)
{
    set (1.0f - (y - 7.0f) / std::max ((float) getHeight() - 14.0f, 1.0f));
}

void Wheel::mouseDown (const juce::MouseEvent& e)
{
    setFromPointer (e.position.y);
}

void Wheel::mouseDrag (const juce::MouseEvent& e)
{
    setFromPointer (e.position.y);
}

void Wheel::mouseUp (const juce::MouseEvent&)
{
    if (spring)
        set (0.5f);
}

void Wheel::mouseDoubleClick (const juce::MouseEvent&)
{
    set (restValue());
}

void Wheel::focusLost (FocusChangeType)
{
    springBack();
}

void Wheel::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float cx = w / 2.0f, bottom = h - 7.0f, centre = (bottom + 7.0f) / 2.0f;
    const float position = bottom - (bottom - 7.0f) * current;
    g.setColour (trackInk);
    g.fillRoundedRectangle (cx - 2.0f, 7.0f, 4.0f, std::max (bottom - 7.0f, 0.0f), 2.0f);
    g.setColour (valueInk);
    if (spring)
        g.fillRoundedRectangle (cx - 2.0f, std::min (centre, position), 4.0f, std::abs (position - centre),
                                2.0f);
    else
        g.fillRoundedRectangle (cx - 2.0f, position, 4.0f, bottom - position, 2.0f);
    g.fillEllipse (cx - 7.0f, position - 7.0f, 14.0f, 14.0f);
}
} // namespace corvane::keltoguitar
