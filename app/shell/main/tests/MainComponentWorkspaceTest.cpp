/*
 * Checks how the main window arranges its views and what it paints itself when none is docked. The
 * tests drive the main component through docking, resizing and presses, then compare visibility
 * and bounds with currentLayout(). Docked and active are separate states: docking decides which
 * view is shown, while a press inside a view makes it the active one. Two tests also write an
 * image per theme to the artifacts folder, and one of them reads pixels back at fixed positions.
 */
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/workspace/WorkspaceBackground.h"
#include "app/views/workspace/WorkspaceTitles.h"
#include "design/tokens/Palette.h"

namespace mirelo::testing
{
namespace
{
using MainWorkspace = MainComponentFixture;

TEST_F (MainWorkspace, StartsAtItsDesignSizeWithPatternsDockedAndTheLayoutApplied)
{
    EXPECT_EQ (main->getWidth(), 1774);
    EXPECT_EQ (main->getHeight(), 887);
    EXPECT_EQ (main->getDockedView(), View::Patterns);
    EXPECT_EQ (main->getActiveView(), View::Patterns);
    ASSERT_NE (main->getPatternsView(), nullptr);
    ASSERT_NE (main->getMixView(), nullptr);
    EXPECT_TRUE (main->getView (View::Patterns)->isVisible());
    EXPECT_FALSE (main->getView (View::Mix)->isVisible());

    const auto layout = main->currentLayout();
    // The layout's views are indexed by the value of View: 1 is Patterns, 2 is Mix. A hidden view
    // gets its rectangle as well.
    EXPECT_EQ (main->getView (View::Patterns)->getBounds(), *layout.views[1]);
    EXPECT_EQ (main->getView (View::Mix)->getBounds(), *layout.views[2]);
    EXPECT_EQ (main->getTopBar().getBounds(), layout.topBar);
    EXPECT_TRUE (main->getTopBar().isVisible());

    // A resize alone must lay the views out again; nothing else is called before the check.
    main->setSize (1000, 600);
    EXPECT_EQ (main->getView (View::Patterns)->getBounds(), *main->currentLayout().views[1]);
}

TEST_F (MainWorkspace, DockingShowsExactlyTheDockedView)
{
    for (auto view : { View::Mix, View::Patterns })
    {
        main->setDockedView (view);
        EXPECT_EQ (main->getDockedView(), view);
        EXPECT_EQ (main->getView (View::Mix)->isVisible(), view == View::Mix);
        EXPECT_EQ (main->getView (View::Patterns)->isVisible(), view == View::Patterns);
    }
    // With no view docked, both are hidden and the main window's own painting shows.
    main->setDockedView (std::nullopt);
    EXPECT_FALSE (main->getView (View::Mix)->isVisible());
    EXPECT_FALSE (main->getView (View::Patterns)->isVisible());
}

/** Counts the pixels of the image area that are near the colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    // getBottom() and getRight() lie one past the area, so the loops stop before them.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (corvane::testing::pixelMatches (image, x, y, colour, 24))
                ++n;
    return n;
}

TEST_F (MainWorkspace, WithEveryViewFloatingTheWindowShowsTheStripTheDotAndTheNotice)
{
    const juce::File folder (CORVANE_SHELL_ARTIFACTS "/main");
    folder.createDirectory();
    // The pixel positions below hold for this size only.
    main->setSize (900, 500);
    const auto notice = floatingNoticeArea (900, 500);
    for (auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        // Repeated for each theme because the end of the loop leaves Mix docked.
        main->setDockedView (std::nullopt);
        auto floating = corvane::testing::paintInTheme (*main, theme);
        corvane::testing::writePng (floating,
                                    folder.getChildFile ("all-floating-" + juce::String (theme) + ".png"));
        SCOPED_TRACE (theme);

        // The strip, its top line and the dot's two circles.
        EXPECT_TRUE (corvane::testing::pixelMatches (floating, 400, 490, palette::panel));
        // The expected colour is mixed as the painting does it, 85% of one over the other: a
        // channel of 20 under one of 40 gives 37.
        const auto line = palette::panel.overlaidWith (palette::raised.withMultipliedAlpha (0.85f));
        EXPECT_TRUE (corvane::testing::pixelMatches (floating, 400, 476, line));
        EXPECT_TRUE (corvane::testing::pixelMatches (floating, 16, 488, palette::activity));
        const auto halo = palette::panel.overlaidWith (palette::activity.withMultipliedAlpha (0.45f));
        // Five pixels left of the dot's centre, which is past the inner circle and still inside
        // the halo.
        EXPECT_TRUE (corvane::testing::pixelMatches (floating, 11, 488, halo, 6));
        EXPECT_TRUE (corvane::testing::pixelMatches (floating, 400, 300, palette::background));

        // Two lines of text in the notice area, none outside it.
        const int textPixels = countNear (floating, notice, palette::muted);
        EXPECT_GT (textPixels, 200);
        int rowsWithText = 0;
        // Counts the rows that hold any text. One line of 16 px text cannot fill more than 20
        // rows, so passing needs the second line.
        for (int y = notice.getY(); y < notice.getBottom(); ++y)
            if (countNear (floating, { notice.getX(), y, notice.getWidth(), 1 }, palette::muted) > 0)
                ++rowsWithText;
        EXPECT_GT (rowsWithText, 20) << "two lines of 16 px text";

        main->setDockedView (View::Mix);
        corvane::testing::writePng (corvane::testing::paintInTheme (*main, theme),
                                    folder.getChildFile ("mix-docked-" + juce::String (theme) + ".png"));
        // Behind a docked view the main window draws no notice.
        juce::Image behind (juce::Image::ARGB, 900, 500, true);
        {
            juce::Graphics g (behind);
            // Calls the window's own paint() without its children, so a notice hidden underneath
            // the docked view would still be found.
            main->paint (g);
        }
        EXPECT_EQ (countNear (behind, notice, palette::muted), 0);
        EXPECT_TRUE (corvane::testing::pixelMatches (behind, 16, 488, palette::activity));
    }
}

TEST_F (MainWorkspace, EachViewDocksAloneInItsRectangle)
{
    const juce::File folder (CORVANE_SHELL_ARTIFACTS "/main");
    folder.createDirectory();
    controller().populateDefaultProject();
    auto pattern = tree().getChildWithName (ids::PATTERNS).getChild (0);
    doc().addChannel ("ch-lead", "Lead", {}, 60, {});
    doc().findOrAddPart (pattern, "ch-lead");
    main->getPatternsView()->refreshFromProject();
    main->getMixView()->refresh();
    // Opened on a real pattern and channel first, so the piano roll has notes to show when the
    // loop docks it.
    main->openPianoRoll (pattern[ids::id].toString(), "ch-lead", {});
    ASSERT_EQ (main->getDockedView(), View::PianoRoll);

    for (auto view : { View::Arrange, View::Patterns, View::Mix, View::PianoRoll })
    {
        main->setDockedView (view);
        // Checks every view on each pass, so one left visible from the pass before is caught.
        for (auto other : { View::Arrange, View::Patterns, View::Mix, View::PianoRoll })
            EXPECT_EQ (main->getView (other)->isVisible(), other == view);
        EXPECT_EQ (main->getView (view)->getBounds(), *main->currentLayout().views[(size_t) view]);
        for (auto theme : corvane::testing::allThemes)
            corvane::testing::writePng (corvane::testing::paintInTheme (*main, theme),
                                        folder.getChildFile ("docked-" +
                                                             workspaceViewName (view).removeCharacters (" ") +
                                                             "-" + juce::String (theme) + ".png"));
    }
}

TEST_F (MainWorkspace, APressInsideAViewsChildMakesThatViewActive)
{
    main->setSize (1200, 700);
    putOnDesktop();
    main->setDockedView (View::Mix);
    auto* mix = main->getView (View::Mix);
    juce::Label child;
    mix->addAndMakeVisible (child);
    child.setBounds (0, 0, 40, 20);

    // Docking Mix has not made it active; that takes the press.
    EXPECT_EQ (main->getActiveView(), View::Patterns);
    // The press lands on the label and not on the view, so the main component has to notice
    // presses in nested children.
    pressThroughPeer (child, { 5.0f, 5.0f });
    EXPECT_EQ (main->getActiveView(), View::Mix);

    // A press on the main window outside every view changes nothing.
    main->setDockedView (View::Patterns);
    // Five pixels above the lower edge of the 700 px window, in the strip below the views.
    // Patterns is docked by now, yet Mix stays active.
    pressThroughPeer (*main, { 5.0f, 695.0f });
    EXPECT_EQ (main->getActiveView(), View::Mix);
    pressThroughPeer (*main, main->getView (View::Patterns)->getBounds().getCentre().toFloat());
    EXPECT_EQ (main->getActiveView(), View::Patterns);
    // The label lives on the stack and the view outlives it, so it is taken out before the test
    // ends.
    mix->removeChildComponent (&child);
}
TEST_F (MainWorkspace, TheMainWindowTakesTheProjectTitle)
{
    juce::DocumentWindow window ("", juce::Colours::black, 0, false);
    // The title must arrive just from placing the main component in a window. The window does not
    // own it, so the fixture still deletes it.
    window.setContentNonOwned (main.get(), false);
    EXPECT_EQ (window.getName(), controller().makeWindowTitle());
    // Taken out while both still exist, since the window is destroyed before the fixture's main
    // component.
    window.clearContentComponent();
}
} // namespace
} // namespace mirelo::testing
