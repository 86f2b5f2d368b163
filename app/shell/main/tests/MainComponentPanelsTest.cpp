/*
 * Drives the panels around the docked arrangement, namely the pattern rail, the lower lanes with
 * their MIDI and clip pages, and the piano-roll panel, and checks that they act on the same
 * project and selection as the main views. The fixture adds one pattern, instrument, note and clip
 * with known ids, and the tests compare positions against those values. Actions enter through
 * component clicks, key presses or the panels' own callbacks, and the results are read from the
 * document tree, the docked view or the panel's text. Tests that edit also arm recording to check
 * that the edit is refused.
 */
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/views/arrange/ArrangeView.h"
#include "app/views/clip/AppClipProperties.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "app/views/patterns/AppPatternRail.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollPanel.h"

namespace mirelo::testing
{
namespace
{
using corvane::testing::allThemes;

/** Pattern "px" ("Verse", one bar) played by instrument "cx" ("Lead") with one note, and a clip
    of it at beat 2 that the arrange view has selected. */
struct MainPanels : public MainComponentFixture
{
    // ValueTrees share their nodes, so these see every edit the document makes. They belong to the
    // project open at construction and do not follow a switch to a new one.
    juce::ValueTree pattern, part, clip;

    MainPanels()
    {
        // These panels' placement is the plain frame's; the drawing shell lays them out itself.
        MainComponentTestAccess::usePlainFrame (*main);
        // At 960 ticks a beat, 3840 is one bar of four beats, and the clip's start at 1920 is beat
        // 2.
        pattern = doc().addPattern ("px", "Verse", 3840, {});
        doc().addChannel ("cx", "Lead", {}, 60, {});
        part = doc().findOrAddPart (pattern, "cx");
        doc().addNote (part, 0, 480, 60, 100);
        clip = doc().addPatternClip (doc().appendArrangeTrack ("T", {}), "px", 1920, 3840, false);
        // Drops the setup from the undo history, so a test can compare the complete list of
        // transaction names with its own edits.
        doc().getUndoManager().clearUndoHistory();
        main->getPatternsView()->refreshFromProject();
        main->getArrangeView()->refreshFromProject();
        // Must be a node of the live tree, since the clip page edits whichever clip the arrange
        // view has selected.
        main->getArrangeView()->selectedClip = clip;
    }

