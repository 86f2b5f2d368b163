/*
 * Turns a shadow token into a list of Shadow values. The resolved text is split at top-level
 * commas into shadows, and each shadow at top-level spaces into words, which go to the colour or
 * the metric parser. parseShadows() lets errors through, while shadows() adds a per-thread cache
 * and turns errors into an empty list.
 */
#include "design/tokens/Shadows.h"

#include "design/tokens/ColourParser.h"
#include "design/tokens/FallbackReport.h"
#include "design/tokens/TextSplit.h"
#include "design/tokens/Theme.h"
#include "design/tokens/ThreadCache.h"
#include "design/tokens/TokenResolver.h"

#include <optional>
#include <stdexcept>

namespace corvane::tokens
{
namespace
{
// The rgb prefix covers rgba as well. Any other colour name, such as red, goes to parseMetric()
// and throws.
bool isColourWord (std::string_view word)
{
    return word.substr (0, 1) == "#" || word.substr (0, 3) == "rgb" || word == "transparent";
}

Shadow parseOneShadow (std::string_view piece, const MetricContext& context)
{
    Shadow shadow;
    std::optional<juce::Colour> colour;
    std::vector<float> numbers;
    // Only spaces outside parentheses split, so calc(1px + 2px) stays one word.
    for (auto word : splitTopLevel (piece, ' '))
    {
        if (word == "inset")
        {
            shadow.inset = true;
        }
        else if (isColourWord (word))
        {
            if (colour)
                throw std::runtime_error ("Duplicate shadow colour");
            colour = parseColour (word);
        }
        else
        {
            numbers.push_back (parseMetric (word, context));
        }
    }
    // Only the numbers depend on order; inset and the colour may stand anywhere. "0 2px 8px #000"
    // gives x 0, y 2, blur 8 and spread 0.
    if (numbers.size() < 2 || numbers.size() > 4 || !colour)
        throw std::runtime_error ("Incomplete shadow recipe");

    shadow.x = numbers[0];
    shadow.y = numbers[1];
    shadow.blur = numbers.size() > 2 ? numbers[2] : 0.0f;
    shadow.spread = numbers.size() > 3 ? numbers[3] : 0.0f;
    if (shadow.blur < 0.0f)
        throw std::runtime_error ("Negative shadow blur");
    shadow.colour = *colour;
    return shadow;
}
} // namespace

std::vector<Shadow> parseShadowText (std::string_view rawText, const MetricContext& context)
{
    const auto text = trimBlanks (rawText);
    std::vector<Shadow> list;
    if (text == "none")
        return list;
    for (auto piece : splitTopLevel (text, ','))
        list.push_back (parseOneShadow (piece, context));
    return list;
}

std::vector<Shadow> parseShadows (std::string_view name, const MetricContext& context, Layer layer)
{
    return parseShadowText (resolveValue ({ currentTheme(), layer }, name), context);
}

std::vector<Shadow> shadows (std::string_view name, const MetricContext& context, Layer layer)
{
    static thread_local ThreadCache<std::vector<Shadow>> cache;
    // The cache key has no context in it, so a result for any other context must not be stored.
    const bool cacheable = context == MetricContext {};
    // Read once, so that lookup, resolving and storing agree even if the theme changes meanwhile.
    const auto theme = currentTheme();

    if (cacheable)
        if (auto* hit = cache.find (theme, layer, name))
            return *hit;

    try
    {
        auto list = parseShadowText (resolveValue ({ theme, layer }, name), context);
        if (cacheable)
            cache.store (theme, layer, name, list);
        return list;
    }
    catch (const std::exception& error)
    {
        // A failure is not stored, so the next call resolves the token again.
        reportFallback (name, error.what());
        return {};
    }
}
} // namespace corvane::tokens
