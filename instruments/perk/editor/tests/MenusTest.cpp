/*
 * Checks the face's menus by their contents and by what an answer does, without opening a window.
 * A test builds a rig, asks the face for a menu, reads the entries through itemsOf and passes an
 * item id to answer, as if the user had picked it. The effect is then read from the processor.
 * Pack loads finish later than the call that starts them, so those checks wait for the status to
 * change.
 */
#include "instruments/perk/editor/tests/EditorFixtures.h"
#include "testing/ParameterGestures.h"

namespace corvane::perk
{
namespace
{
namespace testing = corvane::testing;
using fixtures::FaceRig;

struct Item
{
    juce::String text;
    bool enabled = false, ticked = false, subMenu = false;
};

// Flattens a menu and its submenus into entries by item id. Entries with id 0, such as separators,
// are left out. A submenu's own entry is filed under -1, so the map can tell of one submenu at
// most.
std::map<int, Item> itemsOf (const juce::PopupMenu& menu)
{
    std::map<int, Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& i = it.getItem();
        if (i.subMenu != nullptr)
            items[-1] = { i.text, i.isEnabled, i.isTicked, true };
        else if (i.itemID != 0)
            items[i.itemID] = { i.text, i.isEnabled, i.isTicked, false };
    }
    return items;
}

// With no pack the submenu is absent, not just disabled, and unloading (10) is greyed out while
// opening a pack (9) stays available.
TEST (PerkFaceMenus, WithoutPacksThereIsNoPackMenuAndNothingToUnload)
{
    FaceRig r (false);
    const auto items = itemsOf (r.face->moreMenu().menu);
    EXPECT_EQ (items.count (-1), 0u);
    EXPECT_TRUE (items.at (9).enabled);
    EXPECT_EQ (items.at (9).text, "Open pack...");
    EXPECT_FALSE (items.at (10).enabled);
    EXPECT_FALSE (items.at (7).enabled) << "nothing to undo yet";
}

TEST (PerkFaceMenus, ThePackMenuListsEachPackOnceAndLoadsTheChosenOne)
{
    FaceRig r;
    fixtures::writePerkPack (r.rig.root, "corvane.factory.perk.second");
    // A copy of the seed under another folder name: one id, listed once.
    fixtures::writePerkPack (r.rig.root, "copy-of-seed");
    {
        auto manifest = juce::File ((r.rig.root / "copy-of-seed" / "pack.json").string());
        manifest.replaceWithText (
            manifest.loadFileAsString().replace ("\"copy-of-seed\"", "\"corvane.factory.perk.seed\""));
    }
    // The two folders were written after the face had been built, so it must list the packs again.
    // Three folders with two ids leave two entries.
    r.face->rebuildFromPack();
    ASSERT_EQ (r.face->packFolders.size(), 2);
    auto menu = r.face->moreMenu();
    const auto items = itemsOf (menu.menu);
    ASSERT_EQ (items.count (-1), 1u);
    EXPECT_TRUE (items.at (10).enabled);
    int second = -1;
    for (const auto& [id, item] : items)
        if (item.text == "corvane.factory.perk.second")
            second = id;
    // Pack entries have ids from 100 up, clear of the fixed commands such as 9 and 10.
    ASSERT_GE (second, 100);
    EXPECT_FALSE (items.at (second).ticked);

    menu.answer (second);
    EXPECT_TRUE (fixtures::waitFor (
        [&] { return r.processor().snapshotStatus().packPath.endsWith ("corvane.factory.perk.second"); }));

    // The menu is built afresh, since the earlier one was made before the second pack loaded.
    r.face->moreMenu().answer (10);
    EXPECT_TRUE (fixtures::waitFor ([&] { return r.processor().snapshotStatus().packPath.isEmpty(); }));
}

TEST (PerkFaceMenus, TheStepSizeMenuTicksTheCurrentSizeAndEveryChoiceIsAGesture)
{
    FaceRig r;
    // Item ids are the parameter's value plus one, so value 3 ticks item 4. The shift keeps 0 free
    // for a menu closed without a choice.
    fixtures::set (r.processor(), "seqdiv", 3.0f);
    auto menu = r.face->stepSizeMenu();
    const auto items = itemsOf (menu.menu);
    ASSERT_EQ (items.size(), 5u);
    EXPECT_EQ (items.at (4).text, "1/16T");
    EXPECT_TRUE (items.at (4).ticked);
    EXPECT_FALSE (items.at (3).ticked);

    testing::ParameterGestures gestures (r.processor());
    menu.answer (4);
    EXPECT_EQ (gestures.begun.size(), 1u) << "the ticked size chosen again still sends a gesture";
    // Item 1 writes value 0. It is the second gesture, after the one sent for the unchanged size.
    r.face->stepSizeMenu().answer (1);
    EXPECT_EQ (gestures.ended.size(), 2u);
    EXPECT_EQ (r.processor().value (seqdiv), 0.0f);
    r.face->stepSizeMenu().answer (0);
    EXPECT_EQ (gestures.begun.size(), 2u) << "a dismissed menu changes nothing";
}

TEST (PerkFaceMenus, TheMenusShowAtTheirButtons)
{
    FaceRig r;
    std::vector<juce::Component*> anchors;
    // The replaced shower records the anchor instead of opening a menu, so the test sees which
    // button a menu would hang from.
    r.face->menuShower = [&] (plugin::MenuWithAnswer, juce::Component& anchor)
    { anchors.push_back (&anchor); };
    fixtures::press (r.face->moreButton);
    fixtures::press (r.face->stepSizeButton);
    EXPECT_EQ (anchors, (std::vector<juce::Component*> { &r.face->moreButton, &r.face->stepSizeButton }));
}

TEST (PerkFaceMenus, OpenPackLoadsAChosenFolderAndRebuildsAfterACancel)
{
    FaceRig r;
    const auto other = fixtures::writePerkPack (r.rig.root, "elsewhere");
    juce::String title;
    r.face->makeChooser = [&]
    { return std::make_unique<fixtures::AnsweringChooser> (juce::File (other.string()), &title); };
    fixtures::press (r.face->browseButton);
    EXPECT_EQ (title, "Open instrument pack");
    EXPECT_TRUE (
        fixtures::waitFor ([&] { return r.processor().snapshotStatus().packPath.endsWith ("elsewhere"); }));
    EXPECT_EQ (r.face->packFolders.size(), 2) << "the opened folder is listed beside the seed";

    // An empty File is what a chooser returns when the user cancels.
    r.face->makeChooser = [&] { return std::make_unique<fixtures::AnsweringChooser> (juce::File(), &title); };
    r.face->openPack();
    EXPECT_TRUE (r.processor().snapshotStatus().packPath.endsWith ("elsewhere")) << "a cancel keeps the pack";
}

TEST (PerkFaceMenus, PatternPresetsReachTheSequencer)
{
    FaceRig r;
    r.face->loadPatternPreset (3);
    EXPECT_EQ (r.processor().patternText().substring (48), "d...............");
    // An index past the last preset loads the empty pattern, which also wipes the hits of preset
    // 3.
    r.face->loadPatternPreset (99);
    EXPECT_EQ (r.processor().patternText(), juce::String::repeatedString (".", 64));
}
} // namespace
} // namespace corvane::perk
