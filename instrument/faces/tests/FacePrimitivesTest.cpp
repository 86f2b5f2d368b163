/*
 * Paints the shared face drawing helpers into small transparent images and checks chosen pixels,
 * so that alpha 0 means nothing was drawn there. Pictures are saved before the checks, which
 * leaves them to look at when a check fails. Expected colours are read under a theme scope of
 * their own.
 */
#include "instrument/faces/FacePrimitives.h"

#include "design/tokens/Tokens.h"
#include "instrument/faces/tests/FaceArtifacts.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::perk
{
namespace
{
namespace testing = corvane::testing;

// Indexed directly by the theme, so a further theme needs an entry here too.
const juce::uint32 wellColours[] = { 0xFF3D472Fu, 0xFF29392Au, 0xFF303D2Bu }; // by theme index

juce::Image painted (tokens::Theme theme, int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    // Holds for the painting only; callers scope the theme again before they read faceColour().
    const testing::ScopedTheme scoped (theme);
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

TEST (FacePrimitives, ControlWellFollowsTheTheme)
{
    for (auto theme : testing::allThemes)
        for (bool active : { false, true })
        {
            const auto image = painted (theme, 60, 30,
                                        [=] (juce::Graphics& g) {
                                            paintControl (g, { 60, 30 }, active);
                                        });
            faces::testing::saveArtifact (image, juce::String ("control-well-") + (active ? "active-" : "") +
                                                     juce::String (theme));
            const testing::ScopedTheme scoped (theme);
            const auto fill = active ? juce::Colour (wellColours[theme]) : faceColour ("--surface");
            EXPECT_TRUE (testing::pixelMatches (image, 30, 15, fill))
                << "theme " << theme << " active " << active;
            // Checked on the inactive pass too: the colour depends on the theme, not on a
            // control's state.
            EXPECT_EQ (activeWellColour(), juce::Colour (wellColours[theme])) << "theme " << theme;
        }
}

TEST (FacePrimitives, PowerGlyphIsOpenAtTheTop)
{
    constexpr int size = 40;
    const auto image = painted (0, size, size,
                                [] (juce::Graphics& g) {
                                    drawPowerGlyph (g, { (float) size, (float) size }, 0xFFFF0000u, 3.0f);
                                });
    faces::testing::saveArtifact (image, "power-glyph");
    // For size 40: r = 13.6, cx = 20 and cy = 21.632, the ring sitting slightly below the middle.
    const auto r = 0.34f * size, cx = size / 2.0f, cy = size / 2.0f + 0.12f * r;
    // Angles are in radians, clockwise from the top: 0.35 reads pixel (25, 9).
    const auto alphaAt = [&] (float angle)
    {
        return image
            .getPixelAt (juce::roundToInt (cx + r * std::sin (angle)),
                         juce::roundToInt (cy - r * std::cos (angle)))
            .getAlpha();
    };
    // Inside the gap, clear of the stem; round the ring and on the stem, drawn.
    EXPECT_EQ (alphaAt (0.35f), 0);
    EXPECT_EQ (alphaAt (-0.35f), 0);
    for (float angle : { 1.0f, 1.5708f, 3.1416f, -1.5708f, -1.0f })
        EXPECT_GT (alphaAt (angle), 100) << angle;
    // The stem at y = 4, above the ring's top at about 8; the next check, at y = 27, finds the
    // ring's inside empty.
    EXPECT_GT (image.getPixelAt ((int) cx, juce::roundToInt (size / 2.0f - 1.2f * r)).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt ((int) cx, juce::roundToInt (size / 2.0f + 0.5f * r)).getAlpha(), 0);
}

TEST (FacePrimitives, FaceFontIsTheUiFontWithoutUnderline)
{
    const auto regular = faceFont (11.3f, false), medium = faceFont (11.3f, true);
    EXPECT_FLOAT_EQ (regular.getHeight(), 11.3f);
    EXPECT_FALSE (regular.isUnderlined());
    EXPECT_FALSE (medium.isUnderlined());
}
} // namespace
} // namespace corvane::perk
