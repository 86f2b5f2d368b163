#pragma once

#include "effects/face/tests/FaceTestSupport.h"
#include "effects/face/tests/LayeredFace.h"

namespace corvane::drawing::facetest
{
/** Tests on the layered face in the dark theme; the theme is restored afterwards. */
class LayeredFaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LayeredFace::install();
        tokens::setTheme (1);
    }

    ThemeGuard guard;
};
} // namespace corvane::drawing::facetest
