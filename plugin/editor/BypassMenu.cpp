/*
 * Builds the menu with the bypass item and, when it is chosen, flips the processor's bypass
 * parameter through the host.
 */
#include "plugin/editor/BypassMenu.h"

namespace corvane::plugin
{
namespace
{
bool isBypassed (juce::AudioProcessor& processor)
{
    const auto* bypass = processor.getBypassParameter();
    return bypass != nullptr && bypass->getValue() > 0.5f;
}
} // namespace

void setBypass (const juce::Component::SafePointer<juce::Component>& editor, juce::AudioProcessor& processor,
                int result)
{
    auto* bypass = processor.getBypassParameter();
    if (editor == nullptr || result != bypassItem || bypass == nullptr)
        return;
    // Read when the answer arrives, not when the menu was built, so a change made by the host
    // while the menu was open is toggled from its present value.
    const bool bypassed = isBypassed (processor);
    bypass->beginChangeGesture();
    bypass->setValueNotifyingHost (bypassed ? 0.0f : 1.0f);
    bypass->endChangeGesture();
    editor->repaint();
}

MenuWithAnswer moreControlsMenu (juce::Component& editor, juce::AudioProcessor& processor)
{
    MenuWithAnswer made;
    made.menu.addItem (bypassItem, "Bypass", true, isBypassed (processor));
    made.answer = [safe = juce::Component::SafePointer<juce::Component> (&editor), &processor] (int result)
    { setBypass (safe, processor, result); };
    return made;
}
} // namespace corvane::plugin
