#include "instruments/keltoguitar/editor/KeltoEditor.h"

namespace corvane::keltoguitar
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findFaceResource (const char* name, int& size)
{
    size = 0;
    if (name == nullptr || *name == 0)
        return nullptr;
    const char* data = face::getNamedResource (name, size);
    if (data == nullptr)
        size = 0;
    return data;
}

const drawing::Scene& keltoScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&findFaceResource, false);
    return scene;
}
} // namespace corvane::keltoguitar
