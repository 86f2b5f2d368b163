/*
 * Loads a face from an embedded resource and checks, in each theme, that the drawing code can read
 * its elements and paint them in the theme's colours. The scene is parsed once and shared, while
 * the theme is global state that themeOf and role depend on. Each test therefore holds a
 * ThemeGuard and sets the theme before it reads a node, a role or a pixel.
 */
#include "design/tokens/Theme.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/Scene.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::drawing::testing
{
// Must stay outside the unnamed namespace below. A declaration in there would have internal
// linkage and name a different function.
const char* faceTestResource (const char* name, int& size);

namespace
{
// Parsed on first use and kept for the whole run, so tests must treat it as read-only. One scene
// serves all themes, because themeOf selects the node afterwards.
const Scene& generatedScene()
{
    static const Scene scene = sceneFromResource (faceTestResource, true);
    return scene;
}

// Sets the global theme and leaves it set, which the pixel checks rely on when they call role
// afterwards. Every parameter reads as 0 while the face is painted.
juce::Image paintFace (tokens::Theme theme)
{
    tokens::setTheme (theme);
    juce::Image image (juce::Image::ARGB, 1050, 700, true);
    juce::Graphics g (image);
    const ValueSource values = [] (const juce::String&) { return 0; };
    paintLayers (g, generatedScene(), themeOf (generatedScene().root), values);
    return image;
}

// Answers for the theme that is current at the moment of the call, so a colour fetched before
// setTheme belongs to the previous one.
juce::Colour role (const char* name)
{
    return Scene::themeRole (generatedScene().root, name);
}

TEST (GeneratedFace, TheFrameworkReadsEveryElementKindInEveryTheme)
{
    ThemeGuard guard;
    const auto& root = generatedScene().root;
    EXPECT_EQ (Scene::designSize (root), juce::Point<float> (1050.0f, 700.0f));
    for (const auto* logo : { "logolight.svg", "logodark.svg" })
        EXPECT_EQ (parseViewBox (generatedScene(), logo), juce::Rectangle<float> (0, 0, 614, 164)) << logo;
    for (const auto theme : allThemes)
    {
        tokens::setTheme (theme);
        const auto node = themeOf (root);
        const auto what = tokens::themeId (theme);
        ASSERT_TRUE (node.isObject()) << what;

        EXPECT_EQ (layerKinds (node["layers"], faceTestResource, what), "art surface vector") << what;

        const auto* texts = node["texts"].getArray();
        // getArray gives null when the node holds no array, so the test has to stop here before
        // the pointer is used.
        ASSERT_NE (texts, nullptr);
        EXPECT_EQ (texts->size(), 150) << what;
        // These count how many of the 150 texts carry each optional feature. A readout needs both
        // its flag and a knob name, and an owned text needs both an owner and the BUTTON tag, so a
        // half-exported entry is not counted.
        int conditional = 0, readouts = 0, owned = 0;
        for (const auto& text : *texts)
        {
            conditional += text["when"].isObject() ? 1 : 0;
            readouts += text["readout"] && text["knob"].toString().isNotEmpty() ? 1 : 0;
            owned += text["owner"].toString().isNotEmpty() && text["tag"] == "BUTTON" ? 1 : 0;
        }
        EXPECT_EQ (conditional, 1) << what;
        EXPECT_EQ (readouts, 1) << what;
        EXPECT_EQ (owned, 2) << what;

        // The ring in the knob's first state is 100 wide against 80 at rest, but both are centred
        // on (260, 200): 220 + 40 and 210 + 50. Reading the wrong record would show in the size.
        const auto knob = at (node["knobs"], 1);
        EXPECT_EQ (readRect (knob["ringBounds"]), juce::Rectangle<float> (220, 160, 80, 80)) << what;
        EXPECT_EQ (readRect (at (knob["states"], 0)["record"]["ringBounds"]),
                   juce::Rectangle<float> (210, 150, 100, 100))
            << what;
        EXPECT_EQ (readRect (at (node["displays"], 0)["viewBox"]), juce::Rectangle<float> (0, 0, 100, 286))
            << what;
        EXPECT_TRUE (at (node["targets"], 2)["disabled"]) << what;
        EXPECT_EQ (at (node["regions"], 0)["id"].toString(), "facetest.region.header") << what;
        EXPECT_EQ (readRect (node["overlay"]["bounds"]), juce::Rectangle<float> (300, 200, 450, 300)) << what;
        EXPECT_EQ (node["overlay"]["knobs"].size(), 1) << what;
        EXPECT_EQ (role ("--value-arc").getAlpha(), 255) << what;
    }
}

TEST (GeneratedFace, PicturesAndLogosAreDrawnInTheThemesColours)
{
    ThemeGuard guard;
    for (const auto theme : allThemes)
    {
        const auto image = paintFace (theme);
        const auto what = tokens::themeId (theme);
        saveArtifact (image, "generated-face-" + juce::String (what));
        // The picture blends the panel colour at its top into the surface colour at its bottom.
        EXPECT_TRUE (near (image.getPixelAt (500, 95), role ("--panel"), 16)) << what;
        EXPECT_TRUE (near (image.getPixelAt (500, 675), role ("--surface"), 16)) << what;
        // The wordmark draws over the header, which would otherwise be the panel colour throughout.
        int marked = 0;
        // The region holds 184 * 49 = 9016 pixels. Only those clearly away from the panel colour
        // count, so slight shading does not pass for a wordmark.
        for (int y = 26; y < 75; ++y)
            for (int x = 30; x < 214; ++x)
                marked += near (image.getPixelAt (x, y), role ("--panel"), 24) ? 0 : 1;
        EXPECT_GT (marked, 300) << what;
        // The first row of scale labels stands out from the picture beneath it.
        int labelInk = 0;
        // Each pixel is compared with the one at y 356 in its own column, below the labels. A
        // fixed colour would not do, because the picture behind them is a blend.
        for (int y = 328; y < 344; ++y)
            for (int x = 40; x < 1000; ++x)
                labelInk += near (image.getPixelAt (x, y), image.getPixelAt (x, 356), 24) ? 0 : 1;
        EXPECT_GT (labelInk, 100) << what;
    }
}
} // namespace
} // namespace corvane::drawing::testing
