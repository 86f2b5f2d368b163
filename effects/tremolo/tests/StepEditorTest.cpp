/*
 * Tests drive the step editor, the step operations and two menus against a real Processor, and
 * judge them by parameter values and by the gestures a host would see. Fixture wires the editor
 * through connectStepEditor, so mouse events travel the whole path to the parameters; GestureLog
 * listens at the far end. Parameter ids count patterns and steps from 1 while the code counts from
 * 0, so step 1 of pattern 0 is p1s02.
 */
#include "effects/tremolo/steps/StepEditor.h"
#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloProcessor.h"
#include "effects/tremolo/steps/StepOperations.h"
#include "effects/tremolo/tests/TremoloTestValues.h"
#include "plugin/editor/BypassMenu.h"
#include "plugin/editor/ChoiceMenus.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::tremolo
{
namespace
{
/** Every gesture and value change of the step parameters, as a host would record them. */
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    // Listens to every parameter of the processor, so a gesture on an unexpected one shows up in
    // the lists too. Create it after any setup whose changes should stay out of the log.
    explicit GestureLog (Processor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~GestureLog() override
    {
        // The processor must outlive the log, which is why the tests declare it first.
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    juce::String idOf (int index) const
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index])->paramID;
    }
    void parameterValueChanged (int index, float) override { changed.add (idOf (index)); }
    void parameterGestureChanged (int index, bool starting) override
    {
        (starting ? begun : ended).add (idOf (index));
    }

    Processor& processor;
    // Ids in order of arrival, with repeats kept: a gesture begun twice appears twice.
    juce::StringArray begun, ended, changed;
};

using testvalues::plainValue;
using testvalues::setPlain;

/** The step editor at the well's size, connected as the editor connects it. */
struct Fixture
{
    // The order of these members matters: gestures refers to the processor's state and the
    // editor's callbacks refer to gestures, so destruction in reverse order takes down each user
    // before what it uses.
    Processor processor;
    StepGestures gestures { processor.parameterState() };
    StepEditor editor;
    int repaints = 0;

    Fixture()
    {
        // Sixteen steps of 76.3 cover 1220.8 of the 1272 width; the strip to their right belongs
        // to no step.
        editor.setBounds (0, 0, 1272, 238);
        connectStepEditor (editor, gestures, processor.parameterState(), [this] { ++repaints; });
    }

    static juce::Point<float> atStep (int step, float y = 123.0f)
    {
        // The middle of the step, away from its borders: step 1 gives x 114.45. The default y 123
        // stands for the value 0.5.
        return { ((float) step + 0.5f) * StepEditor::stepPitch, y };
    }
};

TEST (TremoloStepEditor, APressSetsTheStepFromItsHeight)
{
    // Heights 5 and 237 are inside the component but beyond the value range, so they show the
    // clamping; 100 gives 0.6117 and shows the rounding to hundredths.
    const std::pair<float, float> cases[] = { { 20.0f, 1.0f },  { 5.0f, 1.0f },   { 226.0f, 0.0f },
                                              { 237.0f, 0.0f }, { 123.0f, 0.5f }, { 71.5f, 0.75f },
                                              { 100.0f, 0.61f } };
    for (const auto& [y, expected] : cases)
    {
        // A new fixture for each height, so that no value or repaint count carries over.
        Fixture f;
        corvane::testing::click (f.editor, Fixture::atStep (0, y));
        EXPECT_NEAR (plainValue (f.processor, "p1s01"), expected, 1e-6f) << "y " << y;
        // Needed for y 123, where the expected 0.5 equals the step's default and the value alone
        // would not prove an edit.
        EXPECT_GT (f.repaints, 0);
    }
}

TEST (TremoloStepEditor, ADragBeginsEachTouchedGestureOnceAndEndsExactlyThose)
{
    Fixture f;
    GestureLog log (f.processor);
    const auto down = Fixture::atStep (1, 60.0f);
    corvane::testing::mouseDown (f.editor, down);
    // The drag goes out to step 4 and back to step 1, entering some steps twice; a second visit
    // must set the value again without beginning another gesture.
    for (const int step : { 2, 3, 4, 3, 2, 1 })
        corvane::testing::mouseDrag (f.editor, down, Fixture::atStep (step, 180.0f));
    corvane::testing::mouseUp (f.editor, down, Fixture::atStep (1, 180.0f));

    const juce::StringArray touched { "p1s02", "p1s03", "p1s04", "p1s05" };
    EXPECT_EQ (log.begun, touched);
    auto ended = log.ended;
    // Only the set of ended gestures matters here, not their order, whereas begun must follow the
    // order of touching.
    ended.sort (false);
    EXPECT_EQ (ended, touched);
    // The press at y 60 first set 0.81; returning to the step at y 180 must replace that with
    // 0.22.
    EXPECT_NEAR (plainValue (f.processor, "p1s02"), StepEditor::valueAt (180.0f), 1e-6f);
    EXPECT_EQ (plainValue (f.processor, "p1s06"), 0.5f);
}

