/*
 * Builds popup menus together with the callback that handles their result. Each answer owns its
 * apply and holds the editor through a SafePointer, which becomes null once the editor is deleted.
 */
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
        // The result is not filtered here, so 0, JUCE's value for a dismissed menu, is passed on
        // too.
        if (safe != nullptr && apply)
            apply (result);
    };
    return made;
}

plugin::MenuWithAnswer answeredMenu (juce::Component& editor, const std::vector<FaceMenuItem>& items,
                                     std::function<void (int)> apply)
{
    plugin::MenuWithAnswer made;
    for (const auto& item : items)
        made.menu.addItem (item.id, item.text, true, item.ticked);
    made.answer = [safe = juce::Component::SafePointer<juce::Component> (&editor),
                   apply = std::move (apply)] (int result)
    {
        // Items need ids above 0, or choosing them would look like a dismissal.
        if (safe != nullptr && result > 0 && apply)
            apply (result);
    };
    return made;
}
} // namespace corvane::drawing
