/*
 * Paints the face's variant layers into a 1536 by 1024 image and samples five pixels for each
 * case, with the whole test repeated in every theme. SetUp sets the theme before the face source
 * is installed. Expected colours come from two places: theme tokens for the background and the
 * variants, and the scene's own role bytes for the range.
 */
#include "effects/face/FaceValue.h"
#include "effects/shared/drawing/FaceRoutines.h"
#include "effects/shared/drawing/tests/KitFace.h"

namespace corvane::drawing::facetest
{
const char* faceLibraryResource (const char* name, int& size);
}

namespace corvane::drawing
{
namespace
{
using namespace kittest;

/** The face library's generated test face (effects/face/tests/data/facelibrary.tsv): a "cat"
    group over (20, 420, 200, 90) whose variants fill (20, 420, 200, 40) and (20, 470, 200, 40),
    and a range over (600, 700, 240, 40) whose 20-unit thumb sits on a track at y 716 to 724. */
class GeneratedFace : public InThemes
{
protected:
    void SetUp() override
    {
        InThemes::SetUp();
        setFaceSource (facetest::faceLibraryResource, { "paint_json", "scene_json" });
    }

    // Takes the role's first three numbers as red, green and blue; the three-argument colour is
    // fully opaque.
    static juce::Colour roleOf (const char* name)
    {
        const auto value = faceValue()["roles"][name];
        return { (juce::uint8) (int) at (value, 0), (juce::uint8) (int) at (value, 1),
                 (juce::uint8) (int) at (value, 2) };
    }

    static juce::Image paint (const VariantState& state, float rangeValue)
    {
        const auto face = faceValue();
        return paintImage (1536, 1024,
                           [&] (juce::Graphics& g) { paintVariantLayers (g, face, state, {}, rangeValue); });
    }
};

TEST_P (GeneratedFace, TheGeneratorsScenePaintsItsVariantsAndRangesInTheTheme)
{
    // Layers name their inks' roles, drawn in the theme's tokens; ranges carry the scene's bytes.
    const auto surface = role ("--surface"), accent = role ("--value-arc");
    const auto thumb = roleOf ("--value-arc"), track = roleOf ("--panel");
    struct Case
    {
        const char* name;
        VariantState state;
        float rangeValue;
        juce::Colour first, second, thumbLeft, thumbRight;
    };
    // Without a "cat" key the first variant is lit, 1 lights the second, and 4 matches neither, so
    // both areas show the surface.
    for (const auto& c :
         { Case { "no key, range at 0", {}, 0.0f, accent, surface, thumb, track },
           Case { "variant 1, range at 1", { { "cat", 1 } }, 1.0f, surface, accent, track, thumb },
           Case { "variant 4", { { "cat", 4 } }, 0.0f, surface, surface, thumb, track } })
    {
        const auto image = paint (c.state, c.rangeValue);
        EXPECT_TRUE (isNear (image.getPixelAt (10, 1000), surface, 2)) << c.name;
        EXPECT_TRUE (isNear (image.getPixelAt (120, 440), c.first, 2)) << c.name;
        EXPECT_TRUE (isNear (image.getPixelAt (120, 490), c.second, 2)) << c.name;
        // The range runs from x 600 to 840, so its 20-unit thumb covers 600 to 620 at value 0 and
        // 820 to 840 at value 1. Both samples lie at y 720, inside the track, which shows wherever
        // the thumb is not.
        EXPECT_TRUE (isNear (image.getPixelAt (610, 720), c.thumbLeft, 2)) << c.name;
        EXPECT_TRUE (isNear (image.getPixelAt (830, 720), c.thumbRight, 2)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, GeneratedFace, ::testing::ValuesIn (themeIds));
} // namespace
} // namespace corvane::drawing
