/*
 * Drives a complete editor and its processor through the kit selector, step grid, buttons, menus
 * and tempo list, and checks what arrives on the other side. Clicks made with triggerClick are
 * delivered as messages, so tests run the message loop before they read a result. Polled state is
 * checked the other way round: the editor's timer is stopped and tick() is called by hand, while
 * the repainted callback records the areas that tick asks to redraw. Building a rig empties the
 * kit folders, so kits have to be installed after the rig exists and before open().
 */
#include "instruments/qdrums/editor/tests/EditorFixtures.h"

namespace corvane::drums
{
using fixtures::EditorRig;
using A = EditorAccess;

TEST (DrumsControls, PreviousAndNextKitWrapAround)
{
    // Opening is put off until both kits are on disk, so the selector lists them from the start:
    // index 0 is the kit without samples, 1 and 2 are the installed ones. Stepping back from 0
    // therefore lands on 2, and stepping forward from 2 lands on 0.
    EditorRig rig (false);
    fixtures::installKit ("one", "one", "One");
    fixtures::installKit ("two", "two", "Two");
    rig.open();
    auto& e = *rig.editor;
    auto& selector = A::kitSelector (e);
    ASSERT_EQ (selector.getSelectedItemIndex(), 0);
    A::previousKit (e).triggerClick();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return rig.processor->kitDescription().sampleKit; }));
    EXPECT_EQ (selector.getSelectedItemIndex(), 2);
    A::nextKit (e).triggerClick();
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return !rig.processor->kitDescription().sampleKit; }));
    EXPECT_EQ (selector.getSelectedItemIndex(), 0);

    // An empty list has no index to step to, so a wrap worked out from the item count meets a
    // count of 0 here. The click must leave the list as it is.
    selector.clear (juce::dontSendNotification);
    A::nextKit (e).triggerClick();
    testing::runMessages();
    EXPECT_EQ (selector.getNumItems(), 0);
}

TEST (DrumsControls, TimerRepaintsOnlyWhatChanged)
{
    for (int width : { 1050, 2100 })
    {
        EditorRig rig;
        // With the timer stopped, the tick() calls below are the only polls, so a recorded area
        // belongs to a known tick.
        A::stopTimer (*rig.editor);
        rig.editor->setSize (width, width * 2 / 3);
        std::vector<juce::Rectangle<int>> areas;
        rig.editor->repainted = [&] (juce::Rectangle<int> area) { areas.push_back (area); };
        rig.editor->tick(); // the first poll takes in every value
        areas.clear();
        rig.editor->tick();
        EXPECT_TRUE (areas.empty()) << "an idle editor repaints";

        rig.set ("pad01tune", 3.0f);
        ASSERT_EQ (rig.value ("pad01tune"), 3.0f);
        rig.editor->tick();
        // Both widths are whole multiples of 1050, so integer scaling is exact: at 2100 s is 2 and
        // the expected area is (1552, 96, 540, 1140).
        const int s = width / 1050;
        ASSERT_EQ (areas.size(), 1u) << width;
        EXPECT_EQ (areas[0], juce::Rectangle<int> (776 * s, 48 * s, 270 * s, 570 * s));
    }
}

TEST (DrumsControls, APlayingStepRepaintsOnlyTheGroovePanel)
{
    EditorRig rig;
    A::stopTimer (*rig.editor);
    rig.processor->setRateAndBufferSizeDetails (48000.0, 512);
    rig.processor->prepareToPlay (48000.0, 512);
    rig.editor->tick();
    std::vector<juce::Rectangle<int>> areas;
    rig.editor->repainted = [&] (juce::Rectangle<int> area) { areas.push_back (area); };
    rig.set ("seqrun", 1.0f);
    rig.editor->tick();
    areas.clear(); // the switch itself is a polled value of no readout here
    const int before = rig.processor->playingStep();
    // At most 40 blocks are run, 20480 samples or about 0.43 s at 48 kHz, so a sequencer that does
    // not advance fails the assertion below instead of hanging the test.
    for (int block = 0; block < 40 && rig.processor->playingStep() == before; ++block)
        fixtures::processNotes (*rig.processor, {}, 512);
    ASSERT_NE (rig.processor->playingStep(), before);
    rig.editor->tick();
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0], juce::Rectangle<int> (200, 376, 639, 234));
}

TEST (DrumsControls, KitLoadedThroughTheHostShowsAtTheNextTick)
{
    EditorRig rig (false);
    fixtures::installKit ("restored", "restored.kit", "Restored");
    rig.open();
    A::stopTimer (*rig.editor);
    // Loads on the processor directly, past the editor; an empty result means success. The
    // selector keeps id 1 until a tick polls the processor.
    ASSERT_FALSE (rig.processor->loadKit (rig.kits.getChildFile ("restored").getFullPathName()).has_value());
    EXPECT_EQ (A::kitSelector (*rig.editor).getSelectedId(), 1);
    rig.editor->tick();
    EXPECT_EQ (A::kitSelector (*rig.editor).getText(), "Restored");
}

