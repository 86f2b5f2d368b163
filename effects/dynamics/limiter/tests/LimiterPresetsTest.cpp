/*
 * Builds the preset library on a real Processor and checks its order, its styles, the values a
 * load writes and the sound that results. Loading goes through the processor's parameter state, so
 * the tests load by index and then read the parameters back from that same processor. The last
 * test also renders noise through each preset and holds the peak to the ceiling the preset has
 * just set.
 */
#include "effects/dynamics/limiter/editor/LimiterPresets.h"
#include "effects/dynamics/limiter/LimiterParameters.h"
#include "effects/dynamics/limiter/LimiterProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace corvane::limiter
{
namespace
{
// Reads the value in the parameter's own units, not 0 to 1. The id must be registered, since the
// pointer is dereferenced unchecked.
float raw (Processor& processor, const char* id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

// Returns the first exact match, or -1 when the name is absent; callers check this before loading.
int indexOf (const presets::PresetLibrary& library, const juce::String& name)
{
    for (size_t i = 0; i < library.entries.size(); ++i)
        if (library.entries[i].name == name)
            return (int) i;
    return -1;
}

TEST (LimiterPresets, TheMainListThenTheExtraOnesByStyle)
{
    Processor processor;
    auto built = buildPresets (processor.parameterState());
    auto& library = *built.library;
    // Indices 0 to 11 are the main list and 12 to 14 the extra ones, so inserting a preset shifts
    // the positions checked below.
    ASSERT_EQ ((int) library.entries.size(), 15);
    EXPECT_EQ (library.entries[0].name, "Natural Master");
    EXPECT_EQ (library.entries[11].name, "Podcast");
    EXPECT_EQ (library.entries[12].name, "Vocal Peak Catcher");
    EXPECT_EQ (library.entries[14].name, "Bass Control");
    std::map<juce::String, int> perStyle;
    for (int i = 0; i < (int) library.entries.size(); ++i)
        ++perStyle[library.entries[(size_t) i].category];
    EXPECT_EQ (perStyle["Safe"], 4);
    EXPECT_EQ (perStyle["Punch"], 4);
    // A style without presets reads as 0 from the map, so it fails here by name.
    for (const auto& style : presetCategories())
        EXPECT_GT (perStyle[style], 0) << style;
}

TEST (LimiterPresets, LoadingMaximumLeavesBypassAndDeltaAlone)
{
    Processor processor;
    auto built = buildPresets (processor.parameterState());
    // Both switches are turned on first, so a load that reset them would show up in the last row
    // of the expected table.
    processor.parameterState().getParameter (ids::bypass)->setValueNotifyingHost (1.0f);
    processor.parameterState().getParameter (ids::delta)->setValueNotifyingHost (1.0f);
    const int maximum = indexOf (*built.library, "Maximum");
    ASSERT_GE (maximum, 0);
    built.library->load (maximum);
    const std::pair<const char*, float> expected[] = {
        { ids::drive, 12.0f },      { ids::ceiling, -0.3f },    { ids::release, 80.0f },
        { ids::threshold, -12.0f }, { ids::knee, 1.0f },        { ids::outputTrim, 0.0f },
        { ids::truePeak, 1.0f },    { ids::autoRelease, 0.0f }, { ids::softClip, 1.0f },
        { ids::bypass, 1.0f },      { ids::delta, 1.0f },
    };
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (raw (processor, id), value, 1e-4f) << id;
}

TEST (LimiterPresets, RetiredNamesLeaveTheLivePresetsTheirOwnValues)
{
    Processor processor;
    auto built = buildPresets (processor.parameterState());
    const std::tuple<const char*, float, float> live[] = { { "Streaming Safe", 2.6f, -1.0f },
                                                           { "Broadcast", 0.0f, -1.0f } };
    // Drive and ceiling together tell whether a name loads its own settings; currentName() must
    // follow the load as well.
    for (const auto& [name, drive, ceiling] : live)
    {
        const int index = indexOf (*built.library, name);
        ASSERT_GE (index, 0) << name;
        built.library->load (index);
        EXPECT_NEAR (raw (processor, ids::drive), drive, 1e-4f) << name;
        EXPECT_NEAR (raw (processor, ids::ceiling), ceiling, 1e-4f) << name;
        EXPECT_EQ (built.library->currentName(), name);
    }
    EXPECT_EQ (indexOf (*built.library, "Gentle Safety"), -1);
}

TEST (LimiterPresets, EveryFactoryPresetRendersFiniteLimitedSound)
{
    Processor processor;
    auto built = buildPresets (processor.parameterState());
    for (int i = 0; i < (int) built.library->entries.size(); ++i)
    {
        built.library->load (i);
        // Preparing after the load means the render starts with the preset's values already in the
        // parameter state.
        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 4096);
        // Seeding with the preset index gives each preset its own noise, the same on every run.
        juce::Random random (i);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 4096; ++s)
                buffer.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        // Converts the ceiling from decibels to a linear peak: -0.3 dB gives 10^(-0.015), about
        // 0.966.
        const float ceiling = std::pow (10.0f, raw (processor, ids::ceiling) / 20.0f);
        const float peak = buffer.getMagnitude (0, 4096);
        EXPECT_TRUE (std::isfinite (peak)) << built.library->entries[(size_t) i].name;
        // The lower bound catches a preset that renders silence, which would otherwise pass the
        // ceiling check.
        EXPECT_GT (peak, 0.01f) << built.library->entries[(size_t) i].name;
        EXPECT_LE (peak, ceiling * 1.0001f) << built.library->entries[(size_t) i].name;
    }
}
} // namespace
} // namespace corvane::limiter
