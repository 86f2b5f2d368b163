#include "plugin/editor/EditorMenus.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace
{
/** The one desktop window other than the owner that shows, once the menu has opened. */
juce::Component* openedMenu (const juce::Component& owner)
{
    juce::Component* found = nullptr;
    const bool opened = corvane::testing::runMessagesUntil (
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* window = desktop.getComponent (i); window != &owner && window->isShowing())
                    found = window;
            return found != nullptr;
        });
    return opened ? found : nullptr;
}

TEST (EditorMenus, AMenuOpensAtTheAreaItIsGivenAndAnswersZeroWhenDismissed)
{
    juce::Component owner;
    owner.setBounds (100, 100, 500, 300);
    owner.addToDesktop (0);
    owner.setVisible (true);
    struct Case
    {
        bool atArea;
        int left;
    };
    for (const auto& c : { Case { false, 100 }, Case { true, 420 } })
    {
        SCOPED_TRACE (c.atArea);
        juce::PopupMenu menu;
        menu.addItem (1, "One");
        int answered = -1;
        MenuWithAnswer shown { menu, [&answered] (int id) { answered = id; } };
        const auto area = owner.localAreaToGlobal (juce::Rectangle<int> (320, 40, 90, 24));
        if (c.atArea)
            showMenuAsync (std::move (shown), owner, area);
        else
            showMenuAsync (std::move (shown), owner);
        auto* window = openedMenu (owner);
        ASSERT_NE (window, nullptr);
        // The menu lines up with the left edge of what it was shown at, a frame's width aside.
        EXPECT_NEAR (window->getScreenX(), c.left, 12);
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (corvane::testing::runMessagesUntil ([&answered] { return answered == 0; }));
    }
}
} // namespace
} // namespace corvane::plugin
