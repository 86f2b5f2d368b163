/*
 * Forwards a preset list's name to the resource lookup, which also fills in the size.
 */
#include "effects/reverb/ReverbPresetLists.h"

namespace corvane::reverb
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findPresetResource (const char* name, int& size)
{
    return resources::getNamedResource (name, size);
}
} // namespace corvane::reverb