    // Dereferenced without a check; the first test asserts that both panels exist.
    AppPatternRail& rail() { return *main->getPatternRail(); }
    AppLowerLanes& lanes() { return *main->getLowerLanes(); }
    // The default project may hold patterns ahead of "px", so its row is looked up rather than
    // assumed. An unknown id gives -1.
    int patternIndex (const juce::String& id)
    {
        return tree()
            .getChildWithName (ids::PATTERNS)
            .indexOf (tree().getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, id));
    }
    // Finds a direct child by its component id and clicks its centre; deeper descendants are not
    // searched. A missing child fails the test but returns only from this helper, so the caller
    // carries on.
    void clickChild (juce::Component& parent, const juce::String& id)
    {
        auto* child = parent.findChildWithID (id);
        ASSERT_NE (child, nullptr) << id;
        corvane::testing::click (*child, child->getLocalBounds().getCentre().toFloat());
    }
};

TEST_F (MainPanels, RailAndLanesShowBesideAndUnderTheDockedArrangementOnly)
{
    ASSERT_NE (main->getPatternRail(), nullptr);
    ASSERT_NE (main->getLowerLanes(), nullptr);
    EXPECT_EQ (main->findChildWithID ("app.arrange.patterns"), &rail());
    EXPECT_EQ (main->findChildWithID ("app.arrange.lower-lanes"), &lanes());

    // Arrange is visited twice, so the panels must also come back after being hidden, and the loop
    // ends on the view whose layout is measured next.
    for (auto view : { View::Arrange, View::Patterns, View::Mix, View::Arrange })
    {
        main->setDockedView (view);
        EXPECT_EQ (rail().isVisible(), view == View::Arrange);
        EXPECT_EQ (lanes().isVisible(), view == View::Arrange);
    }
    const auto arrange = main->getView (View::Arrange)->getBounds();
    const auto railBounds = rail().getBounds(), lanesBounds = lanes().getBounds();
    EXPECT_TRUE (main->getLocalBounds().contains (railBounds));
    EXPECT_FALSE (railBounds.intersects (arrange));
    EXPECT_FALSE (lanesBounds.intersects (arrange));
    EXPECT_FALSE (lanesBounds.intersects (railBounds));
    // The lanes sit under the arrangement with the same left edge and width, while the rail stands
    // clear of both.
    EXPECT_GE (lanesBounds.getY(), arrange.getBottom());
    EXPECT_EQ (lanesBounds.getX(), arrange.getX());
    EXPECT_EQ (lanesBounds.getWidth(), arrange.getWidth());
    EXPECT_GE (lanesBounds.getHeight(), 124) << "room for two lanes 62 pixels apart";
    EXPECT_GE (railBounds.getWidth(), 180);
    // At the width the window gives them the lanes still span 176 beats from x = 239.
    EXPECT_EQ (lanes().pointFromPosition ({}, 0, { 239.0f, 30.0f }).tick, 0);
    // The last beat falls 3 pixels short of the right edge: 176 * 960 = 168960 ticks.
    EXPECT_EQ (lanes().pointFromPosition ({}, 0, { lanesBounds.getWidth() - 3.0f, 30.0f }).tick, 176 * 960);

    // A floating arrangement takes nothing of the main window's room with it.
    MainComponentTestAccess::setFloatingWindow (
        *main, View::Arrange, std::make_unique<juce::DocumentWindow> ("A", juce::Colours::black, 0));
    EXPECT_FALSE (rail().isVisible());
    EXPECT_FALSE (lanes().isVisible());
    // Removing the floating window docks the arrangement again, and the lanes return with it.
    MainComponentTestAccess::setFloatingWindow (*main, View::Arrange, nullptr);
    EXPECT_TRUE (lanes().isVisible());
}

TEST_F (MainPanels, RailRowsSelectOpenAndAddPatterns)
{
    main->setDockedView (View::Arrange);
    // Calls the rail's callback directly, as a click on a row would, and expects both the patterns
    // view and the rail's own list to follow.
    rail().onPatternSelected ("px");
    EXPECT_EQ (main->getPatternsView()->selectedPattern()[ids::id].toString(), "px");
    EXPECT_EQ (rail().getList().getSelectedRow(), patternIndex ("px")) << "the rail counts the added pattern";

    // An id that no pattern has leaves the current selection in place.
    rail().onPatternSelected ("missing");
    EXPECT_EQ (main->getPatternsView()->selectedPattern()[ids::id].toString(), "px");

    const int before = tree().getChildWithName (ids::PATTERNS).getNumChildren();
    // Two separate buttons add a pattern each, so the newest one has index before + 1: with 3
    // patterns before, the additions are 3 and 4.
    clickChild (rail(), "app.arrange.patterns.add");
    clickChild (rail(), "app.arrange.patterns.header-add");
    ASSERT_EQ (tree().getChildWithName (ids::PATTERNS).getNumChildren(), before + 2);
    const auto added = tree().getChildWithName (ids::PATTERNS).getChild (before + 1)[ids::id].toString();
    rail().onPatternSelected (added);
    EXPECT_EQ (rail().getList().getSelectedRow(), before + 1);

    // Opening an unknown pattern must not leave the arrangement either.
    rail().onPatternOpened ("missing");
    EXPECT_EQ (main->getDockedView(), View::Arrange);
    rail().onPatternOpened ("px");
    EXPECT_EQ (main->getDockedView(), View::Patterns);
    EXPECT_EQ (main->getPatternsView()->selectedPattern()[ids::id].toString(), "px");
}

TEST_F (MainPanels, ClipPropertiesEditTheArrangeSelectionUnlessRecording)
{
    main->setDockedView (View::Arrange);
    clickChild (lanes(), "app.arrange.lower.tab.2");
    auto& form = lanes().getClipProperties();
    ASSERT_TRUE (form.isVisible());
    // The fields show beats with six decimals: 1920 / 960 = 2 and 3840 / 960 = 4.
    EXPECT_EQ (form.getStartField().getText(), "2.000000");
    EXPECT_EQ (form.getLengthField().getText(), "4.000000");

    // The text is set without notification, so nothing is applied until applyEdits runs. 1.5 beats
    // become 1.5 * 960 = 1440 ticks.
    form.getStartField().setText ("1.5", false);
    form.applyEdits();
    EXPECT_EQ (form.getStatus().getText(), "Saved");
    EXPECT_EQ ((juce::int64) clip[ids::start], 1440);
    EXPECT_EQ (corvane::testing::undoTransactionNames (doc().getUndoManager()),
               juce::StringArray ("Edit clip properties"));

    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::AUDIO);
    form.getStartField().setText ("3", false);
    // While armed the edit is turned down with a message, and the clip stays at 1440 instead of
    // moving to 2880.
    form.applyEdits();
    EXPECT_EQ (form.getStatus().getText(), "Stop recording to edit the clip.");
    EXPECT_EQ ((juce::int64) clip[ids::start], 1440);
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);

    main->getArrangeView()->selectedClip = {};
    // Clearing the selection alone does not tell the form, so it is asked to read it again.
    form.showSelection (true);
    EXPECT_EQ (form.getTitle().getText(), "Select a clip");
}

