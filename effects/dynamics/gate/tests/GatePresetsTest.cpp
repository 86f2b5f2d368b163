/*
 * Builds the gate's presets on a live Processor and checks the factory list, what loading an entry
 * changes and what the loaded gate does to noise. The fixture gives each test its own processor
 * and library, so nothing carries over between tests. Loading writes to the processor's
 * parameters, which the tests read back by id. Entries are addressed by position, so the order of
 * the library matters to more than the naming test.
 */
#include "effects/dynamics/gate/GateProcessor.h"
#include "effects/dynamics/gate/editor/GateEditor.h"
#include "plugin/presets/ProductPresets.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvane::gate
{
namespace
{
// The ids a preset stores. The first test expects each factory preset to hold as many values as
// there are ids here, so a new id also needs a value in all ten presets.
const std::vector<juce::String> presetIds { "threshold",        "hysteresis", "attack",      "hold",
                                            "release",          "range",      "keyHighpass", "keyLowpass",
                                            "keyFilterEnabled", "ratio",      "mode",        "detector",
                                            "channel" };

// Reads the value in the parameter's own units, not as 0 to 1; a choice reads as its index. The id
// has to exist, since the pointer is used unchecked.
float plain (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

struct GatePresets : ::testing::Test
{
    // Declared before made, whose initialiser uses its parameter state; it is also destroyed after
    // made.
    Processor processor;
    presets::ProductPresets made = presets::buildProductPresets (
        processor.parameterState(), presetIds, "Gate", mainFactoryPresets(), &gatePresetResource);
};

TEST_F (GatePresets, TenFactoryPresetsInLibraryOrder)
{
    const char* names[] = { "Vocal Gate", "Tight Drums", "Clean Kick",      "Snare Gate",     "Guitar Noise",
                            "Room Tamer", "Bass Gate",   "Gentle Expander", "Hard Gate Chop", "Breath Gate" };
    // Asserted, not just expected, because the loop below indexes the entries by the names'
    // positions.
    ASSERT_EQ (made.library->entries.size(), std::size (names));
    for (size_t i = 0; i < std::size (names); ++i)
    {
        EXPECT_EQ (made.library->entries[i].name, names[i]);
        EXPECT_EQ (made.library->entries[i].values.size(), presetIds.size()) << names[i];
    }

    int size = -1;
    EXPECT_NE (gatePresetResource ("factorypresetsextra_json", size), nullptr);
    EXPECT_GT (size, 0);
    // An unknown name has to give null and also reset size, which the successful lookup above left
    // positive.
    for (const char* other : { "factorypresets_json", "factorypresetsretired_json", "scene_json" })
    {
        EXPECT_EQ (gatePresetResource (other, size), nullptr) << other;
        EXPECT_EQ (size, 0) << other;
    }
}

TEST_F (GatePresets, PresetsLeaveLookaheadBypassAndTheKeySourceAlone)
{
    // None of these is a default, so a load that reset them would show up as surely as one that
    // overwrote them.
    const std::pair<const char*, float> kept[] = {
        { "lookaheadEnabled", 1.0f }, { "lookahead", 7.5f }, { "bypass", 1.0f }, { "sidechainSource", 1.0f }
    };
    for (const auto& [id, value] : kept)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    for (int i = 0; i < (int) made.library->entries.size(); ++i)
    {
        const auto name = made.library->entries[(size_t) i].name;
        ASSERT_TRUE (made.library->load (i)) << name;
        for (const auto& [id, value] : kept)
            EXPECT_FLOAT_EQ (plain (processor, id), value) << name << " " << id;
        // Loads follow one another on the same processor, so "Hard Gate Chop", right after "Gentle
        // Expander", has to bring mode back from 1 to 0 and ratio from 1.8 to 2.
        const bool expander = name == "Gentle Expander";
        EXPECT_EQ (plain (processor, "mode"), expander ? 1.0f : 0.0f) << name;
        EXPECT_FLOAT_EQ (plain (processor, "ratio"), expander ? 1.8f : 2.0f) << name;
    }
    // Index 8 is "Hard Gate Chop", which takes hold to its minimum and range to its maximum.
    ASSERT_TRUE (made.library->load (8));
    EXPECT_EQ (plain (processor, "hold"), 0.0f);
    EXPECT_EQ (plain (processor, "range"), 96.0f);
}

TEST_F (GatePresets, EveryPresetPassesLoudNoiseAndStaysFinite)
{
    for (int i = 0; i < (int) made.library->entries.size(); ++i)
    {
        const auto name = made.library->entries[(size_t) i].name;
        ASSERT_TRUE (made.library->load (i));
        // Preparing after each load starts the render with that preset's settings in place.
        processor.prepareToPlay (48000.0, 256);
        auto buffer = corvane::testing::noiseBuffer (4, 4096, i);
        corvane::testing::renderInBlocks (processor, buffer, 256);
        for (int c = 0; c < 2; ++c)
        {
            const float* samples = buffer.getReadPointer (c);
            EXPECT_TRUE (std::all_of (samples, samples + 4096, [] (float x) { return std::isfinite (x); }))
                << name;
            // Only the second half is measured, which skips the first 2048 samples, about 43 ms,
            // while the gate is still opening.
            EXPECT_GT (buffer.getMagnitude (c, 2048, 2048), 0.1f) << name;
        }
    }
}
} // namespace
} // namespace corvane::gate
