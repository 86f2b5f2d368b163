/*
 * Checks the factory and carrier preset lists that a Processor builds: their names and order,
 * which parameters they hold, and that loading them changes the processor. The lists come with a
 * library object that tracks the current entry, and a load through it shows up in the parameters
 * of the processor that built it. Retired presets sit in a list of their own, with a separate
 * index that is -1 when none is selected.
 */
#include "effects/vocoder/VocoderProcessor.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::vocoder
{
namespace
{
// Keeps the list order, so comparing the result checks names, order and count in one step.
std::vector<juce::String> namesOf (const std::vector<presets::Preset>& list)
{
    std::vector<juce::String> names;
    for (const auto& preset : list)
        names.push_back (preset.name);
    return names;
}

TEST (VocoderPresets, ThirteenFactoryPresetsInOrderOverEveryParameterButBypassAndSource)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    EXPECT_EQ (namesOf (presets.library->entries),
               (std::vector<juce::String> { "Init", "Robot Voice", "Choir Pad", "Vintage Radio", "Whisper",
                                            "Wide Stereo Pad", "Talkbox Lead", "Deep Voice",
                                            "Eight Band Retro", "Octave Up Sparkle", "Sine Hum Choir",
                                            "Scale Lock C Major", "Parallel Vocoder Blend" }));
    EXPECT_EQ (namesOf (presets.library->retired), std::vector<juce::String> { "Classic Vocoder" });
    EXPECT_EQ (presets.library->current, 0);
    for (const auto& preset : presets.library->entries)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (preset.isFactory);
        EXPECT_EQ (preset.category, "Factory");
        // The plug-in has 27 parameters; without bypass and the sidechain source 25 remain, so a
        // new parameter changes this number.
        EXPECT_EQ (preset.values.size(), 25u);
        EXPECT_EQ (preset.values.count ("bypass"), 0u);
        EXPECT_EQ (preset.values.count ("sidechainSource"), 0u);
    }
    const auto& robot = presets.library->entries[1].values;
    EXPECT_EQ (robot.at ("bands"), 16.0f);
    EXPECT_EQ (robot.at ("character"), 1.0f);
    EXPECT_EQ (robot.at ("pitchTracking"), 0.0f);
    EXPECT_EQ (presets.library->entries[7].values.at ("transpose"), -12.0f);

    // Init and the retired Classic Vocoder are the defaults.
    for (const auto* values : { &presets.library->entries[0].values, &presets.library->retired[0].values })
        for (const auto& [id, value] : *values)
        {
            // The preset stores plain values while getDefaultValue is normalised, so the default
            // is converted first; the tolerance absorbs the rounding of that conversion.
            auto* parameter = processor.parameterState().getParameter (id);
            EXPECT_NEAR (value, parameter->convertFrom0to1 (parameter->getDefaultValue()), 1e-4f) << id;
        }
}

TEST (VocoderPresets, SixCarrierPresetsSetOnlyTheOscillator)
{
    Processor processor;
    const auto carrier = processor.buildCarrierPresets();
    EXPECT_EQ (namesOf (carrier.library->entries),
               (std::vector<juce::String> { "Saw Pad", "Square Lead", "Triangle Soft", "Sine Hum",
                                            "Detuned Saw", "Noise Whisper" }));
    for (const auto& preset : carrier.library->entries)
    {
        EXPECT_EQ (preset.category, "Carrier") << preset.name;
        EXPECT_EQ (preset.values.size(), 5u) << preset.name;
    }
    // 8 is not the default of 24, so a carrier preset that wrote the band count would be noticed.
    // Entry 2 is Triangle Soft, whose wave index 2 is Triangle.
    corvane::testing::setPlain (processor, "bands", 8.0f);
    ASSERT_TRUE (carrier.library->load (2));
    EXPECT_EQ (corvane::testing::plainValue (processor, "wave"), 2.0f);
    EXPECT_NEAR (corvane::testing::plainValue (processor, "brightness"), 45.0f, 1e-3f);
    EXPECT_EQ (corvane::testing::plainValue (processor, "bands"), 8.0f);
}

TEST (VocoderPresets, EveryFactoryPresetSoundsWithTheMainInputAsModulator)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    // Presets do not hold the source, so setting it once lasts through all the loads. With the
    // default External there would be no modulator and the output would stay silent.
    corvane::testing::setPlain (processor, "sidechainSource", 0.0f);
    for (int index = 0; index < (int) presets.library->entries.size(); ++index)
    {
        SCOPED_TRACE (presets.library->entries[(std::size_t) index].name);
        ASSERT_TRUE (presets.library->load (index));
        processor.prepareToPlay (48000.0, 512);
        float loudest = 0.0f;
        for (int block = 0; block < 12; ++block)
        {
            auto buffer = corvane::testing::noiseBuffer (2, 512, block);
            buffer.applyGain (0.4f);
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
            loudest = std::max (loudest, buffer.getMagnitude (0, 512));
        }
        EXPECT_GT (loudest, 0.01f);
    }
}
TEST (VocoderPresets, ASessionOnTheRetiredClassicVocoderKeepsItsNameAndStepsOnToTheFactoryList)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    auto& library = *presets.library;
    ASSERT_TRUE (library.restoreSelection ("Classic Vocoder"));
    EXPECT_EQ (library.currentRetired, 0);
    EXPECT_EQ (library.currentName(), "Classic Vocoder");
    // Stepping on from a retired preset has to clear the retired index and select a factory entry;
    // which entry that is stays open here.
    ASSERT_TRUE (library.next ({}));
    EXPECT_EQ (library.currentRetired, -1);
    EXPECT_GE (library.current, 0);
}

} // namespace
} // namespace corvane::vocoder
