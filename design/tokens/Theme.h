#pragma once

#include "design/tokens/TokenTable.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <string_view>

namespace corvane::tokens
{
/** The module's current theme; 1 (dark) until something sets it. Any thread. */
Theme currentTheme();

/** True for every theme but dorvik, so dark and dorvik-dark are both dark. */
bool isDarkTheme();

/** Sets the current theme and re-reads the palette. Message thread. The range is not checked. */
void setTheme (Theme theme);

/** "dorvik" or "light" give 0, "dorvik-dark" 2, anything else 1; trimmed, case-insensitive. */
Theme parseTheme (std::string_view text);

/** 0 "dorvik", 2 "dorvik-dark", any other index "dark". */
std::string themeId (Theme theme);

/** Track palette entry for any index; negative indices wrap (-1 gives entry 5). */
juce::Colour paletteColour (int index);
} // namespace corvane::tokens
