#pragma once

#include <initializer_list>

namespace corvane::plugin
{
/** A module's generated lookup of its embedded files by resource name. */
using ResourceSet = const char* (*) (const char* resourceNameUTF8, int& dataSizeInBytes);

/** The file of that name from the first set that holds it; null and size 0 when none does. Any
    thread. */
const char* findInResourceSets (std::initializer_list<ResourceSet> sets, const char* name, int& size);
} // namespace corvane::plugin
