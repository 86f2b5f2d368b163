#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Small rules every painter of the application look-and-feel shares. */
namespace mirelo::lookandfeel
{
/** 1 for an enabled component, 0.45 for a disabled one. */
inline float enabledAlpha (const juce::Component& c)
{
    return c.isEnabled() ? 1.0f : 0.45f;
}

/** The component or one of its children has the keyboard focus. */
inline bool isFocused (const juce::Component& c)
{
    return c.hasKeyboardFocus (true);
}

/** A rectangle that never has a negative side. */
inline juce::Rectangle<float> box (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

/** Strokes a rounded outline inside the area: moved in by half a pixel so a one-pixel line
    covers whole pixels. */
inline void outline (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float corner,
                     float line)
{
    g.setColour (colour);
    g.drawRoundedRectangle (area.reduced (0.5f), corner, line);
}

inline juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
} // namespace mirelo::lookandfeel
