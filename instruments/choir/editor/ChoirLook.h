#pragma once

#include "instrument/faces/PerkLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::choir
{
/** The choir's token radii are drawn at this scale. */
constexpr float choirScale = 0.62f;

/** The fill of an active choir well: #1A334B on the dark themes, #CEDDD4 on the light one. */
juce::Colour activeWellFill();

/** A choir control well over area: "--surface" edged in "--edge-control", or the active fill edged
    in "--value-arc". A negative radius takes "--r-sm" at the choir's scale. */
void paintControlWell (juce::Graphics& g, juce::Rectangle<float> area, bool active, float radius = -1.0f);

/** The look the choir face sets on its children: knobs as a value arc around a shaded dome (the
    slider's "domeRatio", 0.75 when absent), combo boxes bare (text and chevron, the box's "bare"
    property) or in a control well, toggles as power glyphs, and no button texts: the face paints
    them. Colours come from the current theme at paint time. Message thread. */
class ChoirLook : public perk::PerkLook
{
public:
    ChoirLook()
        : perk::PerkLook (0.75)
    {
    }

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                           bool down) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonWidth, int buttonHeight, juce::ComboBox& box) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider& slider) override;
};
} // namespace corvane::choir
