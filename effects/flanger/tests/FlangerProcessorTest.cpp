/*
 * Tests the processor class directly, without a host or a bundle. Parameters are set in plain
 * units through setPlain, read back or heard through processBlock, and compared with what the
 * engine should make of them. The preset tests look at the library that buildPresets returns,
 * first its order and completeness, then single values by their place in that order. The last test
 * compares rendered output with stored recordings in both kernel sets.
 */
#include "effects/flanger/FlangerProcessor.h"

#include "dsp/simd/WideKernels.h"
#include "effects/flanger/FlangerParameters.h"
#include "effects/flanger/tests/FlangerTestSignals.h"
#include "plugin/parameters/ParameterBuilders.h"
#include "testing/OutputRecordings.h"

#include <gtest/gtest.h>

#include <optional>

namespace corvane::flanger
{
namespace
{
/** A host's transport that may or may not carry a tempo. */
struct TestPlayHead : juce::AudioPlayHead
{
    // Empty means a host that reports no tempo; the field in PositionInfo then stays unset, which
    // is not the same as a tempo of 0.
    std::optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

// Takes a value in the parameter's own units, such as percent or a choice index, and converts it
// to the 0 to 1 range that setValueNotifyingHost expects. The id has to name an existing
// parameter, as the pointer is used directly.
void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

TEST (FlangerProcessor, TheStagesChoiceMapsToTaps)
{
    Processor processor;
    struct Case
    {
        float index;
        int stages;
    };
    // The index is not the count minus two throughout: 5 and 7 are no choices, so index 3 gives 6
    // and index 4 gives 8.
    for (const auto& c : { Case { 0, 2 }, Case { 1, 3 }, Case { 2, 4 }, Case { 3, 6 }, Case { 4, 8 } })
    {
        setPlain (processor, ids::stages, c.index);
        EXPECT_EQ (processor.readParameters().stages, c.stages) << c.index;
    }
    // An index outside the list is held at the nearest end.
    EXPECT_EQ (stagesOfChoice (-3), 2);
    EXPECT_EQ (stagesOfChoice (11), 8);
}

TEST (FlangerProcessor, SyncTakesTheHostsTempoElseTheFallback)
{
    struct Case
    {
        const char* what;
        std::optional<double> hostBpm;
        float tempo;
        float division;
        double hz;
    };
    // The fallback is chosen so that using it by mistake shows: in the first case 300 BPM would
    // give 5 Hz instead of 1.5, in the second 45 BPM would give 0.375 Hz instead of 1.
    const Case cases[] = {
        { "host 90 BPM, 1/4, whatever the fallback says", 90.0, 300.0f, 1.0f, 1.5 },
        { "1/2 at 120 BPM", 120.0, 45.0f, 2.0f, 1.0 },
        { "no host tempo: the fallback", std::nullopt, 60.0f, 1.0f, 1.0 },
    };
    for (const auto& c : cases)
    {
        Processor processor;
        // Full mix and no feedback leave only the swept signal, from which the delay can be read,
        // and full depth makes the swing large. The rate of 9 Hz must have no effect while sync is
        // on.
        const std::pair<const char*, float> values[] = {
            { ids::sync, 1.0f },    { ids::tempo, c.tempo }, { ids::division, c.division },
            { ids::depth, 100.0f }, { ids::mix, 100.0f },    { ids::feedback, 0.0f },
            { ids::rate, 9.0f },
        };
        for (const auto& [id, value] : values)
            setPlain (processor, id, value);
        TestPlayHead head;
        head.bpm = c.hostBpm;
        processor.setPlayHead (&head);
        processor.prepareToPlay (test::sampleRate, 512);
        juce::MidiBuffer midi;
        const auto delays = test::delaysOfRamp (3 * 48000, 512,
                                                [&] (float* l, float* r, int n)
                                                {
                                                    float* channels[] = { l, r };
                                                    // The buffer refers to the caller's channels without
                                                    // copying, so processBlock writes its result
                                                    // straight back into l and r.
                                                    juce::AudioBuffer<float> block (channels, 2, n);
                                                    processor.processBlock (block, midi);
                                                });
        EXPECT_NEAR (test::periodOf (delays[0], 1000), 1.0 / c.hz, 1e-3) << c.what;
        // head is declared after processor and so destroyed before it; taking it off here keeps
        // the processor from holding a pointer to a dead object.
        processor.setPlayHead (nullptr);
    }
}

TEST (FlangerProcessor, AMonoBufferIsOneChannelAndPeaksArePublished)
{
    Processor processor;
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (processor.getLatencySamples(), 221);
    juce::AudioBuffer<float> mono (1, 256);
    mono.clear();
    // The dry impulse comes out at sample 221, still inside the block of 256, so one block is
    // enough to hear it and to publish a peak.
    mono.setSample (0, 0, 0.8f);
    juce::MidiBuffer midi;
    processor.processBlock (mono, midi);
    EXPECT_GT (mono.getMagnitude (0, 256), 0.2f);
    EXPECT_FLOAT_EQ ((float) processor.peak (0), mono.getMagnitude (0, 256));
}

TEST (FlangerPresets, FiveFactoryPresetsInOrder)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const std::vector<juce::String> expected { "Jet Sweep", "Slow Wash", "Metal Comb", "Subtle Double",
                                               "Inverted Jet" };
    const auto ids = plugin::parametersWithoutBypass (processor);
    ASSERT_EQ (ids.size(), 24u);
    std::vector<juce::String> names;
    for (const auto& preset : presets.library->entries)
    {
        // The library can hold entries other than the factory ones, which the order and the counts
        // below leave aside.
        if (!preset.isFactory)
            continue;
        SCOPED_TRACE (preset.name);
        names.push_back (preset.name);
        EXPECT_EQ (preset.category, "Factory");
        // 24 values, no bypass and each expected id found once: together these leave no room for a
        // missing or a foreign id.
        EXPECT_EQ (preset.values.size(), 24u);
        EXPECT_EQ (preset.values.count (ids::bypass), 0u);
        for (const auto& id : ids)
            EXPECT_EQ (preset.values.count (id), 1u) << id;
    }
    EXPECT_EQ (names, expected);
    EXPECT_EQ (presets.library->current, 0);
    ASSERT_NE (presets.compare, nullptr);
}

TEST (FlangerPresets, JetSweepIsTheDefaultsWithThreePointTwoDecibels)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const auto& jet = presets.library->entries.front();
    for (const auto& [id, value] : jet.values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // Presets store plain units, so the normalised default is converted before the comparison.
        const float fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
        EXPECT_FLOAT_EQ (value, id == juce::String (ids::output) ? 3.2f : fallback) << id;
    }
    // Places 2 and 4 rely on the order checked in the test before: "Metal Comb" and "Inverted
    // Jet".
    const auto& metal = presets.library->entries[2].values;
    EXPECT_EQ (metal.at (ids::throughZero), 0.0f);
    EXPECT_EQ (metal.at (ids::shape), 1.0f);
    const auto& inverted = presets.library->entries[4].values;
    EXPECT_EQ (inverted.at (ids::feedback), -60.0f);
    EXPECT_EQ (inverted.at (ids::invert), 1.0f);
}

// What the sweep gave before its loop was made faster, in the wide kernels and the baseline's.
TEST (FlangerProcessor, OutputStaysWithTheRecordings)
{
    for (const bool baseline : { false, true })
    {
        SCOPED_TRACE (baseline ? "baseline kernels" : "wide kernels");
        // Holds the switch to the baseline kernels for one turn of the loop only; its destruction
        // at the end of the turn ends the override, also when a check fails. Both turns use the
        // same cases and recordings, so the two kernel sets have to agree with one reference.
        std::optional<dsp::simd::ScopedBaselineKernels> forced;
        if (baseline)
            forced.emplace();
        testing::expectCasesMatchRecordings<Processor> (
            __FILE__, "flanger-",
            { { "defaults", {} },
              { "short-comb",
                { { ids::manual, 0.5f }, { ids::feedback, 80.0f }, { ids::throughZero, 0.0f } } },
              { "tape", { { ids::variant, 1.0f } } } },
            8192, 1e-6f);
    }
}
} // namespace
} // namespace corvane::flanger
