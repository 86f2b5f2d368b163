/*
 * Exercises a whole orchestral editor built over a test instrument: clicks go to targets by
 * component id, host changes go straight to the parameters, and results are read from raw values,
 * gesture logs, component bounds and snapshot pixels. Popup menus are collected in the fixture and
 * answered by item number, so menu code runs without a window. Most tests call refresh or take a
 * snapshot by hand; the on-screen test runs the message loop. The later part builds an editor with
 * a product's own constants and hooks, and checks the rack description apart from an editor.
 */
#include "instrument/orchestral/tests/OrchestralFixture.h"

#include <cmath>

namespace corvane::orchestral
{
namespace
{
using namespace testing;

// Looks at direct children and takes the first match; a component nested deeper gives nullptr,
// just as a missing one does.
juce::Component* childWithId (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
        if (child->getComponentID() == id)
            return child;
    return nullptr;
}

// Renders the face at scale 1 in its own coordinates, so a pixel position equals a design unit
// even while the editor shows the face smaller. The snapshot paints at once and includes the child
// components, so state has to be set before it is taken.
juce::Image faceImage (Editor& editor)
{
    return editor.face().createComponentSnapshot (editor.face().getLocalBounds(), true, 1.0f);
}

// The tolerance takes in slightly blended pixels. Callers compare the count with a loose minimum
// for text, since the exact number depends on how glyph edges are smoothed, and with zero where a
// colour must be absent.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}

// Takes a value in the parameter's own units and normalises it, as the host interface works in
// 0..1. The id must exist, because the pointer is used unchecked. No gesture is opened, so a log
// shows none from here.
void setFromHost (TestInstrument& instrument, const juce::String& id, float plain)
{
    auto* p = instrument.parameterState().getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

// The parameter is the theme the fixture opens with, so a failure names the theme it happened in.
class OrchestralEditorThemes : public ::testing::TestWithParam<tokens::Theme>
{
};

TEST_P (OrchestralEditorThemes, SceneBecomesComponentsAtTheirIdsAndBounds)
{
    EditorFixture rig (GetParam());
    auto& face = rig.editor->face();
    EXPECT_EQ (face.getComponentID(), "test.face");
    EXPECT_EQ (face.getWidth(), 1536);

    ASSERT_EQ (rig.editor->knobList().size(), 2u)
        << "a disabled knob and one without a parameter are skipped";
    EXPECT_EQ (rig.editor->knobList()[0]->parameterId, "dynamics");
    EXPECT_EQ (rig.editor->knobList()[0]->getBounds(), juce::Rectangle<int> (80, 380, 120, 120));
    EXPECT_EQ (rig.editor->knobList()[1]->parameterId, "reverb");

    auto* keyboard = rig.editor->keyboardDisplay();
    ASSERT_NE (keyboard, nullptr);
    EXPECT_EQ (keyboard->getComponentID(), "test.keyboard");
    EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (320, 880, 1040, 120));
    EXPECT_EQ (rig.editor->displayList().size(), 4u)
        << "the keyboard, the product's slider and both wheels; a keyboard with an id and an unknown "
           "selector build nothing";
    auto* slider = childWithId (face, "test.parameter.reverb.slider");
    ASSERT_NE (dynamic_cast<juce::Slider*> (slider), nullptr) << "built by the product's hook";
    EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (1100, 300, 200, 20));
    EXPECT_EQ (childWithId (face, "test.keys"), nullptr);
    auto* pitch = childWithId (face, "test.unmapped.pitch-wheel");
    ASSERT_NE (dynamic_cast<Wheel*> (pitch), nullptr);
    EXPECT_EQ (pitch->getBounds(), juce::Rectangle<int> (20, 860, 30, 120));

    auto* region = childWithId (face, "test.region.library");
    ASSERT_NE (region, nullptr);
    EXPECT_EQ (region->getBounds(), juce::Rectangle<int> (10, 590, 120, 220));
    // Both flags start true, so a false for clicks can come from nowhere but the region.
    bool clicks = true, children = true;
    region->getInterceptsMouseClicks (clicks, children);
    EXPECT_FALSE (clicks);

    auto& panic = rig.target ("test.unmapped.panic");
    EXPECT_TRUE (panic.isEnabled()) << "a disabled target with a rule is wired";
    EXPECT_EQ (panic.getTooltip(), "Panic");
    auto& nothing = rig.target ("test.unmapped.nothing");
    EXPECT_FALSE (nothing.isEnabled());
    EXPECT_EQ (nothing.getTooltip(), "Not connected yet");
    EXPECT_FALSE (nothing.action);
    EXPECT_EQ (rig.target ("test.unmapped.mix").getTooltip(), "Not connected yet");

