#include "effects/flanger/FlangerResources.h"

namespace corvane::flanger
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findResource (const char* name, int& size)
{
    return resources::getNamedResource (name, size);
}
} // namespace corvane::flanger
