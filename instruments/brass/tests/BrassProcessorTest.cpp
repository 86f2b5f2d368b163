/*
 * Checks the brass processor's parameters, its preset lists, its saved state and its search for a
 * sample pack on disk. Many of the tests build a processor over a freshly made empty folder,
 * because parameters and presets work without a pack. The search tests write small packs into such
 * folders and call the retry themselves; loading runs in the background, so they wait for its
 * outcome before reading the status. State tests save from one processor and restore into another,
 * so nothing can survive through shared memory.
 */
#include "instruments/brass/BrassPresets.h"
#include "instruments/brass/tests/BrassFixtures.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <set>

namespace corvane::brass
{
namespace
{
using namespace fixtures;

// The fixtures build paths with std::filesystem while the processor takes JUCE files. JUCE expects
// an absolute path here.
juce::File rootOf (const std::filesystem::path& path)
{
    return juce::File (path.string());
}

TEST (BrassParameters, FollowTheBaseInTheirOrderWithTheirRangesAndDefaults)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("brass-empty")));
    const auto ids = plugin::parameterIds (processor);
    // Nine parameters from the base come first, so the brass parameter i stands at 9 + i. A change
    // of this order would shift the indices that a host may rely on.
    ASSERT_EQ (ids.size(), 9u + parameterIds.size());
    EXPECT_EQ (ids[0], "output");
    EXPECT_EQ (ids[7], "source4gain");
    EXPECT_EQ (ids[8], "source4enabled");
    // These are the continuous parameters, running from 0 to 100 in whole steps. The rest are
    // switches and choices and skip the range check. Among the continuous ones, just the four
    // layers show a percent sign.
    const std::set<juce::String> floats { "layer1", "layer2",  "layer3", "layer4", "dynamics", "expression",
                                          "attack", "release", "reverb", "width",  "tone" };
    for (std::size_t i = 0; i < parameterIds.size(); ++i)
    {
        SCOPED_TRACE (parameterIds[i]);
        EXPECT_EQ (ids[9 + i], parameterIds[i]);
        auto* parameter = processor.parameterState().getParameter (parameterIds[i]);
        ASSERT_NE (parameter, nullptr);
        if (floats.count (parameterIds[i]) != 0)
        {
            const auto& range = parameter->getNormalisableRange();
            EXPECT_EQ (range.start, 0.0f);
            EXPECT_EQ (range.end, 100.0f);
            EXPECT_EQ (range.interval, 1.0f);
            EXPECT_EQ (parameter->getLabel(),
                       juce::String (juce::String (parameterIds[i]).startsWith ("layer") ? "%" : ""));
        }
    }
    // value() takes the parameter's index and returns its real value, not the normalised one:
    // width reads 50, not 0.5.
    EXPECT_TRUE (processor.value (roundrobin) > 0.5f);
    EXPECT_TRUE (processor.value (fxpower) > 0.5f);
    EXPECT_EQ (processor.value (width), 50.0f);
    EXPECT_EQ (processor.value (expression), 100.0f);
    EXPECT_EQ (processor.parameterState().getParameter ("hall")->getName (64), "Concert Hall");
    EXPECT_EQ (processor.parameterState().getParameter ("fxcomptype")->getName (64), "Compressor type");
    // getText takes a normalised value, so 1.0 asks for the last choice in the list.
    EXPECT_EQ (processor.parameterState().getParameter ("fxreverbtype")->getText (1.0f, 32), "Hall");
    EXPECT_EQ (processor.valueOf ("layer3"), 100.0f);
    // An unknown id answers 0 instead of failing, so a misspelt id looks like a parameter set to
    // 0.
    EXPECT_EQ (processor.valueOf ("no such id"), 0.0f);
}

TEST (BrassParameters, TheFocusRangesClampTheirIndex)
{
    // The rows are index, lowest note and highest note. An index outside 0 to 3 takes the nearest
    // end: -3 answers like 0, and 9 like 3.
    const std::vector<std::tuple<int, int, int>> table { { -3, 54, 84 }, { 0, 54, 84 }, { 1, 34, 65 },
                                                         { 2, 33, 77 },  { 3, 29, 62 }, { 9, 29, 62 } };
    for (const auto& [index, low, high] : table)
    {
        EXPECT_EQ (Processor::focusRange (index).low, low) << index;
        EXPECT_EQ (Processor::focusRange (index).high, high) << index;
    }
}

