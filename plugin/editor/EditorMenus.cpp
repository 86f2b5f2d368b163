#include "plugin/editor/EditorMenus.h"

namespace corvane::plugin
{
namespace
{
void showAt (MenuWithAnswer menu, juce::Component& target, const juce::PopupMenu::Options& options,
             juce::LookAndFeel* look)
{
    // Drawn in the look of the control that opened it unless told; the menu only keeps a weak
    // reference.
    menu.menu.setLookAndFeel (look != nullptr ? look : &target.getLookAndFeel());
    menu.menu.showMenuAsync (options,
                             [answer = std::move (menu.answer)] (int itemId)
                             {
                                 if (answer)
                                     answer (itemId);
                             });
}
} // namespace

void showMenuAsync (MenuWithAnswer menu, juce::Component& target, juce::LookAndFeel* look)
{
    showAt (std::move (menu), target, juce::PopupMenu::Options().withTargetComponent (&target), look);
}

void showMenuAsync (MenuWithAnswer menu, juce::Component& target, juce::Rectangle<int> screenArea,
                    juce::LookAndFeel* look)
{
    showAt (std::move (menu), target,
            juce::PopupMenu::Options().withTargetComponent (&target).withTargetScreenArea (screenArea), look);
}

} // namespace corvane::plugin