    auto& search = rig.editor->search();
    EXPECT_EQ (search.getComponentID(), "test.preset.search");
    EXPECT_EQ (search.getParentComponent(), &face);
    EXPECT_EQ (search.getBounds(), juce::Rectangle<int> (64, 766, 156, 28));
    EXPECT_EQ (search.getTextToShowWhenEmpty(), "Search presets");
    // JUCE keeps children from back to front, so the last one is drawn on top.
    EXPECT_EQ (face.getChildren().getLast(), &rig.editor->overlay()) << "the overlay paints above all";
}

TEST_P (OrchestralEditorThemes, FacePaintsBackdropBrandReadoutsAndPressedTab)
{
    EditorFixture rig (GetParam());
    const auto colours = sceneColoursFor (tokens::themeId (GetParam()));
    const juce::String where = tokens::themeId (GetParam());
    auto image = faceImage (*rig.editor);
    saveArtifact (image, "orchestral-face-" + where);

    EXPECT_TRUE (near (image.getPixelAt (800, 500), colours.base, 2)) << where;
    EXPECT_GT (pixelsNear (image, { 1200, 10, 22, 40 }, colours.ink), 10) << where << " the brand's q";
    EXPECT_GT (pixelsNear (image, { 1224, 10, 120, 40 }, colours.text), 10) << where << " the product word";
    // The word's box must hold no ink at all: this catches a brand drawn in one colour, which the
    // two minimum counts above would not tell apart if the colours leaked into each other's boxes.
    EXPECT_EQ (pixelsNear (image, { 1224, 10, 120, 40 }, colours.ink), 0) << where;
    EXPECT_GT (pixelsNear (image, { 600, 300, 80, 30 }, colours.text), 10) << where << " the tone readout";
    EXPECT_GT (pixelsNear (image, { 20, 100, 120, 30 }, colours.text), 10) << where << " the preset name";
    EXPECT_GT (pixelsNear (image, { 100, 400, 80, 30 }, colours.text), 10)
        << where << " dynamics over its knob";
    EXPECT_GT (pixelsNear (image, { 20, 10, 50, 30 }, colours.ink), 10)
        << where << " page 0's tab is pressed";
    EXPECT_EQ (pixelsNear (image, { 140, 10, 50, 30 }, colours.ink), 0) << where;
    EXPECT_EQ (pixelsNear (image, { 1400, 900, 40, 40 }, juce::Colour (0xff00ff00)), 0) << where;

    // The three clicks change a parameter, the category and the page together, and the face is
    // painted again afterwards. The first image stays a record of the opening state, with tab 0
    // pressed.
    rig.click ("test.parameter.focus.2");
    rig.click ("test.unmapped.pad");
    rig.click ("test.unmapped.fx");
    image = faceImage (*rig.editor);
    EXPECT_GT (pixelsNear (image, { 140, 10, 50, 30 }, colours.ink), 10) << where << " the fx tab is pressed";
    EXPECT_EQ (pixelsNear (image, { 20, 10, 50, 30 }, colours.ink), 0) << where;
    // The area holds 36 × 36 = 1296 pixels, so more than 1000 matches needs a filled shape; an
    // outline or some text would fall short.
    EXPECT_GT (pixelsNear (image, { 1452, 902, 36, 36 }, juce::Colour (0xffff00ff)), 1000)
        << where << " category";
}

// Three themes times the two tests above make six cases.
INSTANTIATE_TEST_SUITE_P (AllThemes, OrchestralEditorThemes, ::testing::Values (0, 1, 2));

// The dynamics knob has an arc colour of its own. No knob is built for legato, so asking for it
// shows the fallback to the theme's ink.
TEST (OrchestralEditor, KnobValueInkIsTheKnobsArcOrTheThemeInk)
{
    EditorFixture rig (1);
    EXPECT_EQ (rig.editor->knobValueInk ("dynamics"), juce::Colour (0xff112233));
    EXPECT_EQ (rig.editor->knobValueInk ("legato"), sceneColoursFor ("dark").ink);
}

// The opening size has the face's proportions: 1024 × 1050 / 1536 = 700, so the face fills it and
// both offsets are zero. In a larger window the scale stops at 1 and the face is centred instead.
TEST (OrchestralEditor, FitsTheFaceNeverAboveItsDesignSize)
{
    EditorFixture rig;
    EXPECT_EQ (rig.editor->getWidth(), 1050);
    EXPECT_EQ (rig.editor->getHeight(), 700);
    EXPECT_FLOAT_EQ (rig.editor->faceScale(), 1050.0f / 1536.0f);
    const auto placed = rig.editor->face().getTransform();
    EXPECT_FLOAT_EQ (placed.mat00, 1050.0f / 1536.0f);
    EXPECT_FLOAT_EQ (placed.mat02, 0.0f);
    EXPECT_FLOAT_EQ (placed.mat12, 0.0f);

    rig.editor->setBounds (0, 0, 1600, 1100);
    // The editor may not take the requested size as given, so the test first makes sure there is
    // spare room and then works from the real size. At exactly 1600 × 1100 the offsets would be 32
    // and 38.
    ASSERT_GT (rig.editor->getWidth(), 1536);
    ASSERT_GT (rig.editor->getHeight(), 1024);
    EXPECT_FLOAT_EQ (rig.editor->faceScale(), 1.0f);
    EXPECT_FLOAT_EQ (rig.editor->face().getTransform().mat02, (float) (rig.editor->getWidth() - 1536) / 2.0f);
    EXPECT_FLOAT_EQ (rig.editor->face().getTransform().mat12,
                     (float) std::lrint ((rig.editor->getHeight() - 1024) / 2.0f));
}

TEST (OrchestralEditor, TargetsToggleSetAndStepChoices)
{
    EditorFixture rig;
    GestureLog log (rig.instrument);
    rig.click ("test.parameter.legato.control");
    EXPECT_EQ (rig.instrument.raw ("legato"), 1.0f);
    // One click has to reach the host as one complete edit: a begin, a single set and an end, in
    // that order.
    EXPECT_EQ (log.events, (std::vector<juce::String> { "begin legato", "set legato", "end legato" }));
    rig.click ("test.parameter.legato.control");
    EXPECT_EQ (rig.instrument.raw ("legato"), 0.0f);

    rig.click ("test.parameter.focus.2");
    EXPECT_EQ (rig.instrument.raw ("focus"), 2.0f);

    // Choices wrap at both ends. With four values, previous from 0 gives 3 and next from 3 gives
    // 0, while next from 1 is a plain step to 2.
    struct Step
    {
        float from;
        const char* target;
        float to;
    };
    for (const auto& s :
         { Step { 0, "test.parameter.focus.previous", 3 }, Step { 3, "test.parameter.focus.next", 0 },
           Step { 1, "test.parameter.focus.next", 2 } })
    {
        // The start value is set anew for each step, so no case leans on the result of the one
        // before.
        setFromHost (rig.instrument, "focus", s.from);
        rig.click (s.target);
        EXPECT_EQ (rig.instrument.raw ("focus"), s.to) << s.target << " from " << s.from;
    }
    // Neither id names a choice parameter, so both calls must leave the values alone: legato at 0
    // from its second click, dynamics at its starting 64.
    rig.editor->setChoice ("legato", 1);
    rig.editor->setChoice ("dynamics", 1);
    EXPECT_EQ (rig.instrument.raw ("legato"), 0.0f) << "not a choice";
    EXPECT_EQ (rig.instrument.raw ("dynamics"), 64.0f);

    // Earlier clicks filled the log, so it is emptied first. Panic travels through the player's
    // callback and must not look like a parameter edit to the host.
    log.events.clear();
    rig.click ("test.unmapped.panic");
    EXPECT_TRUE (rig.instrument.panicRequested.load());
    EXPECT_TRUE (log.events.empty());
}

// Item ids are the choice index plus one, because JUCE answers 0 for a dismissed menu. Index 1 is
// therefore ticked as item 2, and the answer 3 stores index 2.
TEST (OrchestralEditor, ChoiceMenuIsAtLeast120WideTicksTheCurrentAndSetsTheAnswer)
{
    EditorFixture rig;
    setFromHost (rig.instrument, "articulation", 1);
    rig.click ("test.parameter.articulation.control");
    ASSERT_EQ (rig.shown.size(), 1u);
    EXPECT_EQ (rig.shown[0].minimumWidth, 120) << "at a 60-unit button";
    EXPECT_EQ (rig.shown[0].anchor, &rig.target ("test.parameter.articulation.control"));
    juce::StringArray items, ticked;
    for (juce::PopupMenu::MenuItemIterator it (rig.shown[0].request.menu); it.next();)
    {
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add (it.getItem().text);
    }
    EXPECT_EQ (items, juce::StringArray ({ "1 Sustain", "2 Staccato", "3 Swell" }));
    EXPECT_EQ (ticked, juce::StringArray ({ "Staccato" }));

    // The log starts after the host change and before the dismissal. It ends with a single
    // gesture, which shows that the dismissed menu opened none.
    GestureLog log (rig.instrument);
    rig.answer (0);
    EXPECT_EQ (rig.instrument.raw ("articulation"), 1.0f) << "dismissed";
    rig.click ("test.parameter.articulation.control");
    rig.answer (3);
    EXPECT_EQ (rig.instrument.raw ("articulation"), 2.0f);
    EXPECT_EQ (log.events,
               (std::vector<juce::String> { "begin articulation", "set articulation", "end articulation" }));

    // A button wider than 120 passes its own width to the menu, so the list is no narrower than
    // what it hangs from.
    juce::TextButton wide;
    wide.setSize (200, 30);
    rig.editor->choose ("articulation", wide);
    EXPECT_EQ (rig.shown.back().minimumWidth, 200);
    rig.editor->choose ("dynamics", wide);
    EXPECT_EQ (rig.shown.size(), 1u) << "no menu for a parameter that is not a choice";
}

// Three menus are left open when the editor is destroyed, and their callbacks run afterwards. They
// must notice that the editor is gone. The instrument outlives it, so its articulation and its
// current preset can still be read as untouched.
TEST (OrchestralEditor, MenusAnsweredAfterTheEditorClosedDoNothing)
{
    EditorFixture rig;
    rig.click ("test.parameter.articulation.control");
    rig.click ("test.unmapped.gear");
    rig.click ("test.unmapped.preset-list");
    ASSERT_EQ (rig.shown.size(), 3u);
    rig.editor.reset();
    rig.answer (2); // "Choose preset..." in a live editor would load a preset
    rig.answer (6);
    rig.answer (3);
    EXPECT_EQ (rig.instrument.raw ("articulation"), 0.0f);
    EXPECT_EQ (rig.instrument.library.current, -1);
}

// The entries answer to 1..8 in the order listed here, which is what the numbers in this test
// refer to: 3 marks a favourite, 1 opens the list, 2 saves, 4 and 5 pick the compare slots.
TEST (OrchestralEditor, PresetActionsMenuHasItsEightEntries)
{
    EditorFixture rig;
    rig.click ("test.unmapped.gear");
    ASSERT_EQ (rig.shown.size(), 1u);
    juce::StringArray labels;
    for (juce::PopupMenu::MenuItemIterator it (rig.shown[0].request.menu); it.next();)
        labels.add (it.getItem().text);
    EXPECT_EQ (labels,
               juce::StringArray ({ "Choose preset...", "Save preset as...", "Mark as a favourite",
                                    "Compare A", "Compare B", "Copy to the other slot", "Undo", "Redo" }));

    // The favourite entry works on the loaded preset, so one has to be loaded before the menu is
    // answered.
    rig.instrument.library.load (2);
    rig.answer (3);
    EXPECT_TRUE (rig.instrument.library.isFavourite (2));

    rig.click ("test.unmapped.gear");
    rig.answer (1);
    ASSERT_EQ (rig.shown.size(), 1u) << "Choose preset... opens the preset list";
    rig.answer (1 + 3); // entry 3
    EXPECT_EQ (rig.instrument.library.current, 3);
    EXPECT_EQ (rig.editor->shownPresetName(), "Deep Bed");

    rig.click ("test.unmapped.gear");
    rig.answer (2);
    ASSERT_TRUE (rig.saved) << "Save preset as... opens the Save dialog";
    EXPECT_EQ (rig.saveOwner, rig.editor.get());
    // The test plays the dialog's part: it saves to the library first and then runs the callback
    // the editor handed over, after which the editor must show the new name.
    ASSERT_TRUE (rig.instrument.library.saveUserPreset ("Saved Here", {}));
    rig.saved();
    EXPECT_EQ (rig.editor->shownPresetName(), "Saved Here");

    rig.click ("test.unmapped.gear");
    rig.answer (5); // Compare B keeps A's values and starts B from them
    // Slot B began as a copy of A with tone at 40. Changing it to 90 touches B alone, so going
    // back to A must bring 40 again; shared values would leave 90.
    setFromHost (rig.instrument, "tone", 90);
    rig.click ("test.unmapped.gear");
    rig.answer (4); // back to A
    EXPECT_EQ (rig.instrument.raw ("tone"), 40.0f);
}

// Stepping follows the filtered list and not the library's order. The test loads presets straight
// into the library, which lets the current one lie outside the filter, here preset 1 against the
// list 0, 2, 4.
TEST (OrchestralEditor, NextAndPreviousPresetStepWithinTheFilteredList)
{
    EditorFixture rig;
    auto& library = rig.instrument.library;
    rig.click ("test.unmapped.lead");
    EXPECT_EQ (rig.editor->categoryFilter(), "Lead");
    EXPECT_EQ (rig.editor->visiblePresets(), (std::vector<int> { 0, 2, 4 }));

    library.load (4);
    rig.click ("test.unmapped.preset-next");
    EXPECT_EQ (library.current, 0) << "wraps to the list's first";
    EXPECT_EQ (rig.editor->shownPresetName(), "Bold Call");

    library.load (1);
    rig.click ("test.unmapped.preset-next");
    EXPECT_EQ (library.current, 0) << "from outside the list, next loads its first";
    library.load (1);
    rig.click ("test.unmapped.preset-previous");
    EXPECT_EQ (library.current, 4) << "and previous its last";

    rig.editor->search().setText ("nothing like it");
    EXPECT_TRUE (rig.editor->visiblePresets().empty());
    // The last step left preset 4 loaded, so 1 is loaded again. With nothing visible, next goes
    // from 1 to 2 in the full library and the button does not go dead.
    library.load (1);
    rig.click ("test.unmapped.preset-next");
    EXPECT_EQ (library.current, 2) << "an empty list steps over all presets";

    // Spaces around the text do not count either. The search narrows what the category already
    // lets through, so clearing it brings back the three Lead presets and not all five.
    rig.editor->search().setText ("  BRIGHT ");
    EXPECT_EQ (rig.editor->visiblePresets(), (std::vector<int> { 2 })) << "narrowed by name, ignoring case";
    rig.editor->search().clear();
    EXPECT_EQ (rig.editor->visiblePresets(), (std::vector<int> { 0, 2, 4 }));

    rig.click ("test.unmapped.lead");
    EXPECT_TRUE (rig.editor->categoryFilter().isEmpty()) << "a second click clears";
    EXPECT_EQ (rig.editor->visiblePresets().size(), 5u);
    // The condition value 0 stands for no category, and Pad reads as 2. Scene conditions compare
    // these numbers, so they have to follow the filter.
    EXPECT_EQ (rig.editor->conditionValue ("category"), 0);
    rig.click ("test.unmapped.pad");
    EXPECT_EQ (rig.editor->conditionValue ("category"), 2);
}

// The user's preset is marked first but listed after preset 3: the list keeps library order,
// whatever order the marks were made in.
TEST (OrchestralEditor, FavouritesListBothKinds)
{
    EditorFixture rig;
    auto& library = rig.instrument.library;
    ASSERT_TRUE (library.saveUserPreset ("My Call", "User"));
    int user = -1;
    // The saved preset's index is looked up through its factory flag, so the test does not assume
    // where the library puts it.
    for (int i = 0; i < (int) library.entries.size(); ++i)
        if (!library.entries[(std::size_t) i].isFactory)
            user = i;
    ASSERT_GE (user, 0);
    library.toggleFavourite (user);
    library.toggleFavourite (3);
    rig.click ("test.unmapped.favourites");
    EXPECT_EQ (rig.editor->visiblePresets(), (std::vector<int> { 3, user }));

    rig.click ("test.unmapped.preset-list");
    ASSERT_EQ (rig.shown.size(), 1u);
    // Item ids come from the library index plus one even while the list is filtered, so a position
    // within the favourites would be the wrong answer here.
    rig.answer (user + 1);
    EXPECT_EQ (library.current, user);
    EXPECT_EQ (rig.editor->shownPresetName(), "My Call");
}

// The pointer moves up from y 60 to 50 and then 30, which raises the value. However many sets the
// moves produce, they must lie between one begin and one end; the minimum of three events makes
// sure there is a set to check.
TEST (OrchestralEditor, AKnobDragIsOneGesture)
{
    EditorFixture rig;
    GestureLog log (rig.instrument);
    auto& slider = rig.editor->knobList()[0]->slider;
    kit::testing::drag (slider, { 40.0f, 60.0f }, { { 40.0f, 50.0f }, { 40.0f, 30.0f } });
    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events.front(), "begin dynamics");
    EXPECT_EQ (log.events.back(), "end dynamics");
    for (std::size_t i = 1; i + 1 < log.events.size(); ++i)
        EXPECT_EQ (log.events[i], "set dynamics");
    EXPECT_GT (rig.instrument.raw ("dynamics"), 64.0f);
}

