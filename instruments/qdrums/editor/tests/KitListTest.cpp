/*
 * Checks how the drum editor names, filters, lists, scrolls and loads kits, and how selecting a
 * pad rebinds its knobs. The naming and filter tests call plain functions on hand-made lists; the
 * others drive a whole editor through EditorRig and reach its inner state through EditorAccess. A
 * rig made with false has no editor until open(), so those tests first put kits or favourites in
 * place and then open it.
 */
#include "instruments/qdrums/editor/tests/EditorFixtures.h"

namespace corvane::drums
{
using fixtures::EditorRig;
using A = EditorAccess;

TEST (DrumsKitList, DisplayNamesMakeEqualNamesUnique)
{
    struct Case
    {
        std::vector<KitListing> list;
        juce::StringArray names;
    };
    // The second case has the keys "a" and "b" but expects "acoustic" and "acoustic-lite", so the
    // suffix comes from the folder, not from the key.
    const Case cases[] = {
        { { { "Boom", "deep", "/k/deep.dry" }, { "Boom", "deep2", "/k/deep2.dry" } },
          { "Boom (deep)", "Boom (deep2)" } },
        { { { "Acoustic", "a", "/k/corvane.factory.kit.acoustic" },
            { "Acoustic", "b", "/k/corvane.factory.kit.acoustic-lite" } },
          { "Acoustic (acoustic)", "Acoustic (acoustic-lite)" } },
        // Same name and key: left alone.
        { { { "Kit", "same", "/k/one" }, { "Kit", "same", "/k/two" } }, { "Kit", "Kit" } },
        // Folder names without a dot keep their whole name.
        { { { "Kit", "x", "/k/alpha" }, { "Kit", "y", "/k/beta" }, { "Other", "z", "/k/gamma" } },
          { "Kit (alpha)", "Kit (beta)", "Other" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Editor::kitDisplayNames (c.list), c.names) << c.names.joinIntoString (", ");
}

TEST (DrumsKitList, FilterByCategoryAndWords)
{
    // Expected rows are indices into this list, so inserting or moving an entry shifts the numbers
    // below. Row 0 has no id and row 5 has a factory id that fits none of the categories tried;
    // both are expected under category 0 alone.
    const std::vector<KitListing> entries {
        { "Built-in voices", {}, {} },
        { "Acoustic Lite", "corvane.factory.kit.acoustic", {} },
        { "Boom", "corvane.factory.kit.boom", {} },
        { "Lite Acoustic", "mine", {} },
        { "Analog", "corvane.factory.kit.analog", {} },
        { "Future", "corvane.factory.kit.future", {} },
    };
    struct Case
    {
        const char* text;
        int category;
        std::vector<int> rows;
    };
    // Every typed word must occur in the name, in any order and case, and extra spaces are
    // ignored: "ac li" finds both Acoustic Lite and Lite Acoustic. "acousticlite" finds nothing
    // because the space in the name counts.
    const Case cases[] = {
        { "", 0, { 0, 1, 2, 3, 4, 5 } },
        { "", 1, { 1 } },
        { "", 2, {} },
        { "", 5, {} },
        { "", 7, { 3 } },
        { "", 6, { 4 } },
        { "ac li", 0, { 1, 3 } },
        { "  LI   ac ", 0, { 1, 3 } },
        { "acousticlite", 0, {} },
        { "", 4, { 2 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Editor::filterKits (entries, c.text, c.category), c.rows) << c.text << " / " << c.category;
    // With its final dot the prefix marks a factory id, and an unknown rest gives 0. Without the
    // dot the id falls in 7, as "mine" does above.
    EXPECT_EQ (kitCategoryOf ("corvane.factory."), 0);
    EXPECT_EQ (kitCategoryOf ("corvane.factory"), 7);
}

TEST (DrumsKitList, FailedLoadsShowInTheSelector)
{
    struct Case
    {
        const char* name;
        const char* shown;
        const char* tooltip;
    };
    const Case cases[] = {
        { "Pack not found: Gone", "Pack not found: Gone", "Pack not found: Gone" },
        { "Heavy could not be loaded: bad manifest", "Heavy not loaded",
          "Heavy could not be loaded: bad manifest" },
        { "Built-in voices", "Built-in voices", "" },
    };
    // One editor serves all the cases in order, so the last one also proves that the tooltip of
    // the failed load before it is cleared.
    EditorRig rig;
    for (const auto& c : cases)
    {
        KitDescription d;
        d.name = c.name;
        d.generation = 7;
        rig.editor->refreshKits (d);
        auto& selector = A::kitSelector (*rig.editor);
        EXPECT_EQ (selector.getText(), c.shown);
        EXPECT_EQ (selector.getTooltip(), c.tooltip);
    }
}

TEST (DrumsKitList, InstalledKitsFillTheSelectorAndTheLoadedOneIsSelected)
{
    EditorRig rig (false);
    fixtures::installKit ("deep.dry", "deep", "Boom");
    fixtures::installKit ("deep2.dry", "deep2", "Boom");
    rig.open();
    auto& selector = A::kitSelector (*rig.editor);
    ASSERT_EQ (selector.getNumItems(), 3);
    EXPECT_EQ (selector.getItemText (0), "Built-in voices");
    EXPECT_EQ (selector.getItemText (1), "Boom (deep)");
    EXPECT_EQ (selector.getItemText (2), "Boom (deep2)");
    EXPECT_EQ (selector.getSelectedId(), 1);

    // Ids are the item index plus one, so id 3 is "Boom (deep2)". The synchronous notification
    // makes the load finish before the next line reads the processor.
    selector.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (rig.processor->kitDescription().sampleKit);
    EXPECT_EQ (selector.getSelectedId(), 3);
    EXPECT_EQ (selector.getTooltip(), rig.kits.getChildFile ("deep2.dry").getFullPathName());
}

TEST (DrumsKitList, SelectedKitStaysInViewAndTheThumbScrolls)
{
    EditorRig rig (false);
    for (int i = 0; i < 29; ++i)
        fixtures::installKit ("kit" + std::to_string (100 + i), "k" + std::to_string (i),
                              "Kit " + std::to_string (100 + i));
    rig.open();
    auto& e = *rig.editor;
    // The 29 installed kits and the built-in voices make 30 rows. Nine rows fit in view, which
    // explains the first rows below.
    ASSERT_EQ (A::visibleRows (e).size(), 30u);
    EXPECT_EQ (A::firstRow (e), 0);
    // Changing the selection without a notification loads nothing; listKits() then has to bring
    // row 20 into view as the last of nine, 20 - 8 = 12.
    A::kitSelector (e).setSelectedItemIndex (20, juce::dontSendNotification);
    e.listKits();
    EXPECT_EQ (A::firstRow (e), 12);
    e.scrollKitListTo (0.0f);
    EXPECT_EQ (A::firstRow (e), 0);
    // A position far beyond the end stops at the last full view, 30 - 9 = 21.
    e.scrollKitListTo (700.0f);
    EXPECT_EQ (A::firstRow (e), 21);

    // "kit 10" keeps Kit 100 to 109 and Kit 110; the first row comes back within the shorter list.
    A::searchField (e).setText ("kit 10", true);
    EXPECT_TRUE (testing::runMessagesUntil ([&] { return A::visibleRows (e).size() == 11u; }));
    EXPECT_EQ (A::firstRow (e), 2);
}

TEST (DrumsKitList, FavouritesMoveFromTheFolderNameToThePackId)
{
    EditorRig rig (false);
    fixtures::installKit ("acoustic-kit", "corvane.factory.kit.acoustic", "Acoustic");
    ASSERT_TRUE (rig.processor->kitFavourites().set ("acoustic-kit", true));
    rig.open();
    auto& favourites = rig.processor->kitFavourites();
    // Loading again before the checks shows that the move reached the stored favourites.
    favourites.load();
    EXPECT_TRUE (favourites.contains ("corvane.factory.kit.acoustic"));
    EXPECT_FALSE (favourites.contains ("acoustic-kit"));
}

TEST (DrumsKitList, SelectPadBindsThatPadsParameters)
{
    EditorRig rig;
    auto& e = *rig.editor;
    fixtures::GestureCounter gestures (*rig.processor);
    // The counter lives across both rounds, so a count of 1 for pad01tune in the second round also
    // proves that the first drag, on pad12tune, left pad 0 alone.
    for (int pad : { 11, 0 })
    {
        e.selectPad (pad);
        const auto nn = juce::String (pad + 1).paddedLeft ('0', 2);
        auto& tune = A::padKnobs (e)[0];
        const auto before = rig.value ("pad" + nn + "tune");
        testing::mouseDown (tune, tune.getLocalBounds().getCentre().toFloat());
        testing::mouseDrag (tune, tune.getLocalBounds().getCentre().toFloat(),
                            tune.getLocalBounds().getCentre().toFloat() - juce::Point<float> (0, 40));
        testing::mouseUp (tune, tune.getLocalBounds().getCentre().toFloat(),
                          tune.getLocalBounds().getCentre().toFloat() - juce::Point<float> (0, 40));
        EXPECT_GT (rig.value ("pad" + nn + "tune"), before) << pad;
        EXPECT_EQ (gestures.beginsOf ("pad" + nn + "tune"), 1) << pad;
        EXPECT_EQ (A::kitSelector (e).getNumItems(), 1);
    }
    EXPECT_EQ (gestures.beginsOf ("pad02tune"), 0);
}
} // namespace corvane::drums