TEST_F (MainPanels, ClickingAClipInTheWindowRefillsTheClipPage)
{
    main->setDockedView (View::Arrange);
    clickChild (lanes(), "app.arrange.lower.tab.2");
    // Emptied first, so the "Verse" title at the end can come only from the click.
    main->getArrangeView()->selectedClip = {};
    lanes().getClipProperties().showSelection (true);
    // The press below goes through the window's native peer, which exists only once the component
    // is on the desktop.
    putOnDesktop();
    corvane::testing::runMessages (50);
    ASSERT_EQ (lanes().getClipProperties().getTitle().getText(), "Select a clip");

    auto& arrange = *main->getArrangeView();
    // Fatal, because the first clip is indexed on the next line.
    ASSERT_EQ (arrange.getClips().size(), 1u);
    pressThroughPeer (arrange, arrange.getClips()[0].bounds.getCentre().toFloat());
    // The page refills when it is next painted; a slow (sanitizer) build may paint before the
    // selection lands, so the test asks for paints until it has.
    for (int i = 0; i < 40 && lanes().getClipProperties().getTitle().getText() != "Verse"; ++i)
    {
        lanes().repaint();
        corvane::testing::runMessages (50);
    }
    // ValueTree equality means the same shared node, not merely equal contents.
    EXPECT_EQ (arrange.selectedClip, clip);
    EXPECT_EQ (lanes().getClipProperties().getTitle().getText(), "Verse");
    EXPECT_EQ (lanes().getClipProperties().getStartField().getText(), "2.000000");
}

TEST_F (MainPanels, MiniEditorEditsThePatternsInstrumentAndOpensThePianoRoll)
{
    main->setDockedView (View::Arrange);
    clickChild (lanes(), "app.arrange.lower.tab.1");
    auto& editor = lanes().getMidiEditor();
    ASSERT_TRUE (editor.isVisible());
    // The editor follows the patterns view's choice of instrument, so it has no part until one is
    // picked.
    EXPECT_FALSE (editor.currentPart().isValid()) << "no instrument chosen in the patterns view";
    ASSERT_TRUE (main->getPatternsView()->selectPatternInstrument ("px", "cx"));
    EXPECT_EQ (editor.currentPart(), part);

    // Reads the first note from the tree on each call, so the click lands where the editor draws
    // that note now.
    const auto noteAt = [&]
    {
        return editor.noteBounds (part, readNoteNode (part.getChildWithName (ids::NOTES).getChild (0)))
            .getCentre();
    };
    corvane::testing::click (editor, noteAt());
    ASSERT_EQ (editor.getSelectedIndex(), 0);
    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::AUDIO);
    // The refused key leaves the note selected, which is why the same key succeeds once recording
    // is disarmed.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey))) << "refused while armed";
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (part.getChildWithName (ids::NOTES).getNumChildren(), 0);

    const auto now = juce::Time::getCurrentTime();
    // The event is built by hand with a click count of 2 and handed straight to the handler,
    // avoiding any dependence on real click timing.
    editor.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                               { 60.0f, 60.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor,
                                               &editor, now, { 60.0f, 60.0f }, now, 2, false));
    EXPECT_EQ (main->getDockedView(), View::PianoRoll);
    EXPECT_EQ (main->getPianoRollView()->getTargetChannelId(), "cx");
}

