/*
 * Keeps a component's font choice in its JUCE property set, where painting code can read it back
 * without the component needing a class of its own. Unusable stored values give way to the
 * caller's fallback.
 */
#include "design/kit/ComponentFont.h"

namespace corvane::kit
{
namespace
{
const juce::Identifier fontNameProperty ("kit.font-name");
const juce::Identifier fontSizeProperty ("kit.font-size");
const juce::Identifier fontRoleProperty ("kit.font-role");
} // namespace

void setComponentFont (juce::Component& component, std::string_view name, float size)
{
    auto& properties = component.getProperties();
    properties.set (fontNameProperty, juce::String (name.data(), name.size()));
    // Removing the property stops an earlier size from outliving a call that gives none.
    if (size > 0.0f)
        properties.set (fontSizeProperty, size);
    else
        properties.remove (fontSizeProperty);
    component.repaint();
}

FontRole fontRoleFor (const juce::Component& component, FontRole fallback)
{
    const int value =
        component.getProperties().getWithDefault (fontRoleProperty, static_cast<int> (fallback));
    // The unsigned cast covers both ends of the range: -1 turns into a huge number and yields the
    // fallback.
    return (unsigned) value <= 6u ? static_cast<FontRole> (value) : fallback;
}

float fontSizeFor (const juce::Component& component, float fallback)
{
    const float value = component.getProperties().getWithDefault (fontSizeProperty, fallback);
    return value > 0.0f ? value : fallback;
}

juce::String fontNameFor (const juce::Component& component)
{
    return component.getProperties()[fontNameProperty].toString();
}
} // namespace corvane::kit
