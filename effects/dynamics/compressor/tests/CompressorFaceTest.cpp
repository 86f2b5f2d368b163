/*
 * Checks the compressor's face from its scene data and from painted pixels. The first test walks
 * each theme's entry under the scene root and compares regions, knobs, displays, click targets and
 * the overlay with tables of fixed bounds. The second checks how control ids that carry no mapped
 * parameter turn into parameter names. The last one switches the current theme, paints the face
 * into an image, saves it as a PNG and compares two pixels with the theme's colour roles, so it
 * has to put the theme back when it ends.
 */
#include "effects/dynamics/compressor/CompressorFace.h"
#include "design/tokens/Theme.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/Layers.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::compressor
{
namespace
{
using drawing::readRect;

// Scans the list in order and returns the first item whose key, read as text, equals the value. A
// list that is no array, or one without a match, gives a void var. Reading a property of that
// gives void again, so a failed lookup shows up as a failed expectation rather than a crash.
juce::var find (const juce::var& list, const juce::String& key, const juce::String& value)
{
    if (const auto* items = list.getArray())
        for (const auto& item : *items)
            if (item[juce::Identifier (key)].toString() == value)
                return item;
    return {};
}

// Compares exactly, without a tolerance, so a fractional bound such as 261.19f must convert to the
// very same float. The key picks which rectangle of the node is read: "bounds", a knob's
// "ringBounds" or a display's "viewBox".
void expectBounds (const juce::var& node, juce::Rectangle<float> expected, const juce::String& what,
                   const char* key = "bounds")
{
    EXPECT_EQ (readRect (node[key]), expected) << what;
}

TEST (CompressorFace, EveryThemeHoldsTheRegionsKnobsDisplaysAndTargetsAtTheirBounds)
{
    const auto& root = compressorScene().root;
    EXPECT_EQ (drawing::Scene::designSize (root), juce::Point<float> (faceWidth, faceHeight));
    // Looked up by id, so their order in the scene is free. The panels keep a gap of 8: the curve
    // ends at 248 + 351 = 599 and gain reduction starts at 607, which ends at 942 with levels
    // starting at 950.
    const std::pair<const char*, juce::Rectangle<float>> regions[] = {
        { "compressor.region.header", { 0, 0, 1411, 72 } },
        { "compressor.region.sidebar", { 0, 75, 240, 866 } },
        { "compressor.region.compression-curve", { 248, 80, 351, 397 } },
        { "compressor.region.gain-reduction", { 607, 80, 335, 397 } },
        { "compressor.region.levels", { 950, 80, 218, 397 } },
        { "compressor.region.compressor-controls", { 248, 484, 920, 201 } },
        { "compressor.region.sidechain", { 1176, 80, 227, 613 } },
        { "compressor.region.compressor-model", { 248, 696, 1155, 153 } },
        { "compressor.region.footer", { 248, 858, 1155, 74 } },
    };
    struct Knob
    {
        const char* id;
        juce::Rectangle<float> ring;
        bool disabled;
    };
    // Compared by position, so the order here must be the scene's order. The eight knobs of the
    // main row lie about 113.37 apart: 261.19, 374.56, 487.94 and so on. The disabled ones are
    // exactly those whose id says "unmapped".
    const Knob knobs[] = {
        { "compressor.parameter.threshold.control", { 261.19f, 534, 100, 100 }, false },
        { "compressor.parameter.ratio.control", { 374.56f, 534, 100, 100 }, false },
        { "compressor.parameter.attack.control", { 487.94f, 534, 100, 100 }, false },
        { "compressor.parameter.release.control", { 601.31f, 534, 100, 100 }, false },
        { "compressor.parameter.knee.control", { 714.69f, 534, 100, 100 }, false },
        { "compressor.parameter.makeup.control", { 828.06f, 534, 100, 100 }, false },
        { "compressor.unmapped.mix.control", { 941.44f, 534, 100, 100 }, true },
        { "compressor.unmapped.output.control", { 1054.81f, 534, 100, 100 }, true },
        { "compressor.parameter.sidechainHP.control", { 1196, 230, 84, 84 }, false },
        { "compressor.unmapped.slope.control", { 1299, 230, 84, 84 }, true },
        { "compressor.unmapped.stereo-link.control", { 1250.5f, 571, 78, 78 }, true },
    };
    // Steps of 145 in x: 519, 664, 809. With a ring of 106 they all fall inside the overlay, which
    // spans 300 to 1200 across and 175 to 555 down.
    const Knob overlayKnobs[] = {
        { "compressor.parameter.lookahead.control", { 519, 370, 106, 106 }, false },
        { "compressor.parameter.sidechainLP.control", { 664, 370, 106, 106 }, false },
        { "compressor.parameter.bandFrequency.control", { 809, 370, 106, 106 }, false },
    };
    // Each label must belong to some target in every theme; the order does not matter. A label
    // changed in the scene has to change here too.
    const char* labels[] = { "Source",
                             "Peak",
                             "RMS",
                             "SETTINGS",
                             "More controls",
                             "Mid / Side",
                             "Sidechain listen",
                             "Model Clean",
                             "Model Glue",
                             "Model Punch",
                             "Model Vintage",
                             "Model Opto",
                             "Model FET",
                             "Model VCA",
                             "Snapshot A",
                             "Snapshot B",
                             "Undo",
                             "Redo",
                             "Previous preset",
                             "Next preset",
                             "Preset",
                             "Bus",
                             "Vocal",
                             "Drum Smash",
                             "Mastering",
                             "Parallel",
                             "User Presets",
                             "COMPRESSOR",
                             "Appearance settings",
                             "SATURATION",
                             "SIDECHAIN",
                             "MIX",
                             "Preset search",
                             "Meter IN",
                             "Meter GR",
                             "Meter OUT",
                             "Sidechain enable",
                             "Filter type",
                             "Oversampling",
                             "HQ" };

    for (const auto* themeId : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (themeId);
        const auto theme = root["themes"][themeId];
        // Everything below reads from this object, so a missing theme ends the whole test here,
        // and the themes after it go unchecked.
        ASSERT_TRUE (theme.isObject());
        EXPECT_EQ (theme["roles"].getDynamicObject()->getProperties().size(), 35);
        for (const auto& [id, bounds] : regions)
            expectBounds (find (theme["regions"], "id", id), bounds, id);
        // The sizes must agree before the loop indexes both lists with the same number. An added
        // or removed knob is then reported as a count, not as a row of shifted ids.
        ASSERT_EQ (theme["knobs"].size(), (int) std::size (knobs));
        for (int i = 0; i < (int) std::size (knobs); ++i)
        {
            const auto knob = theme["knobs"][i];
            EXPECT_EQ (knob["id"].toString(), knobs[i].id);
            expectBounds (knob, knobs[i].ring, knobs[i].id, "ringBounds");
            EXPECT_EQ ((bool) knob["disabled"], knobs[i].disabled) << knobs[i].id;
        }
        const auto displays = theme["displays"];
        // Displays are read by position as well: transfer curve, gain reduction, input meter,
        // output meter.
        ASSERT_EQ (displays.size(), 4);
        expectBounds (displays[0], { 265, 134, 317, 340 }, "transfer");
        expectBounds (displays[0], { 0, 0, 430, 340 }, "transfer box", "viewBox");
        expectBounds (displays[1], { 624, 134, 301, 295 }, "reduction");
        expectBounds (displays[1], { 0, 0, 360, 350 }, "reduction box", "viewBox");
        expectBounds (displays[2], { 961, 148, 84.06f, 282 }, "input meter");
        expectBounds (displays[3], { 1062.06f, 148, 94.94f, 282 }, "output meter");
        EXPECT_EQ (displays[1]["id"].toString(), "compressor.display.reduction");
        // A property that is absent also reads as empty text, so this holds whether the input
        // meter has no id or an empty one.
        EXPECT_TRUE (displays[2]["id"].toString().isEmpty());
        for (const auto* label : labels)
            EXPECT_TRUE (find (theme["targets"], "label", label).isObject()) << label;
        for (const auto* id :
             { "compressor.parameter.external.control", "compressor.parameter.detector.control",
               "compressor.parameter.detector.option.1", "compressor.settings", "compressor.more" })
            EXPECT_TRUE (find (theme["targets"], "id", id).isObject()) << id;
        // Covers two things at once: if the text is not in the scene, the lookup is void and its
        // "readout" converts to false, just as an unset flag would.
        EXPECT_TRUE (find (theme["texts"], "text", "Mix Bus Glue")["readout"]);

        // The overlay is nested in the theme and has regions, knobs and targets of its own, so its
        // controls are looked up here and not in the theme's main lists. Its advanced region fills
        // it completely.
        const auto overlay = theme["overlay"];
        expectBounds (overlay, { 300, 175, 900, 380 }, "overlay");
        expectBounds (find (overlay["regions"], "id", "compressor.region.advanced"), { 300, 175, 900, 380 },
                      "advanced");
        ASSERT_EQ (overlay["knobs"].size(), 3);
        for (int i = 0; i < 3; ++i)
            expectBounds (overlay["knobs"][i], overlayKnobs[i].ring, overlayKnobs[i].id, "ringBounds");
        EXPECT_TRUE (find (overlay["targets"], "id", "compressor.parameter.mode.control").isObject());
        EXPECT_TRUE (find (overlay["targets"], "id", "compressor.parameter.bypass.control").isObject());
    }
}

TEST (CompressorFace, UnmappedControlsNameTheirParameters)
{
    // The ".control" ending is optional, and "stereo-link" becomes the camel-case "stereoLink".
    // The unmapped prefix alone is not enough: "saturation" carries it and still gives an empty
    // name, as do a mapped "parameter" id and an empty id.
    const std::pair<const char*, const char*> cases[] = {
        { "compressor.unmapped.mix.control", "mix" },
        { "compressor.unmapped.mix", "mix" },
        { "compressor.unmapped.output.control", "output" },
        { "compressor.unmapped.slope", "slope" },
        { "compressor.unmapped.stereo-link.control", "stereoLink" },
        { "compressor.parameter.mix.control", "" },
        { "compressor.unmapped.saturation.control", "" },
        { "", "" },
    };
    for (const auto& [id, parameter] : cases)
        EXPECT_EQ (unmappedParameterId (id), parameter) << id;
}

TEST (CompressorFace, StaticFacePaintsInEveryThemeAndTheThemesDiffer)
{
    const corvane::testing::ScopedTheme guard (tokens::currentTheme()); // puts the theme back
    const auto& scene = compressorScene();
    // The pictures are output for people to look at. The checks below read the image in memory,
    // never the files.
    const juce::File folder (CORVANE_COMPRESSOR_ARTIFACTS);
    folder.createDirectory();
    std::vector<juce::Colour> headers, sidebars;
    for (const auto theme : corvane::testing::allThemes)
    {
        tokens::setTheme (theme);
        // The last argument clears the image, so an area the painting misses stays transparent and
        // cannot match by leftover memory.
        juce::Image image (juce::Image::ARGB, 1411, 941, true);
        {
            // The inner scope ends the Graphics before the image is encoded and its pixels are
            // read, so all drawing is finished by then.
            juce::Graphics g (image);
            // Every condition at 0: category Bus, snapshot A, model Clean.
            const drawing::ValueSource values = [] (const juce::String&) { return 0; };
            drawing::paintLayers (g, scene, drawing::themeOf (scene.root), values);
            // Knob faces are painted after the layers so that they lie on top, each at the value
            // 0.5.
            const auto knobList = drawing::themeOf (scene.root)["knobs"];
            for (int i = 0; i < knobList.size(); ++i)
                drawing::paintKnobFace (g, knobList[i], 0.5f);
        }
        const auto file =
            folder.getChildFile (juce::String ("face-static-") + tokens::themeId (theme) + ".png");
        // A FileOutputStream opens an existing file at its end, so without this a second run would
        // append its PNG to the old one.
        file.deleteFile();
        {
            // Leaving this scope flushes and closes the file.
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        // The header and the sidebar below its picture take their theme's roles.
        EXPECT_EQ (image.getPixelAt (700, 8), drawing::Scene::themeRole (scene.root, "--header"));
        EXPECT_EQ (image.getPixelAt (120, 700), drawing::Scene::themeRole (scene.root, "--sidebar"));
        headers.push_back (image.getPixelAt (700, 8));
        sidebars.push_back (image.getPixelAt (120, 700));
    }
    // The indexes follow the order of allThemes, which needs at least three entries. Only these
    // pairs must differ; the remaining pairs, such as the first and last header, are not compared.
    EXPECT_NE (headers[0], headers[1]);
    EXPECT_NE (headers[1], headers[2]);
    EXPECT_NE (sidebars[0], sidebars[2]);
}
} // namespace
} // namespace corvane::compressor
