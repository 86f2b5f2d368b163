/*
 * Tests the files that the preset code reads and writes: saved presets, the favourites file and
 * the list of factory presets. Saving goes through the library and is checked by parsing the file
 * again, where key order counts as well as content. Reading is checked with hand-written files,
 * good and bad, placed in the product's folder. The folders come from environment variables, which
 * the fixture points at a temporary place.
 */
#include "plugin/presets/PresetJson.h"
#include "plugin/presets/tests/PresetFixture.h"

namespace corvane::presets::testing
{
namespace
{
// Lists the keys in the order the parser met them, so a test can check the order in the file. The
// var must hold an object, as its properties are read without a check.
juce::StringArray keysOf (const juce::var& object)
{
    juce::StringArray keys;
    for (const auto& property : object.getDynamicObject()->getProperties())
        keys.add (property.name.toString());
    return keys;
}
} // namespace

TEST_F (PresetTest, SavedFileHoldsTheKeysInOrderWithNewlineEnds)
{
    auto library = makeLibrary();
    library->extraProvider = [] { return juce::var ("pack-7"); };
    product.set ("gain", -3.5f);
    ASSERT_TRUE (library->saveUserPreset ("Warm Lead", "Leads"));

    const auto file = root.getChildFile ("qBass").getChildFile ("Warm Lead.cvpreset");
    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.contains ("\r"));
    EXPECT_TRUE (text.contains ("\n"));
    const auto parsed = juce::JSON::parse (text);
    EXPECT_EQ (keysOf (parsed), (juce::StringArray { "product", "name", "category", "values", "extra" }));
    EXPECT_EQ (parsed["product"].toString(), "qBass");
    EXPECT_EQ (parsed["category"].toString(), "Leads");
    EXPECT_EQ (parsed["extra"].toString(), "pack-7");
    // The product's fourth parameter, "other", is not managed and so is not saved.
    EXPECT_EQ (keysOf (parsed["values"]), (juce::StringArray { "gain", "mix", "mode" }));
    // Compared with a margin because the value has been normalised to 0..1 and back as a float
    // before it is written.
    EXPECT_NEAR ((double) parsed["values"]["gain"], -3.5, 1e-6);
}

TEST_F (PresetTest, ExtraIsLeftOutWhenTheProviderGivesNothing)
{
    auto library = makeLibrary();
    library->extraProvider = [] { return juce::var(); };
    ASSERT_TRUE (library->saveUserPreset ("Plain", {}));
    const auto parsed = juce::JSON::parse (root.getChildFile ("qBass/Plain.cvpreset"));
    // A void value drops the "extra" key altogether, whereas the empty category still gets its
    // key.
    EXPECT_EQ (keysOf (parsed), (juce::StringArray { "product", "name", "category", "values" }));
}

TEST_F (PresetTest, NamesAreSanitisedBeforeTheyBecomeFiles)
{
    struct Case
    {
        const char* given;
        const char* saved; // empty: the save fails
    };
    // Unwanted characters are removed, not replaced, and the ends are trimmed: " a/b?c d " becomes
    // "abc d". "../../escape" loses its two slashes and keeps four dots, so it names a file inside
    // the folder. A name with nothing left makes the save fail.
    const Case cases[] = {
        { " a/b?c d ", "abc d" },
        { "../../escape", "....escape" },
        { "Bass (old), v2 - 'x'_y.", "Bass (old), v2 - 'x'_y." },
        { "/?*", "" },
        { "   ", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.given);
        // The library is new for each case, but the folder is shared, so the files add up.
        auto library = makeLibrary();
        const bool saved = library->saveUserPreset (c.given, {});
        EXPECT_EQ (saved, juce::String (c.saved).isNotEmpty());
        if (!saved)
            continue;
        const auto file = root.getChildFile ("qBass").getChildFile (juce::String (c.saved) + ".cvpreset");
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (juce::JSON::parse (file)["name"].toString(), c.saved);
        EXPECT_EQ (library->currentName(), c.saved);
    }
    // The three names that can be saved leave one file each, and the two refused ones leave
    // nothing behind.
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, true, "*").size(), 3);
}

TEST_F (PresetTest, SavingTwiceLeavesOneSelectedEntry)
{
    auto library = makeLibrary();
    library->addFactoryPresets ({ factoryPreset ("Warm", "Pads", 1.0f) });
    ASSERT_TRUE (library->saveUserPreset ("Warm", {}));
    product.set ("mix", 80.0f);
    // The trailing space is trimmed, so this is the same user preset again and its values are
    // replaced. The factory preset of the same name is left alone, which makes two entries in all.
    ASSERT_TRUE (library->saveUserPreset ("Warm ", {}));

    ASSERT_EQ (library->entries.size(), 2u);
    EXPECT_FALSE (library->entries[1].isFactory);
    EXPECT_EQ (library->current, 1);
    EXPECT_FLOAT_EQ (library->entries[1].values.at ("mix"), 80.0f);
    EXPECT_EQ (library->currentName(), "Warm");
}

