#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mirelo
{
/** Draws the brand mark for the current theme, centred in the area with its aspect ratio kept;
    nothing for an empty area. The two variants are built on first use and kept until exit.
    darkVariant takes the mark for dark backgrounds in every theme (over artwork). */
void drawBrandMark (juce::Graphics& g, juce::Rectangle<float> area, bool darkVariant = false);

/** The mark for dark backgrounds: the embedded mark with the stops of its "darkGradient"
    lightened; none when the embedded text does not parse. */
std::unique_ptr<juce::Drawable> makeDarkBrandMark();

/** Whether drawBrandMark has built its two variants yet. */
bool brandMarksCreated();
} // namespace mirelo
