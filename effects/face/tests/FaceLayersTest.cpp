/*
 * Paints a synthetic layered face in chosen states and compares single pixels with the colours its
 * layers should show. A state is three numbers that pick variant layers, and the result goes
 * through the face's backdrop cache, whose key and render count are tested too. Static layers land
 * in the cached image, while slots are drawn live over it. Some tests call paintFaceLayers with a
 * pass of their own to choose statics, slots or the variant lookup, and use its return value as
 * the number of layers painted.
 */
#include "design/tokens/TokenLookup.h"
#include "effects/face/tests/LayeredFace.h"
#include "effects/face/tests/LayeredFaceTest.h"

namespace corvane::drawing
{
namespace
{
using namespace facetest;
using Face = LayeredFace;
using drawing::testing::brightness;

/** The canvas painted at scale 1 in state (algorithm, modulation, ab). */
juce::Image paintState (Face& face, int algorithm, int modulation, int ab)
{
    juce::Image image (juce::Image::ARGB, (int) Face::width, (int) Face::height, true);
    juce::Graphics g (image);
    face.paint (g, algorithm, modulation, ab);
    return image;
}

// Samples the pixel at the middle of r; the images here are painted at scale 1, so face
// coordinates are pixel coordinates.
juce::Colour centre (const juce::Image& image, juce::Rectangle<float> r)
{
    return image.getPixelAt ((int) r.getCentreX(), (int) r.getCentreY());
}

using FaceLayersTest = LayeredFaceTest;

TEST_F (FaceLayersTest, AlgorithmTwoSwapsExactlyItsNamedLayers)
{
    Face face;
    const auto base = paintState (face, 0, 0, 0), two = paintState (face, 2, 0, 0);
    saveArtifact (two, "layers-algorithm-2");
    const auto named = Face::button (1).expanded (2.0f); // layers 3 and 7, the icon inside its button
    int changed = 0, outside = 0;
    // Samples every second pixel both ways. A difference inside the button's area is expected; one
    // outside it means that another layer changed.
    for (int y = 0; y < base.getHeight(); y += 2)
        for (int x = 0; x < base.getWidth(); x += 2)
            if (base.getPixelAt (x, y) != two.getPixelAt (x, y))
                ++(named.contains ((float) x, (float) y) ? changed : outside);
    EXPECT_GT (changed, 500);
    EXPECT_EQ (outside, 0);
    EXPECT_TRUE (near (centre (base, Face::button (1)), Face::icon));
    EXPECT_TRUE (near (centre (two, Face::button (1)), Face::thumb)); // the highlighted icon
    EXPECT_TRUE (near (two.getPixelAt (220, 210), Face::highlight));
    EXPECT_TRUE (near (base.getPixelAt (220, 210), Face::grey));
}

TEST_F (FaceLayersTest, AnIndexUnderAlgorithmAndAbTakesAlgorithm)
{
    Face face;
    // Both states have ab at 1; in the first, algorithm 2 also has a variant at the same place and
    // wins there, while the compare button still follows ab.
    const auto both = paintState (face, 2, 0, 1), abOnly = paintState (face, 0, 0, 1);
    EXPECT_TRUE (near (both.getPixelAt (220, 210), Face::highlight));
    EXPECT_TRUE (near (abOnly.getPixelAt (220, 210), Face::selected));
    EXPECT_TRUE (near (centre (both, Face::compareB()), Face::selected));
}

TEST_F (FaceLayersTest, ModulationOffSwapsTheToggleAndTheThumbIsAShadowedCircle)
{
    Face face;
    // Here modulation 1 stands for off, which moves the thumb 64 units right and leaves the off
    // colour where it was.
    const auto on = paintState (face, 0, 0, 0), off = paintState (face, 0, 1, 0);
    const auto thumb = Face::toggleThumb();
    EXPECT_TRUE (near (centre (on, thumb), Face::thumb));
    EXPECT_TRUE (near (on.getPixelAt ((int) thumb.getX() + 2, (int) thumb.getY() + 2), Face::accent, 30))
        << "the thumb's corner lies outside its circle";
    EXPECT_TRUE (near (centre (off, thumb.translated (64.0f, 0.0f)), Face::thumb));
    EXPECT_TRUE (near (centre (off, thumb), Face::off));
    // Its outer shadow darkens the control just below the circle.
    EXPECT_LT (brightness (on.getPixelAt ((int) thumb.getCentreX(), (int) thumb.getBottom() + 1)),
               brightness (Face::accent) - 10);
}

TEST_F (FaceLayersTest, SlotsArePaintedLiveAndNeverIntoTheCache)
{
    Face face;
    // Full levels make the meter's fill cover its centre, so the live picture and the cached one
    // must differ there.
    face.levels = { 1.0f, 1.0f };
    const auto image = paintState (face, 0, 0, 0);
    const auto meter = Face::meter (0);
    EXPECT_TRUE (near (centre (image, meter), Face::fill));
    EXPECT_TRUE (near (centre (face.cache.image, meter), juce::Colour (0xff283038))) << "the panel under it";
    EXPECT_TRUE (near (face.cache.image.getPixelAt (70, 210), Face::grey));

    // A slot pass draws slots only.
    juce::Image slots (juce::Image::ARGB, (int) Face::width, (int) Face::height, true);
    juce::Graphics g (slots);
    auto pass = face.pass (0, 0, 0);
    // With statics off, the button's centre must stay transparent, and the count of 5 covers slots
    // alone.
    pass.statics = false;
    pass.slots = true;
    EXPECT_EQ (paintFaceLayers (g, pass), 5);
    EXPECT_EQ (centre (slots, Face::button (0)).getAlpha(), 0);
    EXPECT_TRUE (near (centre (slots, meter), Face::fill));
}

TEST_F (FaceLayersTest, EveryKindIsDrawnAndUnknownKindsAreIgnored)
{
    Face face;
    const auto image = paintState (face, 0, 0, 0);
    EXPECT_TRUE (near (image.getPixelAt (1380, 100), juce::Colours::white)) << "the logo";
    EXPECT_TRUE (near (image.getPixelAt (1220, 100), Face::thumb)) << "the circle";
    EXPECT_TRUE (near (image.getPixelAt (700, 180), Face::icon, 30)) << "the unbounded line";
    EXPECT_TRUE (near (image.getPixelAt (20, 20), tokens::colour ("--panel", 0))) << "no blob";
}

TEST_F (FaceLayersTest, AThemeWithoutASectionPaintsNothing)
{
    // Sections are installed for two themes and theme 2 is neither, so both the count and the
    // sampled pixels must show that nothing was drawn.
    Face::install ({ "dark", "dorvik" });
    tokens::setTheme (2);
    Face face;
    juce::Image image (juce::Image::ARGB, 300, 200, true);
    juce::Graphics g (image);
    // 0.1953125 fits the 1536 × 1024 face exactly into 300 × 200 pixels.
    g.addTransform (juce::AffineTransform::scale (0.1953125f));
    EXPECT_EQ (face.paint (g), 0);
    for (int y = 0; y < image.getHeight(); y += 5)
        for (int x = 0; x < image.getWidth(); x += 5)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST_F (FaceLayersTest, TheBackdropKeyIsThemeAndStateAndTheCacheRendersOncePerChange)
{
    Face face;
    tokens::setTheme (1);
    paintState (face, 0, 0, 0);
    // The key joins theme, state, scale and bounds; a repaint with the same key reuses the image,
    // so the second paint leaves renders at 1.
    EXPECT_EQ (face.cache.key, "dark|0,0,0|1.000|0 0 1536 1024");
    paintState (face, 0, 0, 0);
    EXPECT_EQ (face.cache.renders, 1);
    paintState (face, 0, 0, 1);
    EXPECT_EQ (face.cache.key, "dark|0,0,1|1.000|0 0 1536 1024");
    EXPECT_EQ (face.cache.renders, 2);
    tokens::setTheme (0);
    paintState (face, 0, 0, 1);
    EXPECT_EQ (face.cache.key, "dorvik|0,0,1|1.000|0 0 1536 1024");
    EXPECT_EQ (face.cache.renders, 3);

    tokens::setTheme (1);
    // Values are joined in the order given and their names are left out, so callers must list them
    // in the same order to get the same key.
    EXPECT_EQ (backdropKey ({ { "mode", 0 },
                              { "polarity", 0 },
                              { "shape", 0 },
                              { "sync", 0 },
                              { "view", 0 },
                              { "ab", 0 },
                              { "voicing", 1 },
                              { "stereo", 1 },
                              { "gain", 0 } }),
               "dark|0,0,0,0,0,0,1,1,0");
}

TEST_F (FaceLayersTest, KeysAreTriedInOrderSkippingNegativeValuesAndAHookReplacesThem)
{
    // Variants nest as key, then value, then layer index.
    const auto variants = parse ("{\"shape\": {\"1\": {\"4\": {\"kind\": \"a\"}}}, \"sb\": {\"-1\": {\"4\": "
                                 "{\"kind\": \"b\"}}, \"2\": {\"4\": {\"kind\": \"c\"}, \"5\": 7}}}");
    const auto base = parse ("{\"kind\": \"base\"}");
    struct Case
    {
        int shape, sb, index;
        const char* kind;
    };
    // With shape 1 and sb 2 both keys hold index 4 and the first one wins, giving "a". sb -1 has
    // an entry in the data yet is skipped for being negative, so the base remains; index 3 has no
    // entry under sb 2, so it falls back to the base as well.
    for (const auto& c : { Case { 1, 2, 4, "a" }, Case { 0, -1, 4, "base" }, Case { 0, 2, 4, "c" },
                           Case { 0, 2, 3, "base" } })
        EXPECT_EQ (variantLayer (variants, base, c.index, { { "shape", c.shape }, { "sb", c.sb } })["kind"]
                       .toString(),
                   c.kind)
            << c.shape << " " << c.sb << " " << c.index;
    EXPECT_EQ (variantLayer ({}, base, 4, { { "shape", 1 } })["kind"].toString(), "base");

    Face face;
    auto pass = face.pass (2, 0, 0);
    // Replaces layer 14 and hands back the others unchanged, so algorithm 2 in this pass no longer
    // brings its own variants.
    pass.variantLookup = [] (const juce::var& layer, int index)
    { return index == 14 ? parse (surfaceLayer (Face::compareB(), rgba (Face::highlight))) : layer; };
    juce::Image image (juce::Image::ARGB, (int) Face::width, (int) Face::height, true);
    juce::Graphics g (image);
    paintFaceLayers (g, pass);
    EXPECT_TRUE (near (centre (image, Face::compareB()), Face::highlight));
    EXPECT_TRUE (near (image.getPixelAt (220, 210), Face::grey)) << "the keys are not asked";
}

TEST_F (FaceLayersTest, LayersWhoseGrownBoundsMissTheClipAreSkipped)
{
    Face face;
    auto pass = face.pass (0, 0, 0);
    juce::Image image (juce::Image::ARGB, (int) Face::width, (int) Face::height, true);
    juce::Graphics g (image);
    pass.slots = true;
    struct Case
    {
        int y, painted;
    };
    // Just within and just past 80 pixels below the meter panel: the whole panel and the unbounded
    // line are always painted; the meters end 20 pixels higher.
    for (const auto& c : { Case { 879, 3 }, Case { 881, 2 } })
    {
        // reduceClipRegion intersects with the clip already set; without the restore the second
        // case would keep the first one's limit as well.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (1400, c.y, 10, 10);
        EXPECT_EQ (paintFaceLayers (g, pass), c.painted) << c.y;
    }
}

// Separate from the fixture of the tests above, so the test below installs the face itself before
// it sets a theme.
class FaceLayersInThemes : public ::testing::TestWithParam<tokens::Theme>
{
protected:
    ThemeGuard guard;
};

TEST_P (FaceLayersInThemes, ThePanelTakesTheThemeRole)
{
    Face::install();
    tokens::setTheme (GetParam());
    Face face;
    const auto image = paintState (face, 0, 0, 0);
    saveArtifact (image.rescaled (768, 512), "layers-" + juce::String (tokens::themeId (GetParam())));
    EXPECT_TRUE (near (image.getPixelAt (20, 600), tokens::colour ("--panel", GetParam() == 1 ? 0 : 1), 2));
    EXPECT_TRUE (near (centre (image, Face::button (0)), Face::icon));
}

INSTANTIATE_TEST_SUITE_P (Themes, FaceLayersInThemes, ::testing::Values (0, 1, 2));
} // namespace
} // namespace corvane::drawing
