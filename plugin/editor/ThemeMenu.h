#pragma once

#include "design/tokens/TokenTable.h"
#include "plugin/editor/EditorMenus.h"

namespace corvane::plugin
{
/** "Dark", "Dorvik" and "Dorvik Dark" (items 1 to 3, none ticked); an answer applies that theme
    to the editor while it is open, a dismissal does nothing. */
MenuWithAnswer themeMenu (juce::Component& editor);

/** Shows the theme menu at the target. Message thread. */
void addThemeMenu (juce::Component& target, juce::Component& editor);

/** Stores the theme in the shared appearance file (left untouched when it holds it already, other
    keys kept), makes it the module's theme, drops the shadow images drawn in the old one and
    re-themes the editor; nothing once the editor is gone. Message thread. */
void applyAppearanceTheme (juce::Component::SafePointer<juce::Component> editor, tokens::Theme theme);
} // namespace corvane::plugin