// Refresh compares the shown values with those it kept from the last call and returns whether they
// differ, so a second call right after a change is false. The very first call is false too: a new
// editor already holds its starting values.
TEST (OrchestralEditor, RefreshRepaintsOnlyWhenWhatTheFaceShowsMoved)
{
    EditorFixture rig;
    auto& editor = *rig.editor;
    EXPECT_FALSE (editor.refresh()) << "an idle editor repaints nothing";
    EXPECT_FALSE (editor.refresh());

    setFromHost (rig.instrument, "tone", 70);
    EXPECT_TRUE (editor.refresh()) << "a host change shows at the next tick";
    EXPECT_FALSE (editor.refresh());

    // The wheel and the active articulation are not parameters. They reach the comparison through
    // the player's callbacks, so a change in them must be noticed without any parameter
    // notification.
    rig.instrument.modulation.store (40);
    EXPECT_TRUE (editor.refresh());
    rig.instrument.articulationInUse.store (2);
    EXPECT_TRUE (editor.refresh());
    rig.instrument.library.load (1);
    EXPECT_TRUE (editor.refresh()) << "the preset name";
    EXPECT_EQ (editor.shownPresetName(), "Soft Bed");
    rig.click ("test.unmapped.lead");
    EXPECT_TRUE (editor.refresh()) << "the category condition";
    EXPECT_FALSE (editor.refresh());
}

