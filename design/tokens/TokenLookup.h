#pragma once

#include "design/tokens/MetricParser.h"
#include "design/tokens/TokenTable.h"

#include <juce_graphics/juce_graphics.h>

#include <string_view>

namespace corvane::tokens
{
/** The colour of a token in the current theme ("surface" and "--surface" both work). Cached
    per thread under the name text as passed. Never throws: a failure is reported once and
    gives opaque grey ff808080. Any thread. */
juce::Colour colour (std::string_view name, Layer layer);

/** A token's number in the current theme for the given context. Not cached. Never throws: a
    failure is reported once and gives 0. Any thread. */
float metric (std::string_view name, const MetricContext& context, Layer layer);
} // namespace corvane::tokens
