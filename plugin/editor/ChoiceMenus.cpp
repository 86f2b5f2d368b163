/*
 * Builds and shows menus for picking one value of a parameter. choose fetches the parameter's
 * texts and passes them to chooseFrom, which shows what choiceMenu made; the parameter itself is
 * only read here, and setting it is left to completion.
 */
#include "plugin/editor/ChoiceMenus.h"

#include <cmath>

namespace corvane::plugin
{
MenuWithAnswer choiceMenu (juce::Component& editor, juce::AudioProcessorValueTreeState& tree,
                           const juce::String& parameterId, const juce::StringArray& items,
                           std::function<void (int)> completion)
{
    auto* parameter = tree.getParameter (parameterId);
    // The plain value is rounded because the conversion from 0 to 1 can miss a whole number
    // slightly: 1.9999 becomes 2 and ticks the third item. No index equals -1.
    const auto current =
        parameter != nullptr ? (int) std::lround (parameter->convertFrom0to1 (parameter->getValue())) : -1;
    MenuWithAnswer made;
    // Ids start at 1 because a pop-up menu reports 0 when it is dismissed.
    for (int i = 0; i < items.size(); ++i)
        made.menu.addItem (i + 1, items[i], true, i == current);
    made.answer = [editorRef = juce::Component::SafePointer<juce::Component> (&editor),
                   completion = std::move (completion)] (int itemId)
    {
        if (editorRef != nullptr && completion)
            completion (itemId);
    };
    return made;
}

void chooseFrom (juce::Component& editor, juce::AudioProcessorValueTreeState& tree,
                 const juce::String& parameterId, const juce::StringArray& items, juce::Component& anchor,
                 std::function<void (int)> completion)
{
    showMenuAsync (choiceMenu (editor, tree, parameterId, items, std::move (completion)), anchor);
}

juce::StringArray choiceTexts (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    if (auto* parameter = tree.getParameter (parameterId))
        return parameter->getAllValueStrings();
    return {};
}

void choose (juce::Component& editor, juce::AudioProcessorValueTreeState& tree,
             const juce::String& parameterId, juce::Component& anchor, std::function<void (int)> completion)
{
    chooseFrom (editor, tree, parameterId, choiceTexts (tree, parameterId), anchor, std::move (completion));
}
} // namespace corvane::plugin
