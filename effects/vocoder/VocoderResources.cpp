/*
 * Finds embedded files by name: findResource() searches two sets, and presetListResource() asks
 * only the third, which keeps the preset lists apart from the general lookup.
 */
#include "effects/vocoder/VocoderResources.h"

#include "plugin/ResourceSets.h"

namespace corvane::vocoder
{
namespace resources
{
// The three lookups share one name and signature; the namespaces keep them apart.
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

const char* presetListResource (const char* name, int& size)
{
    return lists::getNamedResource (name, size);
}
} // namespace corvane::vocoder
