/*
 * Joins the current theme, the resolver and the value parsers into lookups that replace a failure
 * with a fixed value.
 */
#include "design/tokens/TokenLookup.h"

#include "design/tokens/ColourParser.h"
#include "design/tokens/FallbackReport.h"
#include "design/tokens/Theme.h"
#include "design/tokens/ThreadCache.h"
#include "design/tokens/TokenResolver.h"

namespace corvane::tokens
{
juce::Colour colour (std::string_view name, Layer layer)
{
    static thread_local ThreadCache<juce::Colour> cache;
    // One read serves the whole call, so a colour cannot be stored under a theme it was not
    // resolved in.
    const auto theme = currentTheme();
    if (auto* hit = cache.find (theme, layer, name))
        return *hit;

    try
    {
        const auto parsed = parseColour (resolveValue ({ theme, layer }, name));
        cache.store (theme, layer, name, parsed);
        return parsed;
    }
    catch (const std::exception& error)
    {
        // The grey is not cached, so each later call tries the token again.
        reportFallback (name, error.what());
        return juce::Colour (0xff808080);
    }
}

float metric (std::string_view name, const MetricContext& context, Layer layer)
{
    try
    {
        // The result depends on the context, for which ThreadCache has no key.
        return parseMetric (resolveValue ({ currentTheme(), layer }, name), context);
    }
    catch (const std::exception& error)
    {
        reportFallback (name, error.what());
        return 0.0f;
    }
}
} // namespace corvane::tokens
