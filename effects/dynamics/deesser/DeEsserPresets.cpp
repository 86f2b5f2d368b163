#include "effects/dynamics/deesser/DeEsserPresets.h"

#include "effects/dynamics/deesser/DeEsserProcessor.h"

namespace corvane::deesser
{
namespace resources
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* presetResource (const char* name, int& size)
{
    // The set holds only the extra and retired lists, so any other name finds nothing.
    size = 0;
    return name != nullptr ? resources::getNamedResource (name, size) : nullptr;
}

presets::ProductPresets makeDeEsserPresets (Processor& processor)
{
    return presets::buildProductPresets (processor.parameterState(),
                                         { "frequency", "q", "attack", "release", "threshold", "range",
                                           "intensity", "mix", "trim", "mode", "detector", "filter" },
                                         "DeEsser", mainFactoryPresets(), &presetResource);
}
} // namespace corvane::deesser
