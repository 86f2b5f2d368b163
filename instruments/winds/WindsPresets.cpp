/*
 * Looks up the module's two embedded preset lists by resource name. A hash of the requested name
 * selects a candidate, a full comparison confirms it, and the resource getter then supplies the
 * data and its size.
 */
#include "instruments/winds/WindsPresets.h"

#include <cstdint>
#include <cstring>

namespace corvane::winds
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

namespace
{
constexpr std::uint32_t nameHash (const char* name)
{
    // Unsigned arithmetic wraps on overflow, and the byte cast keeps non-ASCII characters from
    // being sign-extended. "ab" gives 97 * 31 + 98 = 3105.
    std::uint32_t hash = 0;
    for (; *name != 0; ++name)
        hash = hash * 31u + (std::uint32_t) (unsigned char) *name;
    return hash;
}

constexpr const char* extraName = "factorypresetsextra_json";
constexpr const char* retiredName = "factorypresetsretired_json";
} // namespace

const char* findPresetResource (const char* name, int& size)
{
    size = 0;
    if (name == nullptr)
        return nullptr;
    const auto hash = nameHash (name);
    // The hash picks the list; the text itself must match too, so a colliding name finds nothing.
    const char* wanted =
        hash == nameHash (extraName) ? extraName : (hash == nameHash (retiredName) ? retiredName : nullptr);
    if (wanted == nullptr || std::strcmp (name, wanted) != 0)
        return nullptr;
    return resources::getNamedResource (wanted, size);
}
} // namespace corvane::winds
