/*
 * Checks the Processor's parameters and preset library: the starting values, the lookup from face
 * controls to parameter ids, what selecting a preset changes, and the contents of the built-in
 * lists. Cases that build a Processor first remove or install the default pack, so that the
 * instance starts from a known library. The last case needs the pack loaded before it renders a
 * note through each preset in turn.
 */
#include "instruments/qbass/tests/QBassFixtures.h"

#include <gtest/gtest.h>

namespace corvane::qbass
{
namespace
{
using fixtures::plainValue;
using fixtures::setPlain;
using fixtures::waitFor;

TEST (QBassParameters, ANewInstanceStartsAtTheDefaults)
{
    fixtures::removeDefaultPack();
    Processor processor;
    // Plain values, not normalised ones. A parameter whose id is not listed here must start at 0,
    // so a new parameter with another default needs a row.
    const std::map<juce::String, float> expected {
        { "body", 50.0f },     { "tone", 50.0f },      { "release", 100.0f }, { "seqrate", 1.0f },
        { "seqfollow", 1.0f }, { "seqtempo", 120.0f }, { "output", 0.0f },    { "source1enabled", 1.0f },
    };
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID();
        const auto found = expected.find (id);
        EXPECT_FLOAT_EQ (plainValue (processor, id), found != expected.end() ? found->second : 0.0f) << id;
    }
}

TEST (QBassParameters, FaceControlsMapOntoTheirParameters)
{
    EXPECT_EQ (parameterForControl ("qbass.unmapped.swing"), juce::String ("seqswing"));
    EXPECT_EQ (parameterForControl ("qbass.parameter.output"), juce::String ("output"));
    EXPECT_EQ (parameterForControl ("qbass.unmapped.comp"), juce::String ("comp"));
    // A control without a parameter gives an empty optional, as does an empty id; the caller has
    // to test for it.
    EXPECT_FALSE (parameterForControl ("qbass.unmapped.character").has_value());
    EXPECT_FALSE (parameterForControl ("").has_value());
    EXPECT_STREQ (rateName (-1), "1/4");
    EXPECT_STREQ (rateName (9), "1/32");
}

TEST (QBassPresets, APresetSetsItsModelAndLeavesThePlayersSettings)
{
    fixtures::removeDefaultPack();
    Processor processor;
    // Each value differs from the parameter's default (the tempo is 90 instead of 120, for
    // example), so a preset that reset one of them would be noticed.
    const std::vector<std::pair<const char*, float>> players { { "seqrun", 1.0f },
                                                               { "seqrate", 3.0f },
                                                               { "seqtempo", 90.0f },
                                                               { "seqfollow", 0.0f },
                                                               { "output", -7.0f } };
    for (const auto& [id, plain] : players)
        setPlain (processor, id, plain);
    // Unlike the settings above, a source's gain belongs to the preset: this -5 must be
    // overwritten with 0.
    setPlain (processor, "source1gain", -5.0f);

    auto& library = processor.presetLibrary();
    const auto slap = std::find_if (library.entries.begin(), library.entries.end(),
                                    [] (const presets::Preset& p) { return p.name == "Slap Funk"; });
    // Stops here when the name is missing, because the distance to end() would be an index past
    // the last preset.
    ASSERT_NE (slap, library.entries.end());
    processor.selectPreset ((int) (slap - library.entries.begin()));
    EXPECT_EQ (processor.currentPresetName(), "Slap Funk");
    // Source 3 alone is on. Source 1 is on by default, so this also shows that a preset switches
    // sources off.
    for (int s = 1; s <= 5; ++s)
    {
        const juce::String n (s);
        EXPECT_FLOAT_EQ (plainValue (processor, "source" + n + "enabled"), s == 3 ? 1.0f : 0.0f) << s;
        EXPECT_FLOAT_EQ (plainValue (processor, "source" + n + "gain"), s == 3 ? 4.0f : 0.0f) << s;
    }
    EXPECT_FLOAT_EQ (plainValue (processor, "punch"), 80.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "cab"), 4.0f);
    for (const auto& [id, plain] : players)
        EXPECT_FLOAT_EQ (plainValue (processor, id), plain) << id;
}

TEST (QBassPresets, TheBuiltInAndGeneratedListsLoadEveryRow)
{
    fixtures::removeDefaultPack();
    Processor processor;
    const auto& library = processor.presetLibrary();
    int factory = 0;
    // Entries that are not factory presets are skipped, so the count holds whatever else the
    // library has.
    for (const auto& preset : library.entries)
        if (preset.isFactory)
        {
            ++factory;
            // A preset has to carry a value for every preset parameter; one left out would make
            // the map smaller.
            EXPECT_EQ (preset.values.size(), presetParameterIds().size()) << preset.name;
            EXPECT_NE (std::find_if (modelNames.begin(), modelNames.end(),
                                     [&] (const char* model) { return preset.category == model; }),
                       modelNames.end())
                << preset.name;
        }
    EXPECT_EQ (factory, 12 + 24);
    EXPECT_EQ (library.entries[0].name, "Modern Finger Bass");
    // The second list follows the 12 rows of the first, so it begins at index 12 and its 24th row
    // is at 12 + 24 - 1 = 35.
    EXPECT_EQ (library.entries[12].name, "Motown Flatwound");
    EXPECT_EQ (library.entries[35].name, "Dub Sub Swell");
    // Retired presets are kept apart from the entries. The size is asserted first because index 5
    // is read next.
    ASSERT_EQ (library.retired.size(), 12u);
    EXPECT_EQ (library.retired[5].name, "Slap Funk");
    EXPECT_FLOAT_EQ (library.retired[5].values.at ("presettrim"), 4.8f);
    EXPECT_FLOAT_EQ (library.retired[5].values.at ("source3gain"), 4.0f);

    // Only the two lists are embedded: the main list name answers nothing.
    int size = -1;
    // The size starts at -1, so the 0 below proves that a failed lookup writes it too.
    EXPECT_EQ (findPresetResource ("factorypresets_json", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_NE (findPresetResource ("factorypresetsextra_json", size), nullptr);
    EXPECT_GT (size, 0);
}

TEST (QBassPresets, EveryFactoryPresetPlaysThePack)
{
    fixtures::installDefaultPack();
    Processor processor;
    fixtures::prepareOffline (processor);
    // Rendering before the pack is loaded would not test the pack's sound.
    ASSERT_TRUE (waitFor ([&] { return processor.isPackInstalled(); }));
    const int count = (int) processor.presetLibrary().entries.size();
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE (processor.presetLibrary().entries[(std::size_t) i].name);
        processor.selectPreset (i);
        processor.reset();
        const auto played = fixtures::render (
            processor, 9600, { { juce::MidiMessage::noteOn (1, 40, (juce::uint8) 110), 0 } });
        EXPECT_TRUE (played.finite());
        EXPECT_GT (played.peak(), 0.01f);
        // Key 40 is never sent a note-off, so it is let go here before the next preset is
        // selected.
        fixtures::render (processor, 512, { { juce::MidiMessage::allNotesOff (1), 0 } });
    }
}
} // namespace
} // namespace corvane::qbass