/** Runs the message loop until the condition holds, for at most 20 s; whether it held. */
bool dispatchUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    // The condition is tested before the clock, so one that already holds returns without running
    // the loop.
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // Short slices of 5 ms let pending paints and timers run between two tests of the
        // condition.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

TEST (OrchestralEditor, OnScreenAHostChangeReachesTheFaceThroughTheRefresh)
{
    EditorFixture rig;
    auto& editor = *rig.editor;
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (dispatchUntil ([&editor] { return editor.facePaints() > 0; }));
    // The window may have painted more than once while opening, so the count reached by now is the
    // baseline and a later paint is one beyond it.
    const auto shown = editor.facePaints();

    // The message loop does not run between these two calls, so no timer callback can take the
    // change first and leave refresh with nothing to report.
    setFromHost (rig.instrument, "tone", 12);
    EXPECT_TRUE (editor.refresh());
    EXPECT_TRUE (dispatchUntil ([&editor, shown] { return editor.facePaints() > shown; }));
    editor.removeFromDesktop();
}

TEST (OrchestralEditor, BackdropRendersAgainOnlyForConditionsThemeOrSize)
{
    // The theme is shared by the whole process. The guard is declared before the rig, so it is
    // destroyed after the editor.
    ThemeGuard guard;
    EditorFixture rig;
    auto& editor = *rig.editor;
    const auto renders = [&editor] { return editor.backdrop().renders; };
    faceImage (editor);
    EXPECT_EQ (renders(), 1);
    faceImage (editor);
    EXPECT_EQ (renders(), 1);
    // A readout's value is drawn over the backdrop, so a new tone must reuse the cached image.
    // Focus is part of a scene condition and forces a new one, as the description of the
    // conditions below shows.
    setFromHost (rig.instrument, "tone", 80);
    faceImage (editor);
    EXPECT_EQ (renders(), 1) << "tone is in no condition";
    setFromHost (rig.instrument, "focus", 2);
    faceImage (editor);
    EXPECT_EQ (renders(), 2);
    EXPECT_EQ (editor.describeParameters(), "focus=2;category=0;");
    tokens::setTheme (2);
    faceImage (editor);
    EXPECT_EQ (renders(), 3);
    editor.lookAndFeelChanged();
    faceImage (editor);
    EXPECT_EQ (renders(), 4) << "a look change clears the cache";
    // Half scale needs an image of another pixel size, so the one just rendered cannot serve.
    editor.face().createComponentSnapshot (editor.face().getLocalBounds(), true, 0.5f);
    EXPECT_EQ (renders(), 5) << "another size";
}

