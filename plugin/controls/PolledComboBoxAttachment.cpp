/*
 * Translates between a box's item index and a parameter's value, with the items evenly spaced on
 * the normalised 0 to 1 scale. Polled values select an item and user selections become gestures;
 * ignoreCallbacks keeps the first from setting off the second.
 */
#include "plugin/controls/PolledComboBoxAttachment.h"

#include <cmath>

namespace corvane::kit
{
PolledComboBoxAttachment::PolledComboBoxAttachment (juce::AudioProcessorValueTreeState& tree,
                                                    const juce::String& parameterId,
                                                    juce::ComboBox& boxToDrive)
    : parameter (*tree.getParameter (parameterId))
    , box (boxToDrive)
{
    attachment.emplace (
        parameter, [this] (float value) { applyFromParameter (value); }, tree.undoManager);
    // The box must already hold its items here, or the initial value has nothing to select.
    applyFromParameter (parameter.convertFrom0to1 (parameter.getValue()));
    box.addListener (this);
}

PolledComboBoxAttachment::~PolledComboBoxAttachment()
{
    box.removeListener (this);
    attachment.reset();
}

std::unique_ptr<PolledComboBoxAttachment>
PolledComboBoxAttachment::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                  juce::ComboBox& box)
{
    if (tree.getParameter (parameterId) == nullptr)
        return nullptr;
    return std::make_unique<PolledComboBoxAttachment> (tree, parameterId, box);
}

void PolledComboBoxAttachment::applyFromParameter (float value)
{
    // With 5 items, a normalised 0.5 gives 0.5 × 4 = 2, the third item. Rounding absorbs float
    // error that truncation would turn into the item below.
    const auto index = (int) std::lround (parameter.convertTo0to1 (value) * (float) (box.getNumItems() - 1));
    const auto previous = ignoreCallbacks;
    ignoreCallbacks = true;
    // An asynchronous notification would arrive after the flag has dropped and be taken for a user
    // choice.
    box.setSelectedItemIndex (index, juce::sendNotificationSync);
    ignoreCallbacks = previous;
}

void PolledComboBoxAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;
    const auto items = box.getNumItems();
    const auto selected = box.getSelectedItemIndex();
    if (selected < 0)
        return; // cleared, not chosen
    // Index 2 of 5 items gives 2 / 4 = 0.5; a single item would divide by zero, so it maps to 0.
    const auto normalised = items >= 2 ? (float) selected / (float) (items - 1) : 0.0f;
    attachment->setValueAsCompleteGesture (parameter.convertFrom0to1 (normalised));
}
} // namespace corvane::kit
