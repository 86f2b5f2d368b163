#pragma once

#include "instrument/faces/PerkLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::eq
{
/** The EQ face's look for its child controls: the percussion look's knobs and focus-only text
    buttons, a pill-shaped type selector, slide switches for toggles with the "pill" property and
    power glyphs for the others. Colours come from the current theme at paint time. Message thread. */
class EqLook : public perk::PerkLook
{
public:
    EqLook();

    void drawComboBox (juce::Graphics& g, int width, int height, bool down, int buttonX, int buttonY,
                       int buttonWidth, int buttonHeight, juce::ComboBox& box) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                           bool down) override;

    /** A button face: the selected box when on, else "--surface" with an "--edge-control" outline. */
    static void paintPill (juce::Graphics& g, juce::Rectangle<float> box, bool on);
};

/** The token corner of the face's boxes, in design units. */
float cornerRadius();

/** The accent box of an active pill or row: strong fill and accent outline in the dark themes,
    the accent alone in the light one. */
void paintSelectedBox (juce::Graphics& g, juce::Rectangle<float> box);

/** A slide switch filling the box, its disc on the right when on. */
void drawSwitch (juce::Graphics& g, juce::Rectangle<float> box, bool on);

/** The small response icon of a band type (0 Bell to 5 Notch; any other draws the Bell). */
void drawTypeIcon (juce::Graphics& g, int type, juce::Rectangle<float> box, juce::Colour colour);

/** The sidebar glyph of preset category index (0 "Clean" to 7 "User"). */
void paintCategoryGlyph (juce::Graphics& g, int index, juce::Rectangle<float> box, juce::Colour colour);

/** Readout text: with decimals above 0 less trailing zeros and point ("2.50" → "2.5", "3.0" →
    "3"); with 0 the default number format. */
juce::String formatValue (double value, int decimals);

/** Below 1000 Hz the rounded hertz ("1000 Hz" for 999.6), else kilohertz with one decimal at
    most ("1 kHz", "12.5 kHz"). */
juce::String frequencyReadout (double hz);
} // namespace corvane::eq