// The page spans x 310 to 1527 and y 62 to 784. The dynamics knob ends at x 200, left of it, and
// stays visible; the reverb knob lies under it and is hidden, so it cannot be seen or used through
// the page.
TEST (OrchestralEditor, PagesAreBuiltOnceAndCoverTheControlsUnderThem)
{
    EditorFixture rig;
    auto& editor = *rig.editor;
    auto* reverb = editor.knobList()[1].get();
    auto* dynamics = editor.knobList()[0].get();
    rig.click ("test.unmapped.fx");
    auto* page = editor.pages().find (2);
    ASSERT_NE (dynamic_cast<plugin::FxRackPage*> (page), nullptr);
    EXPECT_EQ (page->getBounds(), juce::Rectangle<int> (310, 62, 1217, 722));
    EXPECT_FALSE (reverb->isVisible()) << "under the page area";
    EXPECT_TRUE (dynamics->isVisible());
    rig.click ("test.unmapped.fx");
    EXPECT_EQ (editor.pages().find (2), page);
    // The same pointer from find does not rule out a second page left on the face, so the children
    // are counted as well.
    int pages = 0;
    for (auto* child : editor.face().getChildren())
        pages += dynamic_cast<plugin::FxRackPage*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (pages, 1);

    rig.click ("test.unmapped.settings");
    EXPECT_NE (editor.pages().find (4), nullptr);
    EXPECT_FALSE (page->isVisible());
    EXPECT_FALSE (reverb->isVisible());
    rig.click ("test.unmapped.instrument");
    EXPECT_EQ (editor.pages().current, 0);
    EXPECT_TRUE (reverb->isVisible()) << "back on page 0";
}

