/*
 * Checks how colour text becomes an ARGB value and how text width behaves for empty and repeated
 * text.
 */
#include "app/views/common/PatternColour.h"
#include "app/views/common/TextMetrics.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (PatternColour, SixDigitsAreOpaqueOtherTextIsArgb)
{
    // Six digits gain an opaque alpha, with or without "#" and outer spaces. "#fff" is not
    // expanded: it reads as 0x00000fff, whose alpha is 0.
    const std::pair<const char*, juce::uint32> cases[] = {
        { "#00ff80", 0xff00ff80 },  { "  #00FF80 ", 0xff00ff80 }, { "00ff80", 0xff00ff80 },
        { "80ff0000", 0x80ff0000 }, { "#80ff0000", 0x80ff0000 },  { "#fff", 0x00000fff },
        { "", 0x00000000 },
    };
    for (const auto& [text, argb] : cases)
        EXPECT_EQ (parsePatternColour (text).getARGB(), argb) << text;
}

TEST (TextMetrics, WidthGrowsWithTextAndIsZeroWhenEmpty)
{
    const juce::Font font (12.0f);
    EXPECT_EQ (measureTextWidth (font, {}), 0.0f);
    const auto one = measureTextWidth (font, "Cor");
    EXPECT_GT (one, 0.0f);
    // Asks for 1.5 times rather than double, leaving room for spacing between the halves.
    EXPECT_GT (measureTextWidth (font, "CorCor"), one * 1.5f);
}
} // namespace
} // namespace mirelo
