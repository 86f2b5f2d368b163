/*
 * Looks up theme-dependent colours in the token tables on each call and keeps none here, so
 * callers get the current theme's values.
 */
#include "design/kit/KitColours.h"

#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <cmath>

namespace corvane::kit
{
SelectionColours selectionColours()
{
    if (tokens::currentTheme() == 0)
        return { accentInk(), accentInk(), tokens::colour ("--selected-text", 1), false };
    return { tokens::colour ("--selected-strong-bg", 0), accentInk(),
             tokens::colour ("--selected-strong-ink", 0), true };
}

juce::Colour accentInk()
{
    if (tokens::currentTheme() == 1)
        return tokens::colour ("--teal-light", 0);
    return tokens::colour ("--teal-bright", 1);
}

juce::Colour scaleBrightness (juce::Colour colour, float factor)
{
    // The clamp has to come before the narrowing cast: 200 at factor 1.5 gives 300, which becomes
    // 255 instead of wrapping round to 44.
    auto scale = [factor] (juce::uint8 channel)
    { return (juce::uint8) juce::jlimit (0L, 255L, std::lround ((float) channel * factor)); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()),
                         colour.getAlpha());
}
} // namespace corvane::kit
