/*
 * Supplies the face's embedded resources, the scene parsed from them and the parameters behind the
 * controls marked unmapped.
 */
#include "effects/dynamics/compressor/CompressorFace.h"

namespace corvane::compressor
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findFaceResource (const char* name, int& size)
{
    return face::getNamedResource (name, size);
}

const drawing::Scene& compressorScene()
{
    // Being a local static, it is parsed once, and references handed out stay valid.
    static const drawing::Scene scene = drawing::sceneFromResource (&findFaceResource, false);
    return scene;
}

juce::String unmappedParameterId (const juce::String& controlId)
{
    static const std::pair<const char*, const char*> prefixes[] = {
        { "compressor.unmapped.mix", "mix" },
        { "compressor.unmapped.output", "output" },
        { "compressor.unmapped.slope", "slope" },
        { "compressor.unmapped.stereo-link", "stereoLink" },
    };
    // Only the beginning is compared, so "compressor.unmapped.mix.control" and
    // "compressor.unmapped.mix" both give "mix". The first match wins, so no prefix should begin
    // another.
    for (const auto& [prefix, id] : prefixes)
        if (controlId.startsWith (prefix))
            return id;
    return {};
}
} // namespace corvane::compressor
