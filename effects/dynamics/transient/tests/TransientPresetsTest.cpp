/*
 * Builds the factory preset library on a real processor and checks its names, its order and what
 * loading an entry does to the parameters. The fixture owns both, so each test starts with a fresh
 * processor and library. Values are set through the parameter tree and read back from it in plain
 * units.
 */
#include "effects/dynamics/transient/TransientProcessor.h"
#include "effects/dynamics/transient/editor/TransientEditor.h"
#include "plugin/presets/ProductPresets.h"

#include <gtest/gtest.h>

namespace corvane::transient
{
namespace
{
// These are the parameters a preset stores. Listen, link and bypass are left out, which is why
// loading must not move them.
const std::vector<juce::String> presetIds { "attack", "sustain",    "output",      "sensitivity",
                                            "mix",    "attackTime", "sustainTime", "mode" };

// Returns the value in the parameter's own units, a choice as its index. The id must exist,
// because JUCE returns a null pointer for an unknown one.
float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

struct TransientPresets : ::testing::Test
{
    // Must stay declared before made, whose initialiser uses the parameter state; it is also
    // destroyed after it.
    Processor processor;
    presets::ProductPresets made = presets::buildProductPresets (
        processor.parameterState(), presetIds, "Transient", mainFactoryPresets(), &transientPresetResource);

    // Gives the first entry with exactly this name, or -1 if there is none.
    int find (const juce::String& name) const
    {
        for (size_t i = 0; i < made.library->entries.size(); ++i)
            if (made.library->entries[i].name == name)
                return (int) i;
        return -1;
    }
};

TEST_F (TransientPresets, EightThenFiveFactoryPresetsTheFirstWithItsDash)
{
    // The three escaped bytes are an en dash in UTF-8, which is why the names are compared through
    // fromUTF8. The space after the last escape matters, since a hex digit there would be read as
    // part of it.
    const char* names[] = { "Drums \xe2\x80\x93 Punch Forward",
                            "Drum Bus Snap",
                            "Tame the Room",
                            "Add Sustain",
                            "Softer Attack",
                            "Guitar Pluck",
                            "Piano Body",
                            "Parallel Slam",
                            "Kick Punch",
                            "Snare Crack",
                            "Tight Bass Notes",
                            "Pad Soft Onset",
                            "Lo-Fi Squash" };
    ASSERT_EQ (made.library->entries.size(), std::size (names));
    for (size_t i = 0; i < std::size (names); ++i)
    {
        EXPECT_EQ (made.library->entries[i].name, juce::String::fromUTF8 (names[i]));
        EXPECT_EQ (made.library->entries[i].values.size(), presetIds.size()) << names[i];
    }
    // The JSON text must carry the dash as a written-out escape in plain ASCII; the doubled
    // backslash searches for exactly those characters.
    EXPECT_TRUE (juce::String (mainFactoryPresets()).contains ("Drums \\u2013 Punch"));

    int size = -1;
    for (const char* listed : { "factorypresetsextra_json", "factorypresetsretired_json" })
    {
        EXPECT_NE (transientPresetResource (listed, size), nullptr) << listed;
        EXPECT_GT (size, 0) << listed;
    }
    // The main table is reached through mainFactoryPresets and not through this lookup. The size
    // was above 0 after the loop, so the 0 below shows that a failed lookup resets it.
    EXPECT_EQ (transientPresetResource ("factorypresets_json", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST_F (TransientPresets, PresetsLeaveListenLinkAndBypassAloneAndRetiredNamesakesDoNotWin)
{
    const std::pair<const char*, float> kept[] = { { "listen", 2.0f }, { "link", 1.0f }, { "bypass", 1.0f } };
    for (const auto& [id, value] : kept)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        // The host call takes a value from 0 to 1, so listen 2, the last of its three choices,
        // goes in as 1.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    struct Expected
    {
        const char* name;
        float attack, sustain, output, mix, mode;
    };
    const Expected cases[] = {
        { "Parallel Slam", 12.0f, -6.0f, -4.2f, 50.0f, 2.0f },
        { "Drum Bus Snap", 8.0f, -3.0f, -3.0f, 100.0f, 2.0f },
        { "Lo-Fi Squash", -12.0f, 6.0f, 0.0f, 70.0f, 1.0f },
    };
    // The presets load one after another into the same processor, so each must overwrite what the
    // previous one left.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (made.library->load (find (c.name)));
        EXPECT_FLOAT_EQ (plain (processor, "attack"), c.attack);
        EXPECT_FLOAT_EQ (plain (processor, "sustain"), c.sustain);
        // A value such as -4.2 has no exact float form, so this one gets a small tolerance.
        EXPECT_NEAR (plain (processor, "output"), c.output, 1e-4f);
        EXPECT_FLOAT_EQ (plain (processor, "mix"), c.mix);
        EXPECT_EQ (plain (processor, "mode"), c.mode);
        for (const auto& [id, value] : kept)
            EXPECT_EQ (plain (processor, id), value) << id;
    }
}
} // namespace
} // namespace corvane::transient