TEST (TremoloStepEditor, APatternChangeDuringADragLeavesNoGestureOpen)
{
    Fixture f;
    GestureLog log (f.processor);
    const auto down = Fixture::atStep (1, 60.0f);
    corvane::testing::mouseDown (f.editor, down);
    setPlain (f.processor, ids::pattern, 2.0f); // the third dot, mid-drag
    // The pointer is still on step 1, but that step is now p3s02, so a second gesture begins while
    // the one on p1s02 is open. The release has to end both.
    corvane::testing::mouseDrag (f.editor, down, Fixture::atStep (1, 200.0f));
    corvane::testing::mouseUp (f.editor, down, Fixture::atStep (1, 200.0f));

    EXPECT_EQ (log.begun, juce::StringArray ({ "p1s02", "p3s02" }));
    EXPECT_EQ (log.ended, juce::StringArray ({ "p1s02", "p3s02" }));
    EXPECT_NEAR (plainValue (f.processor, "p3s02"), StepEditor::valueAt (200.0f), 1e-6f);
}

TEST (TremoloStepEditor, ADoubleClickResetsTheStepUnderIt)
{
    Fixture f;
    // Set before the log exists, and away from 0.5 so that the reset has something to change.
    setPlain (f.processor, "p1s02", 0.9f);
    GestureLog log (f.processor);
    // The handler is called directly, without a press before it, so the log holds only the reset's
    // own gesture. x 80 lies just past 76.3, in step 1; the height plays no part.
    f.editor.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                 { 80.0f, 50.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                 &f.editor, &f.editor, juce::Time::getCurrentTime(),
                                                 { 80.0f, 50.0f }, juce::Time::getCurrentTime(), 2, false));
    EXPECT_EQ (plainValue (f.processor, "p1s02"), 0.5f);
    EXPECT_EQ (log.begun, juce::StringArray ({ "p1s02" }));
    EXPECT_EQ (log.ended, juce::StringArray ({ "p1s02" }));
}

TEST (TremoloStepEditor, OnlyThePatternViewTakesTheMouse)
{
    Fixture f;
    for (const auto& [view, active] :
         { std::pair { 0.0f, false }, std::pair { 1.0f, true }, std::pair { 2.0f, false } })
    {
        // Changed on the same editor, since the view is read anew at each hit test and not once
        // when connecting.
        setPlain (f.processor, ids::view, view);
        EXPECT_EQ (f.editor.hitTest (300, 100), active) << view;
    }
    EXPECT_FALSE (f.editor.hitTest (-1, 100));
    EXPECT_FALSE (f.editor.hitTest (300, 238));
}

