#pragma once

#include "design/tokens/MetricParser.h"
#include "design/tokens/TokenTable.h"

#include <juce_graphics/juce_graphics.h>

#include <string_view>
#include <vector>

namespace corvane::tokens
{
/** One box shadow, in written order within its list. */
struct Shadow
{
    bool inset = false;
    float x = 0.0f;
    float y = 0.0f;
    float blur = 0.0f; ///< never negative
    float spread = 0.0f;
    juce::Colour colour;
};

/** Parses a resolved shadow list ("none" is empty). Throws std::runtime_error. */
std::vector<Shadow> parseShadowText (std::string_view text, const MetricContext& context);

/** Resolves a token in the current theme and parses it. Throws std::runtime_error. */
std::vector<Shadow> parseShadows (std::string_view name, const MetricContext& context, Layer layer);

/** Like parseShadows, but reports a failure once and returns an empty list. Results for the
    default context are cached per thread, theme and layer. */
std::vector<Shadow> shadows (std::string_view name, const MetricContext& context, Layer layer);
} // namespace corvane::tokens
