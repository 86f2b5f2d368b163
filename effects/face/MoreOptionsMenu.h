#pragma once

#include "plugin/editor/EditorMenus.h"

#include <functional>
#include <vector>

namespace corvane::drawing
{
/** Item ids of a face's "More options" menu. */
inline constexpr int resetItem = 1;
inline constexpr int moreBypassItem = 2;

/** "Reset", then "Bypass" ticked while bypassed; the chosen id reaches apply only while the
    editor still exists, so a menu answered after it closed does nothing. Message thread. */
plugin::MenuWithAnswer moreOptionsMenu (juce::Component& editor, bool bypassed,
                                        std::function<void (int)> apply);
/** One item of a face menu. */
struct FaceMenuItem
{
    int id = 0;
    juce::String text;
    bool ticked = false;
};

/** The items, enabled, in order; a chosen id above 0 reaches apply only while the editor still
    exists, and a dismissal does nothing. Message thread. */
plugin::MenuWithAnswer answeredMenu (juce::Component& editor, const std::vector<FaceMenuItem>& items,
                                     std::function<void (int)> apply);
} // namespace corvane::drawing
