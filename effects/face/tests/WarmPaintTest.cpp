/*
 * A busy face is painted twice, and the second paint must leave the shadow and text caches exactly
 * as the first left them.
 */
#include "effects/face/tests/BusyFace.h"
#include "effects/face/tests/FaceTestSupport.h"
#include "plugin/drawing/ShadowCache.h"

namespace corvane::drawing
{
namespace
{
using namespace facetest;

TEST (WarmPaint, RendersNoShadowAndLaysOutNoText)
{
    ThemeGuard guard;
    installSyntheticFace();
    const BusyFace face;
    auto image = face.target();
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (BusyFace::scale));

    face.paint (g);
    const auto shadowBytes = shadowCache().bytes;
    const auto shadows = shadowCache().boxEntries.size();
    const auto layouts = faceTextCache().layouts;
    // Guards against an empty comparison: without cached shadows the checks below would prove
    // nothing.
    EXPECT_GT (shadows, 0u);

    // Same face, scale and image, so everything should already be cached.
    face.paint (g);
    EXPECT_EQ (shadowCache().bytes, shadowBytes);
    EXPECT_EQ (shadowCache().boxEntries.size(), shadows);
    EXPECT_EQ (faceTextCache().layouts, layouts);
    saveArtifact (image, "busy-face");
}
} // namespace
} // namespace corvane::drawing
