/*
 * Looks a name up first in the module's own embedded files and then in the face's, so a name held
 * by both yields the module's.
 */
#include "effects/phaser/PhaserResources.h"

namespace corvane::phaser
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
    if (const auto* data = resources::getNamedResource (name, size))
        return data;
    return face::getNamedResource (name, size);
}
} // namespace corvane::phaser
