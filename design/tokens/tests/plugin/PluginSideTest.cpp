// The plug-in side's copy of the engine, linked as a plug-in module links it.
#include "design/tokens/Tokens.h"

#include <gtest/gtest.h>

namespace corvane::tokens
{
namespace
{
TEST (PluginSideTokens, ResolvePluginRowsThemesAndFonts)
{
    EXPECT_EQ (currentTheme(), 1);
    EXPECT_EQ (colour ("--surface", 1), juce::Colour (0xffe3ded9));
    setTheme (2);
    EXPECT_EQ (colour ("--wheel-edge", 1), juce::Colour (0xff3d403e));
    EXPECT_EQ (mirelo::palette::accent, juce::Colour (0xff2dd4c8));
    setTheme (1);
    EXPECT_EQ (font ("plugin-title-font", 18.0f).getTypefacePtr()->getName(), "Noto Serif");
}
} // namespace
} // namespace corvane::tokens
