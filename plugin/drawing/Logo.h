#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::shell
{
/** Draws the 614 × 164 wordmark centred in area, proportions kept: the dark variant in dark
    themes. Nothing for an empty area or artwork that did not parse. Message thread. */
void paintLogo (juce::Graphics& g, juce::Rectangle<float> area);
} // namespace corvane::shell