TEST (TremoloStepOperations, NewValuesFromTheOld)
{
    StepValues ramp {};
    // Each step holds a different value, (i + 1) / 16, so a result reveals which step it came
    // from.
    for (int i = 0; i < stepCount; ++i)
        ramp[(size_t) i] = (float) (i + 1) / 16.0f;
    // The signature requires a generator, but none of the cases below draws from it.
    juce::Random random (1);
    struct Case
    {
        int operation;
        int step;
        float expected;
    };
    // The shifts are checked at the ends, where they wrap: shifted left, step 15 takes step 0's
    // 1/16. Step 15 of the repeated half takes step 7's 8/16, and inverting step 3 gives 1 - 4/16.
    // Id 42 is no operation and leaves step 6 at 7/16.
    const Case cases[] = {
        { shiftLeft, 0, 2.0f / 16.0f },
        { shiftLeft, 15, 1.0f / 16.0f },
        { shiftRight, 0, 16.0f / 16.0f },
        { shiftRight, 1, 1.0f / 16.0f },
        { reverseSteps, 0, 1.0f },
        { reverseSteps, 15, 1.0f / 16.0f },
        { repeatFirstHalf, 8, 1.0f / 16.0f },
        { repeatFirstHalf, 15, 0.5f },
        { invertSteps, 3, 0.75f },
        { rampUp, 0, 0.1f },
        { rampUp, 15, 1.0f },
        { rampDown, 0, 1.0f },
        { rampDown, 15, 0.1f },
        { alternate, 4, 0.5f },
        { alternate, 5, 0.25f },
        { clearSteps, 9, 0.5f },
        { 42, 6, 7.0f / 16.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (operatedSteps (c.operation, ramp, random)[(size_t) c.step], c.expected, 1e-6f)
            << "operation " << c.operation << ", step " << c.step + 1;
}

TEST (TremoloStepOperations, WrittenStepsAreClampedAndOnlyChangedOnesGetAGesture)
{
    Processor processor;
    GestureLog log (processor);
    // Every target equals the current value, so writeSteps skips all sixteen steps.
    runStepOperation (processor.parameterState(), clearSteps); // all at 0.5 already
    EXPECT_TRUE (log.begun.isEmpty());

    // Humanize on the third pattern's silent steps: raised by at most 0.08, never below 0.
    setPlain (processor, ids::pattern, 2.0f);
    // Starting from silence makes the clamp visible: a negative draw is cut to 0, leaves the step
    // unchanged and so opens no gesture.
    for (int k = 0; k < stepCount; ++k)
        setPlain (processor, stepId (2, k), 0.0f);
    runStepOperation (processor.parameterState(), humanize);
    for (int k = 0; k < stepCount; ++k)
    {
        const float value = plainValue (processor, stepId (2, k));
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 0.08f + 1e-6f);
        // The first pattern must keep its defaults while the third is edited.
        EXPECT_EQ (plainValue (processor, stepId (0, k)), 0.5f);
    }
    // Which steps move depends on the random draws, so only the pattern in the ids can be checked,
    // not the list itself.
    for (const auto& id : log.begun)
        EXPECT_TRUE (id.startsWith ("p3s")) << id;

    // Both values lie outside the range. The fourteen steps not named are 0 in the array and are
    // written as such.
    writeSteps (processor.parameterState(), 2, StepValues { 1.7f, -0.4f });
    EXPECT_EQ (plainValue (processor, "p3s01"), 1.0f);
    EXPECT_EQ (plainValue (processor, "p3s02"), 0.0f);
}

TEST (TremoloStepOperations, TheMenuListsTheNineOperations)
{
    const auto menu = stepOperationsMenu();
    juce::StringArray texts;
    // Separators are skipped, leaving the items whose ids are the operations' numbers. clearSteps
    // and humanize are not among them.
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        if (!item.getItem().isSeparator)
            texts.add (juce::String (item.getItem().itemID) + " " + item.getItem().text);
    EXPECT_EQ (texts,
               juce::StringArray ({ "1 Shift left", "2 Shift right", "3 Reverse", "4 Repeat first half",
                                    "5 Invert", "6 Ramp up", "7 Ramp down", "8 Alternate", "9 Randomise" }));
}
/** The items of a menu as "id text", a tick as "*" in front. */
juce::StringArray itemsOf (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        items.add ((item.getItem().isTicked ? "*" : "") + juce::String (item.getItem().itemID) + " " +
                   item.getItem().text);
    return items;
}

TEST (TremoloMenus, MoreControlsShowsAndTogglesBypass)
{
    Processor processor;
    GestureLog log (processor);
    juce::Component editor;
    // A bypass that is on comes first and must carry the tick. The second round ends with bypass
    // on again, which the last check of this test relies on.
    for (const auto& [before, shown] : { std::pair { 1.0f, "*10 Bypass" }, std::pair { 0.0f, "10 Bypass" } })
    {
        setPlain (processor, ids::bypass, before);
        auto menu = plugin::moreControlsMenu (editor, processor);
        EXPECT_EQ (itemsOf (menu.menu), juce::StringArray (shown));
        // A popup menu reports 0 when it closes without a choice, so this answer must change
        // nothing.
        menu.answer (0); // dismissed
        EXPECT_EQ (plainValue (processor, ids::bypass), before);
        menu.answer (plugin::bypassItem);
        EXPECT_EQ (plainValue (processor, ids::bypass), 1.0f - before);
    }
    // One gesture for each of the two toggles, and none for the dismissals.
    EXPECT_EQ (log.begun, juce::StringArray ({ "bypass", "bypass" }));
    EXPECT_EQ (log.ended, juce::StringArray ({ "bypass", "bypass" }));

    auto closed = std::make_unique<juce::Component>();
    auto menu = plugin::moreControlsMenu (*closed, processor);
    // The component goes away while its menu is still unanswered. Bypass is on at this point, so a
    // toggle that ran anyway would turn it off and fail the check.
    closed.reset();
    menu.answer (plugin::bypassItem); // the editor is gone: nothing happens
    EXPECT_EQ (plainValue (processor, ids::bypass), 1.0f);
}

TEST (TremoloMenus, TheDivisionMenuTicksTheCurrentChoice)
{
    Processor processor;
    juce::Component editor;
    setPlain (processor, ids::division, 3.0f);
    // Starts at a value that is no menu id, so a callback that never ran is noticed.
    int answered = -1;
    auto menu = plugin::choiceMenu (editor, processor.parameterState(), ids::division, divisionNames(),
                                    [&] (int item) { answered = item; });
    // Item ids are the choice's index plus one, which keeps 0 free for a dismissed menu: index 3
    // is ticked as item 4.
    EXPECT_EQ (itemsOf (menu.menu), juce::StringArray ({ "1 1/16", "2 1/8", "3 1/4", "*4 1/2", "5 1/1" }));
    menu.answer (1);
    // The callback receives the item id as answered, not the index of the choice.
    EXPECT_EQ (answered, 1);
}
} // namespace
} // namespace corvane::tremolo