// Returns the first preset of that name, or null if there is none. The pointer leads into the
// caller's list and is valid just as long as that list is neither changed nor destroyed.
const presets::Preset* find (const std::vector<presets::Preset>& list, const juce::String& name)
{
    for (const auto& preset : list)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

TEST (BrassPresets, BuiltInExtraAndRetiredListsAreComplete)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("brass-empty")));
    auto& library = processor.presetLibrary();
    const auto keys = presetValueKeys();
    ASSERT_EQ (keys.size(), 37u);
    EXPECT_EQ (keys.front(), "source1enabled");
    EXPECT_EQ (keys.back(), "focus");

    // The library can also hold presets that are not factory ones, so the factory entries are
    // copied out and indexed on their own.
    std::vector<presets::Preset> factory;
    for (const auto& entry : library.entries)
        if (entry.isFactory)
            factory.push_back (entry);
    // An assertion, because the lines below index up to 41. The first 12 are the built-in presets,
    // with Fall Offs at index 11 as the last; the 30 extra ones follow from index 12.
    ASSERT_EQ (factory.size(), 42u);
    EXPECT_EQ (factory[0].name, "Classic Brass");
    EXPECT_EQ (factory[11].name, "Fall Offs");
    EXPECT_EQ (factory[12].name, "Dusk Trumpet");
    EXPECT_EQ (factory[41].name, "Balkan Brass Band");
    for (const auto& preset : factory)
    {
        SCOPED_TRACE (preset.name);
        // Equal sizes together with one match per key prove that a preset holds exactly these
        // keys, with none missing and none added.
        EXPECT_EQ (preset.values.size(), keys.size());
        for (const auto& key : keys)
            EXPECT_EQ (preset.values.count (key), 1u) << key;
    }
    // Retired entry i pairs with built-in preset i by position and name, so reordering one list
    // means reordering the other.
    ASSERT_EQ (library.retired.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
    {
        const auto& retired = library.retired[i];
        SCOPED_TRACE (retired.name);
        EXPECT_EQ (retired.name, factory[i].name);
        EXPECT_EQ (retired.replacedBy, "");
        for (const auto& key : keys)
        {
            // Picks source1gain to source4gain and leaves keys such as source1enabled alone. The
            // retired versions have 0 dB for these gains and otherwise the same values as today's
            // presets.
            const bool gain = key.startsWith ("source") && key.endsWith ("gain");
            EXPECT_EQ (retired.values.at (key), gain ? 0.0f : factory[i].values.at (key)) << key;
        }
    }
}

TEST (BrassPresets, RowsBecomeValuesByTheirRules)
{
    const auto list = builtInPresets();
    struct Case
    {
        const char* preset;
        const char* key;
        float value;
    };
    // A blend of 0 switches its source off at 0 dB with blend 100; the others keep trim and blend.
    const Case cases[] = {
        { "Solo Trumpet", "source1enabled", 1 },
        { "Solo Trumpet", "source1gain", -4.9f },
        { "Solo Trumpet", "layer1", 100 },
        { "Solo Trumpet", "source2enabled", 0 },
        { "Solo Trumpet", "source2gain", 0 },
        { "Solo Trumpet", "layer2", 100 },
        { "Solo Trumpet", "hall", 4 },
        { "Solo Trumpet", "fxcomp", 1 },
        { "Solo Trumpet", "fxeq", 0 },
        { "Solo Trumpet", "focus", 0 },
        { "Low Brass", "layer3", 60 },
        { "Low Brass", "source3gain", -9.5f },
        { "Low Brass", "focus", 2 },
        { "Solo Horn", "focus", 2 },
        { "Solo Horn", "articulation", 3 },
        { "Classic Brass", "roundrobin", 0 },
        { "Hits", "roundrobin", 1 },
        { "Classic Brass", "fxchorus", 1 },
        { "Classic Brass", "expression", 70 },
        { "Funk Stabs", "keyswitches", 0 },
        { "Fall Offs", "articulation", 4 },
        { "Fall Offs", "fxpower", 1 },
    };
    for (const auto& c : cases)
    {
        const auto* preset = find (list, c.preset);
        ASSERT_NE (preset, nullptr) << c.preset;
        EXPECT_FLOAT_EQ (preset->values.at (c.key), c.value) << c.preset << " " << c.key;
    }
}