TEST_F (MainPanels, BackspaceAfterAReopenDeletesNothing)
{
    main->setDockedView (View::Arrange);
    clickChild (lanes(), "app.arrange.lower.tab.1");
    auto& editor = lanes().getMidiEditor();
    ASSERT_TRUE (main->getPatternsView()->selectPatternInstrument ("px", "cx"));
    corvane::testing::click (
        editor,
        editor.noteBounds (part, readNoteNode (part.getChildWithName (ids::NOTES).getChild (0))).getCentre());
    // The selection is made in the old project; the rest of the test depends on it existing before
    // the switch.
    ASSERT_EQ (editor.getSelectedIndex(), 0);

    // The same ids and note in the project opened since.
    controller().newProject (nullptr);
    // Answers whatever prompts the new project raises, however many there are, until none is left.
    while (!dialogs->boxes.empty())
        dialogs->answer (1);
    // Uses a fresh local, because the fixture's part still points into the project that was
    // closed.
    auto again = doc().findOrAddPart (doc().addPattern ("px", "Verse", 3840, {}), "cx");
    doc().addChannel ("cx", "Lead", {}, 60, {});
    doc().addNote (again, 0, 480, 60, 100);
    main->getPatternsView()->refreshFromProject();
    ASSERT_TRUE (main->getPatternsView()->selectPatternInstrument ("px", "cx"));
    // Everything matches by id and index, yet the key must be refused: a selection belongs to the
    // project it was made in.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (again.getChildWithName (ids::NOTES).getNumChildren(), 1);
}

TEST_F (MainPanels, PianoRollPanelNamesItsTargetAndLeadsBackToTheViewItCameFrom)
{
    auto* panel = main->getPianoRollPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->targetLabel(), "No clip");
    // Checks that both std::functions are set, without calling them.
    EXPECT_TRUE (panel->onImportMidi && panel->onExportMidi);

    struct Case
    {
        View from;
        bool close;
    };
    // Closing is tried from Arrange and minimising from Mix, so returning to one fixed view could
    // not satisfy both.
    for (const auto& c : { Case { View::Arrange, true }, Case { View::Mix, false } })
    {
        main->setDockedView (c.from);
        main->openPianoRoll ("px", "cx", {});
        ASSERT_EQ (main->getDockedView(), View::PianoRoll);
        EXPECT_EQ (panel->targetLabel(), "Lead - Verse");
        if (c.close)
            panel->onClose();
        else
            panel->onMinimise();
        EXPECT_EQ (main->getDockedView(), c.from);
    }
}

TEST_F (MainPanels, CancellingTheInlineRenameClosesItWithoutApplying)
{
    int commits = 0;
    main->getNameEditor().beginEditing (*main, "Old", { 10, 10, 120, 24 },
                                        [&] (const juce::String&) { ++commits; });
    main->getNameEditor().setText ("New", false);
    main->cancelInlineRename();
    EXPECT_FALSE (main->getNameEditor().isEditing());
    // A second cancel with nothing being edited must do nothing, and neither call may run the
    // commit callback.
    main->cancelInlineRename();
    EXPECT_EQ (commits, 0);
}

TEST_F (MainPanels, ScreenshotsShowTheArrangementWithItsPanels)
{
    // Joined as adjacent string literals, so the macro has to expand to a literal.
    const juce::File folder (CORVANE_SHELL_ARTIFACTS "/main");
    folder.createDirectory();
    main->setDockedView (View::Arrange);
    clickChild (lanes(), "app.arrange.lower.tab.2");
    for (auto theme : allThemes)
    {
        const auto shown = corvane::testing::paintInTheme (*main, theme);
        corvane::testing::writePng (shown,
                                    folder.getChildFile ("arrange-panels-" + juce::String (theme) + ".png"));
        // Paints the window a second time without the panels, then shows them again so that the
        // next theme starts from the same state.
        lanes().setVisible (false);
        rail().setVisible (false);
        const auto bare = corvane::testing::paintInTheme (*main, theme);
        lanes().setVisible (true);
        rail().setVisible (true);
        for (auto* panel : { (juce::Component*) &lanes(), (juce::Component*) &rail() })
        {
            // The panels are direct children of the main component, so their bounds are already in
            // the coordinates of the painted image. A centre pixel equal in both pictures would
            // mean the panel drew nothing there.
            const auto c = panel->getBounds().getCentre();
            EXPECT_NE (shown.getPixelAt (c.x, c.y), bare.getPixelAt (c.x, c.y)) << panel->getComponentID();
        }
    }
}
} // namespace
} // namespace mirelo::testing
