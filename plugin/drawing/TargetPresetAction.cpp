/*
 * Hands the target and its action member to the shared preset wiring, whose result tells whether
 * the name was served.
 */
#include "plugin/drawing/Target.h"
#include "plugin/presets/PresetButtons.h"

namespace corvane::drawing
{
bool Target::bindPresetAction (const juce::String& actionName, juce::Component& owner,
                               const presets::PresetControls& controls)
{
    return presets::wirePresetControl (*this, *this, action, actionName, owner, controls);
}
} // namespace corvane::drawing
