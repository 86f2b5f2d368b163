/*
 * Drives whole winds processors, with no editor, through parameters, presets, recent names, saved
 * state and pack search, and checks what their public calls report. A processor is built over a
 * folder that stands in for the place packs are installed: emptyRoot gives one without a pack,
 * while the pack tests write theirs with writePack. Presets reach the checks as copies from
 * factoryOf, and several checks depend on their order in the library. The pack tests call
 * prepareToPlay and then let the message thread run, since a pack is picked up there and not
 * inside the constructor call.
 */
#include "instrument/orchestral/FactoryPacks.h"
#include "instruments/winds/WindsPresets.h"
#include "instruments/winds/tests/WindsFixtures.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::winds
{
namespace
{
using namespace fixtures;

juce::File emptyRoot()
{
    return rootOf (sampler::fixtures::freshFolder ("winds-empty"));
}

// Copies the factory entries in library order. The copies stay usable when a later call changes
// the library, and the order matters because callers pair factory[i] with the retired preset at
// the same index.
std::vector<presets::Preset> factoryOf (const presets::PresetLibrary& library)
{
    std::vector<presets::Preset> factory;
    for (const auto& entry : library.entries)
        if (entry.isFactory)
            factory.push_back (entry);
    return factory;
}

// The first 11 ids belong to the base: output at 0, then the sources, which end with source5gain
// at 9 and source5enabled at 10. That fits 1 + 5 * 2, so the winds ids start at index 11.
TEST (WindsParameters, FollowTheBaseInTheirOrderWithOneRangeForTheFloats)
{
    Processor processor (emptyRoot());
    const auto ids = plugin::parameterIds (processor);
    // An assertion, not an expectation, because the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ (ids.size(), 11u + parameterIds.size());
    EXPECT_EQ (ids[0], "output");
    EXPECT_EQ (ids[9], "source5gain");
    EXPECT_EQ (ids[10], "source5enabled");
    // These three are choices, so their ranges follow their number of entries and the 0 to 100
    // check further down does not apply to them.
    const juce::StringArray choices { "instrument", "articulation", "hall" };
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
    {
        SCOPED_TRACE (parameterIds[i]);
        EXPECT_EQ (ids[11 + i], parameterIds[i]);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (
            processor.parameterState().getParameter (parameterIds[i]));
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        if (choices.contains (parameterIds[i]))
            continue;
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, 100.0f);
        EXPECT_EQ (range.interval, 1.0f);
        EXPECT_EQ (parameter->getLabel(), "");
    }
    const std::vector<std::pair<Parameter, float>> defaults {
        { instrument, 0 }, { breath, 50 },    { expression, 100 }, { vibrato, 0 }, { air, 0 },
        { attack, 50 },    { release, 50 },   { articulation, 0 }, { hall, 0 },    { spacehall, 0 },
        { spaceroom, 0 },  { spacedelay, 0 }, { spacemix, 100 },
    };
    // The enum value doubles as the index into parameterIds, so the two must keep the same order.
    // Whole numbers in this range are exact in a float, which is why plain equality works here.
    for (const auto& [parameter, value] : defaults)
        EXPECT_EQ (processor.value (parameter), value) << parameterIds[(std::size_t) parameter];
    auto& state = processor.parameterState();
    EXPECT_EQ (state.getParameter ("hall")->getName (64), "Concert Hall");
    // getText takes a normalised value, so 1.0 stands for the last choice in the list. Appending a
    // choice changes the expected text.
    EXPECT_EQ (state.getParameter ("hall")->getText (1.0f, 32), "Studio");
    EXPECT_EQ (state.getParameter ("instrument")->getText (1.0f, 32), "Saxophone");
    EXPECT_EQ (state.getParameter ("articulation")->getText (1.0f, 32), "Trill");
    EXPECT_EQ (processor.valueOf ("spacemix"), 100.0f);
    // An unknown id reads as 0, which is also a valid value, so a caller cannot tell the two apart
    // from the result.
    EXPECT_EQ (processor.valueOf ("no such id"), 0.0f);
}

// Factory presets are laid out as 12 built-in ones at 0 to 11 and 26 extra ones at 12 to 37, 38 in
// all. The retired list runs parallel to the first 12.
TEST (WindsPresets, TwelveBuiltInTwentySixExtraAndTwelveRetired)
{
    Processor processor (emptyRoot());
    auto& library = processor.presetLibrary();
    // The 23 keys are 10 for the sources and then the 13 winds parameters, so instrument lands at
    // index 10. Here enabled comes before gain, the reverse of the parameter order, and output is
    // not among them.
    const auto& keys = presetValueKeys();
    ASSERT_EQ (keys.size(), 23u);
    EXPECT_EQ (keys[0], "source1enabled");
    EXPECT_EQ (keys[1], "source1gain");
    EXPECT_EQ (keys[10], "instrument");
    EXPECT_EQ (keys.back(), "spacemix");

    const auto factory = factoryOf (library);
    ASSERT_EQ (factory.size(), 38u);
    EXPECT_EQ (factory[0].name, "Air Between Us");
    EXPECT_EQ (factory[11].name, "Staccato Sprites");
    EXPECT_EQ (factory[12].name, "Morning Flute");
    EXPECT_EQ (factory[37].name, "Clarinet Dub Echo");
    for (const auto& preset : factory)
    {
        SCOPED_TRACE (preset.name);
        // The equal count together with one hit for each key means a preset has no missing key and
        // no stray one.
        EXPECT_EQ (preset.values.size(), keys.size());
        for (const auto& key : keys)
            EXPECT_EQ (preset.values.count (key), 1u) << key;
        for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
        {
            EXPECT_EQ (preset.values.at (melodic::sourceEnabledId (s)), 1.0f);
            // All sources of a factory preset share one gain, so comparing each with source1gain
            // is enough whatever the level is.
            EXPECT_EQ (preset.values.at (melodic::sourceGainId (s)), preset.values.at ("source1gain"));
        }
    }

    // The loop below indexes up to 11, so the test stops here if the count differs.
    ASSERT_EQ (library.retired.size(), 12u);
    // Each retired preset is its built-in one but for the values it shipped with first.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, float>>>> earlier {
        { "Air Between Us", { { "expression", 80 } } },
        { "Distant Voices", { { "expression", 90 }, { "source3gain", 0 } } },
        { "Woodwind Ensemble", { { "expression", 100 } } },
        { "Clarinet Warm", { { "source5gain", 0 } } },
        { "Trill Run", { { "expression", 100 } } },
        { "Staccato Sprites", { { "source1gain", 0 } } },
    };
    for (std::size_t i = 0; i < 12; ++i)
    {
        const auto& retired = library.retired[i];
        SCOPED_TRACE (retired.name);
        EXPECT_EQ (retired.name, factory[i].name);
        EXPECT_EQ (retired.replacedBy, "");
        for (const auto& key : keys)
        {
            const bool gain = key.startsWith ("source") && key.endsWith ("gain");
            // Expression may differ from the built-in preset, so it is let through here. The table
            // of earlier values then pins the number for the presets it names, such as 80 for Air
            // Between Us.
            const bool expressionChanged =
                key == "expression" && retired.values.at (key) != factory[i].values.at (key);
            if (gain)
            {
                EXPECT_EQ (retired.values.at (key), 0.0f) << key;
            }
            else if (!expressionChanged)
            {
                EXPECT_EQ (retired.values.at (key), factory[i].values.at (key)) << key;
            }
        }
    }
    for (const auto& [name, values] : earlier)
        for (const auto& retired : library.retired)
        {
            if (retired.name != name)
                continue;
            for (const auto& [key, value] : values)
                EXPECT_EQ (retired.values.at (key), value) << name << " " << key;
        }
}

