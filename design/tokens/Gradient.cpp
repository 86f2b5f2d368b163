/*
 * Builds a GradientRecipe from a token's text. gradient() calls parseGradient, which resolves the
 * name for the current theme and layer and hands the text to parseGradientText to read the layers,
 * shape and stops. The parsing functions throw on text they can't use, and gradient() turns that
 * into a report and a grey recipe.
 */
#include "design/tokens/Gradient.h"

#include "design/tokens/ColourParser.h"
#include "design/tokens/FallbackReport.h"
#include "design/tokens/TextSplit.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenResolver.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace corvane::tokens
{
namespace
{
MetricContext withPercentBase (MetricContext context, float percentBase)
{
    context.percentBase = percentBase;
    return context;
}

// Needs at least one stop and one position entry per stop. Positions of none, none, 0.6, 0.4, none
// become 0, 0.3, 0.6, 0.6, 1: the second is halfway to 0.6 and the 0.4 is raised to 0.6.
void placeStops (std::vector<GradientStop>& stops, std::vector<std::optional<float>> positions)
{
    if (!positions.front())
        positions.front() = 0.0f;
    if (!positions.back())
        positions.back() = 1.0f;

    std::size_t previous = 0;
    stops[0].position = *positions[0];
    for (std::size_t j = 1; j < stops.size(); ++j)
    {
        if (!positions[j])
            continue;
        // Placed stops never move backwards; the unplaced run between two placed stops is spaced evenly.
        const float start = stops[previous].position;
        const float end = std::max (*positions[j], start);
        stops[j].position = end;
        for (auto k = previous + 1; k < j; ++k)
            stops[k].position = start + (end - start) * (float) (k - previous) / (float) (j - previous);
        previous = j;
    }
}

void parseRadialPosition (std::string_view item, const MetricContext& context, GradientRecipe& recipe)
{
    const auto words = splitTopLevel (item, ' ');
    if (words.size() == 1)
        return;
    if (words.size() == 4 && words[1] == "at")
    {
        // Percentages are fractions of 1 here, so "circle at 25% 75%" gives a centre of 0.25,
        // 0.75. "circle" alone keeps the 0.5, 0.5 set by the caller.
        const auto fractions = withPercentBase (context, 1.0f);
        recipe.centreX = parseMetric (words[2], fractions);
        recipe.centreY = parseMetric (words[3], fractions);
        return;
    }
    throw std::runtime_error ("Unsupported radial position");
}
} // namespace

GradientRecipe parseGradientText (std::string_view text, const MetricContext& context)
{
    const auto layers = splitTopLevel (text, ',');
    if (layers.empty())
        throw std::runtime_error ("Empty gradient");
    if (layers.size() > 2)
        throw std::runtime_error ("Unsupported gradient layers");

    GradientRecipe recipe;
    // The gradient comes first and an optional plain colour second; without one the base is
    // transparent.
    recipe.baseColour = layers.size() == 2 ? parseColour (layers[1]) : juce::Colour (0x00000000);

    const auto layer = layers[0];
    const auto open = layer.find ('(');
    if (open == std::string_view::npos || layer.back() != ')')
        throw std::runtime_error ("Invalid gradient recipe");
    const auto function = layer.substr (0, open);
    if (function != "linear-gradient" && function != "radial-gradient")
        throw std::runtime_error ("Unsupported gradient kind");

    auto items = splitTopLevel (layer.substr (open + 1, layer.size() - open - 2), ',');
    std::size_t firstStop = 0;
    if (function == "linear-gradient")
    {
        recipe.kind = 0;
        recipe.angle = 180.0f;
        // A first item without "deg" is taken as the first colour stop, and the angle stays 180.
        if (!items.empty() && items[0].size() >= 3 && items[0].find ("deg") != std::string_view::npos)
        {
            recipe.angle = parseMetric (items[0], context);
            firstStop = 1;
        }
    }
    else
    {
        recipe.kind = 1;
        recipe.centreX = recipe.centreY = 0.5f;
        if (!items.empty() && items[0].size() >= 6 && items[0].substr (0, 6) == "circle")
        {
            parseRadialPosition (items[0], context, recipe);
            firstStop = 1;
        }
    }

    // Stop positions use a percent base of 1, so 40% is 0.4, whatever base the caller's context
    // has for the angle.
    std::vector<std::optional<float>> positions;
    for (auto i = firstStop; i < items.size(); ++i)
    {
        const auto words = splitTopLevel (items[i], ' ');
        if (words.empty() || words.size() > 2)
            throw std::runtime_error ("Invalid gradient stop");
        recipe.stops.push_back ({ 0.0f, parseColour (words[0]) });
        positions.push_back (
            words.size() == 2 ? std::optional<float> (parseMetric (words[1], withPercentBase (context, 1.0f)))
                              : std::nullopt);
    }
    // Checked before placeStops, which reads the first and last entries without testing for an
    // empty list.
    if (recipe.stops.size() < 2)
        throw std::runtime_error ("Gradient needs two stops");
    placeStops (recipe.stops, std::move (positions));
    return recipe;
}

GradientRecipe parseGradient (std::string_view name, const MetricContext& context, Layer layer)
{
    return parseGradientText (resolveValue ({ currentTheme(), layer }, name), context);
}

GradientRecipe gradient (std::string_view name, const MetricContext& context, Layer layer)
{
    try
    {
        return parseGradient (name, context, layer);
    }
    catch (const std::exception& error)
    {
        reportFallback (name, error.what());
        GradientRecipe fallback;
        // Two equal stops give a flat opaque grey and keep the rule of at least two stops. The
        // shape fields stay at GradientRecipe's own initial values.
        fallback.stops = { { 0.0f, juce::Colour (0xff808080) }, { 1.0f, juce::Colour (0xff808080) } };
        fallback.baseColour = juce::Colour (0x00000000);
        return fallback;
    }
}
} // namespace corvane::tokens
