/*
 * Trims and splits token text without copying it. The results are views into the caller's text,
 * which must outlive them.
 */
#include "design/tokens/TextSplit.h"

#include <stdexcept>

namespace corvane::tokens
{
bool isBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimBlanks (std::string_view text)
{
    while (!text.empty() && isBlank (text.front()))
        text.remove_prefix (1);
    while (!text.empty() && isBlank (text.back()))
        text.remove_suffix (1);
    return text;
}

std::vector<std::string_view> splitTopLevel (std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    auto keep = [&pieces] (std::string_view piece)
    {
        piece = trimBlanks (piece);
        if (!piece.empty())
            pieces.push_back (piece);
    };

    // Counting depth keeps the commas of rgb(1, 2, 3) inside one piece. A closing parenthesis too
    // many throws at once, so ")(" fails although its count would end at zero.
    int depth = 0;
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            throw std::runtime_error ("Unbalanced token recipe");
        else if (c == separator && depth == 0)
        {
            keep (text.substr (pieceStart, i - pieceStart));
            pieceStart = i + 1;
        }
    }
    if (depth != 0)
        throw std::runtime_error ("Unbalanced token recipe");
    // No separator follows the last piece, so it is kept here.
    keep (text.substr (pieceStart));
    return pieces;
}
} // namespace corvane::tokens