TEST (WindsPresets, RowsGiveTheirValuesAndLoadIntoTheParameters)
{
    Processor processor (emptyRoot());
    const auto factory = factoryOf (processor.presetLibrary());
    struct Case
    {
        const char* preset;
        const char* key;
        float value;
    };
    const Case cases[] = {
        { "Distant Voices", "instrument", 1 },
        { "Distant Voices", "articulation", 1 },
        { "Distant Voices", "hall", 2 },
        { "Distant Voices", "source4gain", 0.2f },
        { "Sax Smoky", "instrument", 4 },
        { "Sax Smoky", "hall", 3 },
        { "Trill Run", "articulation", 5 },
        { "Winter Motion", "articulation", 4 },
        { "Bassoon Low", "hall", 1 },
        { "Air Between Us", "spacedelay", 15 },
        { "Reed Shimmer", "source2gain", 5.3f },
        { "Reed Shimmer", "articulation", 5 },
        { "Clarinet Dub Echo", "spacedelay", 70 },
        { "Lo-Fi Sax", "spacehall", 0 },
    };
    for (const auto& c : cases)
    {
        // Without this flag a misspelt preset name in the table would match nothing and the row
        // would pass unchecked.
        bool found = false;
        for (const auto& preset : factory)
            if (preset.name == c.preset)
            {
                found = true;
                // Values such as 0.2 and 5.3 have no exact binary form, so they are compared
                // within a tolerance.
                EXPECT_NEAR (preset.values.at (c.key), c.value, 1e-5f) << c.preset << " " << c.key;
            }
        EXPECT_TRUE (found) << c.preset;
    }

    EXPECT_TRUE (processor.selectFactoryPreset ("Sax Smoky"));
    EXPECT_EQ (processor.instrumentIndex(), 4);
    EXPECT_EQ (processor.value (vibrato), 55.0f);
    EXPECT_EQ (processor.presetLibrary().currentName(), "Sax Smoky");
    EXPECT_TRUE (processor.selectFactoryPreset ("Reed Shimmer"));
    // The table gives 5.3 for source2gain, and source3gain must match it because the sources of a
    // preset share one gain.
    EXPECT_NEAR (processor.parameterState().getRawParameterValue ("source3gain")->load(), 5.3f, 1e-4f);
    // Names match case-sensitively. A refused name, empty ones included, leaves the previous
    // selection in place, as the check of currentName shows.
    EXPECT_FALSE (processor.selectFactoryPreset ("sax smoky"));
    EXPECT_FALSE (processor.selectFactoryPreset (""));
    EXPECT_EQ (processor.presetLibrary().currentName(), "Reed Shimmer");
}

