/*
 * Supplies the guitar face's embedded files and the scene parsed from them. The scene is a
 * function-local static, so it is parsed on the first call and the same object is returned
 * afterwards.
 */
#include "instruments/qguitar/editor/QGuitarEditor.h"

#include "instruments/guitar/editor/FaceEditor.h"

namespace corvane::qguitar
{
namespace face
{
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
}

const char* findFaceResource (const char* name, int& size)
{
    return guitar::findEmbeddedFile (&face::getNamedResource, name, size);
}

const drawing::Scene& qguitarScene()
{
    static const drawing::Scene scene = drawing::sceneFromResource (&findFaceResource, false);
    return scene;
}
} // namespace corvane::qguitar
