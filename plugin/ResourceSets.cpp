/*
 * Searches embedded files across several lookups in list order, so an earlier set wins a duplicate
 * name.
 */
#include "plugin/ResourceSets.h"

namespace corvane::plugin
{
const char* findInResourceSets (std::initializer_list<ResourceSet> sets, const char* name, int& size)
{
    size = 0;
    for (const auto set : sets)
        if (const auto* data = set (name, size))
            return data;
    return nullptr;
}
} // namespace corvane::plugin
