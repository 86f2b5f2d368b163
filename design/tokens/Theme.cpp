/*
 * Keeps the current theme in one atomic number that lookups read on any thread, and maps theme
 * numbers to and from their ids.
 */
#include "design/tokens/Theme.h"

#include "design/tokens/Palette.h"
#include "design/tokens/TextSplit.h"

#include <atomic>

namespace corvane::tokens
{
namespace
{
// Written on the message thread, read by lookups on any thread.
std::atomic<Theme> theme { 1 };
} // namespace

Theme currentTheme()
{
    return theme.load (std::memory_order_relaxed);
}

bool isDarkTheme()
{
    return currentTheme() != 0;
}

void setTheme (Theme newTheme)
{
    // Stored first, because refresh() resolves its tokens through currentTheme().
    theme.store (newTheme, std::memory_order_relaxed);
    mirelo::palette::refresh (newTheme);
}

Theme parseTheme (std::string_view text)
{
    const auto id = juce::String (std::string (trimBlanks (text))).toLowerCase();
    if (id == "dorvik" || id == "light")
        return 0;
    if (id == "dorvik-dark")
        return 2;
    return 1;
}

std::string themeId (Theme index)
{
    return std::string (index == 0 ? "dorvik" : index == 2 ? "dorvik-dark" : "dark");
}

juce::Colour paletteColour (int index)
{
    // The remainder of a negative index is negative in C++, hence the second step: -7 gives -1,
    // then 5.
    return mirelo::palette::track[(size_t) (((index % 6) + 6) % 6)];
}
} // namespace corvane::tokens
