/*
 * For each theme this paints one selected box onto a transparent image, then checks the returned
 * ink and sampled pixels of fill, outline and surroundings.
 */
#include "effects/face/SelectedBox.h"

#include "design/tokens/TokenLookup.h"
#include "effects/face/tests/FaceTestSupport.h"

namespace corvane::drawing
{
namespace
{
using facetest::near;

TEST (SelectedStrongColours, TheLightThemeTakesTheCallersColoursTheOthersTheTokens)
{
    facetest::ThemeGuard guard;
    // The caller's own colours, expected back in theme 0 alone; in themes 1 and 2 they must give
    // way to the tokens. The outline does not depend on the caller in any of the three.
    const juce::Colour fill (0xff3d472f), ink (0xfff4f0df);
    const struct
    {
        tokens::Theme theme;
        juce::Colour outline;
        bool tokensDecide;
    } cases[] = { { 0, juce::Colour (0xff286963), false },
                  { 1, juce::Colour (0xff47dbcb), true },
                  { 2, juce::Colour (0xff2dd4c8), true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.theme);
        tokens::setTheme (c.theme);
        const auto expectedFill = c.tokensDecide ? tokens::colour ("--selected-strong-bg", 0) : fill;
        const auto expectedInk = c.tokensDecide ? tokens::colour ("--selected-strong-ink", 0) : ink;
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Colour returned;
        {
            juce::Graphics g (image);
            returned = selectedStrongColours (g, { 10, 10, 80, 20 }, 4.0f, fill, ink);
        }
        EXPECT_EQ (returned, expectedInk);
        EXPECT_TRUE (near (image.getPixelAt (50, 20), expectedFill, 4));
        // The box covers rows 10 to 29, so these two samples are its first and last rows, and row
        // 8 lies just above it.
        EXPECT_TRUE (near (image.getPixelAt (50, 10), c.outline, 40)) << "a one-unit outline inside the edge";
        EXPECT_TRUE (near (image.getPixelAt (50, 29), c.outline, 40));
        EXPECT_EQ (image.getPixelAt (50, 8).getAlpha(), 0) << "nothing outside the box";
    }
}
} // namespace
} // namespace corvane::drawing
