/*
 * Checks the factory, retired and user presets that a Processor builds, and how loading them acts
 * on its parameters. Each test makes its own Processor and calls buildPresets, which yields a
 * library tied to that processor's parameters and a pair of compare slots. The user preset folder
 * is shared between processors, however: a file saved through one is listed by the next. The tests
 * that write there therefore delete their file at the end, because others expect to find factory
 * entries only. Bypass is kept out of presets and compare slots throughout.
 */
#include "effects/reverb/ReverbParameters.h"
#include "effects/reverb/ReverbPresetLists.h"
#include "effects/reverb/ReverbProcessor.h"
#include "plugin/presets/PresetBrowserModel.h"
#include "testing/ImpulseRenders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::reverb
{
namespace
{
using presets::PresetBrowserModel;

// Turns indexes into library.entries into names, keeping their order, so a filter's result can be
// compared with a written list. The indexes must be valid for this very library.
std::vector<juce::String> namesOf (const presets::PresetLibrary& library, const std::vector<int>& indexes)
{
    std::vector<juce::String> names;
    for (const int index : indexes)
        names.push_back (library.entries[(std::size_t) index].name);
    return names;
}

// The 28 ids a preset has to set, which is every parameter in the hosted description except
// bypass. A new parameter belongs here too, or the size check on the factory presets fails.
const std::vector<juce::String>& presetIds()
{
    static const std::vector<juce::String> ids {
        "decay",     "size",    "damping",    "predelay",  "mix",         "width",      "output",
        "outputPre", "freeze",  "diffusion",  "toneOn",    "brightness",  "hpf",        "lpf",
        "air",       "earlyOn", "earlyLevel", "earlySize", "earlySpread", "earlyRoom",  "modOn",
        "modDepth",  "modRate", "modStereo",  "modMode",   "duck",        "duckAttack", "duckRelease",
    };
    return ids;
}

TEST (ReverbPresets, FactoryListsInOrderEachSettingEveryParameterButBypass)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    const std::vector<juce::String> expected {
        "Grand Hall Bloom", "Concert Hall",       "Cathedral",      "Vocal Plate",         "Bright Plate",
        "Drum Room",        "Small Studio",       "Wooden Chamber", "Stone Chamber",       "Tight Spring",
        "Ambient Wash",     "Frozen Pad",         "Film Space",     "Ducked Vocal Hall",   "Dark Cinematic",
        "Surf Spring",      "Dub Spring",         "Vocal Booth",    "Live Drum Room",      "Snare Plate",
        "Dark Plate",       "Echo Chamber Vocal", "Choir Hall",     "Ducked Ambient Wash", "Trailer Space",
    };
    std::vector<juce::String> names;
    for (const auto& preset : presets.library->entries)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (preset.isFactory);
        names.push_back (preset.name);
        // Equal size together with one hit per id means the preset holds exactly these ids; an
        // extra key such as bypass would make the sizes differ.
        ASSERT_EQ (preset.values.size(), presetIds().size());
        for (const auto& id : presetIds())
            EXPECT_EQ (preset.values.count (id), 1u) << id;
        EXPECT_EQ (preset.description.isNotEmpty(), preset.name == "Frozen Pad");
    }
    EXPECT_EQ (names, expected); // the main list once, the extra list after it

    // Indexes count from 0 through the list above: 11 is "Frozen Pad", 13 "Ducked Vocal Hall" and
    // 24 the last, "Trailer Space".
    const auto& frozen = presets.library->entries[11];
    EXPECT_EQ (frozen.description, "Press Freeze to hold the tail.");
    EXPECT_EQ (frozen.values.at ("freeze"), 0.0f);
    EXPECT_EQ (frozen.values.at ("modMode"), 1.0f);
    EXPECT_EQ (presets.library->entries[13].values.at ("duck"), 70.0f);
    EXPECT_EQ (presets.library->entries[24].values.at ("predelay"), 80.0f);

    ASSERT_EQ (presets.library->retired.size(), 1u);
    const auto& retired = presets.library->retired.front();
    EXPECT_EQ (retired.name, "Frozen Pad");
    EXPECT_EQ (retired.category, "Ambient");
    EXPECT_TRUE (retired.replacedBy.isEmpty());
    // The retired preset must equal the current one in every value but freeze, so the copy changes
    // just that key before the maps are compared.
    auto sameButFrozen = frozen.values;
    sameButFrozen["freeze"] = 1.0f;
    EXPECT_EQ (retired.values, sameButFrozen);
}

TEST (ReverbPresets, ResourceLookupKnowsOnlyTheExtraAndRetiredLists)
{
    for (const char* name : { "factorypresetsextra_json", "factorypresetsretired_json" })
    {
        int size = 0;
        const char* data = findPresetResource (name, size);
        ASSERT_NE (data, nullptr) << name;
        // The data is read by its byte count, so it needs no terminator. Text that fails to parse
        // gives a void var, for which isObject is false.
        EXPECT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (data, size)).isObject()) << name;
    }
    for (const char* name : { "factorypresets_json", "", "factorypresetsextra.json" })
    {
        // Starts at a value other than 0, so the check below shows that a failed lookup writes the
        // size itself.
        int size = 7;
        EXPECT_EQ (findPresetResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
    EXPECT_FALSE (juce::String (mainFactoryPresets()).containsChar ('\n'));
}

TEST (ReverbPresets, SearchAndCategoryFilterInLibraryOrder)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    auto& library = *presets.library;
    // The query is in lower case while the names have a capital H, so the search has to ignore
    // case.
    EXPECT_EQ (namesOf (library, PresetBrowserModel::entriesInCategory (library, "hall", "")),
               (std::vector<juce::String> { "Grand Hall Bloom", "Concert Hall", "Ducked Vocal Hall",
                                            "Choir Hall" }));

    const auto springs = PresetBrowserModel::entriesInCategory (library, "", "Spring");
    std::vector<juce::String> stepped;
    // Four steps over three matches: the first lands on the first spring, and the fourth wraps
    // round to it again.
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (library.next (springs));
        stepped.push_back (library.currentName());
    }
    EXPECT_EQ (stepped,
               (std::vector<juce::String> { "Tight Spring", "Surf Spring", "Dub Spring", "Tight Spring" }));

    // Every key but "User" (no user presets here) lists presets.
    for (const auto& key : presetCategoryKeys())
    {
        EXPECT_EQ (PresetBrowserModel::entriesInCategory (library, "", key).empty(), key == "User") << key;
    }
}

