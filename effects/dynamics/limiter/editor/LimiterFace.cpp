/*
 * Gives the editor its embedded face files and the scene parsed from them, and maps controls
 * without a parameter of their own to the parameter they stand for.
 */
#include "effects/dynamics/limiter/editor/LimiterFace.h"

namespace corvane::limiter
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findFaceResource (const char* name, int& size)
{
    return face::getNamedResource (name, size);
}

const drawing::Scene& limiterScene()
{
    // The static is built once, so references handed out stay valid.
    static const drawing::Scene scene = drawing::sceneFromResource (&findFaceResource, false);
    return scene;
}

juce::String unmappedParameterId (const juce::String& controlId)
{
    if (controlId.startsWith ("limiter.unmapped.threshold"))
        return "threshold";
    if (controlId.startsWith ("limiter.unmapped.output-trim"))
        return "outputTrim";
    return {};
}
} // namespace corvane::limiter
