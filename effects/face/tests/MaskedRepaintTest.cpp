#include "effects/face/tests/MaskedRepaint.h"
#include "effects/face/tests/LayeredFaceTest.h"

namespace corvane::drawing
{
namespace
{
using namespace facetest;

class MaskedRepaintTest : public LayeredFaceTest
{
protected:
    LayeredFace face;
};

TEST_F (MaskedRepaintTest, AFullPaintSetsEverythingAndPaintsEverySlot)
{
    MaskedRepaint full (face, {});
    EXPECT_EQ (full.paint(), 5);
    EXPECT_TRUE (full.mask.everything);
    EXPECT_EQ (full.paintStaticLayers(), LayeredFace::layerCount - 5);
}

TEST_F (MaskedRepaintTest, AMeterRepaintPaintsNoLayerOutsideItsCells)
{
    MaskedRepaint full (face, {});
    full.paint();
    const auto renders = face.cache.renders;

    MaskedRepaint meters (face, meterBounds());
    // The two meter slots; the graph and slider slots lie far outside.
    EXPECT_EQ (meters.paint(), 2);
    EXPECT_FALSE (meters.mask.everything);
    EXPECT_EQ (face.cache.renders, renders) << "the backdrop comes from the cache";
    // Painted straight: the whole panel, the meter panel and the unbounded line, nothing else.
    EXPECT_EQ (meters.paintStaticLayers(), 3);
    saveArtifact (meters.image, "masked-meter-repaint");
}
} // namespace
} // namespace corvane::drawing
