/*
 * Tests the processor between parameters and engine: how plain parameter values become engine
 * settings, what it publishes for the display, and what its factory presets contain and sound
 * like. The tests set parameters through setPlain, prepare the processor, render a sawtooth in
 * blocks and read back the buffer or shown(). Most build their own Processor, since its engine
 * carries audio state and a random sequence from one render to the next.
 */
#include "effects/harmony/HarmonyProcessor.h"
#include "effects/harmony/HarmonyParameters.h"
#include "effects/harmony/tests/HarmonyTestSignals.h"
#include "testing/OutputRecordings.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::harmony
{
namespace
{
using testing::setPlain;

TEST (HarmonyProcessor, ParametersBecomeTheEnginesSettings)
{
    Processor processor;
    const auto defaults = processor.readSettings();
    // The voices parameter is a choice whose index starts at 0, so its default index 2 arrives as
    // 3 voices, and index 0 further down as 1.
    EXPECT_EQ (defaults.voices, 3);
    EXPECT_EQ (defaults.space, Engine::wide);
    EXPECT_FALSE (defaults.enabled);

    setPlain (processor, ids::voices, 0.0f);
    setPlain (processor, ids::humanize, 40.0f);
    setPlain (processor, ids::key, 9.0f);
    setPlain (processor, ids::mode, 3.0f);
    setPlain (processor, ids::interval[2], 5.0f);
    setPlain (processor, ids::level[1], -12.5f);
    setPlain (processor, ids::pan[0], -30.0f);
    setPlain (processor, ids::enabled, 1.0f);
    const auto s = processor.readSettings();
    EXPECT_EQ (s.voices, 1);
    // Humanize is the value that changes scale: 40 % becomes 0.4, while intervals, levels and pans
    // keep their units.
    EXPECT_NEAR (s.humanize, 0.4, 1e-6);
    EXPECT_EQ (s.key, 9);
    EXPECT_EQ (s.mode, Engine::fixedMode);
    EXPECT_EQ (s.interval[2], 5.0);
    EXPECT_NEAR (s.level[1], -12.5, 1e-5);
    EXPECT_EQ (s.pan[0], -30.0);
    EXPECT_TRUE (s.enabled);
}

// Renders a new processor with full humanising and returns the right channel. A fresh instance for
// each call gives both renders the same random sequence, which the exact comparison in the next
// test relies on.
std::vector<float> renderTone (int preparedBlock, int block)
{
    Processor processor;
    setPlain (processor, ids::enabled, 1.0f);
    setPlain (processor, ids::humanize, 100.0f);
    processor.prepareToPlay (48000.0, preparedBlock);
    const auto tone = dsp::pitch_test::sawtooth (48000.0 / 200.0, 16384);
    juce::AudioBuffer<float> buffer (2, (int) tone.size());
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, tone.data(), (int) tone.size());
    testing::renderInBlocks (processor, buffer, block);
    return { buffer.getReadPointer (1), buffer.getReadPointer (1) + buffer.getNumSamples() };
}

TEST (HarmonyProcessor, APrepareForBlocksOfNothingStillTakesLongBlocks)
{
    // The first render announces a block size of 0 and then sends 4096 samples at a time, so the
    // block size given in prepare must not act as a limit.
    EXPECT_EQ (renderTone (0, 4096), renderTone (4096, 4096));
}

TEST (HarmonyProcessor, PublishesWhatTheEngineShows)
{
    Processor processor;
    setPlain (processor, ids::enabled, 1.0f);
    setPlain (processor, ids::mode, 1.0f);
    setPlain (processor, ids::interval[1], 5.0f);
    processor.prepareToPlay (48000.0, 512);
    // Before any audio has been processed the published offsets are zero and not the intervals
    // that were set.
    EXPECT_EQ (processor.shown().offsets[0], 0.0);
    const auto tone = dsp::pitch_test::sawtooth (48000.0 / test::e4, 24000);
    juce::AudioBuffer<float> buffer (2, (int) tone.size());
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, tone.data(), (int) tone.size());
    testing::renderInBlocks (processor, buffer, 512);
    const auto shown = processor.shown();
    // The flag is published as a float, so 1 stands for voiced.
    EXPECT_EQ (shown.voiced, 1.0f);
    EXPECT_NEAR (shown.note, 64.0, 0.05);
    // In Interval mode the offset is the interval itself: voice 1 still has its default of 7 and
    // voice 2 the 5 set above.
    EXPECT_EQ (shown.offsets[0], 7.0);
    EXPECT_EQ (shown.offsets[1], 5.0);
    EXPECT_GT (shown.peakLeft, 0.5);
    EXPECT_GT (shown.peakRight, 0.5);
}

