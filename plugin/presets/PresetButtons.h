#pragma once

#include "plugin/presets/PresetMenu.h"

#include <functional>

namespace corvane::presets
{
/** Makes the preset action of actionId the control's click handler: the control is enabled and
    focusable, the id becomes its tooltip and the value object of "Save preset" its "saveName"
    property. False, and the control unchanged, for an id without an action. Message thread. */
bool wirePresetControl (juce::Component& control, juce::SettableTooltipClient& tooltip,
                        std::function<void()>& clickHandler, const juce::String& actionId,
                        juce::Component& editor, const PresetControls& controls);

/** wirePresetControl for a button, through its onClick. */
bool wirePresetButton (juce::Button& button, const juce::String& actionId, juce::Component& editor,
                       const PresetControls& controls);
} // namespace corvane::presets
