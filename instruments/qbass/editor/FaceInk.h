#pragma once

#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"

#include <juce_core/juce_core.h>

#include <string_view>

/** The token lookups every qBass painter shares: the plug-in layer outside the dark theme. */
namespace corvane::qbass::ink
{
inline tokens::Layer layer()
{
    return kit::themeIsDorvik() ? 1 : 0;
}

inline juce::Colour token (std::string_view name)
{
    return tokens::colour (name, layer());
}

inline float metric (std::string_view name)
{
    return tokens::metric (name, {}, layer());
}

/** A theme member's array of entries; empty when the member is missing or not an array. */
inline const juce::Array<juce::var>& entries (const juce::var& theme, const char* member)
{
    static const juce::Array<juce::var> none;
    const auto* list = theme[member].getArray();
    return list != nullptr ? *list : none;
}
} // namespace corvane::qbass::ink