TEST (WindsPresets, TheResourceLookupAnswersExactlyItsTwoLists)
{
    int size = -1;
    EXPECT_NE (findPresetResource ("factorypresetsextra_json", size), nullptr);
    EXPECT_GT (size, 0);
    EXPECT_NE (findPresetResource ("factorypresetsretired_json", size), nullptr);
    EXPECT_GT (size, 0);
    // The shortened name shows that the whole name has to match, not just its beginning.
    for (const char* other : { "factorypresets_json", "factorypresetsextra_jso", "", "winds_face" })
    {
        // Starting from -1 proves that a failed lookup writes 0 itself and does not leave the old
        // size standing.
        size = -1;
        EXPECT_EQ (findPresetResource (other, size), nullptr) << other;
        EXPECT_EQ (size, 0) << other;
    }
    EXPECT_EQ (findPresetResource (nullptr, size), nullptr);
}

TEST (WindsRecentPresets, FillFromTheFactoryListAndRememberAtTheFront)
{
    Processor processor (emptyRoot());
    const juce::StringArray firstFive { "Air Between Us", "Distant Voices", "Solo Flute - Expressive",
                                        "Woodwind Ensemble", "Winter Motion" };
    EXPECT_EQ (processor.recentPresets(), firstFive);

    // These names are not remembered, so the list stays as filled from the factory presets.
    for (const char* ignored : { "Init", "Custom", "" })
    {
        processor.rememberRecentPreset (ignored);
        EXPECT_EQ (processor.recentPresets(), firstFive) << ignored;
    }
    // Reading the list fills it up without storing anything. The property is first written when a
    // name is really remembered.
    EXPECT_TRUE (
        processor.parameterState().state.getProperty (Processor::recentPresetsKey).toString().isEmpty());

    // The list holds five names, so the new one at the front pushes out the last, Winter Motion.
    processor.rememberRecentPreset ("Trill Run");
    EXPECT_EQ (processor.recentPresets(),
               juce::StringArray ({ "Trill Run", "Air Between Us", "Distant Voices",
                                    "Solo Flute - Expressive", "Woodwind Ensemble" }));
    // A name already in the list moves to the front and is not repeated, so nothing drops off.
    processor.rememberRecentPreset ("Distant Voices");
    EXPECT_EQ (processor.recentPresets(),
               juce::StringArray ({ "Distant Voices", "Trill Run", "Air Between Us",
                                    "Solo Flute - Expressive", "Woodwind Ensemble" }));
    // What is stored is the full list, factory fill included, joined with a vertical bar.
    EXPECT_EQ (processor.parameterState().state.getProperty (Processor::recentPresetsKey).toString(),
               "Distant Voices|Trill Run|Air Between Us|Solo Flute - Expressive|Woodwind Ensemble");
    // Names need not belong to a known preset. Six go in and five fit, so A is gone.
    for (const char* name : { "A", "B", "C", "D", "E", "F" })
        processor.rememberRecentPreset (name);
    EXPECT_EQ (processor.recentPresets(), juce::StringArray ({ "F", "E", "D", "C", "B" }));

    // A stored list keeps its names, drops blank ones and is topped up, case-sensitively.
    processor.parameterState().state.setProperty (Processor::recentPresetsKey,
                                                  "| trill run ||  |Winter Motion", nullptr);
    // The text splits into an empty part, " trill run ", an empty part, two spaces and Winter
    // Motion. Two names survive, the first with its outer spaces, and three factory names bring
    // the list to five.
    EXPECT_EQ (processor.recentPresets(),
               juce::StringArray ({ " trill run ", "Winter Motion", "Air Between Us", "Distant Voices",
                                    "Solo Flute - Expressive" }));
}

