#include "plugin/editor/EditorMenus.h"

namespace corvane::plugin
{
void showMenuAsync (MenuWithAnswer menu, juce::Component& target, juce::LookAndFeel* look)
{
    // Drawn in the look of the control that opened it unless told; the menu only keeps a weak
    // reference.
    menu.menu.setLookAndFeel (look != nullptr ? look : &target.getLookAndFeel());
    menu.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                             [answer = std::move (menu.answer)] (int itemId)
                             {
                                 if (answer)
                                     answer (itemId);
                             });
}
} // namespace corvane::plugin
