/*
 * Checks the editor's geometry and which controls each tab shows. The design size is 1050 by 700,
 * and the scale is the current width divided by 1050. Controls are looked up by title through the
 * rig, and pages are changed by clicking the tab buttons and running messages until the page
 * follows.
 */
#include "instruments/qdrums/editor/tests/EditorFixtures.h"
#include "plugin/drawing/ParameterRoutines.h"

namespace corvane::drums
{
using fixtures::EditorRig;
using A = EditorAccess;

TEST (DrumsLayout, SizeLimitsAndScale)
{
    EditorRig rig;
    EXPECT_EQ (rig.editor->getWidth(), 1050);
    EXPECT_EQ (rig.editor->getHeight(), 700);
    EXPECT_EQ ((float) rig.editor->getWidth() / 1050.0f, 1.0f);
    // A size below the minimum is raised to three quarters of the design: 1050 * 0.75 = 787.5
    // gives 788, and 700 * 0.75 = 525.
    rig.editor->setSize (525, 350);
    EXPECT_EQ (rig.editor->getWidth(), 788);
    EXPECT_EQ (rig.editor->getHeight(), 525);
}

TEST (DrumsLayout, ChildrenGetTheirScaledRectangles)
{
    struct Case
    {
        int width;
        const char* title;
        juce::Rectangle<int> bounds;
    };
    // Bounds are x, y, width and height in pixels. The step grid is 442 wide at 1050 but 883, not
    // 884, at 2100, so scaling starts from an unrounded width and rounding comes last.
    const Case cases[] = {
        { 1050, "Step grid", { 316, 427, 442, 136 } },
        { 1050, "Previous kit", { 744, 8, 24, 31 } },
        { 1050, "Output", { 876, 94, 79, 79 } },
        { 1050, "Pattern slot 2", { 371, 575, 50, 24 } },
        { 1050, "Resonance", { 994, 532, 38, 38 } },
        { 1050, "Room type", { 934, 237, 83, 26 } },
        { 2100, "Step grid", { 632, 854, 883, 272 } },
        { 2100, "Pattern slot 2", { 742, 1150, 100, 48 } },
        { 2100, "Tune", { 1718, 824, 88, 88 } },
        // s = 0.75047619: every value rounds on its own.
        { 788, "Step grid", { 237, 320, 331, 102 } },
        { 788, "Next kit", { 729, 6, 18, 23 } },
        { 788, "Pattern slot 8", { 527, 432, 38, 18 } },
    };
    EditorRig rig;
    for (const auto& c : cases)
    {
        // Integer division keeps the 3:2 shape: 788 * 2 / 3 is 525, the minimum height.
        rig.editor->setSize (c.width, c.width * 2 / 3);
        EXPECT_EQ (rig.child (c.title).getBounds(), c.bounds) << c.title << " at " << c.width;
    }
    // This relies on the last case having left the editor 788 wide; a case of another width added
    // at the end would change the scale.
    EXPECT_FLOAT_EQ ((float) drawing::scaleOf (rig.child ("Step grid")), 788.0f / 1050.0f);
}

TEST (DrumsLayout, TabsShowTheirControls)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // isVisible() reads a component's own flag and ignores its parents, so the tab change must
    // reach each knob and mute itself for these counts to fall to 0.
    const auto countVisibleStrips = [&]
    {
        int knobs = 0, mutes = 0;
        for (auto& strip : A::strips (e))
        {
            for (auto& k : strip.knobs)
                knobs += k.isVisible() ? 1 : 0;
            mutes += strip.mute.isVisible() ? 1 : 0;
        }
        return std::pair { knobs, mutes };
    };
    const juce::StringArray kitsOnly { "Velocity",      "Humanise",     "Swing",         "Step grid",
                                       "Play",          "Stop",         "Groove menu",   "Sequencer tempo",
                                       "Step size",     "Copy pattern", "Paste pattern", "Pattern slot 1",
                                       "Pattern slot 8" };
    const juce::StringArray everywhere { "Output",    "Room",         "Overheads", "Width",
                                         "Room type", "Next room",    "Pad",       "Tune",
                                         "Resonance", "Previous kit", "Next kit",  "Kit" };
    const juce::StringArray hintsEverywhere { "Grooves tab", "Performance tab", "Master options" };
    const juce::StringArray hintsKitsOnly { "Pattern tab", "Song tab" };

    // Tab 0 comes last so that its controls must also come back after having been hidden on the
    // other two.
    for (int tab : { 1, 2, 0 })
    {
        A::tabs (e)[(size_t) tab].triggerClick();
        // triggerClick() only posts the click, so the page changes once messages have run.
        testing::runMessagesUntil ([&] { return A::page (e) == tab; });
        const bool kits = tab == 0;
        for (const auto& t : kitsOnly)
            EXPECT_EQ (rig.child (t).isVisible(), kits) << t << " on tab " << tab;
        for (auto& piece : A::kitPieces (e))
            EXPECT_EQ (piece.isVisible(), kits);
        for (const auto& t : everywhere)
            EXPECT_TRUE (rig.child (t).isVisible()) << t << " on tab " << tab;
        for (const auto& t : hintsEverywhere)
            EXPECT_TRUE (rig.child (t).isVisible()) << t;
        for (const auto& t : hintsKitsOnly)
            EXPECT_EQ (rig.child (t).isVisible(), kits) << t << " on tab " << tab;
        const auto [knobs, mutes] = countVisibleStrips();
        // Sixteen strips with five knobs each make 80.
        EXPECT_EQ (knobs, tab == 1 ? 80 : 0);
        EXPECT_EQ (mutes, tab == 1 ? 16 : 0);
    }
}

TEST (DrumsLayout, HintsAreDisabledPlaceholdersWithTheirTitles)
{
    EditorRig rig;
    // The hint is found by its short name, although its accessible title carries the added words
    // checked below.
    auto& hint = rig.child ("Master options");
    EXPECT_EQ (hint.getBounds(), juce::Rectangle<int> (1003, 59, 30, 29));
    EXPECT_EQ (hint.getTitle(), "Master options, not connected yet");
    EXPECT_FALSE (hint.getWantsKeyboardFocus());
}
} // namespace corvane::drums
