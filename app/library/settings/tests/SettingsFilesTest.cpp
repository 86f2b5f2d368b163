/*
 * Exercises both settings files on disk through the real read and write calls. The fixture deletes
 * the files around each test and resets the global theme, so tests do not depend on their order.
 * Many cases write raw text under a key, then check what the readers make of it; others open a
 * second settings object to prove that a change reached the disk and not just memory. Because the
 * real settings paths are used, running these tests removes whatever files are there.
 */
#include "app/library/settings/AppearanceSettings.h"
#include "app/library/settings/LibrarySettings.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/tokens/Theme.h"
#include "platform/UserDataFolder.h"

#include "app/library/settings/tests/StringArrayPrinter.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
juce::File appearanceFile()
{
    return corvane::platform::settingsFilePath (appearanceSettingsOptions());
}

juce::File libraryFile()
{
    return corvane::platform::settingsFilePath (librarySettingsOptions());
}

/** Each test starts without settings files and leaves the dark theme current. */
class SettingsFiles : public ::testing::Test
{
protected:
    void SetUp() override { removeFiles(); }
    void TearDown() override
    {
        removeFiles();
        corvane::tokens::setTheme (1);
    }

    static void removeFiles()
    {
        appearanceFile().deleteFile();
        libraryFile().deleteFile();
    }

    static void storeAppearance (const juce::String& key, const juce::String& value)
    {
        // A failed assertion in this helper leaves only the helper; the calling test records the
        // failure but carries on.
        ASSERT_TRUE (corvane::platform::writeSettingsValue (appearanceSettingsOptions(), key, value));
    }
};

TEST_F (SettingsFiles, FilesLiveAtTheirExplicitPathsAndAreValidXml)
{
    EXPECT_EQ (appearanceFile(), juce::File ("~/.config/Corvane/Corvane-Appearance.settings"));
    EXPECT_EQ (libraryFile(), juce::File ("~/.config/Corvane/Corvane-Library.settings"));
    EXPECT_EQ (appearanceSettingsOptions().millisecondsBeforeSaving, 1000);
    EXPECT_EQ (librarySettingsOptions().millisecondsBeforeSaving, 500);

    // Each file needs one write before the loop below, since neither exists after SetUp.
    writeIntSetting ("mixStripHeight", 120);
    LibrarySettings library (librarySettingsOptions());
    library.addRecent ("/packs/kick.wav");
    EXPECT_EQ (library.getFile(), libraryFile());

    for (const auto& file : { appearanceFile(), libraryFile() })
    {
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        juce::ChildProcess xmllint;
        ASSERT_TRUE (xmllint.start (juce::StringArray { "xmllint", "--noout", file.getFullPathName() }));
        // Reading to the end of the output waits for xmllint to finish, so the exit code is asked
        // for afterwards. The tool must be installed for this test to pass.
        const auto complaints = xmllint.readAllProcessOutput();
        EXPECT_EQ (xmllint.getExitCode(), 0u) << complaints;
    }
    EXPECT_FALSE (juce::File ("~/Corvane").exists()); // the framework's own Linux default
}

TEST_F (SettingsFiles, DefaultsWithoutAFile)
{
    // Starts from a theme other than the default, so the 1 expected below can only come from
    // loadAppearance.
    corvane::tokens::setTheme (0);
    loadAppearance();
    EXPECT_EQ (corvane::tokens::currentTheme(), 1);
    EXPECT_EQ (readIntSetting ("workspaceView", 1), 1);
    EXPECT_EQ (readIntSetting ("mixStripHeight", 96), 96);
    EXPECT_TRUE (readKeyValueMap ("arrangeLaneHeights").empty());
    EXPECT_FALSE (appearanceFile().exists()); // reading writes nothing

    LibrarySettings library (librarySettingsOptions());
    EXPECT_TRUE (library.favourites.isEmpty());
    EXPECT_TRUE (library.recent.isEmpty());
}

