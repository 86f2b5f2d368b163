/*
 * Checks what the main component does when a view calls back: loop ranges, solo and mute, edit
 * permission, input target, arming, scrolling, piano roll navigation and deletion. The tests call
 * the views' callbacks directly and then read main, the views and the status message. Some
 * effects, such as a switch of input target or the check after arming a row, come later on the
 * message loop, so those tests pump it before they look.
 */
#include "app/shell/main/CommandIds.h"
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/views/arrange/ArrangeView.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"

namespace mirelo::testing
{
namespace
{
/** Pattern "p1" with instruments "c1" and "c2". */
struct MainViewCallbacks : public MainComponentFixture
{
    // The base fixture is built before these initialisers run, so main already exists when the
    // references are bound.
    PatternsView& patterns = *main->getPatternsView();
    ArrangeView& arrange = *main->getArrangeView();

    MainViewCallbacks()
    {
        auto pattern = doc().addPattern ("p1", "Pattern 1", 3840, {});
        doc().addChannel ("c1", "Lead", {}, 60, {});
        doc().addChannel ("c2", "Bass", {}, 48, {});
        doc().findOrAddPart (pattern, "c1");
        doc().findOrAddPart (pattern, "c2");
        // The view must know the new pattern before it can select it.
        patterns.refreshFromProject();
        patterns.selectPattern ("p1");
    }

    // Runs the message loop on this thread for the given milliseconds; delayed checks and timers
    // get their turn here.
    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
};

TEST_F (MainViewCallbacks, ADraggedLoopRegionIsCheckedStoredAndSwitchesTheLoopOn)
{
    ASSERT_FALSE (main->isLoopEnabled());
    // Start equal to end is empty and a start of -10 is negative; both are dropped without a
    // message.
    arrange.onSetLoopRange ({ 960, 960 });
    arrange.onSetLoopRange ({ -10, 960 });
    EXPECT_FALSE (main->loopRegion().has_value()) << "empty and negative ranges are ignored";
    EXPECT_TRUE (main->getStatusMessage().isEmpty());

    arrange.onSetLoopRange ({ 960, 3840 });
    EXPECT_TRUE (main->isLoopEnabled());
    EXPECT_EQ (main->loopRegion(), std::make_pair ((juce::int64) 960, (juce::int64) 3840));

    // AUDIO arming blocks a new region, although 0 to 1920 is a valid range.
    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::AUDIO);
    arrange.onSetLoopRange ({ 0, 1920 });
    EXPECT_EQ (main->getStatusMessage(), "Disarm AUDIO recording before setting a loop region.");
    EXPECT_EQ (main->loopRegion(), std::make_pair ((juce::int64) 960, (juce::int64) 3840))
        << "the old region stays";
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);

    // Switching the loop off keeps the stored region: loopRange still gives it, and loopActive
    // tells whether it is in use.
    main->toggleLoop();
    ASSERT_FALSE (main->isLoopEnabled());
    ASSERT_TRUE (arrange.loopRange().has_value()) << "SONG answers a stored region with the loop off";
    EXPECT_EQ (arrange.loopRange()->start, 960);
    EXPECT_FALSE (arrange.loopActive());
    ASSERT_TRUE (main->setPlaybackMode (PlaybackMode::PAT));
    EXPECT_EQ (arrange.loopRange()->end, 3840) << "PAT loops the selected pattern";
    EXPECT_TRUE (arrange.loopActive());
}

TEST_F (MainViewCallbacks, SoloAndMuteSetsFollowExclusiveAndPlainToggles)
{
    struct Step
    {
        const char* id;
        bool exclusive;
        juce::StringArray expected;
    };
    // The steps build on each other, each starting from the set the one before left. An exclusive
    // toggle narrows {c1, c2} to {c2}, and the same toggle again empties it. The comparison minds
    // order, so ids are listed as they were soloed.
    const Step steps[] = {
        { "c1", false, { "c1" } }, { "c2", false, { "c1", "c2" } }, { "c2", true, { "c2" } },
        { "c2", true, {} },        { "c1", true, { "c1" } },        { "c1", false, {} },
        { "", true, {} },
    };
    for (const auto& step : steps)
    {
        patterns.onToggleSolo (step.id, step.exclusive);
        EXPECT_EQ (main->getSoloedInstrumentIds(), step.expected)
            << step.id << (step.exclusive ? " exclusive" : "");
    }

    patterns.onToggleMute ("c1");
    EXPECT_TRUE (patterns.isMuted ("c1"));
    patterns.onToggleMute ("c1");
    EXPECT_FALSE (patterns.isMuted ("c1"));

    // This test adds no strips with these ids; they are still counted, so the solo set is tested
    // by id alone.
    arrange.onToggleSolo ("strip-a", false);
    main->getMixView()->onToggleSolo ("strip-b", false);
    EXPECT_TRUE (arrange.isSoloed ("strip-b")) << "both views share one strip set";
    EXPECT_EQ (main->getStatusMessage(), "2 solo active.");
    arrange.onToggleSolo ("strip-b", true);
    EXPECT_EQ (main->getSoloedStripIds(), juce::StringArray ("strip-b"));
}