TEST (BrassPresets, LoadingABlendOfZeroSwitchesTheSourceOff)
{
    Processor processor (rootOf (sampler::fixtures::freshFolder ("brass-empty")));
    auto& library = processor.presetLibrary();
    int index = -1;
    for (int i = 0; i < (int) library.entries.size(); ++i)
        if (library.entries[(std::size_t) i].name == "Solo Horn")
            index = i;
    ASSERT_TRUE (library.load (index));
    auto& state = processor.parameterState();
    // Raw parameter values are in real units, so the switches read 0 or 1 and the gain reads in
    // decibels.
    EXPECT_EQ (state.getRawParameterValue ("source1enabled")->load(), 0.0f);
    EXPECT_EQ (state.getRawParameterValue ("source3enabled")->load(), 1.0f);
    // A tolerance, since 0.2 has no exact float form and passes through the parameter's range on
    // its way in.
    EXPECT_NEAR (state.getRawParameterValue ("source3gain")->load(), 0.2f, 1e-4f);
    // The blend itself goes to 100 and the switch does the silencing, so turning source 1 back on
    // makes it heard at full blend.
    EXPECT_EQ (processor.value (layer1), 100.0f);
}

TEST (BrassPresets, TheResourceLookupAnswersExactlyItsTwoLists)
{
    int size = -1;
    EXPECT_NE (findPresetResource ("factorypresetsextra_json", size), nullptr);
    EXPECT_GT (size, 0);
    EXPECT_NE (findPresetResource ("factorypresetsretired_json", size), nullptr);
    EXPECT_GT (size, 0);
    // Near misses: a name one letter short, an empty one and names from outside the two lists. The
    // lookup must compare whole names.
    for (const char* other : { "factorypresets_json", "factorypresetsextra_jso", "", "brass_face" })
    {
        // Reset to -1 on each pass, so that a 0 afterwards proves the failed lookup wrote the size
        // itself.
        size = -1;
        EXPECT_EQ (findPresetResource (other, size), nullptr) << other;
        EXPECT_EQ (size, 0) << other;
    }
    EXPECT_EQ (findPresetResource (nullptr, size), nullptr);
}

TEST (BrassState, SavesThePresetNameAndRestoresTheSelectionWithoutTouchingValues)
{
    Processor source (rootOf (sampler::fixtures::freshFolder ("brass-empty")));
    auto& library = source.presetLibrary();
    int funk = -1;
    for (int i = 0; i < (int) library.entries.size(); ++i)
        if (library.entries[(std::size_t) i].name == "Funk Stabs")
            funk = i;
    ASSERT_GE (funk, 0);
    ASSERT_TRUE (library.select (funk));
    // Both values are changed after the preset is selected, so the saved state differs from what
    // the preset alone would give.
    set (source, "dynamics", 12.0f);
    set (source, "layer2", 33.0f);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Funk Stabs");

    Processor restored (rootOf (sampler::fixtures::freshFolder ("brass-empty")));
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    // The state carries the preset's name, and the restored processor finds the same index because
    // its list is built alike. The saved 12 and 33 must stay as they are: selecting the preset
    // again must not apply its values over them.
    EXPECT_EQ (restored.presetLibrary().current, funk);
    EXPECT_EQ (restored.value (dynamics), 12.0f);
    EXPECT_EQ (restored.value (layer2), 33.0f);
    EXPECT_EQ (restored.value (articulation), 0.0f);

    // Without a selection the name is empty.
    Processor plain (rootOf (sampler::fixtures::freshFolder ("brass-empty")));
    juce::MemoryBlock none;
    plain.getStateInformation (none);
    const auto noneXml = juce::AudioProcessor::getXmlFromBinary (none.getData(), (int) none.getSize());
    ASSERT_NE (noneXml, nullptr);
    // Checked apart from the value, because getStringAttribute also returns an empty string for an
    // attribute that does not exist.
    EXPECT_TRUE (noneXml->hasAttribute ("presetName"));
    EXPECT_EQ (noneXml->getStringAttribute ("presetName"), "");
}

