/*
 * Checks two parts of the qGuitar editor against a real Processor: the settings page, scaled
 * inside an editor of known size, and the menu for managing saved tones. The menu test flattens
 * each PopupMenu into strings with itemsOf, then feeds item ids to applyManageChoice, which acts
 * on the tone library the menu was built from. Its steps depend on their order: an empty presets
 * folder, then two saved tones, then one.
 */
#include "instruments/qguitar/editor/QGuitarPages.h"
#include "instrument/pages/ScaledPage.h"

#include <gtest/gtest.h>

namespace corvane::qguitar
{
namespace
{
/** The smallest editor that keeps a size, at qGuitar's default and limits. */
struct SizedEditor : juce::AudioProcessorEditor
{
    explicit SizedEditor (Processor& guitar)
        : juce::AudioProcessorEditor (guitar)
        , size (*this, guitar.parameterState(), { 933, 700, 600, 450, 0, 0, true })
    {
        // A fixed area stands in for the real display, so the result does not depend on the
        // machine's screen.
        size.setDisplayAreaSource ([] (const juce::Component&)
                                   { return juce::Rectangle<int> (0, 0, 1600, 1200); });
    }
    plugin::EditorSize size;
};

TEST (QGuitarPages, TheSettingsPageIsScaledFromItsDesignSizeOverBothLibraries)
{
    Processor guitar;
    SizedEditor editor (guitar);
    int changes = 0;
    auto page = makeSettingsPage (guitar, editor.size, [&changes] { ++changes; });
    auto* scaled = dynamic_cast<plugin::ScaledPage*> (page.get());
    ASSERT_NE (scaled, nullptr);
    EXPECT_EQ (scaled->designWidth, 709);
    EXPECT_EQ (scaled->designHeight, 357);
    auto* settings = dynamic_cast<plugin::SettingsPage*> (&scaled->getChild());
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTitle(), "qGuitar settings");
    EXPECT_EQ (settings->locationText(), guitar.chainLibrary().folder.getFullPathName());
    // Both sides grow by about 1.55 (1100 / 709 and 554 / 357), yet the child must keep its own
    // width.
    page->setBounds (0, 0, 1100, 554);
    EXPECT_EQ (scaled->getChild().getWidth(), 709) << "laid out at its design size, stretched";
}

// Writes each top-level item as its id, its text and a trailing "off" when disabled, so a whole
// menu can be compared at once.
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator
                       ? "---"
                       : juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " off"));
    }
    return items;
}

TEST (QGuitarPages, ManagePresetsListsTheUserTonesAndOpensTheFolderThroughTheOpener)
{
    Processor guitar;
    auto& tones = guitar.toneLibrary();
    EXPECT_EQ (itemsOf (manageTonePresetsMenu (tones)),
               (juce::StringArray { "1 No saved presets off", "---", "1000 Show the presets folder" }));

    juce::File opened;
    const auto opener = [&opened] (const juce::File& folder)
    {
        opened = folder;
        return true;
    };
    ASSERT_FALSE (tones.folder.exists()) << "the sandbox starts empty";
    EXPECT_TRUE (applyManageChoice (tones, 1000, opener));
    EXPECT_EQ (opened, tones.folder);
    EXPECT_TRUE (tones.folder.isDirectory()) << "made before it is shown";
    EXPECT_FALSE (applyManageChoice (tones, 1, opener)) << "no user preset to delete";

    ASSERT_TRUE (tones.saveUserPreset ("Mine", "User"));
    ASSERT_TRUE (tones.saveUserPreset ("Also Mine", "User"));
    const auto items = itemsOf (manageTonePresetsMenu (tones));
    // Two delete items, the separator and the folder item.
    ASSERT_EQ (items.size(), 4);
    EXPECT_TRUE (items[0].startsWith ("1 Delete ") && items[1].startsWith ("2 Delete "))
        << items.joinIntoString ("|");
    // The order of the two tones is not assumed: the name is read from item 1, and choice 1 must
    // remove that very name.
    const auto first = items[0].fromFirstOccurrenceOf ("Delete ", false, false);
    EXPECT_TRUE (applyManageChoice (tones, 1, opener));
    for (const auto& preset : tones.entries)
        EXPECT_NE (preset.name, first);
    EXPECT_EQ (itemsOf (manageTonePresetsMenu (tones)).size(), 3);
}
} // namespace
} // namespace corvane::qguitar
