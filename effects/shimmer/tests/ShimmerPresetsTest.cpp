/*
 * Checks the factory presets that the processor builds and the resources they are embedded as. The
 * names, their order and the list of parameter ids are pinned literally, and the cases then index
 * entries by position, so a preset moved or inserted has to be followed up here. The first preset
 * must match the parameters' own defaults, which ties the preset data to the parameter
 * definitions.
 */
#include "effects/shimmer/ShimmerParameters.h"
#include "effects/shimmer/ShimmerProcessor.h"
#include "effects/shimmer/ShimmerResources.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::shimmer
{
namespace
{
TEST (ShimmerPresets, NineInOrderWithLushGlowCurrentAndNoBypass)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const std::vector<juce::String> expected { "Lush Glow",  "Fifth Cloud",      "Dark Descent",
                                               "Air Veil",   "Reverse Bloom",    "Octave Up Pad",
                                               "Fifth Rise", "Low Octave Bloom", "Subtle Air Shimmer" };
    const auto ids = plugin::parametersWithoutBypass (processor);
    EXPECT_EQ (ids, (std::vector<juce::String> { "interval", "feedback", "mix", "decay", "lowCut", "highCut",
                                                 "damping", "rate", "depth", "diffusion", "output",
                                                 "algorithm", "modulation" }));
    std::vector<juce::String> names;
    for (const auto& preset : presets.library->entries)
    {
        SCOPED_TRACE (preset.name);
        names.push_back (preset.name);
        EXPECT_TRUE (preset.isFactory);
        EXPECT_EQ (preset.values.size(), ids.size());
        EXPECT_EQ (preset.values.count (ids::bypass), 0u);
    }
    EXPECT_EQ (names, expected);
    EXPECT_EQ (presets.library->current, 0);
    EXPECT_EQ (presets.library->currentName(), "Lush Glow");
    ASSERT_NE (presets.compare, nullptr);
    // Entry 4 is Reverse Bloom, and 4 is the index of the Reverse algorithm.
    EXPECT_EQ (presets.library->entries[4].values.at (ids::algorithm), 4.0f);
    // The tolerance is smaller than the odd 0.003, so a plain 12000 would fail: the value has to
    // be the one the preset holds after its trip through floats.
    EXPECT_NEAR (presets.library->entries[6].values.at (ids::highCut), 12000.003f, 1e-3f);
}

TEST (ShimmerPresets, LushGlowHoldsExactlyTheDefaults)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    for (const auto& [id, value] : presets.library->entries[0].values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        // The skewed ranges give the default back only to a float's precision.
        const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        // The first term scales with the value, 0.012 for a cut of 12000 Hz; the second keeps some
        // room where the default is 0.
        EXPECT_NEAR (value, defaultValue, 1e-6f * std::abs (defaultValue) + 1e-6f) << id;
    }
}

TEST (ShimmerPresets, OnlyTheMainAndExtraListsAreEmbedded)
{
    for (const char* name : { "factorypresets_json", "factorypresetsextra_json" })
    {
        int size = 0;
        EXPECT_NE (findResource (name, size), nullptr) << name;
        EXPECT_GT (size, 0) << name;
    }
    for (const char* name : { "factorypresetsretired_json", "presets_json", "" })
    {
        // Starts at a value other than 0, so the check below proves that a failed search writes
        // the size itself.
        int size = 7;
        EXPECT_EQ (findResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
}
} // namespace
} // namespace corvane::shimmer