TEST (BrassPackSearch, TheFirstRootWithAQualifyingFolderWinsAndSortsItsFolders)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<int, std::string>> folders; ///< root index, folder name
        std::vector<std::pair<int, std::string>> foreign; ///< folders whose manifest lists another product
        int root;                                         ///< -1 for none found
        std::string expected;
    };
    // A folder qualifies if it is named corvane.factory.brass, alone or followed by a point and
    // more, and if its manifest lists this product. Root order counts before name order: z in root
    // 0 wins over a in root 1. Within one root the names are sorted, and b is written before a
    // there so that creation order cannot give the right answer by chance.
    const std::vector<Case> cases {
        { "a before b",
          { { 0, "corvane.factory.brass.b" }, { 0, "corvane.factory.brass.a" } },
          {},
          0,
          "corvane.factory.brass.a" },
        { "the plain name", { { 0, "corvane.factory.brass" } }, {}, 0, "corvane.factory.brass" },
        { "first root wins",
          { { 1, "corvane.factory.brass.a" }, { 0, "corvane.factory.brass.z" } },
          {},
          0,
          "corvane.factory.brass.z" },
        { "later root when the first has none",
          { { 1, "corvane.factory.brass.m" } },
          {},
          1,
          "corvane.factory.brass.m" },
        { "no point after the prefix", { { 0, "corvane.factory.brassX" } }, {}, -1, "" },
        { "another product's pack", {}, { { 0, "corvane.factory.brass" } }, -1, "" },
        { "a foreign pack before an own",
          { { 1, "corvane.factory.brass.b" } },
          { { 0, "corvane.factory.brass.a" } },
          1,
          "corvane.factory.brass.b" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Two new folders for each case, so that packs from an earlier case cannot be found.
        const std::filesystem::path roots[2] = { sampler::fixtures::freshFolder ("brass-root"),
                                                 sampler::fixtures::freshFolder ("brass-root") };
        for (const auto& [root, name] : c.folders)
            writePack (roots[root], name, { { "qbrass" }, false, 64 });
        // These packs differ from the ones above in the product they list, so a refusal can come
        // from nothing but the manifest.
        for (const auto& [root, name] : c.foreign)
            writePack (roots[root], name, { { "qstrings" }, false, 64 });

        // The search takes the roots in the order given. A root holding just a foreign pack does
        // not end it, as the last case shows.
        const auto found = findFactoryPackIn ({ rootOf (roots[0]), rootOf (roots[1]) });
        if (c.root < 0)
        {
            EXPECT_EQ (found, juce::File());
            continue;
        }
        EXPECT_EQ (found, rootOf (roots[c.root] / c.expected));
    }
}

TEST (BrassPackSearch, TheDefaultRootsAreTheUserFolderTheBundleAndTheInstalledLibrary)
{
    Processor processor;
    const auto roots = processor.factoryLibraryRoots();
    // The list may be longer than two, and the first two are checked. Their order matters: a pack
    // in the user's folder is preferred to the one in the bundle.
    ASSERT_GE (roots.size(), 2u);
    EXPECT_EQ (roots[0], juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                             .getChildFile ("Corvane/factory-library"));
    EXPECT_EQ (roots[1].getFileName(), "factory-library");
    EXPECT_EQ (roots[1].getParentDirectory().getFileName(), "Resources");
}

TEST (BrassPackSearch, APackCopiedInLaterLoadsAtTheNextTick)
{
    const auto root = sampler::fixtures::freshFolder ("brass-later");
    Processor processor (rootOf (root));
    processor.prepareToPlay (48000.0, 256);
    // The retry is called directly, so the test does not have to wait for a timer. With an empty
    // root it finds nothing and leaves the status as it was.
    processor.retryFactoryPack();
    EXPECT_FALSE (processor.isPackInstalled());
    EXPECT_EQ (processor.snapshotStatus().statusText, "No instrument loaded");

    writePack (root, "corvane.factory.brass");
    processor.retryFactoryPack();
    // The retry starts a load that ends later, so the result is waited for and not read at once.
    EXPECT_TRUE (waitFor ([&] { return processor.isPackInstalled(); }));
    EXPECT_EQ (juce::File (processor.snapshotStatus().packPath).getFileName(), "corvane.factory.brass");
}

