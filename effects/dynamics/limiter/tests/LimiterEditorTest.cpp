#include "effects/dynamics/limiter/editor/LimiterEditor.h"

#include <gtest/gtest.h>

namespace corvane::limiter
{
namespace
{
TEST (LimiterEditor, Placeholder)
{
    Processor processor;
    Editor editor (processor);
    EXPECT_EQ (editor.getWidth(), 1050);
}
} // namespace
} // namespace corvane::limiter
