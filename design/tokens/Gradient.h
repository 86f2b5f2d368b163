#pragma once

#include "design/tokens/MetricParser.h"
#include "design/tokens/TokenTable.h"

#include <juce_graphics/juce_graphics.h>

#include <string_view>
#include <vector>

namespace corvane::tokens
{
/** One colour stop; position is a fraction of the gradient line, normally 0..1. */
struct GradientStop
{
    float position = 0.0f;
    juce::Colour colour;
};

/** A parsed linear-gradient() or radial-gradient() with an optional base colour layer. */
struct GradientRecipe
{
    std::int32_t kind = 0; ///< 0 linear, 1 radial
    float angle = 0.0f;    ///< degrees, CSS convention; 180 when a linear gradient gives none
    float centreX = 0.0f;  ///< fraction of the box; 0.5 by default for radial
    float centreY = 0.0f;
    std::vector<GradientStop> stops;
    juce::Colour baseColour; ///< painted beneath; transparent unless a second layer names it
};

/** Parses a resolved gradient text. Throws std::runtime_error with the gradient error texts. */
GradientRecipe parseGradientText (std::string_view text, const MetricContext& context);

/** Resolves a token in the current theme and parses it. Throws std::runtime_error. */
GradientRecipe parseGradient (std::string_view name, const MetricContext& context, Layer layer);

/** Like parseGradient, but reports a failure once and returns two grey stops. Not cached. */
GradientRecipe gradient (std::string_view name, const MetricContext& context, Layer layer);
} // namespace corvane::tokens