TEST (HarmonyPresets, ElevenFactoryPresetsInTheTablesOrder)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    // The order is part of the check, because the values below refer to presets by their position
    // in this list.
    const std::vector<juce::String> expected { "Init",
                                               "Pop Stack",
                                               "Close Thirds",
                                               "Choir Wall",
                                               "Octave Pair",
                                               "Modern Lift",
                                               "Drone Fifth",
                                               "Minor Mood",
                                               "A Minor Thirds Below",
                                               "Formant Choir Pad",
                                               "Fixed Octave Down" };
    std::vector<juce::String> names;
    for (const auto& preset : presets.library->entries)
    {
        SCOPED_TRACE (preset.name);
        names.push_back (preset.name);
        EXPECT_TRUE (preset.isFactory);
        EXPECT_EQ (preset.category, "Factory");
        // The plug-in has 23 parameters and a preset holds all but bypass, so loading one leaves
        // the user's bypass as it is. A new parameter changes this number.
        EXPECT_EQ (preset.values.size(), 22u);
        EXPECT_EQ (preset.values.count (ids::bypass), 0u);
    }
    EXPECT_EQ (names, expected);
    // Stops the test on a wrong count, since the loop below indexes entries up to 10 without a
    // check of its own.
    ASSERT_EQ (presets.library->entries.size(), expected.size());

    struct Value
    {
        int preset;
        const char* id;
        float value;
    };
    // Plain values as setPlain takes them, with choices as indices: voices 2 is three voices, key
    // 9 is A and mode 3 is Fixed. Ids of voice settings count from 0, so interval[2] belongs to
    // the third voice.
    const Value values[] = {
        { 0, ids::enabled, 0.0f },        { 0, ids::voices, 2.0f },
        { 1, ids::humanize, 28.0f },      { 1, ids::pan[1], -30.0f },
        { 2, ids::interval[2], 0.0f },    { 3, ids::space, 3.0f },
        { 3, ids::interval[2], 12.0f },   { 4, ids::output, -1.8f },
        { 5, ids::level[2], -7.0f },      { 6, ids::mode, 3.0f },
        { 6, ids::level[0], -8.0f },      { 7, ids::style, 3.0f },
        { 7, ids::width, 130.0f },        { 8, ids::key, 9.0f },
        { 8, ids::voices, 0.0f },         { 9, ids::output, -2.0f },
        { 10, ids::interval[0], -12.0f }, { 10, ids::enabled, 1.0f },
    };
    for (const auto& v : values)
        EXPECT_FLOAT_EQ (presets.library->entries[(size_t) v.preset].values.at (v.id), v.value)
            << v.preset << " " << v.id;
}

TEST (HarmonyPresets, EveryPresetSoundsAndInitSwitchesTheVoicesOff)
{
    Processor processor;
    auto presets = processor.buildPresets();
    processor.prepareToPlay (48000.0, 512);
    const auto tone = dsp::pitch_test::sawtooth (48000.0 / 220.0, 9600, 0.3);
    // Runs backwards so that Init comes last, after presets that switched the voices on. Were it
    // first, the voices would be off by default anyway and its own switch would go untested.
    for (int index = (int) presets.library->entries.size() - 1; index >= 0; --index)
    {
        const auto& preset = presets.library->entries[(size_t) index];
        SCOPED_TRACE (preset.name);
        // The processor is not prepared again between presets, so each one takes over delay lines
        // and glides still filled by the one before, as when a user steps through them during
        // playback.
        for (const auto& [id, value] : preset.values)
            setPlain (processor, id, value);
        EXPECT_EQ (processor.readSettings().enabled, preset.name != "Init");
        juce::AudioBuffer<float> buffer (2, (int) tone.size());
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, tone.data(), (int) tone.size());
        testing::renderInBlocks (processor, buffer, 512);
        float largest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
                largest = std::max (largest, std::abs (buffer.getSample (c, i)));
            }
        // The tone is 9600 samples long, well over the latency of 1714, so even the first preset
        // has time to be heard.
        EXPECT_GT (largest, 0.1f);
    }
}

// What the voices gave before their delay reads moved to the shared one: three voices in the Wide
// space, and humanized voices, whose timing delays glide, in the Big space's chorus.
TEST (HarmonyProcessor, OutputStaysWithTheRecordings)
{
    // The first case changes only the switch, which leaves space at its default, Wide, and
    // humanize at 0. The second needs both humanize and timing above zero, because at humanize 0
    // the engine's timing targets are 0 and no delay would glide; space 2 is Big.
    testing::expectCasesMatchRecordings<Processor> (__FILE__, "harmony-",
                                                    { { "voices", { { ids::enabled, 1.0f } } },
                                                      { "big-humanized",
                                                        { { ids::enabled, 1.0f },
                                                          { ids::space, 2.0f },
                                                          { ids::humanize, 80.0f },
                                                          { ids::timing, 30.0f } } } },
                                                    24000, 1e-6f);
}
} // namespace
} // namespace corvane::harmony