TEST (ReverbPresets, LoadingLeavesBypassAloneAndEveryPresetSounds)
{
    Processor processor;
    auto presets = processor.buildPresets();
    auto* bypass = processor.parameterState().getParameter ("bypass");
    bypass->setValueNotifyingHost (1.0f);
    for (int index = 0; index < (int) presets.library->entries.size(); ++index)
    {
        const auto& preset = presets.library->entries[(std::size_t) index];
        SCOPED_TRACE (preset.name);
        ASSERT_TRUE (presets.library->load (index));
        EXPECT_EQ (bypass->getValue(), 1.0f);
        EXPECT_EQ (presets.library->currentName(), preset.name);
        // The value passes through the parameter's normalised 0 to 1 form and back, which can
        // shift the last digits, hence a tolerance.
        EXPECT_NEAR (processor.parameterState().getRawParameterValue ("decay")->load(),
                     preset.values.at ("decay"), 1e-5f);
    }

    // Bypass has to go off for the second pass, since a bypassed processor returns just its input
    // and no tail could be measured.
    bypass->setValueNotifyingHost (0.0f);
    for (int index = 0; index < (int) presets.library->entries.size(); ++index)
    {
        SCOPED_TRACE (presets.library->entries[(std::size_t) index].name);
        presets.library->load (index);
        const double energy = corvane::testing::impulseTailEnergy (processor, 40);
        EXPECT_GT (energy, 1e-6);
    }
}

TEST (ReverbPresets, SavedUserPresetIsTheReverbsAndComesBack)
{
    Processor processor;
    auto presets = processor.buildPresets();
    // 0.75 is a position in the normalised range, not seconds. The plain value it stands for is
    // read back on the next line and serves as the reference after the reload.
    processor.parameterState().getParameter ("decay")->setValueNotifyingHost (0.75f);
    const float decay = processor.parameterState().getRawParameterValue ("decay")->load();
    ASSERT_TRUE (presets.library->saveUserPreset ("My Space", "User"));

    // Expecting exactly one file relies on the folder holding no other user presets when the test
    // starts.
    const auto files = presets.library->folder.findChildFiles (juce::File::findFiles, false, "*.cvpreset");
    ASSERT_EQ (files.size(), 1);
    const auto saved = juce::JSON::parse (files[0].loadFileAsString());
    EXPECT_EQ (saved["product"].toString(), "Reverb");
    EXPECT_FALSE (saved["values"].hasProperty ("bypass"));

    // A second processor starts from its defaults, so the saved decay can reach it only through
    // the file. The match is exact, so saving as text must lose no digits of the float.
    Processor another;
    const auto reopened = another.buildPresets();
    const auto users = PresetBrowserModel::entriesInCategory (*reopened.library, "", "User");
    ASSERT_EQ (users.size(), 1u);
    ASSERT_TRUE (reopened.library->load (users[0]));
    EXPECT_EQ (another.parameterState().getRawParameterValue ("decay")->load(), decay);
    files[0].deleteFile();
}

TEST (ReverbPresets, AnotherProductsPresetIsNotListed)
{
    Processor processor;
    const auto folder = processor.buildPresets().library->folder;
    ASSERT_TRUE (folder.createDirectory());
    const auto foreign = folder.getChildFile ("Borrowed.cvpreset");
    // Shaped like a user preset, with a name, a category and a parameter id the reverb knows. Its
    // product is what sets it apart from the "Reverb" written into saved files.
    ASSERT_TRUE (foreign.replaceWithText (
        R"({"product": "Gain", "name": "Borrowed", "category": "User", "values": {"decay": 3}})"));
    // The library is built anew because the file did not exist at the first build, which served
    // only to learn the folder.
    const auto presets = processor.buildPresets();
    for (const auto& preset : presets.library->entries)
        EXPECT_NE (preset.name, "Borrowed");
    foreign.deleteFile();
}

TEST (ReverbPresets, CompareSlotsSwapEverythingButBypass)
{
    Processor processor;
    auto presets = processor.buildPresets();
    auto& state = processor.parameterState();
    // Moves to slot 1 first, so the changes that follow belong to it and slot 0 keeps the
    // defaults.
    presets.compare->choose (1);
    state.getParameter ("mix")->setValueNotifyingHost (0.9f);
    state.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    presets.compare->choose (0);
    // Slot 0 brings back the default mix of 0.3, while bypass, switched on in slot 1, stays on.
    EXPECT_NEAR (state.getRawParameterValue ("mix")->load(), 0.3f, 1e-6f);
    EXPECT_EQ (state.getRawParameterValue ("bypass")->load(), 1.0f);
    presets.compare->choose (1);
    EXPECT_NEAR (state.getRawParameterValue ("mix")->load(), 0.9f, 1e-6f);
}
} // namespace
} // namespace corvane::reverb
