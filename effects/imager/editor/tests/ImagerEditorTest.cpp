#include "effects/imager/editor/ImagerEditor.h"

#include <gtest/gtest.h>

namespace corvane::imager
{
namespace
{
TEST (ImagerEditor, Opens)
{
    Processor processor;
    Editor editor (processor);
    EXPECT_EQ (editor.getWidth(), 1050);
}
} // namespace
} // namespace corvane::imager
