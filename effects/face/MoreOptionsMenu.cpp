#include "effects/face/MoreOptionsMenu.h"

namespace corvane::drawing
{
plugin::MenuWithAnswer moreOptionsMenu (juce::Component& editor, bool bypassed,
                                        std::function<void (int)> apply)
{
    plugin::MenuWithAnswer made;
    made.menu.addItem (resetItem, "Reset");
    made.menu.addItem (moreBypassItem, "Bypass", true, bypassed);
    made.answer = [safe = juce::Component::SafePointer<juce::Component> (&editor),
                   apply = std::move (apply)] (int result)
    {
        if (safe != nullptr && apply)
            apply (result);
    };
    return made;
}
} // namespace corvane::drawing
