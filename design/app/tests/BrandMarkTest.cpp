/*
 * Checks the brand mark from its embedded SVG to the painted pixels. The mark is drawn into plain
 * images, and these are examined for emptiness, colour, equality and extent. Because the marks are
 * built once per process, the test of when that happens runs in a child process, while the theme
 * test compares a separately made dark variant with what the normal drawing call gives.
 */
#include "design/app/BrandMark.h"
#include "design/app/BrandImages.h"
#include "design/app/tests/PaintSupport.h"
#include "design/tokens/Theme.h"

#include <cstdio>
#include <cstdlib>

namespace mirelo
{
namespace
{
using testing::isEmpty;
using testing::paintImage;

juce::Image markIn (juce::Rectangle<float> area, int width, int height)
{
    return paintImage (width, height, [&] (juce::Graphics& g) { drawBrandMark (g, area); });
}

juce::Image drawableIn (const juce::Drawable& drawable, int width, int height)
{
    return paintImage (width, height,
                       [&] (juce::Graphics& g)
                       {
                           drawable.drawWithin (g, { 0, 0, (float) width, (float) height },
                                                juce::RectanglePlacement::centred, 1.0f);
                       });
}

/** Whether every channel of the colour lies within those of the stops, give or take. */
bool withinStops (juce::Colour c, std::initializer_list<juce::uint32> stops)
{
    // Each channel is tested alone against the lowest and highest stop, with 2 to spare. Reds of
    // 0x70, 0x50 and 0x44 are 112, 80 and 68, so 66 to 114 passes.
    const auto inRange = [&] (auto channel)
    {
        int low = 255, high = 0;
        for (auto s : stops)
        {
            low = juce::jmin (low, (int) channel (juce::Colour (s)));
            high = juce::jmax (high, (int) channel (juce::Colour (s)));
        }
        const int v = channel (c);
        return v >= low - 2 && v <= high + 2;
    };
    return inRange ([] (juce::Colour x) { return x.getRed(); }) &&
           inRange ([] (juce::Colour x) { return x.getGreen(); }) &&
           inRange ([] (juce::Colour x) { return x.getBlue(); });
}

// The marks are built once per process, and another test may have drawn them already: a fresh
// process of this executable answers.
TEST (BrandMark, EmptyAreaDrawsNothingAndBuildsNothing)
{
    // This style starts the executable anew for the child instead of only forking, so the child
    // does not inherit marks that are already built.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto fresh = []
    {
        // Assertions in the child would not reach the parent, so a failure is reported by its exit
        // code, with the reason on stderr.
        const auto fail = [] (const char* what)
        {
            std::fprintf (stderr, "%s\n", what);
            std::_Exit (1);
        };
        if (brandMarksCreated())
            fail ("the marks existed before anything was drawn");
        // Zero width, zero height and a negative width. These must run before the real drawing
        // below, which builds the marks for good.
        for (auto area : { juce::Rectangle<float> (5, 5, 0, 20), { 5, 5, 20, 0 }, { 5, 5, -3, 20 } })
            if (!isEmpty (markIn (area, 40, 40)))
                fail ("an empty area drew something");
        if (brandMarksCreated())
            fail ("an empty area built the marks");
        if (isEmpty (markIn ({ 0, 0, 23.172415f, 20 }, 24, 20)))
            fail ("the mark drew nothing");
        if (!brandMarksCreated())
            fail ("drawing the mark did not build the marks");
        std::_Exit (0); // no clean-up of a process that only answers
    };
    EXPECT_EXIT (fresh(), ::testing::ExitedWithCode (0), "");
}

TEST (BrandMark, EmbeddedMarkHasTheDarkGradientToRecolour)
{
    int size = 0;
    const auto* data = findBundledResourceAlt ("corvanemark_svg", size);
    ASSERT_NE (data, nullptr);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "10 15 168 145");
    auto* defs = xml->getChildByName ("defs");
    ASSERT_NE (defs, nullptr);
    auto* gradient = defs->getChildByAttribute ("id", "darkGradient");
    ASSERT_NE (gradient, nullptr);
    EXPECT_EQ (gradient->getNumChildElements(), 3);
    EXPECT_EQ (xml->getNumChildElements(), 3) << "defs and two paths";

