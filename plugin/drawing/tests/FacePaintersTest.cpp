/*
 * Checks the painters for labels, chevrons, panels, the logo, the focus outline and the rotary
 * knob by drawing them into transparent off-screen images. paintIn switches the module's theme and
 * leaves it switched, so expected colours and sizes can be read from the tokens right after a
 * paint; the fixture restores the theme at the end of each test. Because the images start
 * transparent, alpha alone tells whether something was painted at a pixel. The focus and hover
 * tests need a control with a real window and a running message loop, so they check the idle look
 * first and then bring the control into the wanted state.
 */
#include "plugin/drawing/FacePainters.h"
#include "design/tokens/Tokens.h"
#include "plugin/drawing/ChoirKnob.h"
#include "plugin/drawing/Logo.h"
#include "plugin/drawing/ShadowCache.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

#include <cmath>
#include <functional>

namespace corvane::drawing
{
namespace
{
using namespace testing;

// The tests below expect theme 0 to have dark logo lettering and 1 and 2 light lettering, while 1
// alone has the flat panel.
constexpr tokens::Theme themes[] = { 0, 1, 2 };

juce::Image paintIn (tokens::Theme theme, int width, int height,
                     const std::function<void (juce::Graphics&)>& paint)
{
    // The theme stays set after the return. Callers that read tokens afterwards depend on this, or
    // set the same theme again.
    tokens::setTheme (theme);
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

juce::String themeName (tokens::Theme theme)
{
    // The id becomes part of the artifact name, so the pictures of different themes do not replace
    // each other.
    return juce::String (tokens::themeId (theme));
}

/** The most opaque pixel: the colour a stroke or glyph shows at its core. */
juce::Colour coreColour (const juce::Image& image)
{
    // Starts from transparent black, which is also the result when nothing was painted; blank
    // relies on that. Among equally opaque pixels the first one in row order wins, because only a
    // larger alpha replaces it.
    juce::Colour best (0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

bool blank (const juce::Image& image)
{
    return coreColour (image).getAlpha() == 0;
}

/** Largest channel difference over the overlap of a and b placed at offset in b. */
int largestDifference (const juce::Image& a, const juce::Image& b, juce::Point<int> offset)
{
    // Visits each pixel of b and expects transparent black where a does not reach, so stray paint
    // around the copy counts as a difference too. With offset 0, 100, pixel 10, 100 of b is
    // compared with 10, 0 of a, and pixel 10, 99 must be empty. Parts of a that fall outside b are
    // not compared.
    int largest = 0;
    for (int y = 0; y < b.getHeight(); ++y)
        for (int x = 0; x < b.getWidth(); ++x)
        {
            const auto inA =
                juce::Rectangle<int> (a.getWidth(), a.getHeight()).contains (x - offset.x, y - offset.y);
            const auto expected = inA ? a.getPixelAt (x - offset.x, y - offset.y) : juce::Colour (0);
            const auto actual = b.getPixelAt (x, y);
            for (auto [p, q] : { std::pair { expected.getRed(), actual.getRed() },
                                 std::pair { expected.getGreen(), actual.getGreen() },
                                 std::pair { expected.getBlue(), actual.getBlue() },
                                 std::pair { expected.getAlpha(), actual.getAlpha() } })
                largest = std::max (largest, std::abs ((int) p - (int) q));
        }
    return largest;
}

// The guard is a member, so the theme is also restored when an ASSERT leaves a test early.
class FacePaintersTest : public ::testing::Test
{
protected:
    ThemeGuard restoreTheme;
};

TEST_F (FacePaintersTest, LabelColourZeroMeansTheThemeTextAndAnyOtherIsKept)
{
    struct Case
    {
        const char* what;
        juce::uint32 argb;
        // A function rather than a colour: the table is built before the loop sets a theme, so the
        // token has to be looked up after the paint.
        std::function<juce::Colour()> expected; // null: nothing visible
    };
    // Only the exact value 0 stands for the theme's text colour. 0x00ffffff is just as invisible
    // but not zero, so it is kept and nothing shows.
    const Case cases[] = {
        { "ARGB 0 takes --text", 0u, [] { return perk::faceColour ("--text"); } },
        { "opaque red is kept", 0xffff0000u, [] { return juce::Colour (0xffff0000u); } },
        { "transparent white stays transparent", 0x00ffffffu, nullptr },
    };
    for (const auto theme : themes)
        for (const auto& c : cases)
        {
            const auto image = paintIn (theme, 160, 60,
                                        [&] (juce::Graphics& g) {
                                            perk::drawLabel (g, "MW", { 0, 0, 160, 60 }, 48.0f,
                                                             juce::Justification::centred, true, c.argb);
                                        });
            saveArtifact (image,
                          "face-label-" + themeName (theme) + "-" + juce::String::toHexString ((int) c.argb));
            // The most opaque pixel lies inside a letter stroke, where the edge smoothing has not
            // thinned the colour, so a tolerance of 2 is enough.
            if (c.expected)
                EXPECT_TRUE (near (coreColour (image), c.expected(), 2)) << c.what << " in theme " << theme;
            else
                EXPECT_TRUE (blank (image)) << c.what << " in theme " << theme;
        }
}

TEST_F (FacePaintersTest, ChevronsPointTheirWay)
{
    // Centre (20, 20), size 24: the vertex lies 6 from the centre, the open side 6 the other way.
    struct Case
    {
        int direction;
        juce::Point<int> vertex, openSide;
    };
    // Each case needs ink at the vertex and none at the mirrored point between the arms, so a
    // chevron pointing the opposite way fails both checks.
    const Case cases[] = {
        { 0, { 20, 26 }, { 20, 14 } }, // down
        { 1, { 14, 20 }, { 26, 20 } }, // left
        { 2, { 26, 20 }, { 14, 20 } }, // right
        { 3, { 26, 20 }, { 14, 20 } }, // any other value: right
    };
    for (const auto theme : themes)
        for (const auto& c : cases)
        {
            const auto image =
                paintIn (theme, 40, 40,
                         [&] (juce::Graphics& g) {
                             perk::drawChevron (g, { 20.0f, 20.0f }, 24.0f, c.direction, 0xff102030u, 2.0f);
                         });
            EXPECT_GT (image.getPixelAt (c.vertex.x, c.vertex.y).getAlpha(), 200)
                << "direction " << c.direction;
            EXPECT_EQ (image.getPixelAt (c.openSide.x, c.openSide.y).getAlpha(), 0)
                << "direction " << c.direction;
        }
}

TEST_F (FacePaintersTest, PanelRadiusNegativeTakesTheTokenAndZeroIsSquare)
{
    // The margin of 20 pixels leaves room in the 160 by 100 image for the shadow around the panel.
    const juce::Rectangle<float> area (20, 20, 120, 60);
    for (const auto theme : themes)
    {
        const auto paint = [&] (float radius) {
            return paintIn (theme, 160, 100,
                            [&] (juce::Graphics& g) { perk::paintPanel (g, area, true, radius); });
        };
        const auto token = paint (-1.0f);
        const auto square = paint (0.0f);
        tokens::setTheme (theme);
        // The token value is in design units, so it is multiplied by designScale to get the radius
        // that paintPanel takes. Passing the result explicitly must give the same picture as -1,
        // pixel for pixel.
        const auto tokenRadius = perk::faceMetric ("--r-sm") * perk::designScale;
        // With a smaller radius the corner pixel could stay mostly covered, and the alpha check at
        // 20, 20 could no longer tell round from square.
        ASSERT_GE (tokenRadius, 2.0f) << "the corner test needs a visible token radius";
        saveArtifact (token, "face-panel-" + themeName (theme));

        EXPECT_EQ (largestDifference (paint (tokenRadius), token, {}), 0) << "theme " << theme;
        EXPECT_EQ (square.getPixelAt (20, 20).getAlpha(), 255) << "theme " << theme;
        // Only the shadow, at most its token alpha, shows outside a rounded corner.
        EXPECT_LT (token.getPixelAt (20, 20).getAlpha(), 128) << "theme " << theme;
        // The point 80, 50 is the middle of the panel, where the radius must make no difference.
        EXPECT_EQ (token.getPixelAt (80, 50), square.getPixelAt (80, 50)) << "theme " << theme;
    }
}

TEST_F (FacePaintersTest, DarkThemePanelIsFlatAndDorvikThemesTakeTheGradient)
{
    for (const auto theme : themes)
    {
        const auto image = paintIn (theme, 100, 240,
                                    [&] (juce::Graphics& g) {
                                        perk::paintPanel (g, { 0, 0, 100, 240 }, false, 0.0f);
                                    });
        tokens::setTheme (theme);
        // Both samples lie 6 pixels or less from an end of the 240 pixel height, about 2.5 percent
        // into the gradient, so they come close to the first and last stops but not exactly onto
        // them. The tolerance of 6 covers the rest.
        const auto top = image.getPixelAt (50, 6), bottom = image.getPixelAt (50, 234);
        if (theme == 1)
        {
            EXPECT_TRUE (near (top, perk::faceColour ("--panel"), 2));
            EXPECT_TRUE (near (bottom, perk::faceColour ("--panel"), 2));
            continue;
        }
        // The soft surface is translucent, so the panel shows it over its own shadow.
        const auto recipe = tokens::gradient ("--dorvik-soft-surface", {}, 1);
        const auto shadows = tokens::shadows ("--shadow-soft", {}, 1);
        // These checks protect the calls to front and back below, and make sure that a single
        // shadow colour is enough to work out the expected result. If the two stops were equal, a
        // flat fill would pass as a gradient.
        ASSERT_GE (recipe.stops.size(), 2u);
        ASSERT_EQ (shadows.size(), 1u);
        ASSERT_NE (recipe.stops.front().colour, recipe.stops.back().colour);
        // overlaidWith puts its argument on top, so this gives the translucent surface colour as
        // seen over the shadow.
        const auto over = [&] (juce::Colour c) { return shadows.front().colour.overlaidWith (c); };
        EXPECT_TRUE (near (top, over (recipe.stops.front().colour), 6)) << "theme " << theme;
        EXPECT_TRUE (near (bottom, over (recipe.stops.back().colour), 6)) << "theme " << theme;
    }
}

TEST_F (FacePaintersTest, RepeatedPanelsReuseTheCachedShadows)
{
    const auto paint = []
    {
        paintIn (2, 200, 120,
                 [] (juce::Graphics& g) {
                     perk::paintPanel (g, { 20, 20, 120, 60 }, true, -1.0f);
                 });
    };
    paint();
    // The cache is shared beyond this test and may already hold entries, so the sizes after the
    // first and second paint are compared with each other and not with fixed numbers. Requiring
    // more than 0 entries keeps an unused cache from passing.
    const auto rendered = shadowCache().entries.size();
    const auto bytes = shadowCache().bytes;
    EXPECT_GT (rendered, 0u);
    paint();
    EXPECT_EQ (shadowCache().entries.size(), rendered);
    EXPECT_EQ (shadowCache().bytes, bytes);
}

TEST_F (FacePaintersTest, LogoKeepsItsProportionsCentred)
{
    for (const auto theme : themes)
    {
        const auto reference = paintIn (theme, 307, 82,
                                        [] (juce::Graphics& g) {
                                            shell::paintLogo (g, { 0, 0, 307, 82 });
                                        });
        // Blank pictures would match each other in the comparisons below, so the test stops here
        // if nothing was drawn.
        ASSERT_FALSE (blank (reference)) << "the wordmark did not parse";
        saveArtifact (reference, "logo-" + themeName (theme));

        // Too tall: the height follows the width, centred vertically; too wide, the other way.
        const auto tall = paintIn (theme, 307, 282,
                                   [] (juce::Graphics& g) {
                                       shell::paintLogo (g, { 0, 0, 307, 282 });
                                   });
        const auto wide = paintIn (theme, 607, 82,
                                   [] (juce::Graphics& g) {
                                       shell::paintLogo (g, { 0, 0, 607, 82 });
                                   });
        // The logo keeps its 307 by 82 size in both larger areas. The spare height puts it (282 -
        // 82) / 2 = 100 down, and the spare width (607 - 307) / 2 = 150 across. The space around
        // it must stay empty as well.
        EXPECT_LE (largestDifference (reference, tall, { 0, 100 }), 1) << "theme " << theme;
        EXPECT_LE (largestDifference (reference, wide, { 150, 0 }), 1) << "theme " << theme;

        // An area without width must leave the image untouched, even though its height is 30.
        const auto empty = paintIn (theme, 100, 40,
                                    [] (juce::Graphics& g) {
                                        shell::paintLogo (g, { 10, 10, 0, 30 });
                                    });
        EXPECT_TRUE (blank (empty)) << "theme " << theme;
    }
}

TEST_F (FacePaintersTest, LogoSwapsToTheDarkVariantInDarkThemes)
{
    // The lettering occupies the right two thirds; its ink is dark on light themes and light on dark.
    const auto letteringBrightness = [] (tokens::Theme theme)
    {
        const auto image = paintIn (theme, 614, 164,
                                    [] (juce::Graphics& g) {
                                        shell::paintLogo (g, { 0, 0, 614, 164 });
                                    });
        // The clip starts at x = 200 of 614, just before the last two thirds, to keep the rest of
        // the logo out of the measurement. Brightness is the sum of three channels, from 0 to 765,
        // so the limits of 300 and 500 leave a clear gap between dark and light ink.
        return brightness (coreColour (image.getClippedImage ({ 200, 0, 414, 164 })));
    };
    EXPECT_LT (letteringBrightness (0), 300);
    EXPECT_GT (letteringBrightness (1), 500);
    EXPECT_EQ (letteringBrightness (2), letteringBrightness (1));
}

/** A control on the desktop, so that it can really hold the keyboard focus. */
struct FocusableButton : juce::TextButton
{
    FocusableButton()
    {
        setWantsKeyboardFocus (true);
        setBounds (40, 40, 80, 30);
        // Being on the desktop gives the button its own window peer, which focus needs in order to
        // ask for the keyboard.
        addToDesktop (0);
        setVisible (true);
    }

    bool focus()
    {
        // The window system grants focus asynchronously, so the request is repeated and the
        // message loop runs for 20 ms after each try. After 100 tries, about two seconds, it gives
        // up and returns false, which the caller must check.
        for (int attempt = 0; attempt < 100 && !hasKeyboardFocus (false); ++attempt)
        {
            if (auto* peer = getPeer())
                peer->grabFocus();
            grabKeyboardFocus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return hasKeyboardFocus (false);
    }
};

TEST_F (FacePaintersTest, FocusOutlineShowsOnlyWhileFocused)
{
    FocusableButton button;
    const auto paint = [&] (tokens::Theme theme) {
        return paintIn (theme, 80, 30,
                        [&] (juce::Graphics& g) { perk::drawFocusOutline (g, button, -1.0f); });
    };
    // This has to come before focus(), as nothing afterwards takes the focus away again.
    for (const auto theme : themes)
        EXPECT_TRUE (blank (paint (theme))) << "theme " << theme;

    ASSERT_TRUE (button.focus());
    for (const auto theme : themes)
    {
        const auto image = paint (theme);
        saveArtifact (image, "face-focus-" + themeName (theme));
        // The outline runs along y = 1 and leaves the middle empty.
        EXPECT_TRUE (near (image.getPixelAt (40, 1).withAlpha ((juce::uint8) 255),
                           perk::faceColour ("--value-arc"), 8))
            << "theme " << theme;
        // The colour check above replaces the alpha with 255 because near compares alpha too. The
        // real opacity is therefore checked here on its own.
        EXPECT_GT (image.getPixelAt (40, 1).getAlpha(), 150);
        EXPECT_EQ (image.getPixelAt (40, 15).getAlpha(), 0);
    }
}

/** A knob on the desktop, so that the pointer can really be over it. */
struct HoverableSlider : juce::Slider
{
    HoverableSlider()
    {
        // The size of 200 by 200 puts the centre at 100, 100, the position that hover() reports to
        // the window.
        setBounds (100, 100, 200, 200);
        addToDesktop (0);
        setVisible (true);
    }

    /** The display's pointer moved onto the knob and the move reported to its window (no window
        manager forwards it here). */
    bool hover()
    {
        // Moving the pointer and handling the event take effect through the message loop, so this
        // retries for up to 100 rounds of 20 ms. The result says whether the slider really counts
        // as hovered.
        for (int attempt = 0; attempt < 100 && !isMouseOver(); ++attempt)
        {
            juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (
                getScreenBounds().getCentre().toFloat());
            // The position is relative to the window, unlike the screen position set above, and
            // the empty modifiers mean that no button is down.
            if (auto* peer = getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { 100.0f, 100.0f },
                                        {}, juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return isMouseOver();
    }
};

juce::Image paintKnob (tokens::Theme theme, juce::Slider& slider, float position)
{
    // The slider is passed along because the painter takes the hover state and the "domeRatio"
    // property from it, while the position is given separately and the slider's own value is not
    // set.
    return paintIn (theme, 200, 200,
                    [&] (juce::Graphics& g) {
                        choir::drawRotaryKnob (g, { 0, 0, 200, 200 }, position, slider);
                    });
}

/** The pixel at distance r from the knob's centre along angle (radians clockwise from twelve). */
juce::Colour at (const juce::Image& image, float r, float angle)
{
    // Image rows grow downwards, so the cosine is subtracted. For r = 94, angle 0 gives pixel 100,
    // 6 and a quarter turn gives 194, 100.
    return image.getPixelAt (juce::roundToInt (100.0f + r * std::sin (angle)),
                             juce::roundToInt (100.0f - r * std::cos (angle)));
}

TEST_F (FacePaintersTest, RotaryKnobShowsAMinimalArcAtZero)
{
    juce::Slider slider;
    for (const auto theme : themes)
    {
        const auto zero = paintKnob (theme, slider, 0.0f);
        const auto full = paintKnob (theme, slider, 1.0f);
        saveArtifact (zero, "choir-knob-zero-" + themeName (theme));
        saveArtifact (full, "choir-knob-full-" + themeName (theme));
        tokens::setTheme (theme);
        const auto start = juce::degreesToRadians (perk::faceMetric ("--knob-start-angle"));
        const auto sweep = juce::degreesToRadians (perk::faceMetric ("--knob-sweep-angle"));
        const auto arc = perk::faceColour ("--value-arc"), track = perk::faceColour ("--value-arc-track");
        // If the two colours were within the default tolerance of 12, the checks below could not
        // tell arc from track.
        ASSERT_FALSE (near (arc, track, 12));

        // The rounded cap of the tiny arc covers the start; a quarter of the sweep on is track.
        EXPECT_TRUE (near (at (zero, 94.0f, start), arc)) << "theme " << theme;
        // The same point is track at position 0 and arc at position 1, which shows that the arc
        // grows with the value instead of being painted in full.
        EXPECT_TRUE (near (at (zero, 94.0f, start + sweep / 4.0f), track)) << "theme " << theme;
        EXPECT_TRUE (near (at (full, 94.0f, start + sweep / 4.0f), arc)) << "theme " << theme;
    }
}

TEST_F (FacePaintersTest, RotaryKnobDomeFollowsDomeRatio)
{
    struct Case
    {
        const char* what;
        juce::var ratio; // void: property absent
        float expectedRadius;
    };
    // The dome radius is the ratio times half of the 200 pixel width: 0.5 gives 50, and 31/41
    // gives 75.6. Without the property the radius is 75.
    const Case cases[] = { { "absent", juce::var(), 75.0f },
                           { "0.5", 0.5, 50.0f },
                           { "31/41", 31.0 / 41.0, 75.6f } };
    for (const auto theme : themes)
        for (const auto& c : cases)
        {
            // A new slider for each case keeps a ratio from the previous case from carrying over.
            juce::Slider slider;
            // For the "absent" case the property is not set at all, which is different from
            // setting it to an empty value.
            if (!c.ratio.isVoid())
                slider.getProperties().set ("domeRatio", c.ratio);
            // At three o'clock, away from the pointer at the start angle.
            const auto image = paintKnob (theme, slider, 0.0f);
            const auto angle = juce::MathConstants<float>::halfPi;
            // Samples 3 pixels inside and 1.5 outside the expected edge, leaving room for its
            // smoothing. For radius 50 that is column 147, fully opaque, and about column 152,
            // fully transparent.
            EXPECT_EQ (at (image, c.expectedRadius - 3.0f, angle).getAlpha(), 255)
                << c.what << ", theme " << theme;
            EXPECT_EQ (at (image, c.expectedRadius + 1.5f, angle).getAlpha(), 0)
                << c.what << ", theme " << theme;
        }
}

TEST_F (FacePaintersTest, RotaryKnobHoverRingWhileThePointerIsOver)
{
    HoverableSlider slider;
    const auto ringAngle = juce::MathConstants<float>::halfPi;
    // Distance 77 lies just outside the default dome radius of 75, where an idle knob paints
    // nothing. This runs before hover(), since the pointer stays on the knob afterwards.
    for (const auto theme : themes)
        EXPECT_EQ (at (paintKnob (theme, slider, 0.5f), 77.0f, ringAngle).getAlpha(), 0) << "theme " << theme;

    ASSERT_TRUE (slider.hover());
    for (const auto theme : themes)
    {
        const auto image = paintKnob (theme, slider, 0.5f);
        saveArtifact (image, "choir-knob-hover-" + themeName (theme));
        // The alpha is raised to 255 so that only the ring's colour is compared, whatever opacity
        // it is drawn with.
        EXPECT_TRUE (near (at (image, 77.0f, ringAngle).withAlpha ((juce::uint8) 255),
                           perk::faceColour ("--value-arc"), 12))
            << "theme " << theme;
    }
}
} // namespace
} // namespace corvane::drawing
