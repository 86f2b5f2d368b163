#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::plugin::testing
{
/** A menu as lines: "# header", "---", "text id" for an item, with "[x] " before a ticked one and
    " (off)" after a disabled one. */
inline juce::StringArray menuLines (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.add ("# " + item.text);
        else if (item.isSeparator)
            lines.add ("---");
        else
            lines.add ((item.isTicked ? "[x] " : "") + item.text + " " + juce::String (item.itemID) +
                       (item.isEnabled ? "" : " (off)"));
    }
    return lines;
}
} // namespace corvane::plugin::testing
