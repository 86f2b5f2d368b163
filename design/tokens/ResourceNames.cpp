/*
 * Filters a file name byte by byte into a resource name, so "a-b.ttf" and "ab.ttf" both give
 * "ab_ttf".
 */
#include "design/tokens/NamedResources.h"

namespace corvane::resources
{
std::string resourceNameFor (std::string_view fileName)
{
    std::string name;
    for (char c : fileName)
    {
        if (c == '.')
            name += '_';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += c;
    }
    return name;
}
} // namespace corvane::resources
