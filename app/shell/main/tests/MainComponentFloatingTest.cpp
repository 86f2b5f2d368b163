/*
 * Checks that workspace views can leave the main component for windows of their own and come back.
 * Each test drives the real main component through toggleFloatView, dockFloatingView or a window's
 * close button, then compares the docked view, the active view, the lit chips and the window
 * bounds. The fixture first puts one pattern and one instrument part in the document, which
 * openPianoRoll needs as its target. A close takes effect later, from the message loop, so tests
 * that depend on it pump messages before looking again.
 */
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/views/arrange/ArrangeView.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/workspace/WorkspaceTitles.h"

namespace mirelo::testing
{
namespace
{
/** Pattern "p1" with instrument "c1", so the piano roll has a target to open on. */
struct MainFloating : public MainComponentFixture
{
    MainFloating()
    {
        auto pattern = doc().addPattern ("p1", "Pattern 1", 3840, {});
        doc().addChannel ("c1", "Lead", {}, 60, {});
        doc().findOrAddPart (pattern, "c1");
        main->getPatternsView()->refreshFromProject();
    }

    // Lets work posted to the message thread run, such as the docking that follows a close button
    // press.
    static void pump (int ms = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // The part of the primary display that desktop bars leave free, against which default and
    // corrected bounds are measured.
    juce::Rectangle<int> userArea() const
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    bool chipLit (View view) { return main->getTopBar().viewChip (view).isOn(); }
};

TEST_F (MainFloating, FloatingTheDockedViewDocksThePreviousOneAndReopensAtItsLastBounds)
{
    main->showWorkspaceView (View::Arrange);
    main->showWorkspaceView (View::Patterns);
    // The previous view is what takes the docked place below, so the test stops here if the two
    // switches did not record it.
    ASSERT_EQ (main->getPreviousView(), View::Arrange);

    ASSERT_TRUE (main->toggleFloatView (View::Patterns));
    auto* window = main->getFloatingWindow (View::Patterns);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (main->getDockedView(), View::Arrange);
    EXPECT_TRUE (chipLit (View::Arrange));
    EXPECT_EQ (main->getActiveView(), View::Patterns);
    EXPECT_TRUE (window->isParentOf (main->getPatternsView()));
    EXPECT_TRUE (main->getTyping().isAttachedTo (*window)) << "the computer keyboard plays in it";
    EXPECT_EQ (window->getBounds().getWidth(), 900);
    EXPECT_EQ (window->getBounds().getHeight(), 560);
    // Centres are whole pixels, so halving an odd size may move one by a pixel.
    EXPECT_LE (window->getBounds().getCentre().getDistanceFrom (userArea().getCentre()), 1);

    // Stands for a user's move and resize; docking has to remember these bounds for the next
    // float.
    window->setBounds (200, 150, 700, 400);
    ASSERT_TRUE (main->toggleFloatView (View::Patterns)) << "a second toggle docks";
    EXPECT_EQ (main->getFloatingWindow (View::Patterns), nullptr);
    EXPECT_EQ (main->getDockedView(), View::Patterns);
    EXPECT_EQ (main->getPatternsView()->getParentComponent(), main.get());
    EXPECT_TRUE (main->getPatternsView()->isVisible());
    EXPECT_FALSE (main->getArrangeView()->isVisible());

    ASSERT_TRUE (main->toggleFloatView (View::Patterns));
    EXPECT_EQ (main->getFloatingWindow (View::Patterns)->getBounds(),
               juce::Rectangle<int> (200, 150, 700, 400));
}

TEST_F (MainFloating, FirstWindowsOfTwoViewsDoNotOpenOverEachOther)
{
    ASSERT_TRUE (main->toggleFloatView (View::Patterns));
    ASSERT_TRUE (main->toggleFloatView (View::Mix));
    pump();
    const auto patterns = main->getFloatingWindow (View::Patterns)->getBounds();
    const auto mix = main->getFloatingWindow (View::Mix)->getBounds();
    EXPECT_NE (patterns.getPosition(), mix.getPosition()) << patterns.toString();
    // The second window is stepped 32 pixels right and down from the first, at the same default
    // size.
    EXPECT_EQ (mix.getPosition(), patterns.getPosition() + juce::Point<int> (32, 32));
    EXPECT_EQ (mix.getWidth(), 900);
    EXPECT_EQ (mix.getHeight(), 560);
}

TEST_F (MainFloating, BoundsLeftOffEveryDisplayComeBackInsideItShrunk)
{
    ASSERT_TRUE (main->toggleFloatView (View::Mix));
    // Both the position and the size are meant to be too large, so reopening has to move the
    // window and may have to shrink it. On a user area 1920 wide the expected width is min (2500,
    // 1920) = 1920.
    main->getFloatingWindow (View::Mix)->setBounds (6000, 5000, 2500, 1500);
    main->dockFloatingView (View::Mix);
    ASSERT_TRUE (main->toggleFloatView (View::Mix));

    const auto area = userArea();
    const auto bounds = main->getFloatingWindow (View::Mix)->getBounds();
    EXPECT_TRUE (area.contains (bounds)) << bounds.toString() << " outside " << area.toString();
    EXPECT_EQ (bounds.getWidth(), std::min (2500, area.getWidth()));
    EXPECT_EQ (bounds.getHeight(), std::min (1500, area.getHeight()));
    EXPECT_EQ (main->getFloatingBounds (View::Mix), bounds) << "the adjusted bounds are remembered";
}

TEST_F (MainFloating, WithAllFourFloatingNoViewIsDockedUntilOneDocks)
{
    EXPECT_FALSE (main->toggleFloatView (View::PianoRoll)) << "no piano-roll target yet";
    main->openPianoRoll ("p1", "c1", {});
    ASSERT_EQ (main->getDockedView(), View::PianoRoll);

    // The piano roll is docked and goes last, so at its turn the other three already float and
    // none is left to take its place.
    for (const auto view : { View::Arrange, View::Patterns, View::Mix, View::PianoRoll })
        ASSERT_TRUE (main->toggleFloatView (view));
    EXPECT_FALSE (main->getDockedView().has_value());
    for (const auto view : { View::Arrange, View::Patterns, View::Mix, View::PianoRoll })
        EXPECT_FALSE (chipLit (view)) << workspaceViewName (view);
    EXPECT_TRUE (main->getStatusMessage().isEmpty() ||
                 main->getStatusMessage().endsWith ("All views floating"));

    main->dockFloatingView (View::Mix);
    EXPECT_EQ (main->getDockedView(), View::Mix);
    EXPECT_TRUE (chipLit (View::Mix));
    EXPECT_EQ (main->getActiveView(), View::Mix);
}

TEST_F (MainFloating, ACloseDocksLaterAndAStaleOneDoesNothing)
{
    main->showWorkspaceView (View::Arrange);
    ASSERT_TRUE (main->toggleFloatView (View::Mix));
    // The press comes from the window itself, so the window must outlive the call; it goes once
    // the message loop runs.
    main->getFloatingWindow (View::Mix)->closeButtonPressed();
    EXPECT_NE (main->getFloatingWindow (View::Mix), nullptr) << "never deleted in its own callback";
    pump();
    EXPECT_EQ (main->getFloatingWindow (View::Mix), nullptr);
    EXPECT_EQ (main->getDockedView(), View::Mix);

    ASSERT_TRUE (main->toggleFloatView (View::Mix));
    // Leaves a close pending, docks the view directly, then floats it in a new window. The pending
    // close arrives in pump and must not act on that new window.
    main->getFloatingWindow (View::Mix)->closeButtonPressed();
    main->dockFloatingView (View::Mix);
    ASSERT_TRUE (main->toggleFloatView (View::Mix));
    auto* again = main->getFloatingWindow (View::Mix);
    pump();
    EXPECT_EQ (main->getFloatingWindow (View::Mix), again) << "the stale close docked the new window";
}

TEST_F (MainFloating, ThePianoRollIsNeverStoredAsTheViewToReopen)
{
    main->showWorkspaceView (View::Mix);
    main->openPianoRoll ("p1", "c1", {});
    ASSERT_EQ (main->getDockedView(), View::PianoRoll);
    // The fallback of -1 matches no view, so a setting that was not written fails here too.
    EXPECT_EQ (readIntSetting ("workspaceView", -1), (int) View::Mix);
    EXPECT_EQ (main->returnViewAfterPianoRoll(), View::Mix);

    ASSERT_TRUE (main->toggleFloatView (View::PianoRoll));
    main->dockFloatingView (View::PianoRoll);
    EXPECT_NE (readIntSetting ("workspaceView", -1), (int) View::PianoRoll);

    // With Mix in a window of its own, the way back from the piano roll has to be another view,
    // here Patterns.
    main->toggleFloatView (View::Mix);
    EXPECT_EQ (main->returnViewAfterPianoRoll(), View::Patterns)
        << "a floating previous view is not returned to";
}

TEST_F (MainFloating, TitlesNameTheProjectAndMarkUnsavedChanges)
{
    // Holds main without owning it, because the fixture's unique_ptr does.
    juce::DocumentWindow mainWindow ("", juce::Colours::black, 0, false);
    mainWindow.setContentNonOwned (main.get(), false);
    ASSERT_TRUE (main->toggleFloatView (View::Patterns));
    const auto title = controller().getProjectTitle();
    const auto dash = juce::String::fromUTF8 (" \xe2\x80\x94 ");
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");

    main->updateWindowTitles();
    // Whether the constructor's edits already count as unsaved is left open here, so the star is
    // expected according to isDirty; after markChanged it is required.
    EXPECT_EQ (mainWindow.getName(), "Corvane" + dash + title + (controller().isDirty() ? " *" : ""));
    controller().markChanged();
    main->updateWindowTitles();
    EXPECT_EQ (mainWindow.getName(), "Corvane" + dash + title + " *");
    EXPECT_EQ (main->getFloatingWindow (View::Patterns)->getName(), "Patterns" + dot + title + " *");
    // Lets go of main before this local window is destroyed, since main lives on in the fixture.
    mainWindow.clearContentComponent();
}
} // namespace
} // namespace mirelo::testing
