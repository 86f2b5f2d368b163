/*
 * Pins the texts shown for knob values and the step patterns offered as presets. The first test
 * runs a table of parameter, value and expected string. The second checks preset texts of 64
 * characters, four rows of sixteen steps laid end to end, then sends the presets through a
 * processor and compares what it reports back.
 */
#include "instruments/perk/editor/FaceFormats.h"

#include "instruments/perk/tests/PerkFixtures.h"

#include <gtest/gtest.h>

namespace corvane::perk
{
TEST (PerkFaceFormats, KnobValueLines)
{
    struct Case
    {
        Parameter parameter;
        double value;
        const char* text;
    };
    // Rows sit on both sides of an edge. Release 1999.5 rounds to 2000 and reads Off, while 1999.4
    // gives 1999 ms. Cutoff 999.6 stays in Hz, as 1000 Hz, because the unit follows the value
    // before rounding.
    const Case cases[] = {
        { reverb, 0.0, "Off" },        { reverb, 0.4, "0" },
        { reverb, 35.5, "36" },        { width, 0.0, "0" },
        { velocity, 99.6, "100" },     { attack, 0.0, "0 ms" },
        { attack, 0.4, "0 ms" },       { attack, 12.5, "13 ms" },
        { decay, 180.0, "180 ms" },    { sustain, 0.5, "0.50" },
        { sustain, 1.0, "1.00" },      { release, 2000.0, "Off" },
        { release, 1999.5, "Off" },    { release, 1999.4, "1999 ms" },
        { cutoff, 20000.0, "Off" },    { cutoff, 19999.4, "20.0 kHz" },
        { cutoff, 1000.0, "1.0 kHz" }, { cutoff, 999.6, "1000 Hz" },
        { cutoff, 1260.0, "1.3 kHz" }, { cutoff, 20.0, "20 Hz" },
        { resonance, 0.707, "0.71" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (knobValueText (c.parameter, c.value), c.text)
            << parameterIds[(std::size_t) c.parameter] << " " << c.value;
}

TEST (PerkFaceFormats, PatternPresetsBecomeSixtyFourSteps)
{
    juce::StringArray names;
    for (const auto& p : patternPresets())
        names.add (p.name);
    EXPECT_EQ (names,
               juce::StringArray ({ "Afro Groove 1", "Afro Groove 2", "Shuffle", "Straight", "Empty" }));

    EXPECT_EQ (patternPresetText (emptyPatternIndex), juce::String::repeatedString (".", 64));
    const auto straight = patternPresetText (3);
    ASSERT_EQ (straight.length(), 64);
    EXPECT_EQ (straight.substring (48), "d" + juce::String::repeatedString (".", 15));
    EXPECT_EQ (straight.substring (0, 16), "d...d...d...d...");
    // An index below the range gives the first preset, one above it the empty pattern.
    EXPECT_EQ (patternPresetText (-3), patternPresetText (0));
    EXPECT_EQ (patternPresetText (9), patternPresetText (emptyPatternIndex));

    // Loaded into the processor every preset reads back as it was sent, hits at 104.
    fixtures::LoadedPerk rig { false };
    // The presets go into one processor in turn, so a load must also clear the hits left by the
    // preset before it.
    for (int i = 0; i < (int) patternPresets().size(); ++i)
    {
        loadPatternPreset (*rig.perk, i);
        EXPECT_EQ (rig.perk->patternText(), patternPresetText (i)) << i;
    }
    loadPatternPreset (*rig.perk, 0);
    EXPECT_EQ (rig.perk->stepVelocity (0, 0), 104);
    EXPECT_EQ (rig.perk->stepVelocity (0, 1), 0);
    // Row 3, step 9 is character 3 * 16 + 9 = 57 of the text.
    EXPECT_EQ (rig.perk->stepVelocity (3, 9), 104);
}
} // namespace corvane::perk
