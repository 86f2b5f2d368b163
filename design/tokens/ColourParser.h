#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string_view>

namespace corvane::tokens
{
/** Parses "transparent", #rgb, #rgba, #rrggbb, #rrggbbaa (alpha last), rgb() and rgba() whose
    arguments are metric expressions (percentages of 255 for channels, of 1 for alpha).
    Throws std::runtime_error with the colour error texts. */
juce::Colour parseColour (std::string_view text);
} // namespace corvane::tokens
