// Two effects' controls in one binary: faceone's are also defined by FaceControlsTest.cpp.
#define CORVANE_FACE_NAMESPACE faceone
#include "effects/face/FaceControls.h"
#undef CORVANE_FACE_NAMESPACE
// The header is included again under another namespace name, so it must define its classes anew on
// each inclusion; the macro is undefined in between because redefining it with a different value
// is ill-formed.
#define CORVANE_FACE_NAMESPACE facetwo
#include "effects/face/FaceControls.h"
#undef CORVANE_FACE_NAMESPACE

#include "effects/face/tests/FaceTestSupport.h"
#include "plugin/tests/TestProduct.h"

#include <typeinfo>

namespace corvane
{
namespace
{
TEST (FaceControlsNamespaces, TwoEffectsControlsLiveSideBySide)
{
    drawing::facetest::installSyntheticFace();
    plugin::testing::TestProduct processor;
    const auto entry = drawing::facetest::parse (
        "{\"index\": 0, \"id\": \"two.parameter.level.control\", \"knobBounds\": [25, 25, 50, 50]}");
    faceone::DrawingKnob one (processor, entry);
    facetwo::DrawingKnob two (processor, entry);
    EXPECT_NE (typeid (one.look), typeid (two.look));
    one.setBounds (0, 0, 100, 100);
    two.setBounds (0, 0, 100, 100);
    EXPECT_EQ (one.slider.getBounds(), two.slider.getBounds());

    const auto a = one.createComponentSnapshot (one.getLocalBounds());
    const auto b = two.createComponentSnapshot (two.getLocalBounds());
    // The three points are the knob body's centre, the top of the value arc and the arc's lower
    // left start.
    for (const auto& point :
         { juce::Point<int> (50, 50), juce::Point<int> (50, 6), juce::Point<int> (19, 81) })
        EXPECT_EQ (a.getPixelAt (point.x, point.y), b.getPixelAt (point.x, point.y));
    // Equal images could both be blank, so the body's opaque blue is pinned too.
    EXPECT_EQ (a.getPixelAt (50, 50).getARGB(), 0xff0000ffu);
}
} // namespace
} // namespace corvane
