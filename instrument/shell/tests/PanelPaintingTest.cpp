/*
 * Paints panels and bodies into small images and compares single pixels with the design tokens or
 * with the kit's own surface. Theme 1 is checked apart from the others, because it has a flat
 * panel fill and the kit's body surface where they have gradients. Expected colours are looked up
 * while the theme under test is set, so the lookups must stay inside the scope of its ScopedTheme.
 */
#include "instrument/shell/PanelPainting.h"

#include "design/kit/StyleContext.h"
#include "design/kit/Surfaces.h"
#include "design/tokens/Tokens.h"
#include "testing/GuiTestSupport.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::shell
{
namespace
{
using corvane::testing::allThemes;
using corvane::testing::pixelMatches;
using corvane::testing::ScopedTheme;

// Starts from a transparent image, so what paint leaves out stays transparent.
juce::Image painted (const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, 200, 120, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Asks for the theme at each call, so it has to be called while the tested theme is set.
tokens::Layer layer()
{
    return kit::themeIsDorvik() ? 1 : 0;
}

TEST (PanelPainting, APanelFillsWithThePanelColourAndEdgesOnlyWhenBordered)
{
    const juce::Rectangle<float> area (20.0f, 20.0f, 160.0f, 80.0f);
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        const auto plain = painted ([&] (juce::Graphics& g) { paintPanel (g, area, true, false); });
        const auto framed = painted ([&] (juce::Graphics& g) { paintPanel (g, area, true, true); });
        if (theme == 1)
            EXPECT_TRUE (pixelMatches (plain, 100, 60, tokens::colour ("--panel", 0)));
        else
        {
            // The soft-surface gradient runs through the centre at its halfway colour.
            const auto recipe = tokens::gradient ("--dorvik-soft-surface", {}, 0);
            // Fatal, because front and back need stops to read.
            ASSERT_GE (recipe.stops.size(), 2u);
            juce::ColourGradient expected (recipe.stops.front().colour, 0.0f, 0.0f,
                                           recipe.stops.back().colour, 1.0f, 0.0f, false);
            // The stops between the ends are added too, as they can shift the colour halfway
            // along.
            for (const auto& stop : recipe.stops)
                expected.addColour (juce::jlimit (0.0, 1.0, (double) stop.position), stop.colour);
            EXPECT_TRUE (pixelMatches (plain, 100, 60, expected.getColourAtPosition (0.5), 4))
                << "theme " << theme;
        }
        // The left edge's middle: the edge line only on the framed panel.
        EXPECT_TRUE (pixelMatches (framed, 20, 60, tokens::colour ("--edge-panel", layer()), 12))
            << "theme " << theme;
        // A tighter tolerance than above: the plain panel fails only if its edge pixel nearly
        // equals the line colour.
        EXPECT_FALSE (pixelMatches (plain, 20, 60, tokens::colour ("--edge-panel", layer()), 2))
            << "theme " << theme;
        // The border must leave the fill alone, so both centres match exactly.
        EXPECT_EQ (plain.getPixelAt (100, 60), framed.getPixelAt (100, 60)) << "theme " << theme;
    }
}

TEST (PanelPainting, TheBodyIsTheKitSurfaceInTheDarkThemeAndAVerticalGradientElsewhere)
{
    const juce::Rectangle<float> area (20.0f, 20.0f, 160.0f, 80.0f);
    {
        ScopedTheme scoped (1);
        const auto body = painted ([&] (juce::Graphics& g) { paintBody (g, area, 8.0f); });
        const auto surface =
            painted ([&] (juce::Graphics& g) { kit::paintSurfaceRecipe (g, area, 8.0f, false, false); });
        // The centre, a point near the left edge and one near the bottom, so that edge shading is
        // compared as well as the fill.
        for (auto [x, y] : { std::pair { 100, 60 }, std::pair { 22, 60 }, std::pair { 100, 98 } })
            EXPECT_EQ (body.getPixelAt (x, y), surface.getPixelAt (x, y)) << x << ", " << y;
    }
    auto& log = corvane::testing::LogCapture::instance();
    // The log is shared, so older lines are dropped; the count below covers both themes of this
    // loop.
    log.clear();
    for (auto theme : { 0, 2 })
    {
        ScopedTheme scoped (theme);
        const auto body = painted ([&] (juce::Graphics& g) { paintBody (g, area, 8.0f); });
        // Sampled one pixel below the top, where the gradient has already moved on a little, hence
        // the wide tolerance.
        EXPECT_TRUE (pixelMatches (body, 100, 21, tokens::colour ("--face-body-top", 1), 24))
            << "theme " << theme;
        EXPECT_TRUE (pixelMatches (body, 100, 98, tokens::colour ("--face-body-bottom", 1), 24))
            << "theme " << theme;
    }
    // Its bevel colour is read as a colour: nothing falls back.
    EXPECT_EQ (log.countStartingWith ("token fallback: "), 0) << log.lines().joinIntoString ("\n");
}
} // namespace
} // namespace corvane::shell