// Two sources feed the highlight: the key pressed on screen, where x 5 lands on key 21, and the
// keys the engine holds. Key 10 is held too but lies below the drawn range, so it must not appear.
TEST (OrchestralEditor, RefreshHighlightsThePressedAndHeldKeysOfTheRange)
{
    EditorFixture rig;
    auto* keyboard = rig.editor->keyboardDisplay();
    ASSERT_NE (keyboard, nullptr);
    rig.notes.held[30] = true;
    rig.notes.held[10] = true; // below the keyboard's range
    keyboard->pressAt ({ 5.0f, 110.0f });
    rig.editor->refresh();
    auto expected = std::bitset<128>().set (21).set (30);
    EXPECT_EQ (rig.editor->highlightedKeys(), expected);
    rig.notes.held[30] = false;
    rig.editor->refresh();
    // Here reset changes expected in place and returns it, so 21 alone is left: the mouse still
    // presses it.
    EXPECT_EQ (rig.editor->highlightedKeys(), expected.reset (30));
}

TEST (OrchestralEditor, BrandTitleSitsOnItsBaseline)
{
    EditorFixture rig;
    const auto image = faceImage (*rig.editor);
    const auto text = sceneColoursFor ("dorvik").text;
    // If no text pixel is found, bottom stays at -1 and the baseline check fails, so a missing
    // title cannot pass. The wide tolerance of 40 takes in the softened edge rows.
    int bottom = -1, top = 1024;
    for (int y = 0; y < 80; ++y)
        for (int x = 1224; x < 1400; ++x)
            if (near (image.getPixelAt (x, y), text, 40))
                bottom = std::max (bottom, y), top = std::min (top, y);
    // Bounds y 10, height 40, size 32: baseline 10 + (40 - 1.21 × 32) / 2 + 0.96875 × 32 = 41.64.
    EXPECT_NEAR (bottom, 41, 1) << "\"Test\" has no descenders";
    EXPECT_GT (top, 10);
}

