/*
 * Checks the factory presets as a processor's buildPresets() delivers them. The expected list
 * names only what each preset changes, and defaults() fills in the rest, so the comparison covers
 * all eleven parameters. The other tests step through a filtered selection, and load each preset
 * through the library before the processor that built it renders noise.
 */
#include "effects/pitch/PitchParameters.h"
#include "effects/pitch/PitchProcessor.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
namespace ids = corvane::pitch::ids;

// One preset as it should appear. changes holds plain values for the parameters that differ from
// the defaults, so an empty map means the defaults themselves.
struct Expected
{
    const char* name;
    const char* category;
    std::map<juce::String, float> changes;
};

const std::map<juce::String, float>& defaults()
{
    static const std::map<juce::String, float> values {
        { ids::mode, 0.0f },  { ids::key, 0.0f },      { ids::scale, 0.0f },      { ids::note, 60.0f },
        { ids::range, 3.0f }, { ids::amount, 100.0f }, { ids::retune, 20.0f },    { ids::reference, 440.0f },
        { ids::mix, 100.0f }, { ids::assist, 1.0f },   { ids::masterGain, 0.0f },
    };
    return values;
}

TEST (PitchPresets, SeventeenMainThenSixExtraEachSettingEveryParameter)
{
    const std::vector<Expected> expected {
        { "Init", "Lead Vocal", {} },
        { "Lead Vocal Natural", "Lead Vocal", {} },
        { "Lead Vocal Tight", "Lead Vocal", { { ids::retune, 5.0f } } },
        { "Lead Vocal Gentle", "Lead Vocal", { { ids::amount, 70.0f }, { ids::retune, 60.0f } } },
        { "Backing Smooth", "Backing Vocals", { { ids::amount, 85.0f }, { ids::retune, 40.0f } } },
        { "Backing Wide Tune", "Backing Vocals", { { ids::range, 1.0f }, { ids::retune, 25.0f } } },
        { "Bass Line", "Bass", { { ids::range, 4.0f }, { ids::amount, 90.0f }, { ids::retune, 30.0f } } },
        { "Bass Tight", "Bass", { { ids::range, 4.0f }, { ids::retune, 10.0f } } },
        { "Violin Solo", "Instruments", { { ids::range, 0.0f }, { ids::retune, 35.0f } } },
        { "Instrument Subtle",
          "Instruments",
          { { ids::range, 1.0f }, { ids::amount, 60.0f }, { ids::retune, 50.0f } } },
        { "Hard Tune", "Creative", { { ids::retune, 0.0f } } },
        { "Robot Note", "Creative", { { ids::mode, 1.0f }, { ids::retune, 0.0f } } },
        { "C Major", "Scales", { { ids::scale, 1.0f } } },
        { "A Minor", "Scales", { { ids::key, 9.0f }, { ids::scale, 2.0f } } },
        { "D Dorian", "Scales", { { ids::key, 2.0f }, { ids::scale, 5.0f } } },
        { "G Major Pentatonic", "Scales", { { ids::key, 7.0f }, { ids::scale, 10.0f } } },
        { "E Blues", "Scales", { { ids::key, 4.0f }, { ids::scale, 12.0f } } },
        { "Soprano Lead Natural", "Lead Vocal", { { ids::range, 0.0f }, { ids::retune, 25.0f } } },
        { "Parallel Hard Tune",
          "Creative",
          { { ids::retune, 0.0f }, { ids::mix, 50.0f }, { ids::masterGain, 2.25f } } },
        { "A Minor Pentatonic Snap",
          "Scales",
          { { ids::key, 9.0f }, { ids::scale, 11.0f }, { ids::retune, 0.0f } } },
        { "A Harmonic Minor", "Scales", { { ids::key, 9.0f }, { ids::scale, 3.0f } } },
        { "Baroque A 415",
          "Instruments",
          { { ids::range, 1.0f },
            { ids::amount, 90.0f },
            { ids::retune, 35.0f },
            { ids::reference, 415.0f } } },
        { "Robot Note A3",
          "Creative",
          { { ids::mode, 1.0f }, { ids::note, 57.0f }, { ids::retune, 0.0f }, { ids::masterGain, 1.5f } } },
    };
    PitchProcessor pitch;
    const auto presets = pitch.buildPresets();
    const auto& entries = presets.library->entries;
    // The loop indexes both lists with i, so the sizes must match first. Order counts as well.
    ASSERT_EQ (entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (entries[i].name, expected[i].name);
        EXPECT_EQ (entries[i].category, expected[i].category);
        EXPECT_TRUE (entries[i].isFactory);
        // Bass Tight, for example, becomes range 4 and retune 10 with the nine other defaults.
        auto values = defaults();
        for (const auto& [id, value] : expected[i].changes)
            values[id] = value;
        // Equal sizes plus a hit for each id prove that the preset has no parameter beyond the
        // expected ones; at() throws on a missing id.
        ASSERT_EQ (entries[i].values.size(), values.size());
        for (const auto& [id, value] : values)
            EXPECT_EQ (entries[i].values.at (id), value) << id;
    }
    // Index 0 is Init, the current entry before anything is loaded.
    EXPECT_EQ (presets.library->current, 0);
}

TEST (PitchPresets, ACategoryAndSearchTextLimitTheSteps)
{
    PitchProcessor pitch;
    const auto presets = pitch.buildPresets();
    auto& library = *presets.library;
    // Both limits apply: the text matches "Minor" despite its capital, and the category is given
    // as its label. The results are library indices in library order, so the two extra presets
    // follow the main one.
    const auto visible = corvane::presets::PresetBrowserModel::entriesInCategory (
        library, "minor", corvane::presets::userCategoryLabel ("Scales"));
    std::vector<juce::String> names;
    for (const int index : visible)
        names.push_back (library.entries[(std::size_t) index].name);
    EXPECT_EQ (names,
               (std::vector<juce::String> { "A Minor", "A Minor Pentatonic Snap", "A Harmonic Minor" }));

    // From A Minor the steps go through the two others and wrap round to A Minor, so the fourth
    // step repeats the first.
    library.select (visible.front());
    std::vector<juce::String> stepped;
    for (int step = 0; step < 4; ++step)
    {
        ASSERT_TRUE (library.next (visible));
        stepped.push_back (library.selectedName());
    }
    EXPECT_EQ (stepped, (std::vector<juce::String> { "A Minor Pentatonic Snap", "A Harmonic Minor", "A Minor",
                                                     "A Minor Pentatonic Snap" }));
}

TEST (PitchPresets, EveryPresetRendersFiniteSound)
{
    PitchProcessor pitch;
    const auto presets = pitch.buildPresets();
    for (std::size_t i = 0; i < presets.library->entries.size(); ++i)
    {
        SCOPED_TRACE (presets.library->entries[i].name);
        ASSERT_TRUE (presets.library->load ((int) i));
        // Preparing after load() sizes the corrector for the preset's range; a range change made
        // during playback would wait for the timer.
        pitch.prepareToPlay (48000.0, 512);
        // 8192 samples outlast the longest latency of 2097, which leaves about 6000 samples of
        // delayed noise for the peak check.
        auto buffer = corvane::testing::noiseBuffer (2, 8192, (int) i);
        corvane::testing::renderInBlocks (pitch, buffer, 512);
        float peak = 0.0f;
        for (int channel = 0; channel < 2; ++channel)
            for (int s = 0; s < buffer.getNumSamples(); ++s)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, s)));
                peak = std::max (peak, std::abs (buffer.getSample (channel, s)));
            }
        EXPECT_GT (peak, 0.01f);
    }
}
} // namespace
