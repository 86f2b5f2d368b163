#include "plugin/editor/EditorMenus.h"

namespace corvane::plugin
{
void showMenuAsync (MenuWithAnswer menu, juce::Component& target)
{
    menu.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                             [answer = std::move (menu.answer)] (int itemId)
                             {
                                 if (answer)
                                     answer (itemId);
                             });
}
} // namespace corvane::plugin
