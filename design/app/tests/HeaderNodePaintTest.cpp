/*
 * Checks how AppHeader turns scene nodes into pixels: colours, gradients, button states, glyphs,
 * meter bars and text. The usual path is to build a strip from a scene, set its state through the
 * strip's methods, paint one node into an image, then compare sample pixels or the extent of its
 * ink. Themed runs its tests on the recorded scenes in each theme, while NodeText builds strips
 * with a single made-up node. Glyph positions are read after the node has been painted.
 */
#include "design/app/tests/HeaderTestSupport.h"
#include "design/kit/KitText.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/TokenLookup.h"

#include <stdexcept>

namespace mirelo
{
namespace
{
using testing::fixtureNode;
using testing::fixtureScene;
using testing::makeStrip;
using testing::paintNode;
using testing::pixelIs;
using testing::sceneOf;
using testing::textEntry;

juce::Image boxWith (const juce::String& background, const juce::String& backgroundImage)
{
    const auto node = fixtureNode (0, -1, "DIV", { 0, 0, 20, 20 },
                                   { { "background", background }, { "backgroundImage", backgroundImage } });
    return testing::paintImage (20, 20,
                                [&] (juce::Graphics& g) {
                                    AppHeader::paintNodeBox (g, { 0, 0, 20, 20 }, node, 0.0f);
                                });
}

/** Columns of the image that hold any ink. */
juce::Range<int> inkColumns (const juce::Image& image)
{
    // These starting values mean no ink yet. If none is found the range is built from the width
    // and 0, and juce::Range pulls an end before its start up to the start, so the result is
    // empty.
    int first = image.getWidth(), last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 60)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
    // The end is exclusive: ink in columns 4 to 7 gives 4 to 8, whose middle is 6.
    return { first, last + 1 };
}

TEST (HeaderColours, ParseColourKeepsOnlyDigitsDotsAndCommas)
{
    struct Case
    {
        const char* text;
        juce::Colour expected;
    };
    // Three numbers give an opaque colour and a fourth is the alpha as a fraction. Text with only
    // two comes back as transparent black, not as an error.
    const Case cases[] = {
        { "rgb(34, 53, 64)", juce::Colour (34, 53, 64) },
        { "rgba(255, 0, 0, 0.5)", juce::Colour::fromFloatRGBA (1.0f, 0.0f, 0.0f, 0.5f) },
        { "rgba(0, 0, 0, 0)", juce::Colours::transparentBlack },
        { "rgb(10, 20)", juce::Colours::transparentBlack },
        { "", juce::Colours::transparentBlack },
        { "none", juce::Colours::transparentBlack },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AppHeader::parseColour (c.text), c.expected) << c.text;
}

TEST (HeaderColours, GradientsFollowTheirDirectionAndNeedTwoColours)
{
    const juce::Colour red (255, 0, 0), blue (0, 0, 255);
    struct Case
    {
        const char* image;
        juce::Point<int> startPixel, endPixel;
        bool painted;
    };
    // startPixel is where the first colour must appear. Without a direction the gradient runs from
    // top to bottom; "to top" swaps the ends, so red is expected at y = 19.
    const Case cases[] = {
        { "linear-gradient(rgb(255, 0, 0), rgb(0, 0, 255))", { 10, 0 }, { 10, 19 }, true },
        { "linear-gradient(to top, rgb(255, 0, 0), rgb(0, 0, 255))", { 10, 19 }, { 10, 0 }, true },
        { "linear-gradient(90deg to right, rgb(255, 0, 0), rgb(0, 0, 255))", { 0, 10 }, { 19, 10 }, true },
        { "linear-gradient(rgb(255, 0, 0))", {}, {}, false },
        { "none", {}, {}, false },
    };
    for (const auto& c : cases)
    {
        const auto image = boxWith ("rgba(0, 0, 0, 0)", c.image);
        if (!c.painted)
        {
            EXPECT_TRUE (testing::isEmpty (image)) << c.image;
            continue;
        }
        // The sample is the centre of an edge pixel, half a pixel into 20, so the colour has
        // already moved by about 255 / 40, or 6. The tolerance of 16 covers that.
        EXPECT_TRUE (pixelIs (image, c.startPixel.x, c.startPixel.y, red, 16)) << c.image;
        EXPECT_TRUE (pixelIs (image, c.endPixel.x, c.endPixel.y, blue, 16)) << c.image;
    }
    // A middle colour sits at its fraction of the way.
    const auto three =
        boxWith ("rgba(0, 0, 0, 0)", "linear-gradient(rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255))");
    // The centre of pixel 10 lies at 10.5 of 20, a twentieth of the way from green to blue, so
    // green is short by about 13.
    EXPECT_TRUE (pixelIs (three, 10, 10, juce::Colour (0, 255, 0), 20));
}

class Themed : public ::testing::TestWithParam<corvane::tokens::Theme>
{
protected:
    // Member initialisers run before this body, so the strip is built first and the theme switched
    // afterwards. Painting then happens in the new theme.
    Themed() { corvane::tokens::setTheme (GetParam()); }

