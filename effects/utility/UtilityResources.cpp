/*
 * Looks embedded files up by name: the face's table and the main one are searched through one
 * function, while the preset lists keep a lookup of their own, so neither function answers for the
 * other's names.
 */
#include "effects/utility/UtilityResources.h"

#include "plugin/ResourceSets.h"

namespace corvane::utility
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace lists
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findResource (const char* name, int& size)
{
    return plugin::findInResourceSets ({ resources::getNamedResource, face::getNamedResource }, name, size);
}

const char* findPresetList (const char* name, int& size)
{
    return lists::getNamedResource (name, size);
}
} // namespace corvane::utility