TEST_F (SettingsFiles, StoredThemeTextsGiveThemes)
{
    // Two texts may give the same theme, and the unknown "purple" falls back to 1, the dark theme.
    const std::vector<std::pair<const char*, corvane::tokens::Theme>> cases {
        { "light", 0 }, { "dorvik", 0 }, { "dark", 1 }, { "dorvik-dark", 2 }, { "purple", 1 },
    };
    for (const auto& [text, theme] : cases)
    {
        SCOPED_TRACE (text);
        storeAppearance ("theme", text);
        // Starts from a theme that differs from the expected one: 0 when 1 is expected, otherwise
        // 1. A load that did nothing would then fail.
        corvane::tokens::setTheme (theme == 1 ? 0 : 1);
        loadAppearance();
        EXPECT_EQ (corvane::tokens::currentTheme(), theme);
    }
}

TEST_F (SettingsFiles, ApplyThemeStoresOnlyAChange)
{
    corvane::tokens::setTheme (1);
    applyTheme (1);
    EXPECT_FALSE (appearanceFile().exists());

    // An unrelated key is stored first, to show that writing the theme keeps the rest of the file.
    storeAppearance ("mixStripHeight", "140");
    applyTheme (2);
    EXPECT_EQ (corvane::tokens::currentTheme(), 2);
    auto file = corvane::platform::openSettingsFile (appearanceSettingsOptions());
    EXPECT_EQ (file->getValue ("theme"), "dorvik-dark");
    EXPECT_EQ (file->getValue ("mixStripHeight"), "140");

    const auto written = appearanceFile().getLastModificationTime();
    // Moves the file time back one hour, so that even a rewrite within the same clock tick would
    // show as a changed time.
    appearanceFile().setLastModificationTime (written - juce::RelativeTime::hours (1));
    applyTheme (2);
    EXPECT_EQ (appearanceFile().getLastModificationTime(), written - juce::RelativeTime::hours (1));
}

TEST_F (SettingsFiles, ApplyThemeRecoloursTheDefaultLookAndFeel)
{
    corvane::tokens::setTheme (1);
    CorvaneLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    const auto darkWindow = lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId);

    applyTheme (0);
    // Built after the switch, so it serves as the reference for what the older object should now
    // look like.
    const CorvaneLookAndFeel madeInDorvik;
    for (const auto id :
         { (int) juce::ResizableWindow::backgroundColourId, (int) juce::TextButton::buttonColourId,
           (int) juce::PopupMenu::backgroundColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), madeInDorvik.findColour (id)) << id;
    // Guards the comparison above: if both themes had the same window colour, equality would prove
    // nothing.
    EXPECT_NE (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), darkWindow);
    // Restores the built-in default before the local look-and-feel is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST_F (SettingsFiles, KeyValueMapsSkipMalformedEntriesAndDropUnknownNames)
{
    // Token by token: the empty one has no '=', "=5" has no name, "a=" and "d=x" read as 0 and
    // "b=0" is 0, so all are dropped. The second c replaces 7 with 9.
    storeAppearance ("patternRowHeights", ";=5;a=;b=0;c=7;c=9;d=x");
    EXPECT_EQ (readKeyValueMap ("patternRowHeights"), (std::map<juce::String, int> { { "c", 9 } }));

    storeAppearance ("arrangeLaneHeights", "lane-2=40;lane-1=-3;lane-3=55px");
    EXPECT_EQ (readKeyValueMap ("arrangeLaneHeights"),
               (std::map<juce::String, int> { { "lane-2", 40 }, { "lane-3", 55 } }));

    // lane-gone is not among the allowed names, so it is missing from the stored text checked
    // below.
    writeKeyValueMap ("arrangeLaneHeights", { { "lane-1", 80 }, { "lane-2", 64 }, { "lane-gone", 90 } },
                      { "lane-1", "lane-2" });
    EXPECT_EQ (
        corvane::platform::openSettingsFile (appearanceSettingsOptions())->getValue ("arrangeLaneHeights"),
        "lane-1=80;lane-2=64");
    // With no allowed names the key is stored as empty text, which reads back as an empty map.
    writeKeyValueMap ("arrangeLaneHeights", { { "lane-1", 80 } }, {});
    EXPECT_TRUE (readKeyValueMap ("arrangeLaneHeights").empty());

    writeIntSetting ("workspaceView", 2);
    EXPECT_EQ (readIntSetting ("workspaceView", 1), 2);
}

