#include "effects/exciter/editor/ExciterEditor.h"

namespace corvane::exciter
{
Editor::Editor (Processor& p)
    : AudioProcessorEditor (p)
{
    setSize (1050, 700);
}
} // namespace corvane::exciter
