/*
 * Feeds the face two generated JSON descriptions and checks what comes out in each theme.
 * faceValue() gives them merged for the current theme, the first installed name winning a shared
 * key, while descriptionValue() reads one alone. The theme and the face source are shared state,
 * so a test installs the source, sets the theme and only then reads. The last test paints a knob
 * from its merged record and compares pixels with the colours in that record.
 */
#include "effects/face/FaceControlParts.h"
#include "effects/face/tests/FaceTestSupport.h"
#include "testing/GuiTestSupport.h"

namespace corvane::drawing::facetest
{
const char* faceLibraryResource (const char* name, int& size);

namespace
{
using drawing::testing::layerKinds;

/** The generated face of tests/data/facelibrary.tsv, surfaces first so their knob records win. */
void installGeneratedFace()
{
    setFaceSource (faceLibraryResource, { "paint_json", "scene_json" });
}

juce::Colour roleOf (const juce::var& face, const char* name)
{
    const auto value = face["roles"][name];
    // The byte cast on the fourth channel matters: juce::Colour also takes a float alpha from 0 to
    // 1, and a stored 255 must not be read on that scale.
    return juce::Colour ((juce::uint8) (int) at (value, 0), (juce::uint8) (int) at (value, 1),
                         (juce::uint8) (int) at (value, 2), (juce::uint8) (int) at (value, 3));
}

TEST (FaceLibraryScenes, TheFaceReadsEveryMemberOfBothGeneratedScenesInEveryTheme)
{
    ThemeGuard guard;
    installGeneratedFace();
    const struct
    {
        tokens::Theme theme;
        juce::Colour surface;
    } cases[] = {
        { 0, juce::Colour (238, 234, 227) },
        { 1, juce::Colour (30, 43, 51) },
        { 2, juce::Colour (30, 41, 51) },
    };
    for (const auto& c : cases)
    {
        tokens::setTheme (c.theme);
        const auto face = faceValue();
        const auto what = tokens::themeId (c.theme);
        // A missing member reads as void, which is neither array nor object. Both shapes count
        // because some members are read by index, such as layers, and others by key, such as roles
        // and mixAlt.
        for (const auto* member :
             { "layers", "knobs", "roles", "sliders", "meterFill", "ranges", "mixAlt", "toggles", "variants",
               "texts", "targets", "regions", "meters", "mixAltText" })
            EXPECT_TRUE (face[member].isArray() || face[member].isObject()) << what << " " << member;
        // Themes 1 and 2 differ only by 2 in green (43 against 41), so the comparison is exact and
        // a face kept from the previous theme fails here.
        EXPECT_EQ (roleOf (face, "--surface"), c.surface) << what;

        EXPECT_EQ (layerKinds (face["layers"], faceResource, what), "art surface vector") << what;
        const auto chevron = at (face["layers"], 3);
        EXPECT_EQ (chevron["class"].toString(), "chevron") << what;
        EXPECT_EQ ((float) at (chevron["transform"], 4), 600.0f) << what;
        EXPECT_EQ (readRect (at (face["layers"], 4)["bounds"]), juce::Rectangle<float> (700, 100, 120, 40))
            << what;
        EXPECT_EQ (readRect (face["mixAlt"]["5"]["bounds"]), juce::Rectangle<float> (830, 100, 120, 40))
            << what;

        // Both scenes hold knobs; the surfaces' paint records come first.
        const auto staticKnob = at (face["knobs"], 1);
        EXPECT_TRUE ((bool) staticKnob["disabled"]) << what;
        EXPECT_EQ ((float) staticKnob["position"], 30.0f) << what;
        EXPECT_EQ ((float) staticKnob["maximum"], 120.0f) << what;
        // The pointer's role shows that this record came from the surfaces' description, so the
        // merge kept its order.
        EXPECT_TRUE (staticKnob["pointer"].hasProperty ("role")) << what;

        const auto slider = at (face["sliders"], 0);
        EXPECT_EQ ((float) slider["fraction"], 0.25f) << what;
        EXPECT_EQ ((float) slider["thumbHeight"], 30.0f) << what;
        EXPECT_EQ (face["meterFill"].size(), face["meters"].size()) << what;
        EXPECT_EQ (readRect (at (face["meters"], 1)["bounds"]), juce::Rectangle<float> (1020, 300, 12, 200))
            << what;
        const auto range = at (face["ranges"], 0);
        EXPECT_EQ ((float) range["thumbHeight"], 28.0f) << what;
        EXPECT_EQ ((int) at (range["thumbColour"], 0), 240) << what;
        const auto toggle = at (face["toggles"], 1);
        EXPECT_TRUE ((bool) toggle["declaredOn"]) << what;
        EXPECT_GT (readRect (toggle["on"]["thumb"]["bounds"]).getX(),
                   readRect (toggle["off"]["thumb"]["bounds"]).getX())
            << what;
        const auto group = face["variants"]["cat"];
        EXPECT_EQ (readRect (group["rect"]), juce::Rectangle<float> (20, 420, 200, 90)) << what;
        EXPECT_EQ (group["variants"].size(), 2) << what;
        EXPECT_EQ (at (at (group["variants"], 0)["texts"], 0)["text"].toString(), "All") << what;

        EXPECT_EQ (at (face["texts"], 1)["text"].toString(), "Wet") << what;
        // The colour stays CSS text here, unlike the roles, which hold numbers; its spacing is
        // part of the match.
        EXPECT_EQ (face["mixAltText"]["1"].toString(), "rgb(240, 160, 48)") << what;
        EXPECT_TRUE ((bool) at (face["targets"], 1)["disabled"]) << what;
        EXPECT_EQ (at (face["regions"], 0)["id"].toString(), "effect.region.header") << what;
    }
}

TEST (FaceLibraryScenes, ADescriptionReadAloneKeepsTheKeysTheMergedFaceTakesFromTheOther)
{
    ThemeGuard guard;
    installGeneratedFace();
    for (const auto theme : corvane::testing::allThemes)
    {
        tokens::setTheme (theme);
        // Both scenes hold "knobs": merged, the surfaces' records with the pointer's ink win.
        EXPECT_TRUE (at (faceValue()["knobs"], 0)["pointer"].hasProperty ("role"));
        const auto texts = descriptionValue ("scene_json");
        // Read alone, knob 0 has the pointer's width, which tells the scene's record from the
        // surfaces' one with its role.
        EXPECT_TRUE (at (texts["knobs"], 0)["pointer"].hasProperty ("width"));
        EXPECT_FALSE (texts.hasProperty ("layers"));
        EXPECT_EQ (texts["texts"].size(), faceValue()["texts"].size());
        EXPECT_TRUE (descriptionValue ("missing_json").isVoid());
    }
    // A new source forgets what the old one read.
    setFaceSource (faceLibraryResource, {});
    // With no names there is nothing to merge, yet a description can still be asked for by its own
    // name. This read also gives the next source a result to forget; otherwise the void below
    // would prove little.
    EXPECT_TRUE (descriptionValue ("scene_json").isObject());
    setFaceSource (
        [] (const char*, int& size) -> const char*
        {
            size = 0;
            return nullptr;
        },
        {});
    EXPECT_TRUE (descriptionValue ("scene_json").isVoid());
}

TEST (FaceLibraryScenes, TheKnobPainterDrawsAGeneratedKnobRecord)
{
    ThemeGuard guard;
    installGeneratedFace();
    for (const auto theme : corvane::testing::allThemes)
    {
        tokens::setTheme (theme);
        const auto knob = at (faceValue()["knobs"], 0);
        juce::Image image (juce::Image::ARGB, 1536, 1024, true);
        {
            juce::Graphics g (image);
            // Paints the same record 0 that was read above, so the expected colours come from the
            // data and not from constants.
            paintSceneKnob (g, 0, 0.0f, juce::var(), false);
        }
        // The body (325, 625, 50, 50) in its own colour, the ring's track just inside the ring.
        const auto what = tokens::themeId (theme);
        EXPECT_TRUE (near (image.getPixelAt (340, 650), colourFromSpec (knob["body"]["background"]), 8))
            << what;
        // The knob's centre is (350, 650). This pixel lies 47 above it, 22 clear of the body's top
        // edge at y = 625; the next one lies 70 below the centre, where nothing may be painted.
        EXPECT_TRUE (near (image.getPixelAt (350, 603), colourFromSpec (knob["track"]), 8)) << what;
        EXPECT_EQ (image.getPixelAt (350, 720).getAlpha(), 0) << what;
    }
}
} // namespace
} // namespace corvane::drawing::facetest