TEST (DrumsGroove, GridPlayStopAndTheSavedVelocity)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& grid = A::stepGrid (e);
    // The grid is 16 steps wide and 8 rows high. The half-cell offset aims at the middle, so
    // rounding cannot slip into a neighbour: row 1, step 2 lies at 2.5/16 of the width and 1.5/8
    // of the height.
    const auto cellCentre = [&] (int row, int step)
    {
        return juce::Point<float> (((float) step + 0.5f) * (float) grid.getWidth() / 16.0f,
                                   ((float) row + 0.5f) * (float) grid.getHeight() / 8.0f);
    };
    // One stroke from step 2 to step 5 in row 1. All 16 steps of the row are checked afterwards,
    // so a stroke that misses a cell or spills past step 5 fails.
    testing::mouseDown (grid, cellCentre (1, 2));
    for (int step = 3; step <= 5; ++step)
        testing::mouseDrag (grid, cellCentre (1, 2), cellCentre (1, step));
    testing::mouseUp (grid, cellCentre (1, 2), cellCentre (1, 5));
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ (rig.processor->cell (1, step) >= 1, step >= 2 && step <= 5) << step;
    EXPECT_EQ (rig.processor->cell (1, 2), stepOnVelocity);

    // What is switched on plays at the same velocity after a save and a restore.
    juce::MemoryBlock saved;
    rig.processor->getStateInformation (saved);
    Processor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.cell (1, 2), stepOnVelocity);

    fixtures::GestureCounter gestures (*rig.processor);
    dynamic_cast<juce::Button&> (rig.child ("Play")).triggerClick();
    // The result of the wait is not looked at, because the check after it reports a timeout as a
    // wrong value.
    testing::runMessagesUntil ([&] { return rig.value ("seqrun") > 0.5f; });
    EXPECT_EQ (rig.value ("seqrun"), 1.0f);
    dynamic_cast<juce::Button&> (rig.child ("Stop")).triggerClick();
    testing::runMessagesUntil ([&] { return rig.value ("seqrun") < 0.5f; });
    EXPECT_EQ (rig.value ("seqrun"), 0.0f);
    EXPECT_EQ (gestures.beginsOf ("seqrun"), 2);
}

TEST (DrumsGroove, FourOnTheFloorAndPasteBeforeCopy)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // A marker in the last cell, which the pattern below leaves empty. It shows that dismissing
    // the menu changes nothing, and later that item 2 replaces the whole pattern instead of adding
    // to it.
    rig.processor->setStep (7, 15, 50);
    auto menu = e.grooveMenu();
    menu.answer (0);
    EXPECT_EQ (rig.processor->cell (7, 15), 50) << "dismissing changed the pattern";
    menu.answer (2);
    for (int row = 0; row < 8; ++row)
        for (int step = 0; step < 16; ++step)
        {
            // Row 0 plays on steps 0, 4, 8 and 12, row 2 on 2, 6, 10 and 14, row 5 on 4 and 12.
            const bool hit = (row == 0 && step % 4 == 0) || (row == 2 && step % 4 == 2) ||
                             (row == 5 && (step == 4 || step == 12));
            EXPECT_EQ (rig.processor->cell (row, step) >= 1, hit) << row << ", " << step;
        }
    e.grooveMenu().answer (1);
    EXPECT_EQ (rig.processor->cell (0, 0), 0);

    rig.processor->setStep (3, 3, 80);
    dynamic_cast<juce::Button&> (rig.child ("Paste pattern")).triggerClick();
    EXPECT_EQ (rig.processor->cell (3, 3), 80);
}

TEST (DrumsMenus, StepSizeTempoAndAClosedEditor)
{
    EditorRig rig;
    auto& e = *rig.editor;
    fixtures::GestureCounter gestures (*rig.processor);
    rig.set ("seqdiv", 2.0f);
    auto menu = e.stepSizeMenu();
    juce::PopupMenu::MenuItemIterator items (menu.menu);
    juce::StringArray ticked;
    while (items.next())
        if (items.getItem().isTicked)
            ticked.add (items.getItem().text);
    EXPECT_EQ (ticked, juce::StringArray { "1/16" });
    menu.answer (0);
    EXPECT_EQ (rig.value ("seqdiv"), 2.0f);
    // Item ids are one above the parameter value, since 0 stands for a dismissed menu: id 4 sets
    // 3. The dismissal before it must not open a gesture, hence one begin in total.
    menu.answer (4);
    EXPECT_EQ (rig.value ("seqdiv"), 3.0f);
    EXPECT_EQ (gestures.beginsOf ("seqdiv"), 1);

    auto& tempo = A::tempoSelector (e);
    struct Case
    {
        float bpm;
        int id;
        const char* text;
    };
    // A listed tempo uses its own number as id; others share the single item 1000, whose text is
    // rewritten. The order matters: 123 is the last unlisted tempo, so after 125 is selected item
    // 1000 must still read "123 BPM", and choosing it below writes 123.
    for (const auto& c :
         { Case { 120, 120, "120 BPM" }, Case { 123, 1000, "123 BPM" }, Case { 205, 1000, "205 BPM" },
           Case { 55, 1000, "55 BPM" }, Case { 123, 1000, "123 BPM" }, Case { 125, 125, "125 BPM" } })
    {
        rig.set ("seqtempo", c.bpm);
        e.tick();
        EXPECT_EQ (tempo.getSelectedId(), c.id) << c.bpm;
        EXPECT_EQ (tempo.getText(), c.text);
    }
    EXPECT_EQ (gestures.beginsOf ("seqtempo"), 0) << "automation was written back";
    EXPECT_EQ (tempo.getItemText (tempo.indexOfItemId (1000)), "123 BPM");
    tempo.setSelectedId (1000, juce::sendNotificationSync);
    EXPECT_EQ (rig.value ("seqtempo"), 123.0f);

    // The menu outlives its editor here. Its answer would set the value to 0, so a value still at
    // 3 shows that a late answer is dropped. The references e and tempo must not be used after the
    // reset.
    auto late = e.stepSizeMenu();
    rig.editor.reset();
    late.answer (1);
    EXPECT_EQ (rig.value ("seqdiv"), 3.0f);
}
} // namespace corvane::drums
