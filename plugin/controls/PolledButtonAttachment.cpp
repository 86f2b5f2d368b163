/*
 * Carries values both ways between a button and a parameter: polled values arrive in
 * applyFromParameter, clicks in buttonClicked. The updating flag, up while the first runs, keeps
 * the second from echoing a parameter value back.
 */
#include "plugin/controls/PolledButtonAttachment.h"

namespace corvane::kit
{
PolledButtonAttachment::PolledButtonAttachment (juce::Button& buttonToDrive,
                                                juce::AudioProcessorValueTreeState& tree,
                                                const juce::String& parameterId)
    : button (buttonToDrive)
{
    auto& parameter = *tree.getParameter (parameterId);
    attachment.emplace (
        parameter, [this] (float value) { applyFromParameter (value); }, tree.undoManager);
    applyFromParameter (parameter.convertFrom0to1 (parameter.getValue()));
    button.addListener (this);
}

PolledButtonAttachment::~PolledButtonAttachment()
{
    // The listener goes first, because buttonClicked dereferences the attachment.
    button.removeListener (this);
    attachment.reset();
}

std::unique_ptr<PolledButtonAttachment>
PolledButtonAttachment::attach (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                juce::Button& button)
{
    if (tree.getParameter (parameterId) == nullptr)
        return nullptr;
    return std::make_unique<PolledButtonAttachment> (button, tree, parameterId);
}

void PolledButtonAttachment::applyFromParameter (float value)
{
    // Putting back the earlier value instead of false keeps the guard up when one update runs
    // inside another.
    const auto previous = updating;
    updating = true;
    // 0.5 counts as on, 0.49 as off. The synchronous notification makes buttonClicked run while
    // updating is still true.
    button.setToggleState (value >= 0.5f, juce::sendNotificationSync);
    updating = previous;
}

void PolledButtonAttachment::buttonClicked (juce::Button*)
{
    if (updating)
        return;
    attachment->setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
} // namespace corvane::kit
