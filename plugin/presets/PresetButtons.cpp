/*
 * Looks up the action for an id and installs it as a control's click handler. The lookup comes
 * before the control is touched, which is why an unknown id leaves it as it was.
 */
#include "plugin/presets/PresetButtons.h"

namespace corvane::presets
{
bool wirePresetControl (juce::Component& control, juce::SettableTooltipClient& tooltip,
                        std::function<void()>& clickHandler, const juce::String& actionId,
                        juce::Component& editor, const PresetControls& controls)
{
    juce::var valueSlot;
    auto action = presetAction (actionId, control, editor, controls, &valueSlot);
    if (!action)
        return false;
    if (!valueSlot.isVoid())
        control.getProperties().set ("saveName", valueSlot);
    control.setEnabled (true);
    control.setWantsKeyboardFocus (true);
    tooltip.setTooltip (actionId);
    clickHandler = std::move (action);
    return true;
}

bool wirePresetButton (juce::Button& button, const juce::String& actionId, juce::Component& editor,
                       const PresetControls& controls)
{
    // The button is passed twice because juce::Button is both a Component and a
    // SettableTooltipClient.
    return wirePresetControl (button, button, button.onClick, actionId, editor, controls);
}
} // namespace corvane::presets