// The editor must end the note it started, or that note would sound on with nothing left to
// release it. Key 30 is highlighted but held elsewhere, so closing sends no note-off for it.
TEST (OrchestralEditor, ClosingWithAKeyHeldQueuesItsNoteOff)
{
    EditorFixture rig;
    auto* keyboard = rig.editor->keyboardDisplay();
    ASSERT_NE (keyboard, nullptr);
    keyboard->pressAt ({ 5.0f, 110.0f });
    EXPECT_EQ (rig.notes.events, (std::vector<juce::String> { "on 21 0.8" }));
    rig.notes.held[30] = true;
    rig.editor->refresh();
    rig.editor.reset();
    EXPECT_EQ (rig.notes.events, (std::vector<juce::String> { "on 21 0.8", "off 21" }));
}
} // namespace
} // namespace corvane::orchestral

namespace corvane::orchestral
{
namespace
{
using namespace testing;

/** The test instrument's editor with a product's page ids, art, readouts and preset-name hook. */
struct HookedEditor
{
    // The hooks capture this, so the object has to stay where it was built. They can run while the
    // editor is still being constructed, as the preset name does, and the members they write to
    // are ready by then.
    HookedEditor()
    {
        auto c = testConstants();
        // These page numbers differ from the 2 and 4 of the other tests, so a page built under its
        // usual number would show.
        c.settingsPage = 5;
        c.rackPage = 3;
        c.overlay = false;
        c.paintArt = [this] (Editor&, juce::Graphics& g)
        {
            ++artPaints;
            // Over the brand's box: the brand must land on top of it.
            g.setColour (juce::Colour (0xff123456));
            g.fillRect (1195, 5, 160, 50);
        };
        c.readoutText = [] (const juce::var&) { return juce::String ("never a knob"); };
        c.presetShown = [this] (const juce::String& name) { names.add (name); };
        editor = std::make_unique<Editor> (playerFor (instrument, notes), std::move (c));
    }

