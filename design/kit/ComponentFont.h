#pragma once

#include "design/kit/FontRole.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace corvane::kit
{
/** Gives one component its own font: "kit.font-name" is the role name, "kit.font-size" the
    height when size > 0 (otherwise the property goes). Repaints the component. Message thread. */
void setComponentFont (juce::Component& component, std::string_view name, float size);

/** "kit.font-role" as a role, or fallback when absent or outside 0 to 6. */
FontRole fontRoleFor (const juce::Component& component, FontRole fallback);

/** "kit.font-size", or fallback when absent or not above 0. */
float fontSizeFor (const juce::Component& component, float fallback);

/** "kit.font-name", empty when absent. */
juce::String fontNameFor (const juce::Component& component);
} // namespace corvane::kit
