/*
 * Looks a file name up in two sets of embedded resources, the module's own and the face's, behind
 * one function for presets and editor.
 */
#include "effects/flanger/FlangerResources.h"

#include "plugin/ResourceSets.h"

namespace corvane::flanger
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findResource (const char* name, int& size)
{
    return plugin::findInResourceSets ({ resources::getNamedResource, face::getNamedResource }, name, size);
}
} // namespace corvane::flanger
