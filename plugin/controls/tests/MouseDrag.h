#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::kit::testing
{
/** Sends a press at from, drags through each point and releases at the last, as the mouse
    would deliver them to the component. */
inline void drag (juce::Component& component, juce::Point<float> from,
                  std::initializer_list<juce::Point<float>> through)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    auto event = [&] (juce::Point<float> at, juce::ModifierKeys mods, bool dragged)
    {
        return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f,
                                 0.0f, &component, &component, now, from, now, 1, dragged);
    };
    const auto pressed = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    component.mouseDown (event (from, pressed, false));
    auto last = from;
    for (auto point : through)
    {
        component.mouseDrag (event (point, pressed, true));
        last = point;
    }
    component.mouseUp (event (last, {}, true));
}
} // namespace corvane::kit::testing