TEST_F (SettingsFiles, RecentItemsKeepTheTwelveNewest)
{
    LibrarySettings library (librarySettingsOptions());
    // Thirteen additions overflow the limit of 12 by one, which pushes out item-1 and leaves
    // item-2 last.
    for (int i = 1; i <= 13; ++i)
        library.addRecent ("item-" + juce::String (i));
    ASSERT_EQ (library.recent.size(), 12);
    EXPECT_EQ (library.recent[0], "item-13");
    EXPECT_EQ (library.recent[11], "item-2");

    // item-5 is still in the list, so it moves to the front and the count stays 12. The empty id
    // after it is ignored.
    library.addRecent ("item-5");
    library.addRecent ("");
    EXPECT_EQ (library.recent.size(), 12);
    EXPECT_EQ (library.recent[0], "item-5");
    // The search starts at index 1, past the front entry, to show that no second copy remains.
    EXPECT_EQ (library.recent.indexOf ("item-5", false, 1), -1);

    LibrarySettings reopened (librarySettingsOptions());
    EXPECT_EQ (reopened.recent, library.recent);
}

TEST_F (SettingsFiles, FavouritesToggleAndLoadClean)
{
    LibrarySettings library (librarySettingsOptions());
    EXPECT_TRUE (library.toggleFavourite ("a"));
    EXPECT_TRUE (library.toggleFavourite ("b"));
    EXPECT_FALSE (library.toggleFavourite ("a"));
    // Adding "a" again appends it, so it now follows "b" instead of regaining its first place.
    EXPECT_TRUE (library.toggleFavourite ("a"));
    EXPECT_FALSE (library.toggleFavourite (""));
    EXPECT_EQ (library.favourites, (juce::StringArray { "b", "a" }));

    // Sets the raw text behind the arrays' back. Blank lines, the line of spaces and the second x
    // must go when it is loaded, and "\r\n" must split like "\n", leaving x, y, z.
    library.setValue ("favourites", "x\n\n  \ny\nx\r\nz");
    library.setValue (
        "recent",
        juce::StringArray::fromTokens ("1 2 3 4 5 6 7 8 9 10 11 12 13 14", false).joinIntoString ("\n"));
    // Writes the raw values as they stand; save() would first replace them with the object's own
    // arrays.
    ASSERT_TRUE (library.saveIfNeeded());
    LibrarySettings reopened (librarySettingsOptions());
    EXPECT_EQ (reopened.favourites, (juce::StringArray { "x", "y", "z" }));
    EXPECT_EQ (reopened.recent.size(), 12);
    // Fourteen stored items are cut from the end, so 13 and 14 go and 12 is the last one left.
    EXPECT_EQ (reopened.recent[11], "12");
}

TEST_F (SettingsFiles, AStaleWriterKeepsTheOtherWritersKey)
{
    // Both objects load before anything is written, so each starts with empty lists in memory.
    LibrarySettings first (librarySettingsOptions());
    LibrarySettings second (librarySettingsOptions());
    first.toggleFavourite ("/packs/a");
    second.addRecent ("/packs/b.wav"); // second never saw the favourite
    // Its reload brings in /packs/a from the first writer, and /packs/c is appended after it.
    second.toggleFavourite ("/packs/c");

    LibrarySettings reader (librarySettingsOptions());
    EXPECT_EQ (reader.favourites, (juce::StringArray { "/packs/a", "/packs/c" }));
    EXPECT_EQ (reader.recent, (juce::StringArray { "/packs/b.wav" }));

    // A plug-in's write between two of the application's keeps its key.
    writeIntSetting ("mixStripHeight", 150);
    ASSERT_TRUE (corvane::platform::writeSettingsValue (appearanceSettingsOptions(), "tooltips", "off"));
    writeIntSetting ("workspaceView", 0);
    auto file = corvane::platform::openSettingsFile (appearanceSettingsOptions());
    EXPECT_EQ (file->getValue ("tooltips"), "off");
    EXPECT_EQ (file->getIntValue ("mixStripHeight"), 150);
}
} // namespace
} // namespace mirelo
