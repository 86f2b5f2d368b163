/*
 * Checks the text painter through both its ink and its cache entry: measured widths, squeezing to
 * a given width, the fallback for symbols and the reuse of layouts. paintText draws and inkColumns
 * measures, while a cache lookup with the same arguments gives the layout behind the picture. The
 * cache is shared between tests, so the fixture empties it before each one; the entry counts in
 * the last test rely on that.
 */
#include "effects/face/FaceText.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "effects/face/tests/FaceTestSupport.h"
#include "plugin/controls/SymbolText.h"

namespace corvane::drawing
{
namespace
{
using namespace facetest;

/** The first and last columns holding ink, or (-1, -1). */
std::pair<int, int> inkColumns (const juce::Image& image)
{
    // Columns form the outer loop, so one inked pixel settles a column and the break skips the
    // rest of it.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 60)
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return { first, last };
}

// The text starts at the left of a box at x 10, so the ink of differently fitted texts can be
// compared directly. A fitWidth of 0 turns fitting off.
juce::Image paintText (const juce::String& text, const juce::Font& font, float fitWidth)
{
    juce::Image image (juce::Image::ARGB, 600, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    paintSymbolGlyph (g, text, { 10.0f, 10.0f, 500.0f, 40.0f }, font, juce::Justification::centredLeft,
                      fitWidth);
    return image;
}

class FaceTextTest : public ::testing::Test
{
protected:
    void SetUp() override { faceTextCache().entries.clear(); }
    ThemeGuard guard;
};

TEST_F (FaceTextTest, WidthsCountTrailingSpaces)
{
    const auto font = kit::pluginUiFont (20.0f, false).getFont();
    // Trailing spaces leave no ink, so a width taken from the glyph outlines would miss them. The
    // two together must add more than 4 pixels at height 20.
    EXPECT_GT (measureTextWidth (font, "Decay  "), measureTextWidth (font, "Decay") + 4.0f);
    EXPECT_EQ (measureTextWidth (font, ""), 0.0f);
}

TEST_F (FaceTextTest, TextsWithinEightPercentStayUnscaledAndWiderOnesAreCompressed)
{
    const auto font = kit::pluginUiFont (24.0f, false).getFont();
    const juce::String text ("Reverb time");
    const auto natural = measureTextWidth (font, text);
    const auto plain = inkColumns (paintText (text, font, 0.0f));
    const auto plainInk = (float) (plain.second - plain.first);

    struct Case
    {
        float fit;
        bool fitted;
        float inkWidth;
    };
    // At natural * 0.93 the text is about 7.5 percent wider than its fit, still under 8, so it
    // stays as it is. At natural / 1.2 it is 20 percent wider and its ink shrinks by the same 1.2.
    // The 1.07 case shows that a text narrower than its fit is not stretched.
    for (const auto& c :
         { Case { natural * 1.07f, false, plainInk }, Case { natural * 0.93f, false, plainInk },
           Case { natural / 1.2f, true, plainInk / 1.2f } })
    {
        const auto image = paintText (text, font, c.fit);
        // The rectangle and justification have to repeat those in paintText, or the lookup would
        // ask for a different layout from the one painted.
        const auto& entry = faceTextCache().find (text, { 10.0f, 10.0f, 500.0f, 40.0f }, font,
                                                  juce::Justification::centredLeft, c.fit);
        EXPECT_EQ (entry.fitted, c.fitted) << c.fit;
        const auto ink = inkColumns (image);
        EXPECT_EQ (ink.first, plain.first) << c.fit; // scaled about the rectangle's left edge
        EXPECT_NEAR ((float) (ink.second - ink.first), c.inkWidth, 2.0f) << c.fit;
    }
}

TEST_F (FaceTextTest, ASymbolTheFontLacksIsDrawnInTheFirstSymbolFontHoldingIt)
{
    const auto font = kit::pluginUiFont (24.0f, false).getFont();
    const juce::String text (juce::CharPointer_UTF8 ("Up \xe2\x86\x92 next"));
    const auto image = paintText (text, font, 0.0f);
    const auto& entry = faceTextCache().find (text, { 10.0f, 10.0f, 500.0f, 40.0f }, font,
                                              juce::Justification::centredLeft, 0.0f);
    EXPECT_FALSE (entry.covered);

    const auto runs = kit::layoutSymbolText (text, { 10.0f, 10.0f, 500.0f, 40.0f }, font,
                                             juce::Justification::centredLeft, 0.0f);
    // The text splits where the font changes: the first word, the arrow, the second word. The
    // arrow's run holds nothing else, so the spaces around it stay with the words.
    ASSERT_EQ (runs.size(), 3u);
    EXPECT_EQ (runs[0].font.getTypefaceName(), font.getTypefaceName());
    EXPECT_EQ (runs[1].text, juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")));
    EXPECT_EQ (runs[1].font.getTypefaceName(), tokens::font ("app-symbol-font", 24.0f, 0).getTypefaceName());
    EXPECT_EQ (runs[2].font.getTypefaceName(), font.getTypefaceName());

    // The arrow itself leaves ink between the two words.
    bool inked = false;
    // One pixel is left out at either end of the arrow's run, so that ink from the neighbouring
    // words cannot pass for the arrow.
    for (int x = (int) runs[1].x + 1; x < (int) (runs[1].x + runs[1].width) - 1; ++x)
        for (int y = 10; y < 50; ++y)
            inked = inked || image.getPixelAt (x, y).getAlpha() > 100;
    EXPECT_TRUE (inked);
}

TEST_F (FaceTextTest, LayoutsAreReusedAndTheCacheEmptiesPastItsCapacity)
{
    const auto font = kit::pluginUiFont (14.0f, false).getFont();
    // Taken by reference, as the counts below must be those of the shared cache and not of a copy.
    auto& cache = faceTextCache();
    juce::Image image (juce::Image::ARGB, 100, 30, true);
    juce::Graphics g (image);
    const auto paint = [&] (int i)
    {
        paintSymbolGlyph (g, "Label " + juce::String (i), { 0.0f, 0.0f, 100.0f, 30.0f }, font,
                          juce::Justification::left, 0.0f);
    };

    paint (0);
    // Compared with an earlier reading rather than a fixed number, because SetUp clears the
    // entries and not this counter.
    const auto layouts = cache.layouts;
    paint (0);
    EXPECT_EQ (cache.layouts, layouts);

    for (int i = 1; i <= (int) FaceTextCache::capacity; ++i)
        paint (i);
    // Label 0 is already stored, so labels 1 to capacity bring the count to one above capacity.
    // The limit is tested before an entry is added, not after.
    EXPECT_EQ (cache.entries.size(), FaceTextCache::capacity + 1);
    // "Label -1" is a new text and finds the cache past its capacity, so the old entries are
    // dropped and this one alone remains.
    paint (-1);
    EXPECT_EQ (cache.entries.size(), 1u);
}
} // namespace
} // namespace corvane::drawing