    // The size still holds the mark's length from the first call, so reading 0 afterwards proves
    // that an unknown name resets it.
    EXPECT_EQ (findBundledResourceAlt ("NotoSansRegular_ttf", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (BrandMark, DarkThemesDrawTheDarkVariantAndDorvikTheLightOne)
{
    corvane::tokens::testing::ThemeGuard guard;
    const auto dark = makeDarkBrandMark();
    ASSERT_NE (dark, nullptr);
    // At the view box's own size one pixel is one unit: pixel 19, 72 is the point 29, 87 of the
    // drawing.
    const auto darkImage = drawableIn (*dark, 168, 145);

    // Inside the ring's left, top and bottom, where only the dark-gradient shape lies (view box
    // origin 10, 15).
    const juce::Point<int> ringPixels[] = { { 19, 72 }, { 78, 10 }, { 78, 135 }, { 30, 30 } };
    for (auto p : ringPixels)
        EXPECT_TRUE (withinStops (darkImage.getPixelAt (p.x, p.y), { 0xff70a6b7, 0xff507483, 0xff446671 }))
            << p.toString() << " " << darkImage.getPixelAt (p.x, p.y).toDisplayString (true);

    // Themes 1 and 2 have to give the dark variant pixel for pixel; theme 0 is the light one.
    for (corvane::tokens::Theme theme : { 1, 2 })
    {
        corvane::tokens::setTheme (theme);
        EXPECT_TRUE (testing::samePixels (markIn ({ 0, 0, 168, 145 }, 168, 145), darkImage)) << theme;
    }

    corvane::tokens::setTheme (0);
    const auto light = markIn ({ 0, 0, 168, 145 }, 168, 145);
    EXPECT_FALSE (testing::samePixels (light, darkImage));
    for (auto p : ringPixels)
    {
        EXPECT_FALSE (withinStops (light.getPixelAt (p.x, p.y), { 0xff70a6b7, 0xff507483, 0xff446671 }));
        // A transparent pixel would also lie outside the dark stops, so the alpha check makes sure
        // that the ring was painted there in another colour.
        EXPECT_GT (light.getPixelAt (p.x, p.y).getAlpha(), 250);
    }
}

/** The box around every pixel the mark touches. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                bounds =
                    bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}

TEST (BrandMark, StaysCentredWithItsAspectRatioInLargerBoxes)
{
    // The mark keeps the ratio 168 to 145. A box of 100 by 20 is limited by its height, 20 * 168 /
    // 145 = 23.17, and one of 30 by 60 by its width, 30 * 145 / 168 = 25.89.
    const struct
    {
        juce::Rectangle<float> area;
        float markWidth, markHeight;
    } cases[] = {
        { { 0, 0, 23.172415f, 20 }, 23.172415f, 20 },
        { { 0, 0, 100, 20 }, 23.172415f, 20 },
        { { 10, 0, 30, 60 }, 30, 25.89f },
        { { 0, 0, 232, 200 }, 231.72f, 200 },
    };
    for (auto& c : cases)
    {
        const auto ink = inkBounds (markIn (c.area, 240, 200));
        SCOPED_TRACE (c.area.toString());
        EXPECT_NEAR (ink.toFloat().getCentreX(), c.area.getCentreX(), 1.0f);
        EXPECT_NEAR (ink.toFloat().getCentreY(), c.area.getCentreY(), 1.0f);
        // Faintly covered edge pixels count as ink and widen the box, hence the tolerance of 1.5.
        EXPECT_NEAR ((float) ink.getWidth(), c.markWidth, 1.5f);
        EXPECT_NEAR ((float) ink.getHeight(), c.markHeight, 1.5f);
    }
}
} // namespace
} // namespace mirelo