TEST_F (PresetTest, OnlyWellFormedFilesOfTheExactProductAreRead)
{
    const auto folder = root.getChildFile ("qBass");
    // An empty category is accepted here, and a missing one in the next file.
    const auto good = R"({"product": "qBass", "name": "Good", "category": "", "values": {"gain": 2}})";
    writeText (folder.getChildFile ("b.cvpreset"), good);
    writeText (
        folder.getChildFile ("A.cvpreset"),
        "{\r\n  \"product\": \"qBass\",\r\n  \"name\": \"Crlf\",\r\n  \"values\": {\"mix\": 10}\r\n}\r\n");
    // The product name is compared with regard to case, so "qbass" is another product.
    writeText (folder.getChildFile ("case.cvpreset"),
               R"({"product": "qbass", "name": "Case", "values": {"gain": 1}})");
    writeText (folder.getChildFile ("noname.cvpreset"), R"({"product": "qBass", "values": {"gain": 1}})");
    writeText (folder.getChildFile ("novalues.cvpreset"),
               R"({"product": "qBass", "name": "X", "values": [1]})");
    writeText (folder.getChildFile ("broken.cvpreset"),
               R"({"product": "qBass", "name": "X", "values": {"gain": 1})");
    writeText (folder.getChildFile ("array.cvpreset"), R"([1, 2])");
    // A parser that calls itself for each bracket could run out of stack on this, so such depth
    // has to be refused early.
    writeText (folder.getChildFile ("deep.cvpreset"), juce::String::repeatedString ("[", 100000));
    // Good content is not enough: the extension decides, and the folder below shows that a
    // matching name must also be a file.
    writeText (folder.getChildFile ("other.txt"), good);
    folder.getChildFile ("dir.cvpreset").createDirectory();

    const auto presets = readUserPresets (folder, "qBass");
    ASSERT_EQ (presets.size(), 2u);
    EXPECT_EQ (presets[0].name, "Crlf");
    EXPECT_EQ (presets[1].name, "Good");
    EXPECT_FALSE (presets[1].isFactory);
    EXPECT_EQ (presets[1].file, folder.getChildFile ("b.cvpreset"));
    EXPECT_FLOAT_EQ (presets[0].values.at ("mix"), 10.0f);
}

TEST_F (PresetTest, ValuesAreReadFromObjectsOnly)
{
    EXPECT_TRUE (parseValues (juce::JSON::parse ("[1, 2]")).empty());
    EXPECT_TRUE (parseValues (juce::var (3)).empty());
    // Of two equal keys the last wins, so "a" is 2, and a number written as text is converted.
    const auto values = parseValues (parseJson (R"({"b": "0.25", "a": 1, "a": 2})"));
    EXPECT_EQ (values, (ValueSnapshot { { "a", 2.0f }, { "b", 0.25f } }));
}

TEST_F (PresetTest, UserFolderFollowsTheOverrideElseHome)
{
    EXPECT_EQ (userPresetFolder ("qBass"), root.getChildFile ("qBass"));
    // TearDown unsets the variable again, which does no harm.
    unsetenv ("CORVANE_PRESETS_DIR");
    EXPECT_EQ (userPresetFolder ("qBass"), juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                               .getChildFile ("Corvane/Presets/qBass"));
}

TEST_F (PresetTest, FavouritesFileHoldsProductAndIdsInOrder)
{
    auto library = makeLibrary();
    library->addFactoryPresets (
        { factoryPreset ("Zed", "Pads", 1.0f), factoryPreset ("Alpha", "Pads", 2.0f) });
    EXPECT_TRUE (library->toggleFavourite (0));
    EXPECT_TRUE (library->toggleFavourite (1));
    const auto file = root.getChildFile ("qBass/favourites.json");
    const auto parsed = juce::JSON::parse (file);
    EXPECT_EQ (keysOf (parsed), (juce::StringArray { "product", "favourites" }));
    // Zed was marked first, yet Alpha is written first: the ids are kept in a sorted set, so the
    // file does not depend on the order of clicks.
    EXPECT_EQ (juce::JSON::toString (parsed["favourites"], true), R"(["factory:Alpha", "factory:Zed"])");
    EXPECT_FALSE (file.loadFileAsString().contains ("\r"));
    // This false means the favourite was taken away; the next one means there is no entry 5.
    EXPECT_FALSE (library->toggleFavourite (0));
    EXPECT_FALSE (library->toggleFavourite (5));

    // Another product's file and empty ids are not taken in.
    writeText (file, R"({"product": "qBass", "favourites": ["", "user:Mine"]})");
    library->favourites.load();
    EXPECT_EQ (library->favourites.ids, (std::set<juce::String> { "user:Mine" }));
    writeText (file, R"({"product": "qGuitar", "favourites": ["user:Mine"]})");
    // Loading replaces the set rather than adding to it, so "user:Mine" from the previous load is
    // gone once the file belongs to another product.
    library->favourites.load();
    EXPECT_TRUE (library->favourites.ids.empty());
}

TEST_F (PresetTest, PresetListListsTheFactoryEntries)
{
    // Neither level of this folder exists yet, so writing the list has to create both.
    const auto listFolder = root.getChildFile ("lists/new");
    setenv ("CORVANE_PRESET_LIST_DIR", listFolder.getFullPathName().toRawUTF8(), 1);
    auto library = makeLibrary ("q/Bass");
    auto described = factoryPreset ("Deep", "Bass", 1.0f);
    described.description = "Low and round";
    library->addFactoryPresets ({ described, factoryPreset ("Thin", "", 2.0f) });

    // The slash is dropped from the file name, while the "product" value inside keeps "q/Bass" as
    // given.
    const auto file = listFolder.getChildFile ("qBass.json");
    const auto parsed = juce::JSON::parse (file);
    EXPECT_EQ (keysOf (parsed), (juce::StringArray { "product", "presets" }));
    EXPECT_EQ (parsed["product"].toString(), "q/Bass");
    ASSERT_EQ (parsed["presets"].size(), 2);
    EXPECT_EQ (keysOf (parsed["presets"][0]), (juce::StringArray { "name", "category", "description" }));
    // An empty description is left out, but an empty category is still written.
    EXPECT_EQ (keysOf (parsed["presets"][1]), (juce::StringArray { "name", "category" }));
    EXPECT_EQ (parsed["presets"][1]["name"].toString(), "Thin");
}
} // namespace corvane::presets::testing
