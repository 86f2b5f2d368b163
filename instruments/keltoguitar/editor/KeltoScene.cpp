/*
 * Serves the face's embedded files by name and, through that same lookup, parses the scene on the
 * first call, keeping that one scene for the process's life.
 */
#include "instruments/keltoguitar/editor/KeltoEditor.h"

#include "instruments/guitar/editor/FaceEditor.h"

namespace corvane::keltoguitar
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findFaceResource (const char* name, int& size)
{
    return guitar::findEmbeddedFile (&face::getNamedResource, name, size);
}

const drawing::Scene& keltoScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&findFaceResource, false);
    return scene;
}
} // namespace corvane::keltoguitar
