#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace corvane::perk
{
/** Token lengths of the drawn faces are designed at this scale. */
constexpr float designScale = 0.68f;

/** The plug-in UI font ("plugin-ui-medium-font" when medium) at height, never underlined. */
juce::Font faceFont (float height, bool medium);

/** Text in area without ellipsis; colour ARGB 0 means the theme's "--text". A kerning above 0 adds
    that extra factor between letters. */
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float fontHeight,
                juce::Justification justification, bool medium, juce::uint32 argb, float kerning = 0.0f);

/** An open chevron; direction 0 points down, 1 left, any other value right. */
void drawChevron (juce::Graphics& g, juce::Point<float> centre, float size, int direction, juce::uint32 argb,
                  float thickness);

/** A face panel with its soft shadows: flat "--panel" in the dark theme, else the soft surface
    gradient. A negative radius takes the token radius. Shadows come from the module's cache. */
void paintPanel (juce::Graphics& g, juce::Rectangle<float> area, bool withEdge, float radius);

/** The look's keyboard-focus outline: a 1.5-wide "--value-arc" rounded rectangle inset by 1,
    drawn only while control or one of its children has the focus. A negative radius takes the
    token radius. */
void drawFocusOutline (juce::Graphics& g, const juce::Component& control, float radius);

/** A token colour in the current theme, looked up in the drawn faces' layer. */
juce::Colour faceColour (std::string_view name);

/** A token metric in the default context, in the drawn faces' layer. */
float faceMetric (std::string_view name);

/** The circular arc about centre from angle to angle (radians clockwise from twelve o'clock),
    stroked thickness wide with curved joints and rounded ends. */
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                float thickness, juce::Colour colour);
} // namespace corvane::perk
