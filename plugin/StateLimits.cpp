#include "plugin/StateLimits.h"

namespace corvane::plugin
{
bool isWithinStateLimits (const char* text, std::size_t length) noexcept
{
    int depth = 0;
    int elements = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] != '<' || i + 1 >= length)
            continue;

        const char next = text[i + 1];
        if (next == '/')
        {
            --depth;
            continue;
        }
        if (next == '?' || next == '!')
            continue;

        // Find the end of the opening tag, skipping quoted attribute values.
        std::size_t end = i + 1;
        char quote = 0;
        while (end < length && (quote != 0 || text[end] != '>'))
        {
            if (quote != 0)
            {
                if (text[end] == quote)
                    quote = 0;
            }
            else if (text[end] == '"' || text[end] == '\'')
            {
                quote = text[end];
            }
            ++end;
        }
        if (end >= length)
            return true; // an unterminated tag: the XML reader refuses it without going deeper

        if (++elements > maxStateElements)
            return false;
        if (text[end - 1] != '/' && ++depth > maxStateNesting)
            return false;
        i = end;
    }
    return true;
}
} // namespace corvane::plugin
