/*
 * Drives the kit browser with simulated clicks, wheel moves and drags and checks the editor's
 * state through EditorAccess. The tests that need kits install them before rig.open(), so the list
 * is filled when the editor comes up. List rows are 19 units high from y = 422, with the built-in
 * kit in row 0, so the first installed kit is at 441.
 */
#include "instruments/qdrums/editor/tests/EditorFixtures.h"

namespace corvane::drums
{
using fixtures::EditorRig;
using A = EditorAccess;

namespace
{
/** Counts the wheel moves that reach it from the editor inside. */
struct Parent : juce::Component
{
    // JUCE's default handler passes a wheel move on to the parent component, so a move the editor
    // leaves unused arrives here.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheels; }
    int wheels = 0;
};

// Numbering from 10 keeps the names at two digits for up to 90 kits, so sorting by text and by
// number agree. The "user." keys put these kits in category 7.
void installKits (int count)
{
    for (int i = 0; i < count; ++i)
        fixtures::installKit ("kit" + std::to_string (10 + i), "user.kit" + std::to_string (i),
                              "Kit " + std::to_string (10 + i));
}
} // namespace

TEST (DrumsBrowser, CategoryClickFiltersAndReturnsToTheTop)
{
    EditorRig rig (false);
    fixtures::installKit ("acoustic", "corvane.factory.kit.acoustic", "Acoustic");
    installKits (12);
    rig.open();
    auto& e = *rig.editor;
    // Starts scrolled down, so that the return to row 0 can be seen.
    A::firstRow (e) = 3;
    testing::click (e, { 60, 164 + 27.4f * 1 + 10 });
    EXPECT_EQ (A::category (e), 1);
    EXPECT_EQ (A::firstRow (e), 0);
    ASSERT_EQ (A::visibleRows (e).size(), 1u);
    EXPECT_EQ (A::kitSelector (e).getItemText (A::visibleRows (e)[0]), "Acoustic");
    // Category 7 leaves the 12 user kits; the factory kit and the built-in one, which has no key,
    // drop out.
    testing::click (e, { 60, 164 + 27.4f * 7 + 10 });
    EXPECT_EQ (A::visibleRows (e).size(), 12u);
}

TEST (DrumsBrowser, StarTogglesTheFavouriteAndTheRowLoadsItsKit)
{
    EditorRig rig (false);
    installKits (2);
    rig.open();
    auto& e = *rig.editor;
    testing::click (e, { 24, 422 + 19 + 9 });
    auto& favourites = rig.processor->kitFavourites();
    favourites.load();
    EXPECT_TRUE (favourites.contains ("user.kit0"));
    EXPECT_TRUE (presets::userPresetFolder ("qDrums")
                     .getChildFile ("Kits")
                     .getChildFile ("favourites.json")
                     .existsAsFile());
    EXPECT_FALSE (rig.processor->kitDescription().sampleKit) << "the star loaded the kit";

    // Row 2 is the second installed kit, kit11. The load need not be done when the click returns,
    // so messages run until the description changes.
    testing::click (e, { 100, 422 + 19 * 2 + 9 });
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return rig.processor->kitDescription().sampleKit; }));
    EXPECT_TRUE (rig.processor->kitDescription().path.endsWith ("kit11"));

    testing::click (e, { 24, 422 + 19 + 9 });
    favourites.load();
    EXPECT_FALSE (favourites.contains ("user.kit0"));
}

TEST (DrumsBrowser, ThumbSizeAndTravel)
{
    EditorRig rig;
    auto& e = *rig.editor;
    struct Case
    {
        int rows, first;
        float top;
    };
    // 10 rows: a 153.9 thumb over 17.1 units; 200 rows: a 12-unit thumb at the bottom of the track.
    for (const auto& c : { Case { 10, 0, 422.0f }, Case { 10, 1, 439.1f }, Case { 200, 191, 581.0f } })
    {
        // The row values do not matter here, just their count. For 200 rows 1539 / 200 is about
        // 7.7, raised to 12, which leaves 159 units of travel and a lowest top of 422 + 159 = 581.
        A::visibleRows (e).assign ((size_t) c.rows, 0);
        A::firstRow (e) = c.first;
        EXPECT_NEAR (A::thumbTop (e), c.top, 0.01f) << c.rows << " rows";
    }
}

TEST (DrumsBrowser, WheelScrollsALongListAndPassesOnAShortOne)
{
    // With the built-in kit these make 9 rows, which just fit, and 15, which scroll.
    for (int kits : { 8, 14 })
    {
        EditorRig rig (false);
        installKits (kits);
        rig.open();
        Parent parent;
        parent.addAndMakeVisible (*rig.editor);
        auto& e = *rig.editor;
        testing::wheel (e, { 100, 450 }, -0.2f);
        if (kits + 1 <= 9)
        {
            EXPECT_EQ (parent.wheels, 1);
            EXPECT_EQ (A::firstRow (e), 0);
        }
        else
        {
            EXPECT_EQ (parent.wheels, 0);
            EXPECT_EQ (A::firstRow (e), 1);
            testing::wheel (e, { 100, 450 }, 0.2f);
            EXPECT_EQ (A::firstRow (e), 0);
            testing::wheel (e, { 100, 450 }, 0.2f);
            EXPECT_EQ (A::firstRow (e), 0);
        }
        // The editor belongs to rig, which outlives parent, so it is detached while both still
        // exist.
        parent.removeChildComponent (rig.editor.get());
    }
}

TEST (DrumsBrowser, DraggingTheThumbScrollsTheList)
{
    EditorRig rig (false);
    installKits (29);
    rig.open();
    auto& e = *rig.editor;
    // With 30 rows the thumb covers 422 to 473.3, so this press lands on it and leaves the list at
    // the top.
    testing::mouseDown (e, { 187, 430 });
    EXPECT_EQ (A::firstRow (e), 0);
    testing::mouseDrag (e, { 187, 430 }, { 187, 600 });
    // 600 is past the track's end at 593, so the position clamps to the last first row, 30 - 9 =
    // 21.
    EXPECT_EQ (A::firstRow (e), 21);
    testing::mouseUp (e, { 187, 430 }, { 187, 600 });
    // Were the drag still active, y = 400 would scroll back to row 0.
    testing::mouseDrag (e, { 187, 600 }, { 187, 400 });
    EXPECT_EQ (A::firstRow (e), 21) << "a drag after the release scrolled";
}
} // namespace corvane::drums
