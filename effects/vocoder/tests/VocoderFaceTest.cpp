/*
 * Checks the vocoder editor's embedded descriptions against what its code looks up. The scene and
 * display resources are parsed from JSON, then walked theme by theme, with the same expectations
 * applied to each theme. Knob ids and layer conditions are also resolved against a real
 * processor's parameters, so a renamed parameter fails here instead of leaving a dead control.
 * Missing JSON keys mostly read as empty or zero values, which the comparisons then reject.
 */
#include "effects/vocoder/VocoderProcessor.h"
#include "effects/vocoder/VocoderResources.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane::vocoder
{
namespace
{
juce::var parsedResource (const char* name)
{
    int size = 0;
    const char* data = findResource (name, size);
    // A missing resource gives a void value, as does text that does not parse, so the caller's
    // isObject check covers both.
    if (data == nullptr)
        return {};
    return juce::JSON::parse (juce::String::fromUTF8 (data, size));
}

std::vector<float> boundsOf (const juce::var& entry)
{
    std::vector<float> bounds;
    // Absent bounds give an empty list, which cannot equal the four numbers expected.
    if (const auto* items = entry["bounds"].getArray())
        for (const auto& v : *items)
            bounds.push_back ((float) v);
    return bounds;
}

TEST (VocoderFace, EveryThemeHoldsTheControlsRegionsAndDisplaysTheEditorLooksUp)
{
    const auto scene = parsedResource ("scene_json");
    ASSERT_TRUE (scene.isObject());
    EXPECT_EQ ((int) scene["design"][0], 1448);
    EXPECT_EQ ((int) scene["design"][1], 1086);
    for (const char* logo : { "logodark_svg", "logolight_svg" })
    {
        int size = 0;
        EXPECT_NE (findResource (logo, size), nullptr) << logo;
    }
    Processor processor;
    // Bounds are x, y, width and height in the design space of 1448 by 1086. The header ends at 36
    // + 1376 = 1412, leaving the same 36 at the right as at the left.
    const std::map<juce::String, std::vector<float>> regions {
        { "vocoder.region.header", { 36, 40, 1376, 76 } },
        { "vocoder.region.signal-flow", { 36, 138, 1376, 76 } },
        { "vocoder.region.modulator", { 18, 232, 256, 560 } },
        { "vocoder.region.analysis-band-bank", { 284, 232, 691, 560 } },
        { "vocoder.region.carrier", { 984, 232, 202, 560 } },
        { "vocoder.region.output-character", { 1196, 232, 234, 560 } },
        { "vocoder.region.performance-routing", { 18, 806, 1412, 142 } },
        { "vocoder.region.footer", { 36, 980, 1376, 39 } },
    };
    // Each display lies inside a region: the bank runs from 329 to 961 across, within the analysis
    // region's 284 to 975.
    const std::map<juce::String, std::vector<float>> displays {
        { ".vo-input-meter", { 39, 421, 72, 188 } },
        { ".vo-bank", { 329, 299, 632, 296 } },
        { ".vo-mini-curve", { 1275, 851, 120, 66 } },
    };
    for (const char* theme : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (theme);
        const auto node = scene["themes"][theme];
        ASSERT_TRUE (node.isObject());
        std::vector<juce::String> knobs;
        for (const auto& knob : *node["knobs"].getArray())
            knobs.push_back (knob["id"].toString());
        // Vectors are compared, so the order of the knobs counts as well as their names.
        EXPECT_EQ (knobs, (std::vector<juce::String> {
                              "vocoder.parameter.modLevel.control", "vocoder.parameter.gate.control",
                              "vocoder.parameter.sibilance.control", "vocoder.parameter.bandwidth.control",
                              "vocoder.parameter.formant.control", "vocoder.parameter.detune.control",
                              "vocoder.parameter.stereo.control", "vocoder.parameter.noise.control",
                              "vocoder.parameter.brightness.control", "vocoder.parameter.mix.control",
                              "vocoder.parameter.output.control", "vocoder.parameter.width.control" }));
        // The parameter id is the part between the markers: "vocoder.parameter.modLevel.control"
        // gives "modLevel". An unknown id yields a null pointer.
        for (const auto& knob : knobs)
            EXPECT_NE (processor.parameterState().getParameter (
                           knob.fromFirstOccurrenceOf (".parameter.", false, false)
                               .upToFirstOccurrenceOf (".", false, false)),
                       nullptr)
                << knob;
        EXPECT_EQ (node["targets"].size(), 41);
        std::map<juce::String, std::vector<float>> foundRegions, foundDisplays;
        for (const auto& region : *node["regions"].getArray())
            foundRegions[region["id"].toString()] = boundsOf (region);
        for (const auto& display : *node["displays"].getArray())
            foundDisplays[display["selector"].toString()] = boundsOf (display);
        // Whole maps are compared, so an extra region fails just as a missing or moved one does.
        EXPECT_EQ (foundRegions, regions);
        EXPECT_EQ (foundDisplays, displays);
        EXPECT_EQ (node["roles"].getDynamicObject()->getProperties().size(), 33);

        // A condition on a name that is neither a parameter nor an editor key never holds.
        for (const char* list : { "layers", "texts" })
            for (const auto& item : *node[list].getArray())
            {
                // An item without a condition yields an empty string and is passed over. The three
                // names excepted below are the editor's own keys, not parameters.
                const auto key = item["when"]["param"].toString();
                if (key.isNotEmpty() && key != "source" && key != "view" && key != "ab")
                {
                    EXPECT_NE (processor.parameterState().getParameter (key), nullptr) << key;
                }
            }
    }
}

TEST (VocoderFace, TheDisplayDescriptionNamesEveryColourAndStyleInEveryTheme)
{
    const auto displays = parsedResource ("displays_json");
    for (const char* theme : { "dark", "dorvik", "dorvik-dark" })
    {
        SCOPED_TRACE (theme);
        const auto node = displays[theme];
        // Each colour must have four components; a missing one has size 0.
        for (const char* colour : { "bankGrid", "bankInk", "coral", "bandLow", "well", "arc", "text",
                                    "chartTextFill", "meterTextFill", "numberColor" })
            EXPECT_EQ (node[colour].size(), 4) << colour;
        // A missing style or size reads as 0, so the test for a positive size also proves it is
        // there.
        for (const char* style : { "chartText", "meterText", "axisText", "number" })
            EXPECT_GT ((double) node[style]["size"], 0.0) << style;
        // These are pinned to exact values, so changing them in the description means changing
        // them here for every theme.
        EXPECT_EQ ((double) node["number"]["size"], 20.0);
        EXPECT_EQ ((double) node["bankSurface"]["radius"], 10.0);
        EXPECT_EQ ((double) node["bankSurface"]["shadowAlpha"], 0.2);
    }
}
} // namespace
} // namespace corvane::vocoder
