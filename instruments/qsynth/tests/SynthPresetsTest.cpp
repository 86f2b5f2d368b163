/*
 * Compares the factory preset library with tables written out by hand, then checks what choosing,
 * editing, saving and restoring presets does to the label, the parameters and the sound. The
 * tables run in parallel: one position means the same preset in a name list, in its levels table
 * and, with the extra list appended to the first, in the library. That position is also the number
 * passed to selectFactoryPreset. Tests that need sound or state drive a Played from the fixture,
 * one block at a time.
 */
#include "instruments/qsynth/SynthPresets.h"
#include "instruments/qsynth/tests/SynthProcessorFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane::synth
{
namespace
{
using namespace fixtures;

struct Listed
{
    const char* name;
    const char* category;
};

// Order matters, because later tests use positions as preset numbers: counting from 0, "Neo Lead"
// is 1, "Digital Keys" is 3 and "Sub Bass" is 20. An insertion here would shift the levels table
// and every number after it.
const std::vector<Listed> firstList {
    { "Ambient Motion", "Pads" },    { "Neo Lead", "Leads" },         { "Warm Pad", "Pads" },
    { "Digital Keys", "Keys" },      { "Motion Bass", "Bass" },       { "Vox Texture", "Textures" },
    { "Slow Velvet", "Pads" },       { "Glass Choir", "Pads" },       { "Fifth Haze", "Pads" },
    { "Hollow Air", "Pads" },        { "Dark Swell", "Pads" },        { "Square Lead", "Leads" },
    { "Saw Lead", "Leads" },         { "Fifth Lead", "Leads" },       { "Soft Sine Lead", "Leads" },
    { "Wheel Sweep Lead", "Leads" }, { "Drawbar Organ", "Keys" },     { "Square Keys", "Keys" },
    { "Bell Keys", "Keys" },         { "Clav Pluck", "Keys" },        { "Sub Bass", "Bass" },
    { "Saw Bass", "Bass" },          { "Resonant Bass", "Bass" },     { "Wobble Bass", "Bass" },
    { "Pluck Bass", "Bass" },        { "Glass Pluck", "Plucks" },     { "Saw Pluck", "Plucks" },
    { "Drone Motion", "Textures" },  { "Pulse Texture", "Textures" }, { "Rising Sweep", "Textures" },
};

// Continues the numbering after the 30 presets of the first list, so "Harp Pluck" is 30 and
// "Bubble Blips", the last, is 53.
const std::vector<Listed> extraList {
    { "Harp Pluck", "Plucks" },
    { "Marimba Pluck", "Plucks" },
    { "Muted Square Pluck", "Plucks" },
    { "Bright Saw Stab", "Plucks" },
    { "Drop Pluck", "Plucks" },
    { "Chorus EP", "Keys" },
    { "Reed Organ", "Keys" },
    { "Toy Piano", "Keys" },
    { "Soft Synth Piano", "Keys" },
    { "Chorus Unison Lead", "Leads" },
    { "Fourths Lead", "Leads" },
    { "Whistle Lead", "Leads" },
    { "Choral Shimmer Pad", "Pads" },
    { "Night Fifth Pad", "Pads" },
    { "Reese Bass", "Bass" },
    { "808 Drop Bass", "Bass" },
    { "Filter Pump Sequence", "Sequences" },
    { "Pulse Echo Sequence", "Sequences" },
    { "Trance Gate Pad", "Sequences" },
    { "Slow Pulse Sequence", "Sequences" },
    { "Laser Zap", "FX" },
    { "Siren Sweep", "FX" },
    { "Space Drop", "FX" },
    { "Bubble Blips", "FX" },
};

/** Which effect each first-list preset switches on, and its output now and when it was retired
    (NaN: never retired). */
struct Levels
{
    // The same order as the rows of effectValues, which the coverage check relies on when it pairs
    // switches with effects by index.
    bool chorus, delay, reverb;
    float output, retired;
};
// NaN equals nothing, itself included, so a preset marked this way would fail the output
// comparison if it did turn up among the retired ones.
const float never = std::nanf ("");
// One row per preset of firstList, in the same order: row 20, with no effect and an output of
// -4.2, belongs to "Sub Bass". The three rows with never are the presets that have no retired
// version.
const std::vector<Levels> firstLevels {
    { 1, 0, 1, 6, 4.5f },      { 0, 1, 0, -4.2f, -1.8f }, { 1, 0, 1, 2.1f, -1.5f },
    { 1, 0, 0, 4.7f, 4.9f },   { 0, 0, 0, 5.5f, 6 },      { 1, 0, 1, 3.7f, never },
    { 0, 0, 1, -4.9f, -1.7f }, { 1, 0, 1, -0.8f, -3.2f }, { 0, 1, 1, -5.2f, -1.6f },
    { 0, 0, 1, -2, -1 },       { 0, 0, 1, 0.2f, -2.1f },  { 0, 0, 0, -6, -3.4f },
    { 0, 1, 1, -5.5f, -0.8f }, { 0, 1, 0, -4.5f, -0.2f }, { 0, 0, 0, -3.9f, -1.6f },
    { 0, 0, 0, 3.1f, 6 },      { 1, 0, 1, -4.2f, -7.9f }, { 0, 0, 0, -0.2f, 0.4f },
    { 0, 0, 1, 2, 2.9f },      { 0, 0, 0, 2.4f, 3 },      { 0, 0, 0, -4.2f, -5 },
    { 0, 0, 0, 2, 1 },         { 0, 0, 0, 4.5f, 6 },      { 0, 0, 0, 5.2f, never },
    { 0, 0, 0, 2.2f, 3.6f },   { 0, 1, 1, 3.9f, 5 },      { 0, 0, 0, 4.6f, 6 },
    { 0, 0, 1, -2.6f, never }, { 0, 0, 0, -8.9f, -7.2f }, { 0, 0, 1, -6.8f, 2 },
};
/** Chorus, delay and reverb of the extra list, and its outputs. */
const std::vector<Levels> extraLevels {
    { 0, 0, 1, 2.4f, never },  { 0, 0, 0, 4.5f, never },  { 0, 0, 0, 2.8f, never },
    { 1, 0, 0, 4.8f, never },  { 0, 0, 0, 3.9f, never },  { 1, 0, 0, 2.5f, never },
    { 0, 0, 0, -5.5f, never }, { 0, 0, 0, 0.4f, never },  { 0, 0, 1, 4.4f, never },
    { 1, 0, 0, -2.1f, never }, { 0, 1, 0, -6.3f, never }, { 0, 0, 1, -3.5f, never },
    { 1, 0, 1, 2.1f, never },  { 0, 1, 1, -5.7f, never }, { 0, 0, 0, -6.4f, never },
    { 0, 0, 0, 0.5f, never },  { 0, 0, 0, -2.9f, never }, { 0, 1, 0, -8.8f, never },
    { 0, 0, 1, -4.6f, never }, { 0, 1, 0, -6, never },    { 0, 0, 0, 2.6f, never },
    { 0, 0, 0, -7.9f, never }, { 0, 1, 1, -2.3f, never }, { 0, 1, 0, 3.8f, never },
};

// Each effect's switch, followed by the parameters that matter only while it is on. The common
// fxenabled is not listed, as it belongs to no single effect.
const std::vector<std::pair<const char*, std::vector<const char*>>> effectValues {
    { "chorusenabled", { "chorusrate", "chorusdepth", "chorusmix" } },
    { "delayenabled", { "delaytime", "delayfeedback", "delaymix" } },
    { "reverbenabled", { "reverbhall", "reverbmix" } },
};

TEST (SynthPresets, TheListsHoldEveryPresetInOrderWithItsCategory)
{
    Played p;
    const auto& library = p.processor.presetLibrary();
    // Stops the test on a wrong size, since the loop below indexes both lists by the expected
    // length.
    ASSERT_EQ (library.entries.size(), firstList.size() + extraList.size());
    auto expected = firstList;
    expected.insert (expected.end(), extraList.begin(), extraList.end());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_TRUE (library.entries[i].isFactory);
        EXPECT_EQ (library.entries[i].name, expected[i].name) << i;
        EXPECT_EQ (library.entries[i].category, expected[i].category) << i;
        EXPECT_TRUE (presetCategories().contains (expected[i].category));
    }
    std::vector<juce::String> retiredNames;
    for (const auto& retired : library.retired)
    {
        retiredNames.push_back (retired.name);
        EXPECT_EQ (retired.replacedBy, "");
    }
    // Built in the order of firstList, because comparing the two vectors checks the order of the
    // retired presets as well as their names. The three names left out are those marked never in
    // firstLevels.
    std::vector<juce::String> expectedRetired;
    for (const auto& listed : firstList)
        if (juce::String (listed.name) != "Vox Texture" && juce::String (listed.name) != "Wobble Bass" &&
            juce::String (listed.name) != "Drone Motion")
            expectedRetired.emplace_back (listed.name);
    EXPECT_EQ (retiredNames, expectedRetired);
    // The two lists use eight categories; "Library", which no factory preset carries, is the ninth
    // and comes first.
    EXPECT_EQ (presetCategories().size(), 9);
    EXPECT_EQ (presetCategories()[0], "Library");
}

TEST (SynthPresets, EveryPresetKeepsTheCoverageRulesAndTheRanges)
{
    Played p;
    const auto& library = p.processor.presetLibrary();
    // Checks one preset against its levels row. With full set, as for the extra list, a preset
    // must give every parameter. Otherwise it gives the voice parameters, the three effect
    // switches and the values of just those effects it turns on. The output is passed separately
    // because a retired preset is checked with the same row but another level.
    const auto check = [&] (const presets::Preset& preset, const Levels& levels, bool full, float output)
    {
        SCOPED_TRACE (preset.name);
        const bool on[] = { levels.chorus, levels.delay, levels.reverb };
        for (std::size_t row = 0; row < parameterCount; ++row)
        {
            const auto& spec = parameterTable()[row];
            const auto found = preset.values.find (spec.id);
            // The voice parameters are the leading rows of the parameter table, so the row index
            // alone tells them apart from the effects.
            const bool voice = row < voiceParameterCount;
            bool expected = full || voice;
            for (std::size_t e = 0; e < effectValues.size(); ++e)
            {
                if (juce::String (effectValues[e].first) == spec.id)
                    expected = true;
                // For "Ambient Motion", with chorus on and delay off, chorusrate must be present
                // and delaytime must be absent. The assignment replaces the earlier value, so an
                // effect's own parameters are decided here alone.
                for (const char* id : effectValues[e].second)
                    if (juce::String (id) == spec.id)
                        expected = full || on[e];
            }
            EXPECT_EQ (found != preset.values.end(), expected) << spec.id;
            // The expectation above has already judged whether the value may be missing; there is
            // nothing further to check without one.
            if (found == preset.values.end())
                continue;
            EXPECT_GE (found->second, spec.min) << spec.id;
            EXPECT_LE (found->second, spec.max) << spec.id;
            // Switches, choices and numbers that move in steps of 1 must hold whole values, so 0.5
            // for a semitone would fail although it lies in range.
            if (spec.kind != ParamKind::number || spec.interval == 1.0f)
            {
                EXPECT_EQ (found->second, std::floor (found->second)) << spec.id;
            }
        }
        for (std::size_t e = 0; e < effectValues.size(); ++e)
            EXPECT_EQ (preset.values.at (effectValues[e].first), on[e] ? 1.0f : 0.0f)
                << effectValues[e].first;
        // Only the full presets carry the common effects switch, and they turn it on. Presets of
        // the first list leave it as the player set it.
        if (full)
        {
            EXPECT_EQ (preset.values.at ("fxenabled"), 1.0f);
        }
        EXPECT_FLOAT_EQ (preset.values.at ("output"), output);
    };
    for (std::size_t i = 0; i < firstLevels.size(); ++i)
        check (library.entries[i], firstLevels[i], false, firstLevels[i].output);
    for (std::size_t i = 0; i < extraLevels.size(); ++i)
        check (library.entries[firstLevels.size() + i], extraLevels[i], true, extraLevels[i].output);

    // A retired preset is its current namesake with the output it had.
    for (const auto& retired : library.retired)
    {
        // Finds the current preset of the same name, whose position also selects the levels row.
        // The search depends on every retired name being present in the library.
        std::size_t i = 0;
        while (library.entries[i].name != retired.name)
            ++i;
        check (retired, firstLevels[i], false, firstLevels[i].retired);
        // Works on copies, so that the one value allowed to differ can be taken out before the
        // rest is compared.
        auto current = library.entries[i].values;
        auto earlier = retired.values;
        current.erase ("output");
        earlier.erase ("output");
        EXPECT_EQ (earlier, current) << retired.name;
    }
}

TEST (SynthPresets, TheThreePresetsGivenInFullHoldTheirValues)
{
    Played p;
    const auto& library = p.processor.presetLibrary();
    // The delay's three values and fxenabled are left out on purpose: the preset has its delay off
    // and belongs to the first list, and equality of the maps also fails on a surplus entry.
    const presets::ValueSnapshot ambient {
        { "osc1enabled", 1 },    { "osc1wave", 0 },      { "osc1octave", 0 },    { "osc1semi", 0 },
        { "osc1level", 0.65f },  { "osc2enabled", 1 },   { "osc2wave", 1 },      { "osc2octave", 0 },
        { "osc2semi", 0 },       { "osc2level", 0.45f }, { "filterenabled", 1 }, { "filtertype", 0 },
        { "cutoff", 2500 },      { "resonance", 0.25f }, { "attack", 0.2f },     { "decay", 0.7f },
        { "sustain", 0.75f },    { "release", 1.2f },    { "lfoenabled", 1 },    { "lfowave", 0 },
        { "lforate", 0.3f },     { "lfodepth", 0.4f },   { "lfofilter", 1.2f },  { "envpitch", 0 },
        { "wheelfilter", 2 },    { "output", 6 },        { "chorusenabled", 1 }, { "chorusrate", 0.35f },
        { "chorusdepth", 0.6f }, { "chorusmix", 0.4f },  { "delayenabled", 0 },  { "reverbenabled", 1 },
        { "reverbhall", 0 },     { "reverbmix", 30 },
    };
    EXPECT_EQ (library.entries[0].values, ambient);
    // "Sub Bass" is expressed as its differences from "Ambient Motion". The chorus and reverb
    // values go because it turns both effects off, and whatever is not overwritten below, such as
    // the LFO rate of 0.3, must be the same in both.
    auto sub = ambient;
    for (const char* id : { "chorusrate", "chorusdepth", "chorusmix", "reverbhall", "reverbmix" })
        sub.erase (id);
    for (const auto& [id, value] : presets::ValueSnapshot { { "osc1wave", 2 },
                                                            { "osc1octave", -1 },
                                                            { "osc1level", 0.8f },
                                                            { "osc2octave", -1 },
                                                            { "osc2level", 0.1f },
                                                            { "cutoff", 400 },
                                                            { "resonance", 0.1f },
                                                            { "attack", 0.005f },
                                                            { "decay", 0.3f },
                                                            { "sustain", 0.9f },
                                                            { "release", 0.1f },
                                                            { "lfoenabled", 0 },
                                                            { "output", -4.2f },
                                                            { "chorusenabled", 0 },
                                                            { "reverbenabled", 0 } })
        sub[id] = value;
    EXPECT_EQ (library.entries[20].values, sub);
    // As a full preset this one lists all 38 parameters, including those of the chorus and reverb
    // it switches off.
    const presets::ValueSnapshot blips {
        { "osc1enabled", 1 },    { "osc1wave", 2 },         { "osc1octave", 0 },    { "osc1semi", 0 },
        { "osc1level", 0.723f }, { "osc2enabled", 1 },      { "osc2wave", 1 },      { "osc2octave", 2 },
        { "osc2semi", 0 },       { "osc2level", 0.223f },   { "filterenabled", 1 }, { "filtertype", 0 },
        { "cutoff", 3000 },      { "resonance", 0.7f },     { "attack", 0.002f },   { "decay", 0.12f },
        { "sustain", 0 },        { "release", 0.1f },       { "lfoenabled", 0 },    { "lfowave", 0 },
        { "lforate", 0.3f },     { "lfodepth", 0.4f },      { "lfofilter", 1.2f },  { "envpitch", 12 },
        { "wheelfilter", 2 },    { "output", 3.8f },        { "fxenabled", 1 },     { "chorusenabled", 0 },
        { "chorusrate", 0.8f },  { "chorusdepth", 0.5f },   { "chorusmix", 0.35f }, { "delayenabled", 1 },
        { "delaytime", 250 },    { "delayfeedback", 0.5f }, { "delaymix", 0.35f },  { "reverbenabled", 0 },
        { "reverbhall", 0 },     { "reverbmix", 25 },
    };
    EXPECT_EQ (library.entries[53].values, blips);
}

TEST (SynthPresets, TheLabelFollowsTheConstructedValuesThenTheChosenPreset)
{
    Played p;
    // A new processor's output is -18.0618 dB while this preset sets 6, so the label cannot come
    // from comparing the current values with the preset's. It stands for the values the processor
    // was constructed with.
    EXPECT_EQ (p.processor.currentPresetLabel(), "Ambient Motion");
    p.set ({ { "resonance", 0.3f } });
    EXPECT_EQ (p.processor.currentPresetLabel(), "Custom");
    // Returning to the original value brings the name back, so the label depends on the values and
    // not on whether something was touched.
    p.set ({ { "resonance", 0.25f } });
    EXPECT_EQ (p.processor.currentPresetLabel(), "Ambient Motion");

    p.processor.selectFactoryPreset (3);
    EXPECT_EQ (p.processor.currentPresetLabel(), "Digital Keys");
    p.set ({ { "cutoff", 100.0f } });
    EXPECT_EQ (p.processor.currentPresetLabel(), "Custom");
    // The valid numbers are 0 to 53. One past either end is ignored, which leaves the edited sound
    // and its label alone.
    p.processor.selectFactoryPreset (54);
    p.processor.selectFactoryPreset (-1);
    EXPECT_EQ (p.processor.currentPresetLabel(), "Custom");
}

TEST (SynthPresets, APresetOfTheFirstListLeavesWhatItDoesNotSet)
{
    Played p;
    p.processor.selectFactoryPreset (53); // "Bubble Blips"
    p.set ({ { "fxenabled", 1.0f } });
    p.processor.selectFactoryPreset (20); // "Sub Bass"
    // 250 ms was set by "Bubble Blips" and differs from the default of 375, so it shows that the
    // second preset neither sets the delay time nor resets it.
    EXPECT_FLOAT_EQ (p.value ("delaytime"), 250.0f);
    EXPECT_FLOAT_EQ (p.value ("fxenabled"), 1.0f);
    EXPECT_FLOAT_EQ (p.value ("delayenabled"), 0.0f);
    EXPECT_FLOAT_EQ (p.value ("cutoff"), 400.0f);
    EXPECT_EQ (p.processor.currentPresetLabel(), "Sub Bass");
}

TEST (SynthPresets, ChoosingAPresetSilencesSoundingNotesAtTheNextBlock)
{
    Played p;
    p.block ({ { 0, noteOn (60) }, { 0, noteOn (64) } });
    EXPECT_EQ (p.processor.voiceCount.load(), 2);
    p.processor.selectFactoryPreset (11);
    // The voices end while this block is processed, so the count and the note flag are read only
    // after it.
    p.block();
    EXPECT_EQ (p.processor.voiceCount.load(), 0);
    EXPECT_FALSE (p.processor.noteFlags[60].load());
}

TEST (SynthPresets, ARestoreReselectsAPresetByNameOnlyWhenItsValuesMatch)
{
    Played source;
    source.processor.selectFactoryPreset (1); // "Neo Lead"
    juce::MemoryBlock matching;
    source.processor.getStateInformation (matching);
    // Changes a value without choosing another preset, so the second state still refers to "Neo
    // Lead" but no longer matches it.
    source.set ({ { "cutoff", 700.0f } });
    juce::MemoryBlock edited;
    source.processor.getStateInformation (edited);

    Played target;
    target.processor.setStateInformation (matching.getData(), (int) matching.getSize());
    EXPECT_EQ (target.processor.currentPresetLabel(), "Neo Lead");
    plugin::PlaybackInfo info;
    target.processor.describePlayback (info);
    EXPECT_EQ (info.generalMidiProgram, 81);

    target.processor.setStateInformation (edited.getData(), (int) edited.getSize());
    // Restoring the edited state also drops the selection left by the first restore, instead of
    // keeping "Neo Lead" marked as current.
    EXPECT_EQ (target.processor.presetLibrary().current, -1);
    EXPECT_EQ (target.processor.currentPresetLabel(), "Custom");

    // A user preset of that name whose values match is found too.
    Played user;
    user.processor.selectFactoryPreset (1);
    user.set ({ { "cutoff", 700.0f } });
    auto& saver = user.processor.presetLibrary();
    // Saves the edited sound under the factory preset's name. The next instance is constructed
    // after this, so its library can include the saved preset.
    ASSERT_TRUE (saver.saveUserPreset ("Neo Lead", "User"));
    Played again;
    again.processor.setStateInformation (edited.getData(), (int) edited.getSize());
    const auto& library = again.processor.presetLibrary();
    ASSERT_GE (library.current, 0);
    // Two presets now share the name, and the matching values decide: the factory one has another
    // cutoff, so the user's must be selected.
    EXPECT_FALSE (library.entries[(std::size_t) library.current].isFactory);
    // Removes the saved preset again, so that it does not remain for other tests or a later run.
    EXPECT_TRUE (saver.deleteUserPreset (saver.current));
}

TEST (SynthPresets, ThePresetCategoryPicksTheGeneralMidiProgram)
{
    // Pairs of preset number and expected program, one from each category. Bass, Pads, Plucks and
    // Keys have programs of their own, while Leads, Textures, Sequences and FX share 81.
    const std::vector<std::pair<int, int>> cases { { 0, 89 }, { 20, 38 }, { 25, 84 }, { 3, 4 },
                                                   { 1, 81 }, { 5, 81 },  { 46, 81 }, { 50, 81 } };
    for (const auto& [preset, program] : cases)
    {
        Played p;
        p.processor.selectFactoryPreset (preset);
        plugin::PlaybackInfo info;
        p.processor.describePlayback (info);
        EXPECT_EQ (info.generalMidiProgram, program) << preset;
    }
}

TEST (SynthPresets, EveryFactoryPresetSoundsForAHeldMiddleC)
{
    Played p;
    const int count = (int) p.processor.presetLibrary().entries.size();
    for (int preset = 0; preset < count; ++preset)
    {
        SCOPED_TRACE (p.processor.presetLibrary().entries[(std::size_t) preset].name);
        p.processor.selectFactoryPreset (preset);
        // Lets the change of preset take effect before the new note, because the voices still
        // sounding from the previous round are stopped in the next block.
        p.block();
        p.block ({ { 0, noteOn (60, 100) } });
        const auto out = p.blocks (40); // a little over 0.4 s
        // Needs its own check, since peakOf passes over NaN: a signal with some NaN samples could
        // still show an ordinary peak.
        bool finite = true;
        for (float v : out)
            finite = finite && std::isfinite (v);
        EXPECT_TRUE (finite);
        EXPECT_GT (peakOf (out), 0.01);
        EXPECT_LE (peakOf (out), 1.0);
    }
}
} // namespace
} // namespace corvane::synth
