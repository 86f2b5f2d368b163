/*
 * Tests how favourites are stored and how they shape the preset lists. A favourite is an id made
 * of "factory:" or "user:" and the preset's name, kept in a set that is read from and written to
 * favourites.json in the product's preset folder. A toggle reads the file, changes the set and
 * writes it back, and answers with the membership that holds afterwards, not with whether the
 * write worked. The later tests go through the library, where presets are addressed by index, and
 * compare its filter with the one in PresetBrowserModel.
 */
#include "plugin/presets/PresetBrowserModel.h"
#include "plugin/presets/tests/PresetFixture.h"

#include <unistd.h>

namespace corvane::presets::testing
{
namespace
{
// Raw bytes rather than parsed ids, so a comparison also notices a change in layout or order.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// The folder is made first because the product folder may not exist yet. ASSERT_TRUE returns from
// this helper alone, so a caller carries on after a failed write with the failure recorded.
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

juce::MemoryBlock textBytes (const juce::String& text)
{
    // The byte count leaves out the terminating null, so none ends up in the file.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
} // namespace

TEST_F (PresetTest, AProductsFavouritesComeFromItsUserPresetFolder)
{
    writeText (root.getChildFile ("qBass/favourites.json"),
               R"({"product": "qBass", "favourites": ["factory:Deep", "user:Mine"]})");
    const auto favourites = Favourites::forProduct ("qBass");
    EXPECT_EQ (favourites.file, root.getChildFile ("qBass/favourites.json"));
    EXPECT_EQ (favourites.ids, (std::set<juce::String> { "factory:Deep", "user:Mine" }));
    // This product has no file, which reads as no favourites and not as an error.
    EXPECT_TRUE (Favourites::forProduct ("qKeys").ids.empty());
}

TEST_F (PresetTest, TogglingAKeyTwiceLeavesTheFileAsItWas)
{
    auto favourites = Favourites::forProduct ("qBass");
    // One id is stored beforehand, so the file exists and has content to return to after the two
    // toggles.
    ASSERT_TRUE (favourites.set ("factory:Deep", true));
    const auto before = bytesOf (favourites.file);

    EXPECT_TRUE (favourites.toggle ("user:Night Bass"));
    EXPECT_NE (bytesOf (favourites.file), before);
    EXPECT_FALSE (favourites.toggle ("user:Night Bass"));
    EXPECT_EQ (bytesOf (favourites.file), before);

    // Each toggle reads the file first, so two stores of one product keep each other's keys.
    auto other = Favourites::forProduct ("qBass");
    EXPECT_TRUE (other.toggle ("factory:Round"));
    // This store last knew only "factory:Deep". Writing that set plus the new id without reading
    // again would drop "factory:Round", which the other store has just added.
    EXPECT_TRUE (favourites.toggle ("user:Mine"));
    EXPECT_EQ (Favourites::forProduct ("qBass").ids,
               (std::set<juce::String> { "factory:Deep", "factory:Round", "user:Mine" }));
}

TEST_F (PresetTest, AFailedWriteKeepsTheOldMembership)
{
    // A folder that cannot be made: its parent is a file.
    const auto blocker = root.getChildFile ("blocker");
    writeText (blocker, "x");
    Favourites blocked ("qBass", blocker.getChildFile ("qBass"));
    // The answer is false because the id did not become a favourite, and the set in memory does
    // not run ahead of the disk.
    EXPECT_FALSE (blocked.toggle ("factory:Deep"));
    EXPECT_TRUE (blocked.ids.empty());

    // A library's toggle answers the same.
    auto library = makeLibrary();
    library->addFactoryPresets ({ factoryPreset ("Deep", "Bass", 1.0f) });
    ASSERT_TRUE (library->toggleFavourite (0));
    // The folder gives way to a plain file of the same name, so the next toggle finds no
    // favourites to read. It therefore tries to add the id again, fails to write it, and leaves it
    // out.
    ASSERT_TRUE (library->folder.deleteRecursively());
    writeText (library->folder, "now a file");
    EXPECT_FALSE (library->toggleFavourite (0));
    EXPECT_FALSE (library->isFavourite (0));
}

TEST_F (PresetTest, AReadOnlyFolderKeepsAFavouriteAndItsFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser; the folder-under-a-file case covers the path";
    auto favourites = Favourites::forProduct ("qDrums");
    ASSERT_TRUE (favourites.set ("factory:Kit", true));
    const auto before = bytesOf (favourites.file);
    ASSERT_TRUE (favourites.file.getParentDirectory().setReadOnly (true));
    // The toggle would remove the id, but the write fails and the old membership stands, hence
    // true. EXPECT is used until the folder is writable again, since a return in between would
    // leave a read-only folder for TearDown to delete.
    EXPECT_TRUE (favourites.toggle ("factory:Kit"));
    EXPECT_TRUE (favourites.contains ("factory:Kit"));
    favourites.file.getParentDirectory().setReadOnly (false);
    EXPECT_EQ (bytesOf (favourites.file), before);
}

TEST_F (PresetTest, MalformedFavouritesFilesHoldNoFavouritesAndAreWrittenAnewOnAToggle)
{
    const auto file = root.getChildFile ("qBass/favourites.json");
    juce::MemoryBlock badUtf8 = textBytes (R"({"product": "qBass", "favourites": ["user:)");
    badUtf8.append ("\xc3\x28\"]}", 4);
    const auto deep = juce::String::repeatedString ("[", 200) + juce::String::repeatedString ("]", 200);
    // Over the 4 MB a preset file may have, though well-formed.
    const auto huge =
        R"({"product": "qBass", "favourites": [")" + juce::String::repeatedString ("a", 5 << 20) + R"("]})";
    // `kept` holds the ids that should survive the read. A broken document gives none, while a
    // sound list with odd items loses just those items: 1, null, {}, [] and "" are dropped and
    // "factory:Deep" stays.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::set<juce::String> kept;
    } cases[] = {
        { "not JSON", textBytes ("favourites: yes"), {} },
        { "cut short", textBytes (R"({"product": "qBass", "favourites": ["factory:Deep")"), {} },
        { "an array", textBytes (R"(["factory:Deep"])"), {} },
        { "no product", textBytes (R"({"favourites": ["factory:Deep"]})"), {} },
        { "favourites not a list", textBytes (R"({"product": "qBass", "favourites": "factory:Deep"})"), {} },
        { "items of every kind",
          textBytes (R"({"product": "qBass", "favourites": [1, null, {}, [], "", "factory:Deep"]})"),
          { "factory:Deep" } },
        { "malformed UTF-8", badUtf8, {} },
        { "nested 200 deep", textBytes (deep), {} },
        { "too large", textBytes (huge), {} },
        { "missing", {}, {} },
    };
    for (const auto& c : cases)
    {
        // With no bytes to write, replaceWithData deletes the file, which is how the "missing"
        // case comes about.
        writeBytes (file, c.bytes);
        auto favourites = Favourites::forProduct ("qBass");
        EXPECT_EQ (favourites.ids, c.kept) << c.name;
        EXPECT_TRUE (favourites.toggle ("user:Mine")) << c.name;
        auto expected = c.kept;
        expected.insert ("user:Mine");
        // A new store reads from disk, which shows that the bad file was replaced by one holding
        // the kept ids plus the new one.
        EXPECT_EQ (Favourites::forProduct ("qBass").ids, expected) << c.name;
    }
}

TEST_F (PresetTest, TheFilterListsByCategoryAndSearchTextInLibraryOrder)
{
    auto library = makeLibrary();
    library->addFactoryPresets (
        { factoryPreset ("Finger Bass", "Bass", 1.0f), factoryPreset ("Warm Pad", "Pads", 2.0f),
          factoryPreset ("Slap", "Bass", 3.0f), factoryPreset ("Sub", "Synth", 4.0f) });
    // Real user files, read back in name order after the factory block.
    for (const auto& [name, category] : { std::pair { "Night BASS", "Bass" },
                                          { "basslines", "User" },
                                          { "Drone", "" },
                                          { "Upright Bass", "Pads" } })
        ASSERT_TRUE (library->saveUserPreset (name, category));
    // Factory presets take 0 to 3 in the order given. User presets follow, sorted without regard
    // to case: basslines 4, Drone 5, Night BASS 6, Upright Bass 7.
    ASSERT_EQ (library->entries.size(), 8u);
    ASSERT_EQ (library->entries[4].name, "basslines");
    // Favourites chosen out of library order.
    for (const int index : { 7, 2, 4 })
        ASSERT_TRUE (library->toggleFavourite (index));

    // "User" lists by origin, whatever category the file names, so "Bass" gives 0 and 2 but not
    // the user's Night BASS at 6. Search looks at the name and ignores case: "Bass" with "bass"
    // gives 0 alone, as Slap has the word only in its category. Category names do heed case, so
    // "bass" gives nothing.
    const struct
    {
        const char* category;
        const char* search;
        std::vector<int> expected;
    } cases[] = {
        { "Favourites", "", { 2, 4, 7 } },
        { "User", "bass", { 4, 6, 7 } },
        { "User", "BaSs", { 4, 6, 7 } },
        { "Bass", "", { 0, 2 } },
        { "Bass", "bass", { 0 } },
        { "Pads", "", { 1 } },
        { "", "", { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { "", "SUB", { 3 } },
        { "Favourites", "slap", { 2 } },
        { "bass", "", {} },
        { "Synth", "pad", {} },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (library->presetsMatching (c.category, c.search), c.expected)
            << "category \"" << c.category << "\", search \"" << c.search << "\"";
        // The two filters must agree, but they take category and search in opposite order. Both
        // are plain text here, so swapped arguments would still compile.
        EXPECT_EQ (PresetBrowserModel::entriesInCategory (*library, c.search, c.category), c.expected)
            << "category \"" << c.category << "\", search \"" << c.search << "\"";
    }
}

TEST_F (PresetTest, OnlyEntriesInTheListCanBeFavourites)
{
    auto library = makeLibrary();
    library->addFactoryPresets (
        { factoryPreset ("Deep", "Bass", 1.0f), factoryPreset ("Round", "Bass", 2.0f) });
    ASSERT_TRUE (library->toggleFavourite (1));
    // With two entries, -1, 2 and 1000 lie outside the list. They answer false like an entry that
    // is no favourite, so callers may ask about any index.
    const struct
    {
        int index;
        bool favourite;
    } cases[] = { { -1, false }, { 0, false }, { 1, true }, { 2, false }, { 1000, false } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (library->isFavourite (c.index), c.favourite) << c.index;
        EXPECT_EQ (PresetBrowserModel::isFavourite (*library, c.index), c.favourite) << c.index;
    }
    EXPECT_FALSE (library->toggleFavourite (-1));
    EXPECT_EQ (library->favourites.ids, (std::set<juce::String> { "factory:Round" }));
}
} // namespace corvane::presets::testing
