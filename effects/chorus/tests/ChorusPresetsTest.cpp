/*
 * Checks the preset library that Processor::buildPresets puts together: which presets it lists and
 * in what order, how Init relates to the parameter defaults, which resource names resolve, and
 * that loading each preset gives finite, audible output. Tests that use the library build it from
 * their own Processor and keep that processor alive beside it, since loading a preset acts on the
 * processor's parameters. Preset values are in plain units, keyed by parameter id.
 */
#include "effects/chorus/ChorusParameters.h"
#include "effects/chorus/ChorusProcessor.h"
#include "effects/chorus/ChorusResources.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::chorus
{
namespace
{
TEST (ChorusPresets, SevenMainThenFiveExtraAndEightRetiredInitSelected)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const std::vector<juce::String> expected {
        "Init",
        "Golden Width",
        "Ensemble",
        "Dimension",
        "Tape",
        "Wide",
        "Dream",
        "Vocal Doubler Chorus",
        "Vintage Pad Chorus",
        "Bass Chorus Narrow",
        "Shimmer Twelve String",
        "Slow Detune Wide",
    };
    const auto ids = plugin::parametersWithoutBypass (processor);
    ASSERT_EQ (ids.size(), 20u);
    std::vector<juce::String> names, synced;
    for (const auto& preset : presets.library->entries)
    {
        SCOPED_TRACE (preset.name);
        names.push_back (preset.name);
        EXPECT_TRUE (preset.isFactory);
        EXPECT_EQ (preset.category, "Factory");
        // Twenty values with bypass absent make a full set, so a preset leaves no setting
        // undecided, and bypass stays outside the presets.
        EXPECT_EQ (preset.values.size(), 20u);
        EXPECT_EQ (preset.values.count (ids::bypass), 0u);
        if (preset.values.at (ids::sync) > 0.5f)
            synced.push_back (preset.name);
    }
    EXPECT_EQ (names, expected);
    EXPECT_EQ (synced, std::vector<juce::String> { "Golden Width" });
    // Entry 1 is Golden Width, the one synced preset, so its division matters: index 1 is 1/4.
    EXPECT_EQ (presets.library->entries[1].values.at (ids::division), 1.0f);

    std::vector<juce::String> retired;
    for (const auto& preset : presets.library->retired)
    {
        retired.push_back (preset.name);
        EXPECT_TRUE (preset.replacedBy.isEmpty()) << preset.name;
        EXPECT_EQ (preset.values.size(), 20u) << preset.name;
    }
    // Seven of these names also stand in the current list, so a name alone does not tell a retired
    // preset from a current one.
    EXPECT_EQ (retired, (std::vector<juce::String> { "Init", "Golden Width", "Ensemble", "Dimension", "Tape",
                                                     "Wide", "Dream", "Classic" }));
    // The index already points at Init although nothing has been loaded; the name shown at that
    // moment is a separate matter, tested next.
    EXPECT_EQ (presets.library->current, 0);
    ASSERT_NE (presets.compare, nullptr);
}

TEST (ChorusPresets, InitIsTheDefaultsLouderSoAFreshInstanceReadsCustom)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const auto& init = presets.library->entries[0].values;
    for (const auto& [id, value] : init)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        // getDefaultValue() is normalised to 0..1, while presets hold plain units, so it is
        // converted before the two are compared.
        const float defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
        // Init sets output to 4.75 dB, a gain of about 1.73, where the parameter's default is 0
        // dB. That single difference is enough for a fresh instance not to match Init.
        EXPECT_NEAR (value, id == ids::output ? 4.75f : defaultValue, 1e-4f) << id;
    }
    EXPECT_EQ (presets.library->currentName(), "Custom");
    presets.library->load (0);
    EXPECT_EQ (presets.library->currentName(), "Init");

    // The retired Classic is the defaults, at unity output.
    const auto& classic = presets.library->retired.back();
    // The entry is taken as the last of the retired list, so a reordering stops the test here and
    // does not compare the wrong preset.
    ASSERT_EQ (classic.name, "Classic");
    for (const auto& [id, value] : classic.values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        EXPECT_NEAR (value, parameter->convertFrom0to1 (parameter->getDefaultValue()), 1e-4f) << id;
    }
}

TEST (ChorusPresets, TheModuleFindsItsResourcesByTheirNamesOnly)
{
    const struct
    {
        const char* name;
        // The first flag is the answer expected from findResource, the second the one from
        // presetListResource. The extra and retired lists are reachable through the second lookup
        // alone, and factorypresets_json through neither.
        bool everywhere, inLists;
    } cases[] = {
        { "presets_json", true, false },
        { "presets.json", false, false },
        { "scene_json", true, false },
        { "paint_json", true, false },
        { "chorusfield_png", true, false },
        { "choruslandscape_png", true, false },
        { "logodark_svg", true, false },
        { "logolight_svg", true, false },
        { "factorypresets_json", false, false },
        { "factorypresetsextra_json", false, true },
        { "factorypresetsretired_json", false, true },
        { "", false, false },
    };
    for (const auto& c : cases)
    {
        // Reset for each case so that a size found earlier cannot pass for this one. It is checked
        // before presetListResource is called, which takes the same variable.
        int size = -1;
        EXPECT_EQ (findResource (c.name, size) != nullptr, c.everywhere) << c.name;
        EXPECT_EQ (size > 0, c.everywhere) << c.name;
        EXPECT_EQ (presetListResource (c.name, size) != nullptr, c.inLists) << c.name;
    }
}

TEST (ChorusPresets, EveryPresetRendersFiniteSound)
{
    Processor processor;
    auto presets = processor.buildPresets();
    for (int index = 0; index < (int) presets.library->entries.size(); ++index)
    {
        // Loaded before preparing, so each preset's render begins from a fresh prepare with its
        // values in place, although one processor serves them all.
        ASSERT_TRUE (presets.library->load (index));
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        double energy = 0.0;
        for (int block = 0; block < 8; ++block)
        {
            for (int i = 0; i < 512; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, (float) std::sin (0.05 * (block * 512 + i)) * 0.5f);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                {
                    // Checked sample by sample because an infinite sum would still pass the energy
                    // test below.
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)))
                        << presets.library->entries[(size_t) index].name;
                    energy += std::abs (buffer.getSample (c, i));
                }
        }
        // The sum covers 8 * 512 * 2 = 8192 samples, so 100 means an average level of about 0.012.
        // The input averages about 0.32, which leaves room for quiet presets but not for silence.
        EXPECT_GT (energy, 100.0) << presets.library->entries[(size_t) index].name;
    }
}
} // namespace
} // namespace corvane::chorus