TEST_F (MainViewCallbacks, EditsAreRefusedWhileRecordingIsArmed)
{
    // Copies the views' queries. Calling an empty std::function throws, so main must have set them
    // by now.
    std::vector<std::pair<const char*, std::function<bool()>>> queries = {
        { "arrange", arrange.canEdit },
        { "mix", main->getMixView()->canEdit },
        { "patterns", patterns.canEdit },
        { "piano roll", main->getPianoRollView()->canEdit },
    };
    for (const auto& [name, query] : queries)
    {
        EXPECT_TRUE (query()) << name;
        MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::SCORE);
        EXPECT_FALSE (query()) << name;
        // Disarms within the loop, so the next view is again asked first with recording off.
        MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);
    }
}

TEST_F (MainViewCallbacks, TheLiveMidiTargetWaitsForTheFlushBeforeItSettles)
{
    auto& engine = main->getEngine();
    patterns.selectPatternInstrument ("p1", "c2");
    EXPECT_EQ (main->getTypingTarget().current, "c2")
        << "without a running device the flush is counted at once";
    EXPECT_TRUE (main->isTypingTargetSettled());
    EXPECT_EQ (engine.flushReleased.load(), engine.flushRequested.load()) << "live input flows again";

    // Puts the switch on hold, as if its flush had not come through yet, so that the next choice
    // has to wait.
    MainComponentTestAccess::holdTypingSwitch (*main, "c2");
    patterns.selectPatternInstrument ("p1", "c1");
    EXPECT_EQ (main->getTypingTarget().pending, "c1") << "a later choice replaces the waiting one";
    EXPECT_FALSE (main->isTypingTargetSettled());
    EXPECT_FALSE (main->getTyping().isActive()) << "the computer keyboard waits for the switch too";
    // Time alone must not settle the target while the flush is still open.
    pump (80);
    EXPECT_FALSE (main->isTypingTargetSettled());

    MainComponentTestAccess::endTypingSwitch (*main);
    // The waiting switch completes on the message loop, so it needs a turn after the hold ends.
    pump (120);
    EXPECT_EQ (main->getTypingTarget().current, "c1");
    EXPECT_TRUE (main->isTypingTargetSettled());
    EXPECT_TRUE (main->getTyping().isActive());
}

TEST_F (MainViewCallbacks, ArmingARowSelectsItSwitchesToScoreAndChecksTheSwitchLater)
{
    // Starts from AUDIO, so the change to SCORE below can be seen, and with a held switch, so the
    // first try cannot arm.
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::AUDIO);
    MainComponentTestAccess::holdTypingSwitch (*main, patterns.selectedChannelId);
    patterns.onRecordInstrument ("c2");
    EXPECT_EQ (patterns.selectedChannelId, "c2");
    EXPECT_EQ (MainComponentTestAccess::recordMode (*main), RecordMode::SCORE);
    EXPECT_TRUE (main->getStatusMessage().isEmpty()) << "the check waits 100 ms";
    // 250 ms leaves room for the check that runs after 100 ms; the target is still waiting then,
    // so a message appears and nothing is armed.
    pump (250);
    EXPECT_EQ (main->getStatusMessage(), "Wait for the input target switch, then arm this row again.");

    MainComponentTestAccess::endTypingSwitch (*main);
    // Lets the switch settle and then clears the message, so the second try starts clean and an
    // empty text proves that no warning came.
    pump (80);
    main->postStatus ({}, 0);
    patterns.onRecordInstrument ("c2");
    pump (250);
    EXPECT_TRUE (main->getStatusMessage().isEmpty()) << "a settled target arms instead";
    EXPECT_TRUE (main->isRecordArmed());
    EXPECT_TRUE (patterns.isRecordingInto ("c2"));
    main->toggleAudioRecord();
    EXPECT_FALSE (main->isRecordArmed()) << "the row's toggle disarms again";

    // Armed on another row: nothing changes.
    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::SCORE);
    patterns.onRecordInstrument ("c1");
    EXPECT_EQ (patterns.selectedChannelId, "c2");
    EXPECT_TRUE (patterns.isRecordingInto ("c2"));
    EXPECT_FALSE (patterns.isRecordingInto ("c1"));
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);

    // A check whose row changed meanwhile does nothing.
    MainComponentTestAccess::holdTypingSwitch (*main, "c2");
    // Asks for c1 and goes back to c2 before the delayed check runs; the check must notice this
    // and post no message, although the switch is still held.
    patterns.onRecordInstrument ("c1");
    patterns.selectPatternInstrument ("p1", "c2");
    pump (250);
    EXPECT_TRUE (main->getStatusMessage().isEmpty()) << main->getStatusMessage();

    // Let the waiting switch settle, so no re-check is still queued when the test ends.
    MainComponentTestAccess::endTypingSwitch (*main);
    pump (150);
}

