#pragma once

#include "design/tokens/TokenTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane::tokens
{
/** The word a theme uses in data-theme selectors: "dorvik", "dorvik-dark" or "dark". */
std::string_view themeWord (Theme theme);

/** How well a row's selector matches a scope: 0 never, 1 :root, 2 themed :root,
    3 .dorvik-root, 4 themed .dorvik-root. */
int selectorRank (ThemeLayer scope, const TokenRow& row);

/** Trims blanks and prefixes "--" when missing. */
std::string normaliseName (std::string_view name);

/** The winning row for an exact name in a scope, or nullptr when none matches. Any thread. */
const TokenRow* findBestRow (ThemeLayer scope, std::string_view name);

/** Replaces every var() reference in text. stack holds the names being expanded.
    Throws std::runtime_error with the resolution error texts. */
std::string expandReferences (ThemeLayer scope, std::string_view text, std::vector<std::string>& stack);

/** The fully expanded value text of a token. Throws std::runtime_error. Any thread. */
std::string resolveValue (ThemeLayer scope, std::string_view name);
} // namespace corvane::tokens
