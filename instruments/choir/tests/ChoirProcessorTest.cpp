/*
 * Tests what surrounds the choir's sound: its parameter list, its factory presets, the search for
 * vowel packs on disk, and the register levels a preset carries. Those levels travel in the
 * preset's extra data beside a pack id. They land on the source gains at once when that pack is
 * already loaded or cannot be found, and otherwise wait until a timer tick sees the load finish or
 * fail. Packs are written to a library folder for each case that needs them, and the gains are
 * read back by source index.
 */
#include "instrument/melodic/PresetName.h"
#include "instruments/choir/tests/ChoirFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::choir
{
namespace
{
using namespace fixtures;

// Pack ids double as folder names: this prefix followed by the vowel, such as "ah".
constexpr const char* prefix = "corvane.factory.choir.";

/** The gains of the sections of sectionNames, in that order. */
std::vector<float> sectionGains (Choir& choir)
{
    std::vector<float> gains;
    for (std::size_t s = 0; s < sectionNames().size(); ++s)
        gains.push_back (choir.gainOf (s));
    return gains;
}

// Takes one level per register in dB. The soprano value is expected twice because the packs have
// two Soprano sections, and `none` is for the Breath source, which belongs to no register and so
// stays at 0.
void expectLevels (Choir& choir, float soprano, float alto, float tenor, float bass, float none = 0.0f)
{
    const std::vector<float> expected { soprano, soprano, alto, tenor, bass, none };
    const auto gains = sectionGains (choir);
    for (std::size_t s = 0; s < expected.size(); ++s)
        EXPECT_NEAR (gains[s], expected[s], 1.0e-3f) << sectionNames()[s];
}

TEST (ChoirProcessor, AppendsItsParametersAfterTheBaseInOrder)
{
    const Library library;
    Choir choir (rootOf (library.root));
    // Index 0 is the output, 1 to 32 are the gains and switches, and the choir's own parameters
    // start at 33. The rows below must keep the processor's order, since they are matched by
    // position.
    const auto& parameters = choir.getParameters();
    // The base's output, then a gain and a switch for each of the 16 sources.
    ASSERT_EQ (parameters.size(), 1 + 2 * sourceCount + (int) parameterIds.size());
    struct Row
    {
        const char* id;
        const char* name;
        float minimum, maximum, defaultValue;
        const char* label;
    };
    const Row rows[] {
        { "articulation", "Articulation", 0, 4, 0, "" },
        { "dynamics", "Dynamics", 0, 100, 100, "%" },
        { "vibrato", "Vibrato", 0, 100, 0, "%" },
        { "humanize", "Humanize", 0, 100, 0, "%" },
        { "release", "Release", 20, 2000, 2000, "ms" },
        { "hall", "Hall", 0, 100, 0, "%" },
        { "room", "Room", 0, 100, 0, "%" },
        { "delay", "Delay", 0, 100, 0, "%" },
        { "mix", "Mix", 0, 100, 100, "%" },
        { "spacetype", "Space", 0, 3, 3, "" },
    };
    for (std::size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        auto* parameter =
            dynamic_cast<juce::RangedAudioParameter*> (parameters[1 + 2 * sourceCount + (int) i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (64), row.name);
        EXPECT_EQ (parameter->getLabel(), row.label) << row.id;
        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum) << row.id;
        EXPECT_FLOAT_EQ (range.end, row.maximum) << row.id;
        // The default is held as a 0 to 1 position, so it is converted back to the parameter's own
        // unit first.
        EXPECT_NEAR (range.convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue, 1.0e-3f)
            << row.id;
    }
    // Row 4 is the release. A skew of 0.5 squares the knob position, which gives short times more
    // room: halfway is 20 + 1980 * 0.25 = 515 ms.
    auto* releaseParameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[1 + 2 * sourceCount + 4]);
    EXPECT_FLOAT_EQ (releaseParameter->getNormalisableRange().skew, 0.5f);
    EXPECT_FLOAT_EQ (releaseParameter->getNormalisableRange().interval, 1.0f);
    auto* space = dynamic_cast<juce::AudioParameterChoice*> (parameters.getLast());
    ASSERT_NE (space, nullptr);
    // The position in this list is the parameter's value, so the default of 3 is the last entry.
    EXPECT_EQ (space->choices, juce::StringArray ({ "Studio", "Chamber", "Concert Hall", "Grand Hall" }));
    EXPECT_FLOAT_EQ (choir.parameterState().getRawParameterValue ("output")->load(), -6.0f);
    EXPECT_EQ (choir.getName(), "qChoir");
}

TEST (ChoirProcessor, HasTwelveBuiltInAndTwentySixExtraPresetsWithElevenRetired)
{
    const Library library;
    Choir choir (rootOf (library.root));
    auto& presets = choir.presetLibrary();
    int factory = 0;
    for (const auto& entry : presets.entries)
    {
        if (!entry.isFactory)
            continue;
        ++factory;
        // Every factory preset names its vowel pack and four register levels.
        EXPECT_TRUE (entry.extra.getProperty ("pack", {}).toString().startsWith (prefix)) << entry.name;
        ASSERT_TRUE (entry.extra.getProperty ("registers", {}).isArray()) << entry.name;
        EXPECT_EQ (entry.extra.getProperty ("registers", {}).size(), 4) << entry.name;
    }
    EXPECT_EQ (factory, 12 + 26);
    // The built-in presets fill places 0 to 11 and the extra ones 12 to 37, so these four names
    // pin both ends of each group.
    EXPECT_EQ (presets.entries.front().name, "Ah Full Choir");
    EXPECT_EQ (presets.entries[11].name, "Chamber Delay");
    EXPECT_EQ (presets.entries[12].name, "Eh Open Choir");
    EXPECT_EQ (presets.entries[37].name, "Endless Hall");

    ASSERT_EQ (presets.retired.size(), 11u);
    for (const auto& retired : presets.retired)
        EXPECT_NE (retired.name, "Staccato Stabs");
    // Retired entries keep their own levels under a name that is still in use. The preset loaded
    // as "Oo Warm Pad" further down sets each register 2.4 dB lower than this one, for example
    // -8.4 instead of -6.
    EXPECT_EQ (presets.retired[1].name, "Oo Warm Pad");
    const auto oldLevels = presets.retired[1].extra.getProperty ("registers", {});
    EXPECT_EQ (oldLevels, juce::var (juce::Array<juce::var> { -6, -2, 0, 0 }));

    const auto& chamber = presets.entries[11];
    EXPECT_EQ (chamber.category, "Spaces");
    EXPECT_EQ (chamber.extra.getProperty ("pack", {}).toString(), juce::String (prefix) + "mm");
    const std::pair<const char*, float> values[] {
        { "articulation", 0 }, { "hall", 15 }, { "room", 40 },
        { "delay", 35 },       { "mix", 85 },  { "spacetype", 1 }
    };
    for (const auto& [id, expected] : values)
        EXPECT_FLOAT_EQ (chamber.values.at (id), expected) << id;
    // Source gains are no preset values: levels travel in the extra.
    EXPECT_EQ (chamber.values.count ("source1gain"), 0u);
}

TEST (ChoirProcessor, SourcesBelongToTheRegisterTheirNameBeginsWith)
{
    // The number is the register's place in a preset's level list: soprano 0, alto 1, tenor 2,
    // bass 3, and -1 for none. Case is ignored and anything may follow the name, but it has to
    // start at the first character, so " Bass" does not count.
    const std::pair<const char*, int> cases[] {
        { "Soprano", 0 }, { "soprano 2", 0 }, { "ALTO-1", 1 },  { "Tenor", 2 }, { "Bass 2", 3 },
        { "bass", 3 },    { "Baritone", -1 }, { "Breath", -1 }, { "", -1 },     { " Bass", -1 },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (registerOf (name), expected) << name;
}

TEST (ChoirProcessor, ListsInstalledVowelPacksInVowelOrder)
{
    // Written out of order, so the order of the labels comes from the listing and not from the
    // order of creation.
    const Library library ({ "pad", "mm", "ah", "zz" });
    // Neither a pack for another product nor a folder without a manifest is listed.
    writeChoirPack (library.root, std::string (prefix) + "ee", sectionNames(), 480, "qwinds");
    std::filesystem::create_directories (library.root / (std::string (prefix) + "oh"));
    // This one is offered to the choir by its manifest but is left out because its folder name
    // lacks the prefix.
    writeChoirPack (library.root, "corvane.factory.winds", sectionNames(), 480);

    Choir choir (rootOf (library.root));
    juce::StringArray labels, ids;
    for (const auto& pack : choir.vowelPacks())
    {
        labels.add (pack.label);
        ids.add (pack.id);
        EXPECT_EQ (pack.folder, rootOf (library.root / pack.id.toStdString()));
    }
    // A label is the part of the id after the prefix with a capital first letter.
    EXPECT_EQ (labels, juce::StringArray ({ "Ah", "Mm", "Pad", "Zz" }));
    EXPECT_EQ (ids[0], juce::String (prefix) + "ah");
}

TEST (ChoirProcessor, FindsOnlyPackFoldersDirectlyInsideTheLibrary)
{
    // The library is one level below the base folder, which leaves room for a pack outside it.
    const auto base = sampler::fixtures::freshFolder ("choir-base");
    const auto libraryRoot = base / "library";
    writeChoirPack (libraryRoot, std::string (prefix) + "ah", sectionNames(), 480);
    // A pack beside the library that an id stepping out of it would reach.
    writeChoirPack (base, std::string (prefix) + "evil", sectionNames(), 480);
    // A complete pack one level too deep: only direct children of the library count.
    writeChoirPack (libraryRoot / (std::string (prefix) + "ah"), "nested", sectionNames(), 480);

    Choir choir (rootOf (libraryRoot));
    EXPECT_EQ (choir.findPack (juce::String (prefix) + "ah"),
               rootOf (libraryRoot / (std::string (prefix) + "ah")));
    // The first id starts with the right prefix, yet its path climbs out of the library to the
    // pack beside it. The third would lead back to an installed pack and is still refused, so the
    // form of the id decides and not just where it ends up. The bare prefix names no vowel, and
    // the last two do not have the prefix.
    for (const auto* id :
         { "corvane.factory.choir.x/../../corvane.factory.choir.evil", "corvane.factory.choir.ah/nested",
           "corvane.factory.choir.ah/../corvane.factory.choir.ah", "corvane.factory.choir..",
           "corvane.factory.choir.ah\\..", "corvane.factory.choir.", "corvane.factory.winds", "" })
        EXPECT_EQ (choir.findPack (id), juce::File()) << id;
}

TEST (ChoirProcessor, RelocatesAFailedFolderByItsName)
{
    const Library library ({ "ah", "oo" });
    Choir choir (rootOf (library.root));
    const auto oo = rootOf (library.root / (std::string (prefix) + "oo")).getFullPathName();
    // Only the last part of the stored path is used, with or without a closing slash, and looked
    // up in the present library. An empty string means no replacement: "eh" is not installed, and
    // the winds folder is not a vowel pack.
    EXPECT_EQ (choir.fallbackPackPath ("/elsewhere/packs/corvane.factory.choir.oo"), oo);
    EXPECT_EQ (choir.fallbackPackPath ("/elsewhere/packs/corvane.factory.choir.oo/"), oo);
    EXPECT_EQ (choir.fallbackPackPath ("/elsewhere/packs/corvane.factory.choir.eh"), juce::String());
    EXPECT_EQ (choir.fallbackPackPath ("/elsewhere/corvane.factory.winds"), juce::String());
}

TEST (ChoirProcessor, SopranoSoloSetsTheRegisterLevelsOfTheLoadedPack)
{
    LoadedChoir fixture;
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    EXPECT_EQ (choir.loadedPackId(), juce::String (prefix) + "ah");
    ASSERT_TRUE (loadPreset (choir, "Soprano Solo"));
    // The pack is the loaded one: the levels land at once, the source of no register untouched.
    EXPECT_FALSE (choir.registersPending());
    expectLevels (choir, 4.9f, -60.0f, -60.0f, -60.0f);

    const auto extra = choir.captureExtra();
    // Captured levels are read back from the source gains, so they match the preset only within
    // float rounding.
    EXPECT_EQ (extra.getProperty ("pack", {}).toString(), juce::String (prefix) + "ah");
    const auto levels = extra.getProperty ("registers", {});
    ASSERT_EQ (levels.size(), 4);
    EXPECT_NEAR ((double) levels[0], 4.9, 1.0e-3);
    EXPECT_NEAR ((double) levels[3], -60.0, 1.0e-3);
}

TEST (ChoirProcessor, LevelsWaitForTheirPackHoweverLongItTakes)
{
    const Library library ({ "ah", "oo" });
    Choir choir (rootOf (library.root));
    // Not yet prepared, the loader holds the default pack back: a load that takes its time.
    ASSERT_TRUE (loadPreset (choir, "Soprano Solo"));
    // Waiting is not limited by a number of ticks: after 400 of them the levels must still be
    // pending.
    for (int tick = 0; tick < 400; ++tick)
        choir.timerCallback();
    EXPECT_TRUE (choir.registersPending());

    choir.setNonRealtime (false);
    choir.prepareToPlay (48000.0, 256);
    ASSERT_TRUE (waitFor ([&choir] { return choir.loadedPackId() == juce::String (prefix) + "ah"; }));
    // The arrival of the pack alone is not enough; the levels are applied by the timer once it
    // sees the pack.
    ASSERT_TRUE (tickUntilApplied (choir));
    expectLevels (choir, 4.9f, -60.0f, -60.0f, -60.0f);
}

TEST (ChoirProcessor, LevelsOfAnotherPackApplyOnceItIsLoaded)
{
    LoadedChoir fixture;
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    // This preset names the "oo" pack while "ah" is loaded, so its levels must not land on "ah" in
    // the meantime.
    ASSERT_TRUE (loadPreset (choir, "Bass Foundation"));
    ASSERT_TRUE (tickUntilApplied (choir));
    EXPECT_EQ (choir.loadedPackId(), juce::String (prefix) + "oo");
    expectLevels (choir, -60.0f, -60.0f, -0.4f, 3.6f);
}

TEST (ChoirProcessor, LevelsOfAMissingPackApplyAtOnceToTheLoadedOne)
{
    LoadedChoir fixture ({ "ah" });
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    // The preset asks for "oo", which is not in this library. There is no load to wait for, so the
    // levels go straight to "ah".
    ASSERT_TRUE (loadPreset (choir, "Oo Warm Pad"));
    EXPECT_FALSE (choir.registersPending());
    EXPECT_EQ (choir.loadedPackId(), juce::String (prefix) + "ah");
    expectLevels (choir, -8.4f, -4.4f, -2.4f, -2.4f);
}

TEST (ChoirProcessor, LevelsOfAPackThatFailsToLoadApplyToTheLoadedOne)
{
    LoadedChoir fixture ({ "ah" });
    ASSERT_TRUE (fixture.loaded);
    // Offered to the choir, but its sample is missing.
    const auto broken = writeChoirPack (fixture.root, std::string (prefix) + "eh", sectionNames(), 480);
    // The manifest stays, so the pack is found and its load begins; it fails only when the sample
    // is read. The waiting levels must then be settled rather than stay pending for good.
    std::filesystem::remove (broken / "src0.wav");
    auto& choir = *fixture.choir;
    ASSERT_TRUE (loadPreset (choir, "Eh Open Choir"));
    ASSERT_TRUE (tickUntilApplied (choir));
    EXPECT_EQ (choir.loadedPackId(), juce::String (prefix) + "ah");
    expectLevels (choir, -1.1f, -1.1f, -1.1f, -1.1f);
}

TEST (ChoirProcessor, ShortOrMissingRegisterListsChangeOnlyWhatTheyCover)
{
    LoadedChoir fixture ({ "ah" });
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    // The var takes shared ownership of the object, so the raw pointer stays usable as long as
    // `extra` lives. Each step below replaces the list in this same object, and the gains carry
    // over from step to step.
    auto* object = new juce::DynamicObject();
    const juce::var extra (object);
    object->setProperty ("registers", juce::Array<juce::var> { -3.0, -9.0 });
    choir.applyExtra (extra);
    // Two entries cover soprano and alto; tenor and bass keep their 0.
    expectLevels (choir, -3.0f, -9.0f, 0.0f, 0.0f);

    object->setProperty ("registers", juce::Array<juce::var> { 1.0, 2.0, 3.0, 4.0, 5.0 });
    choir.applyExtra (extra);
    // The fifth entry has no register and is ignored.
    expectLevels (choir, 1.0f, 2.0f, 3.0f, 4.0f);

    // Only finite numbers move a level, and only within the gain's range.
    object->setProperty ("registers", juce::Array<juce::var> { "loud", 1.0e9, -1.0e9, juce::var() });
    choir.applyExtra (extra);
    // Text and an empty value leave soprano at 1 and bass at 4, while the huge numbers are limited
    // to the ends of the gain range, 12 and -60.
    expectLevels (choir, 1.0f, 12.0f, -60.0f, 4.0f);
    object->setProperty ("registers", juce::Array<juce::var> { std::numeric_limits<double>::infinity(),
                                                               std::nan (""), 2.0, 4.0 });
    choir.applyExtra (extra);
    // Infinity is skipped rather than limited to 12, so soprano stays at 1. NaN leaves alto at the
    // 12 from before.
    expectLevels (choir, 1.0f, 12.0f, 2.0f, 4.0f);

    // A value that is not a list changes no gain and leaves nothing waiting.
    object->setProperty ("registers", "loud");
    choir.applyExtra (extra);
    EXPECT_FALSE (choir.registersPending());
    expectLevels (choir, 1.0f, 12.0f, 2.0f, 4.0f);
}

TEST (ChoirProcessor, CapturesNoPackAndZeroLevelsWithoutAPack)
{
    const Library library ({});
    Choir choir (rootOf (library.root));
    const auto extra = choir.captureExtra();
    // With no pack loaded the property is left out altogether, while the list still has its four
    // entries.
    EXPECT_FALSE (extra.hasProperty ("pack"));
    EXPECT_EQ (extra.getProperty ("registers", {}),
               juce::var (juce::Array<juce::var> { 0.0f, 0.0f, 0.0f, 0.0f }));
}

TEST (ChoirProcessor, StateKeepsThePresetNameAndDropsWaitingLevels)
{
    LoadedChoir fixture;
    ASSERT_TRUE (fixture.loaded);
    ASSERT_TRUE (loadPreset (*fixture.choir, "Cathedral"));
    juce::MemoryBlock state;
    fixture.choir->getStateInformation (state);

    Choir restored (rootOf (fixture.root));
    // Levels waiting for a pack that has not arrived are dropped by a restore.
    ASSERT_TRUE (loadPreset (restored, "Soprano Solo"));
    ASSERT_TRUE (restored.registersPending());
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // If they were kept, they would later overwrite the gains that came with the restored state.
    EXPECT_FALSE (restored.registersPending());
    EXPECT_EQ (restored.presetLibrary().currentName(), "Cathedral");
    EXPECT_FLOAT_EQ (restored.value (hall), 80.0f);
    // The name is stored in the saved state itself, so it can be read without restoring a
    // processor.
    EXPECT_EQ (restored.stateTreeOf (state.getData(), (int) state.getSize())
                   .getProperty (melodic::presetNameKey)
                   .toString(),
               "Cathedral");
}
} // namespace
} // namespace corvane::choir