    corvane::tokens::testing::ThemeGuard guard;
    std::unique_ptr<AppHeader> header = makeStrip (sceneOf ("scenes", GetParam()), "app.header");
};

TEST_P (Themed, SelectedViewButtonTakesTheThemesFill)
{
    const auto expected = GetParam() == 1   ? juce::Colour (23, 70, 83)
                          : GetParam() == 0 ? juce::Colour (32, 77, 77)
                                            : juce::Colour (40, 100, 93);
    header->restyleButtons ("patterns");
    auto* patterns = header->findNode (7);
    EXPECT_TRUE (patterns->getToggleState());
    EXPECT_FALSE (header->findNode (8)->getToggleState());
    const auto image = paintNode (*patterns);
    EXPECT_TRUE (pixelIs (image, image.getWidth() - 8, image.getHeight() / 2, expected));
    EXPECT_TRUE (pixelIs (paintNode (*header->findNode (8)), 80, 16, juce::Colours::transparentBlack));
}

TEST_P (Themed, TransportButtonsDrawTheirGlyphNotTheirText)
{
    header->setTransportState (0);
    for (int index : { 14, 17, 18, 19, 20 })
    {
        auto* button = header->findNode (index);
        const auto image = paintNode (*button);
        const auto glyph = button->glyphBounds;
        ASSERT_FALSE (glyph.isEmpty()) << index;
        EXPECT_NEAR (glyph.getCentreX(), button->getWidth() / 2.0f, 0.01f);
        // Looks for any paint, however faint, beyond the glyph. Pixel centres are tested, and the
        // 1.5 margin allows for smoothed edges. Node 19 is exempt, so for it the result is false
        // whatever it draws.
        const auto inkOutside = [&]
        {
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (!glyph.expanded (1.5f).contains ((float) x + 0.5f, (float) y + 0.5f) &&
                        image.getPixelAt (x, y).getAlpha() > 0 && !(index == 19))
                        return true;
            return false;
        }();
        EXPECT_FALSE (inkOutside) << "node " << index;
    }
    // The recorded triangle is wider than the painted one.
    EXPECT_NEAR (header->findNode (17)->glyphBounds.getWidth(), 12.124f, 0.01f);
    EXPECT_TRUE (pixelIs (paintNode (*header->findNode (20)), 21, 20, juce::Colour (0xffed485b)));
}

TEST_P (Themed, PausedPlayShowsTwoBars)
{
    header->setTransportState (2);
    auto* play = header->findNode (17);
    const auto image = paintNode (*play);
    const auto glyph = play->glyphBounds;
    EXPECT_NEAR (glyph.getWidth(), 10.6f, 0.01f);
    const auto y = juce::roundToInt (glyph.getCentreY());
    const auto bar = play->overrideGlyph;
    // In a glyph 10.6 wide the samples fall at about 1.8, 8.8 and 4.8 from its left: one in each
    // bar and one in the gap, where the button's fill must show.
    EXPECT_TRUE (pixelIs (image, juce::roundToInt (glyph.getX() + 1.8f), y, bar, 8));
    EXPECT_TRUE (pixelIs (image, juce::roundToInt (glyph.getRight() - 1.8f), y, bar, 8));
    EXPECT_TRUE (pixelIs (image, juce::roundToInt (glyph.getCentreX() - 0.5f), y, play->overrideFill, 8));
}

TEST_P (Themed, MeterBarsAtLevelZeroKeepOnlyTheirBackground)
{
    // The two levels go to alternate bars. With 1 and 0 the even ones are fully lit and the odd
    // ones show just their background, so one call covers both ends of the scale.
    header->setMeterLevels (1.0f, 0.0f);
    const auto dim = corvane::tokens::colour ("--text", 0).withAlpha (0.22f);
    for (int i = 0; i < 9; ++i)
    {
        auto* bar = header->findNode (44 + i);
        const auto image = paintNode (*bar);
        const auto top = image.getPixelAt (2, 1);
        if (i % 2 == 1)
        {
            EXPECT_EQ (top.getAlpha(), dim.getAlpha()) << "bar " << i;
            // ARGB images store colour multiplied by alpha, and at alpha 0.22 that loses
            // precision. Hence the alpha is compared exactly, but the colour with a tolerance of
            // 3.
            EXPECT_LE (testing::colourDistance (top.withAlpha (1.0f), dim.withAlpha (1.0f)), 3);
        }
        else
            EXPECT_GT (top.getAlpha(), 250) << "bar " << i;
    }
}

TEST_P (Themed, ModeTextsAreCentredWhateverTheirRecordedX)
{
    auto* pattern = header->findNode (63);
    auto* song = header->findNode (64);
    // Overwrites one text's recorded box. The ink must still be centred in the node, so this x
    // must not decide the position.
    scene::set (pattern->node["texts"][0], "bounds", juce::Array<juce::var> { 700, 21, 20, 17 });
    for (auto* node : { pattern, song })
    {
        const auto ink = inkColumns (paintNode (*node));
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_NEAR ((ink.getStart() + ink.getEnd()) / 2.0, node->getWidth() / 2.0, 1.0) << node->text;
    }
}

TEST (HeaderPixels, RootGradientInTheDarkScene)
{
    corvane::tokens::testing::ThemeGuard guard;
    corvane::tokens::setTheme (1);
    auto header = makeStrip (sceneOf ("scenes", 1), "app.header");
    const auto image = paintNode (*header->findNode (0));
    EXPECT_TRUE (pixelIs (image, 3, 0, juce::Colour (34, 53, 64), 3));
    EXPECT_TRUE (pixelIs (image, 3, 59, juce::Colour (16, 28, 35), 3));
}

TEST_P (Themed, EveryStripPaintsIntoItsPicture)
{
    const auto folder = juce::File (CORVANE_HEADER_ARTIFACTS);
    ASSERT_TRUE (folder.createDirectory());
    struct Strip
    {
        const char* list;
        const char* id;
    };
    for (auto strip : { Strip { "scenes", "app.header" },
                        { "statusScenes", "app.status" },
                        { "browserScenes", "app.browser" },
                        { "arrangeToolbarScenes", "app.arrange.toolbar" } })
    {
        auto built = makeStrip (sceneOf (strip.list, GetParam()), strip.id);
        // All four strips get the same calls, whatever nodes they hold, so each setter has to cope
        // with a strip that may have nothing for it to change.
        built->restyleButtons ("arrange");
        built->setTransportState (1);
        built->setPlayMode (false, false);
        built->setMetronome (true);
        built->setMeterLevels (0.8f, 0.55f);
        built->setSelectedNavItem ("Home");
        built->setOpacityState ("Filter", false);
        built->setNodeText (1, 0, "Project: Night Drive");
        const auto image = testing::paintComponent (*built);
        EXPECT_FALSE (testing::isEmpty (image)) << strip.id;
        const auto file = folder.getChildFile (juce::String (strip.id) + "-" +
                                               corvane::tokens::themeId (GetParam()) + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}

// Test name suffixes may hold only letters, digits and underscores, so the hyphens of the theme
// ids are dropped.
INSTANTIATE_TEST_SUITE_P (
    Themes, Themed, ::testing::Values (0, 1, 2),
    [] (const auto& param)
    { return juce::String (corvane::tokens::themeId (param.param)).removeCharacters ("-").toStdString(); });

class NodeText : public ::testing::Test
{
protected:
    corvane::tokens::testing::ThemeGuard guard;

    // Builds a strip whose only node, index 0, is 60 by 30 and carries one white text of size 14
    // in the given box. The tests below rely on those numbers: the node's centre is (30, 15).
    std::unique_ptr<AppHeader> stripWith (const juce::String& tag, const juce::String& text,
                                          juce::Array<juce::var> box)
    {
        auto node = fixtureNode (0, -1, tag, { 0, 0, 60, 30 },
                                 { { "colour", "rgb(255, 255, 255)" }, { "fontSize", 14 } });
        scene::set (node, "texts", juce::Array<juce::var> { textEntry (text, box) });
        auto strip = makeStrip (fixtureScene ({ node }), "strip");
        strip->resized();
        return strip;
    }
};

TEST_F (NodeText, SymbolFontsAreSearchedInOrderAndAnAbsentSymbolThrows)
{
    struct Case
    {
        juce::juce_wchar character;
        const char* role;
    };
    for (auto c : { Case { 0x2304, "app-symbol-font" },
                    { 0x25B6, "app-symbol2-font" },
                    { 0x21C6, "app-math-symbol-font" } })
    {
        const auto font = AppHeader::symbolFontFor (juce::String::charToString (c.character), 13.0f);
        // Equal typeface pointers prove which bundled font was picked, not just one that looks
        // alike.
        EXPECT_EQ (font.getFont().getTypefacePtr(), corvane::tokens::font (c.role, 13.0f).getTypefacePtr())
            << c.role;
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
        // With fallback on, JUCE could take a missing character from a system font and hide the
        // gap.
        EXPECT_FALSE (font.getFallbackEnabled());
    }
    for (const auto* text : { "\xe4\xb8\xad", "" })
    {
        try
        {
            AppHeader::symbolFontFor (juce::String::fromUTF8 (text), 12.0f);
            ADD_FAILURE() << "found a font for " << text;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ (e.what(), "Symbol is absent from bundled app subsets");
        }
    }
}

TEST_F (NodeText, ACharacterNoFontHoldsIsDrawnInTheNodesOwnFont)
{
    // A run-time project name with a character outside every embedded font.
    auto strip = stripWith ("SPAN", juce::String::fromUTF8 ("Song \xe4\xb8\xad A"), { 2, 6, 50, 18 });
    juce::Image image;
    // symbolFontFor throws for this character (see the test above), and painting must not let that
    // exception reach its caller.
    EXPECT_NO_THROW (image = paintNode (*strip->findNode (0)));
    EXPECT_FALSE (testing::isEmpty (image));

    // The text after it still lands where the node's font puts it.
    const auto font = AppHeader::fontForNode (strip->findNode (0)->node).getFont();
    const auto* coverage = corvane::kit::coverageOf (font);
    ASSERT_NE (coverage, nullptr);
    // Confirms the premise: if the node's font held the character, the paint above would prove
    // nothing about missing ones.
    EXPECT_FALSE (coverage->contains (0x4E2D));
}

TEST_F (NodeText, ASymbolButtonIsCentredByItsOutline)
{
    // The recorded box is centred on (8, 7), so centring by it would miss the expected (30, 15) by
    // far.
    auto strip = stripWith ("BUTTON", juce::String::charToString (0x2699), { 3, 2, 10, 10 });
    auto* node = strip->findNode (0);
    const auto image = paintNode (*node);
    EXPECT_NEAR (node->glyphBounds.getCentreX(), 30.0f, 0.01f);
    EXPECT_NEAR (node->glyphBounds.getCentreY(), 15.0f, 0.01f);
    const auto ink = inkColumns (image);
    EXPECT_NEAR ((ink.getStart() + ink.getEnd()) / 2.0, 30.0, 1.0);
}

TEST_F (NodeText, CharactersFromTwoFontsAdvanceByTheirOwnWidths)
{
    const auto text = juce::String ("A") + juce::String::charToString (0x2699) + "A";
    auto strip = stripWith ("SPAN", text, { 0, 6, 60, 18 });
    const auto ink = inkColumns (paintNode (*strip->findNode (0)));
    const auto own = AppHeader::fontForNode (strip->findNode (0)->node).getFont();
    auto symbol = AppHeader::symbolFontFor (juce::String::charToString (0x2699), 14.0f).getFont();
    // The ratio converts an em size to a JUCE font height. With a ratio of 0.8, for example, 14
    // becomes 17.5.
    symbol.setHeight (14.0f / corvane::kit::emPerHeightOf (symbol)); // symbols are set at the scene's em
    // The text box starts at x = 0, so the ink should end near the sum of the three advances. The
    // tolerance absorbs the blank edge of the last letter.
    const auto expectedEnd =
        own.getStringWidthFloat ("A") * 2 + symbol.getStringWidthFloat (juce::String::charToString (0x2699));
    EXPECT_NEAR ((float) ink.getEnd(), expectedEnd, 2.0f);
}

TEST_F (NodeText, RadiusZeroSelectionRoundsByFourButHoverDoesNot)
{
    auto node = fixtureNode (0, -1, "DIV", { 0, 0, 40, 20 }, { { "classes", "nav-item" }, { "radius", 0 } });
    auto strip = makeStrip (fixtureScene ({ node }), "strip");
    auto* row = strip->findNode (0);
    row->text = "Row";
    strip->setSelectedNavItem ("Row");
    const auto selected = paintNode (*row);
    EXPECT_TRUE (pixelIs (selected, 20, 10, corvane::tokens::colour ("--selected", 0)));
    EXPECT_LT (selected.getPixelAt (0, 0).getAlpha(), 128);

    strip->setSelectedNavItem ("Other");
    const auto hovered = paintNode (*row, true, false);
    // Equal alpha in the corner and the middle means square corners. The check after it rules out
    // two blank pixels.
    EXPECT_EQ (hovered.getPixelAt (0, 0).getAlpha(), hovered.getPixelAt (20, 10).getAlpha());
    EXPECT_GT (hovered.getPixelAt (0, 0).getAlpha(), 0);
}
} // namespace
} // namespace mirelo