TEST (BrassPackSearch, AFolderThatFailedIsNotTriedAgainUntilAnotherNameTurnsUp)
{
    const auto root = sampler::fixtures::freshFolder ("brass-broken");
    const auto broken = writePack (root, "corvane.factory.brass.b");
    // The folder keeps its name and manifest, so the search still picks it, but the load fails for
    // want of a sample file.
    std::filesystem::remove (broken / "src2.wav");
    Processor processor (rootOf (root));
    processor.prepareToPlay (48000.0, 256);
    // Waits for the failed attempt to end; until then the processor cannot know which folder to
    // leave alone.
    ASSERT_TRUE (waitFor ([&] { return !processor.isLoadPending(); }));
    EXPECT_FALSE (processor.isPackInstalled());

    // Mended in place, the same folder is left alone.
    writePack (root, "corvane.factory.brass.b");
    // The search finds the same folder as before, so no load is started, although its files are
    // complete again. This keeps a broken pack from being loaded over and over.
    processor.retryFactoryPack();
    EXPECT_FALSE (processor.isLoadPending());
    EXPECT_FALSE (processor.isPackInstalled());

    // The new name sorts before the broken one, so the search now answers with a folder that has
    // not failed.
    writePack (root, "corvane.factory.brass.a");
    processor.retryFactoryPack();
    EXPECT_TRUE (waitFor ([&] { return processor.isPackInstalled(); }));
    EXPECT_EQ (juce::File (processor.snapshotStatus().packPath).getFileName(), "corvane.factory.brass.a");
}

TEST (BrassPackSearch, AnotherMachinesPackPathPlaysTheLocalPackOfTheSameName)
{
    const auto elsewhere = sampler::fixtures::freshFolder ("brass-elsewhere");
    const auto there = sampler::fixtures::freshFolder ("brass-there");
    juce::MemoryBlock saved;
    {
        writePack (there, "corvane.factory.brass.v2");
        Processor first (rootOf (there));
        first.prepareToPlay (48000.0, 256);
        ASSERT_TRUE (waitFor ([&] { return first.isPackInstalled(); })) << first.snapshotStatus().statusText;
        first.getStateInformation (saved);
    }
    // The saved folder is gone; this machine keeps its pack of that name in its own root.
    std::filesystem::remove_all (there);
    Processor here (rootOf (elsewhere));
    here.prepareToPlay (48000.0, 256);
    // Written after the processor was built and prepared, so the pack was not there for it to find
    // at the start; the state restored next carries a path that no longer exists.
    writePack (elsewhere, "corvane.factory.brass.v2");
    here.setStateInformation (saved.getData(), (int) saved.getSize());
    // Both conditions are needed: a pack can be installed while another load is still pending, and
    // the path read below could then change.
    EXPECT_TRUE (waitFor ([&] { return here.isPackInstalled() && !here.isLoadPending(); }));
    EXPECT_EQ (juce::File (here.snapshotStatus().packPath), rootOf (elsewhere / "corvane.factory.brass.v2"));

    // The pack's folder travels with the state.
    juce::MemoryBlock again;
    here.getStateInformation (again);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (juce::File (xml->getStringAttribute ("packPath")).getFileName(), "corvane.factory.brass.v2");

    // The last part of the path is looked up in this processor's own roots. The names must agree
    // in full: v3 yields an empty string even though v2 is there.
    EXPECT_EQ (here.fallbackPackPath ("/far/away/corvane.factory.brass.v2"),
               rootOf (elsewhere / "corvane.factory.brass.v2").getFullPathName());
    EXPECT_EQ (here.fallbackPackPath ("/far/away/corvane.factory.brass.v3"), "");
}
} // namespace
} // namespace corvane::brass
