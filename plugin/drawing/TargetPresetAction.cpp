#include "plugin/drawing/Target.h"
#include "plugin/presets/PresetMenu.h"

namespace corvane::drawing
{
bool Target::bindPresetAction (const juce::String& actionName, juce::Component& owner,
                               const presets::PresetControls& controls)
{
    auto function = presets::presetAction (actionName, *this, owner, controls);
    if (!function)
        return false;
    setEnabled (true);
    setWantsKeyboardFocus (true);
    setTooltip (actionName);
    action = std::move (function);
    return true;
}
} // namespace corvane::drawing
