/*
 * Tests what the "More options" menu does and how it is built. The first test sends menu answers
 * straight to the processor and reads the parameters back; the second builds the menu for an
 * editor and looks at its items and at the way an answer reaches the callback.
 */
#include "effects/face/MoreOptionsMenu.h"
#include "effects/filter/FilterProcessor.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

namespace corvane::filter
{
namespace
{
using testing::plainValue;
using testing::setPlain;

TEST (FilterMenu, ResetRestoresTheFirstPresetMainRoutingAndNoBypass)
{
    Processor processor;
    auto presets = processor.buildPresets();
    // Values are plain, not normalised, and each differs from what the reset should bring back, so
    // every check below sees a real change.
    const std::pair<const char*, float> moved[] = {
        { "cutoff", 500.0f }, { "type", 3.0f }, { "depth", 40.0f }, { "routing", 1.0f }, { "bypass", 1.0f },
    };
    for (const auto& [id, value] : moved)
        setPlain (processor, id, value);
    processor.applyMenuChoice (*presets.library, drawing::resetItem);
    // The cutoff passes through a skewed 0 to 1 scale and may come back slightly rounded, hence
    // the tolerance.
    EXPECT_NEAR (plainValue (processor, "cutoff"), 2400.0f, 0.01f);
    EXPECT_EQ (plainValue (processor, "type"), 0.0f);
    EXPECT_EQ (plainValue (processor, "depth"), 0.0f);
    EXPECT_EQ (plainValue (processor, "routing"), 0.0f);
    // The factory presets hold no bypass value, so the reset has to clear the bypass besides
    // loading the first preset.
    EXPECT_EQ (plainValue (processor, "bypass"), 0.0f);

    processor.applyMenuChoice (*presets.library, drawing::moreBypassItem);
    EXPECT_EQ (plainValue (processor, "bypass"), 1.0f);
    // The same item switches the bypass on and off, so a second choice has to undo the first.
    processor.applyMenuChoice (*presets.library, drawing::moreBypassItem);
    EXPECT_EQ (plainValue (processor, "bypass"), 0.0f);
    processor.applyMenuChoice (*presets.library, 7);
    EXPECT_EQ (plainValue (processor, "bypass"), 0.0f);
}

TEST (FilterMenu, MoreOptionsTicksBypassAndIgnoresAnAnswerAfterTheEditorClosed)
{
    for (const bool bypassed : { false, true })
    {
        juce::Component editor;
        std::vector<int> answers;
        auto menu = drawing::moreOptionsMenu (editor, bypassed,
                                              [&answers] (int result) { answers.push_back (result); });
        std::vector<std::pair<juce::String, bool>> items;
        for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
            items.emplace_back (it.getItem().text, it.getItem().isTicked);
        const std::vector<std::pair<juce::String, bool>> expected { { "Reset", false },
                                                                    { "Bypass", bypassed } };
        EXPECT_EQ (items, expected);
        menu.answer (drawing::moreBypassItem);
        EXPECT_EQ (answers, std::vector<int> { drawing::moreBypassItem });
    }
    // The answers and the menu are declared outside the inner block because both must outlive the
    // editor. The callback holds a reference to answers, and the menu is answered after the editor
    // is gone, when nothing may reach the callback.
    std::vector<int> answers;
    plugin::MenuWithAnswer menu;
    {
        juce::Component editor;
        menu =
            drawing::moreOptionsMenu (editor, false, [&answers] (int result) { answers.push_back (result); });
    }
    menu.answer (drawing::resetItem);
    EXPECT_TRUE (answers.empty());
}
} // namespace
} // namespace corvane::filter