    void click (const juce::String& id) const
    {
        // An id without a target, or a target without an action, is passed over silently; the
        // expectations after a click have to notice that nothing happened.
        for (auto& t : editor->targetList())
            if (t->getComponentID() == id && t->action)
                t->action();
    }

    TestInstrument instrument;
    NoteLog notes;
    juce::StringArray names;
    int artPaints = 0;
    // Declared last, so it is destroyed first, while the instrument, the note log and the names
    // its hooks use still exist.
    std::unique_ptr<Editor> editor;
};

TEST (OrchestralEditor, ProductConstantsPlaceThePagesTheArtAndTellThePresetNames)
{
    HookedEditor rig;
    auto& editor = *rig.editor;
    EXPECT_EQ (rig.names, juce::StringArray { "Init" }) << "the name the editor opened with";
    EXPECT_EQ (editor.overlay().getParentComponent(), nullptr);

    editor.pages().show (3);
    EXPECT_NE (dynamic_cast<plugin::FxRackPage*> (editor.pages().find (3)), nullptr);
    editor.pages().show (5);
    EXPECT_NE (editor.pages().find (5), nullptr);
    EXPECT_EQ (editor.pages().find (2), nullptr);
    EXPECT_EQ (editor.pages().find (4), nullptr);
    // Going back to page 0 before the snapshot keeps the pages from covering the art and the
    // brand.
    editor.pages().show (0);

    const auto colours = sceneColoursFor (tokens::themeId (tokens::currentTheme()));
    const auto image = faceImage (editor);
    EXPECT_GT (rig.artPaints, 0);
    EXPECT_GT (pixelsNear (image, { 1200, 10, 22, 40 }, colours.ink), 10) << "the brand over the art";
    // The art fills 160 × 50 units and the area tested lies just inside it. Its colour must
    // survive around the letters, which shows that the brand was painted over the art and did not
    // replace it.
    EXPECT_GT (pixelsNear (image, { 1196, 6, 158, 48 }, juce::Colour (0xff123456)), 100);
    // A knob's readout and the preset name keep their own texts.
    EXPECT_GT (pixelsNear (image, { 600, 300, 80, 30 }, colours.text), 10);

    // A name taken on a step and one a host load brings are both told, once each.
    rig.click ("test.unmapped.preset-next");
    // The step is told during the click itself, without a refresh. The load that follows goes past
    // the editor, so its name arrives with the next refresh, and the idle refresh after that adds
    // none.
    ASSERT_EQ (rig.names.size(), 2);
    EXPECT_EQ (rig.names[1], rig.instrument.library.currentName());
    rig.instrument.library.load (1);
    EXPECT_TRUE (editor.refresh());
    EXPECT_FALSE (editor.refresh());
    EXPECT_EQ (rig.names.size(), 3);
    EXPECT_EQ (rig.names[2], rig.instrument.library.currentName());
}

// The painter is checked for presence and not run, so empty values are enough. In the second setup
// the scene is still given, which shows that switching the stage headers off is enough to leave
// the painter out.
TEST (OrchestralRack, BodyTitleAndStageHeadersComeFromTheSetup)
{
    RackSetup setup;
    const auto plain = rackDescription (setup, testScene, {});
    EXPECT_EQ (plain.nativeBody, juce::Rectangle<int> (212, 42, 832, 494));
    EXPECT_EQ (plain.title, "FX rack");
    EXPECT_TRUE ((bool) plain.preview);

    setup.body = { 177, 50, 746, 524 };
    setup.title = "Space";
    setup.stageHeaders = false;
    const auto own = rackDescription (setup, testScene, {});
    EXPECT_EQ (own.nativeBody, juce::Rectangle<int> (177, 50, 746, 524));
    EXPECT_EQ (own.title, "Space");
    EXPECT_FALSE ((bool) own.preview);
}
} // namespace
} // namespace corvane::orchestral