TEST (WindsState, KeepsPresetNameRecentPresetsAndValues)
{
    Processor source (emptyRoot());
    ASSERT_TRUE (source.selectFactoryPreset ("Oboe Pastoral"));
    source.rememberRecentPreset ("Oboe Pastoral");
    // Set after the preset is chosen, so the saved state has to carry the parameter's own value
    // besides the preset name.
    set (source, "air", 12.0f);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Oboe Pastoral");
    // The bar after the name shows that more than one name was saved.
    EXPECT_TRUE (xml->getStringAttribute ("recentPresets").startsWith ("Oboe Pastoral|"));

    Processor restored (emptyRoot());
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.presetLibrary().selectedName(), "Oboe Pastoral");
    EXPECT_EQ (restored.value (air), 12.0f);
    EXPECT_EQ (restored.instrumentIndex(), 2);
    EXPECT_EQ (restored.recentPresets()[0], "Oboe Pastoral");
    EXPECT_EQ (restored.recentPresets().size(), 5);
}

// Each case writes packs under two roots and states which root and folder must be found. A folder
// qualifies by its name, either the prefix alone or the prefix followed by a point, and by the
// product inside it.
TEST (WindsPackSearch, TheFirstRootWithAQualifyingFolderWinsAndSortsItsFolders)
{
    struct Case
    {
        const char* label;
        std::vector<std::tuple<int, std::string, std::string>> folders; ///< root, folder, product
        int root;                                                       ///< -1 for none found
        std::string expected;
    };
    // In the first case b is written before a, yet a must win, so the order comes from sorting and
    // not from creation. In the last case the first root has a fitting name but the wrong product,
    // so the search goes on to the second root.
    const std::vector<Case> cases {
        { "a before b",
          { { 0, "corvane.factory.winds.b", "qwinds" }, { 0, "corvane.factory.winds.a", "qwinds" } },
          0,
          "corvane.factory.winds.a" },
        { "the plain name", { { 0, "corvane.factory.winds", "qwinds" } }, 0, "corvane.factory.winds" },
        { "no point after the prefix", { { 0, "corvane.factory.windsX", "qwinds" } }, -1, "" },
        { "the brass pack", { { 0, "corvane.factory.brass", "qwinds" } }, -1, "" },
        { "another product's pack", { { 0, "corvane.factory.winds", "qbrass" } }, -1, "" },
        { "a later root",
          { { 0, "corvane.factory.winds.a", "qbrass" }, { 1, "corvane.factory.winds.b", "qwinds" } },
          1,
          "corvane.factory.winds.b" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Both calls use the same label, so the cases with two roots rely on freshFolder returning
        // a different folder each time.
        const std::filesystem::path roots[2] = { sampler::fixtures::freshFolder ("winds-root"),
                                                 sampler::fixtures::freshFolder ("winds-root") };
        for (const auto& [root, name, product] : c.folders)
            writePack (roots[root], name, product, 64);
        const auto found = orchestral::findFactoryPackIn ({ rootOf (roots[0]), rootOf (roots[1]) },
                                                          "corvane.factory.winds", "qwinds");
        // With no match the result must equal a default File, which is why the case stores -1 and
        // an empty name.
        EXPECT_EQ (found, c.root < 0 ? juce::File() : rootOf (roots[c.root] / c.expected));
        // A processor takes a single root, so its own search is compared only where the first root
        // holds the answer.
        if (c.root == 0)
        {
            Processor processor (rootOf (roots[0]));
            EXPECT_EQ (processor.findFactoryPack(), found);
        }
    }
}

TEST (WindsPackSearch, APackInstalledLaterLoadsWithinATickOfTheTimer)
{
    const auto root = sampler::fixtures::freshFolder ("winds-later");
    Processor processor (rootOf (root));
    // The processor is running before the pack exists, so the constructor and this call cannot be
    // what finds it.
    processor.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (processor.isPackInstalled());
    writePack (root, "corvane.factory.winds");
    // The 10 Hz timer finds it on the message thread.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    // Timer callbacks need the message loop, so the test runs it in 5 ms slices instead of
    // sleeping. The deadline of 20 seconds only bounds a failing run.
    while (!processor.isPackInstalled() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_TRUE (processor.isPackInstalled());
    EXPECT_EQ (juce::File (processor.snapshotStatus().packPath).getFileName(), "corvane.factory.winds");
}

// Saves a state that names a pack in one folder, removes that folder, and restores the state where
// a pack of the same folder name lives under another root.
TEST (WindsPackSearch, ARestoredPackPathOfTheLocalFolderNamePlaysTheLocalPack)
{
    const auto there = sampler::fixtures::freshFolder ("winds-there");
    const auto here = sampler::fixtures::freshFolder ("winds-here");
    juce::MemoryBlock saved;
    {
        writePack (there, "corvane.factory.winds.v2");
        // Lives in an inner scope so that this processor is gone before its pack folder is
        // deleted.
        Processor first (rootOf (there));
        first.prepareToPlay (48000.0, 256);
        ASSERT_TRUE (waitFor ([&] { return first.isPackInstalled(); }));
        first.getStateInformation (saved);
    }
    // With the saved path gone from disk, only a match by folder name can lead to the local pack.
    std::filesystem::remove_all (there);
    writePack (here, "corvane.factory.winds.v2");
    Processor local (rootOf (here));
    local.prepareToPlay (48000.0, 256);
    local.setStateInformation (saved.getData(), (int) saved.getSize());
    // Waits for both conditions, since a pack may count as installed while a load is still pending
    // and the status would then be read too early.
    EXPECT_TRUE (waitFor ([&] { return local.isPackInstalled() && !local.isLoadPending(); }));
    EXPECT_EQ (juce::File (local.snapshotStatus().packPath), rootOf (here / "corvane.factory.winds.v2"));
    // Only the last folder name of the path counts, and a trailing slash does not hide it.
    EXPECT_EQ (local.fallbackPackPath ("/far/away/corvane.factory.winds.v2/"),
               rootOf (here / "corvane.factory.winds.v2").getFullPathName());
    // No local folder is called v3, so the answer is empty and v2 is not offered in its place.
    EXPECT_EQ (local.fallbackPackPath ("/far/away/corvane.factory.winds.v3"), "");
}
} // namespace
} // namespace corvane::winds