TEST_F (MainViewCallbacks, ScrollingByHandPausesFollowOnlyDuringPlayback)
{
    const juce::String paused = "Follow is paused by manual scrolling; click to re-engage";
    auto& follow = main->getTopBar().followChip();
    arrange.userScrolled();
    EXPECT_NE (follow.getTooltip(), paused) << "stopped: nothing to follow";
    // Sets the engine's flag directly, as no audio device has to run for this; the flag is cleared
    // again at the end.
    main->getEngine().playing.store (true);
    main->getPianoRollView()->onViewScrolled();
    EXPECT_EQ (follow.getTooltip(), paused) << "the piano-roll panel scrolls like the arrange view";
    // Pausing changes the tooltip but leaves the chip on, so follow is suspended and not switched
    // off.
    EXPECT_TRUE (follow.isOn());
    main->getEngine().playing.store (false);
}

TEST_F (MainViewCallbacks, ThePianoRollGoesBackToThePreviousViewDockingItsWindowFirst)
{
    // Mix is shown first, so that going back has a previous view to return to.
    main->showWorkspaceView (View::Mix);
    main->openPianoRoll ("p1", "c2", {});
    ASSERT_TRUE (main->toggleFloatView (View::PianoRoll));
    auto& panel = *main->getView (View::PianoRoll);
    // On the full piano roll this callback means going back: the floating window closes, its panel
    // becomes a child of main again, and Mix is docked.
    main->getPianoRollView()->onOpen();
    EXPECT_EQ (main->getFloatingWindow (View::PianoRoll), nullptr);
    EXPECT_EQ (panel.getParentComponent(), main.get());
    EXPECT_EQ (main->getDockedView(), View::Mix);

    // The embedded editor's button opens the full piano roll on the patterns view's selection.
    patterns.selectPatternInstrument ("p1", "c1");
    // The same callback on the embedded editor goes the other way and opens the full piano roll,
    // here on c1 instead of the c2 it showed before.
    patterns.getPianoRoll().onOpen();
    EXPECT_EQ (main->getDockedView(), View::PianoRoll);
    EXPECT_EQ (main->getPianoRollView()->getTargetChannelId(), "c1");
}

TEST_F (MainViewCallbacks, DeletingTheLastPatternInPatEndsPat)
{
    ASSERT_TRUE (main->setPlaybackMode (PlaybackMode::PAT));
    // This handle shares the live tree's data, so its child count falls with each deletion.
    const auto all = tree().getChildWithName (ids::PATTERNS);
    while (all.getNumChildren() > 1)
    {
        // The command deletes the focused item, so focus is set by hand and anew in each round, as
        // the last one is gone. The ASSERT below also keeps a failed deletion from looping
        // forever.
        patterns.focusedItem = all.getChild (0);
        patterns.focusedSurface = 1;
        ASSERT_TRUE (perform (commands::deleteSelection, &patterns));
        EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::PAT) << "a pattern is left to play";
    }
    patterns.focusedItem = all.getChild (0);
    patterns.focusedSurface = 1;
    // Deleting the remaining pattern leaves PAT nothing to play, so the mode falls back to SONG
    // with the message a project opened without patterns gives.
    ASSERT_TRUE (perform (commands::deleteSelection, &patterns));
    ASSERT_EQ (all.getNumChildren(), 0);
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::SONG);
    EXPECT_EQ (main->getStatusMessage(), "PAT mode ended because the project has no patterns.");
}
} // namespace
} // namespace mirelo::testing
