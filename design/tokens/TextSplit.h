#pragma once

#include <string_view>
#include <vector>

namespace corvane::tokens
{
/** True for the C-locale blank characters. */
bool isBlank (char c);

/** The text without blanks at either end. */
std::string_view trimBlanks (std::string_view text);

/** Splits at separators outside parentheses; pieces are trimmed and empty ones dropped.
    Throws std::runtime_error "Unbalanced token recipe". */
std::vector<std::string_view> splitTopLevel (std::string_view text, char separator);
} // namespace corvane::tokens
