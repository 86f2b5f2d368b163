/*
 * Checks the menus built from a parameter's choices: the texts they list, the item they tick and
 * the id that reaches the answer callback. The fixture supplies a product with its parameter tree,
 * a bare component as the editor and a callback that records the ids it gets.
 */
#include "plugin/editor/ChoiceMenus.h"

#include "plugin/controls/tests/ControlProduct.h"
#include "plugin/tests/MenuLines.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace
{
using testing::menuLines;

class ChoiceMenusTest : public ::testing::Test
{
protected:
    void set (const char* id, float plain)
    {
        auto& parameter = processor.parameter (id);
        // The host-facing setter takes a value from 0 to 1, so the plain one is converted first.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    }

    kit::testing::ControlProduct processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameterState();
    // Held by pointer so that a test can close the editor while a menu made for it lives on.
    std::unique_ptr<juce::Component> editor = std::make_unique<juce::Component>();
    std::vector<int> answers;
    std::function<void (int)> record = [this] (int item) { answers.push_back (item); };
};

TEST_F (ChoiceMenusTest, TheParametersChoicesWithTheCurrentOneTicked)
{
    EXPECT_EQ (choiceTexts (tree, "room"), (juce::StringArray { "Booth", "Room", "Plate", "Hall" }));
    EXPECT_TRUE (choiceTexts (tree, "missing").isEmpty());

    // Values count from 0 and item ids from 1, so value 3 ticks "Hall" as item 4.
    set ("room", 3.0f);
    auto menu = choiceMenu (*editor, tree, "room", choiceTexts (tree, "room"), record);
    EXPECT_EQ (menuLines (menu.menu), (juce::StringArray { "Booth 1", "Room 2", "Plate 3", "[x] Hall 4" }));
    menu.answer (2);
    // A dismissal is passed on to the callback as 0, not swallowed.
    menu.answer (0);
    EXPECT_EQ (answers, (std::vector<int> { 2, 0 }));
}

TEST_F (ChoiceMenusTest, AGivenListTicksTheRoundedValue)
{
    const juce::StringArray steps { "0", "1", "2", "3" };
    const struct
    {
        float value;
        juce::StringArray expected;
    } cases[] = {
        { 2.0f, { "0 1", "1 2", "[x] 2 3", "3 4" } },
        { 2.5f, { "0 1", "1 2", "2 3", "[x] 3 4" } }, // rounds half away from zero
        { 8.0f, { "0 1", "1 2", "2 3", "3 4" } },     // past the list: nothing ticked
    };
    for (const auto& c : cases)
    {
        set ("steps", c.value);
        const auto menu = choiceMenu (*editor, tree, "steps", steps, record);
        EXPECT_EQ (menuLines (menu.menu), c.expected) << c.value;
    }
    // A parameter that does not exist still gives the listed items, with none ticked.
    const auto unknown = choiceMenu (*editor, tree, "missing", { "A", "B" }, record);
    EXPECT_EQ (menuLines (unknown.menu), (juce::StringArray { "A 1", "B 2" }));
}

TEST_F (ChoiceMenusTest, AnAnswerAfterTheEditorClosedDoesNothing)
{
    auto menu = choiceMenu (*editor, tree, "room", choiceTexts (tree, "room"), record);
    editor.reset();
    menu.answer (3);
    EXPECT_TRUE (answers.empty());
}

TEST_F (ChoiceMenusTest, AShownMenuThatIsDismissedAnswersZero)
{
    editor->setBounds (0, 0, 300, 200);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::TextButton anchor ("Room");
    anchor.setBounds (10, 10, 80, 24);
    editor->addAndMakeVisible (anchor);

    choose (*editor, tree, "room", anchor, record);
    const auto until = juce::Time::getMillisecondCounter() + 10000;
    while (answers.empty() && juce::Time::getMillisecondCounter() < until)
    {
        // Repeated on each pass because the menu may not be open yet at the first; the 20 ms of
        // messages let it open, close and answer.
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    EXPECT_EQ (answers, (std::vector<int> { 0 }));
}
} // namespace
} // namespace corvane::plugin
