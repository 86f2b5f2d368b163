#pragma once

#include "plugin/editor/EditorMenus.h"

#include <functional>

namespace corvane::drawing
{
/** Item ids of a face's "More options" menu. */
inline constexpr int resetItem = 1;
inline constexpr int moreBypassItem = 2;

/** "Reset", then "Bypass" ticked while bypassed; the chosen id reaches apply only while the
    editor still exists, so a menu answered after it closed does nothing. Message thread. */
plugin::MenuWithAnswer moreOptionsMenu (juce::Component& editor, bool bypassed,
                                        std::function<void (int)> apply);
} // namespace corvane::drawing
