#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::plugin
{
/** A pop-up menu and what its answer does with the item id (0 when dismissed). Editors build
    these and show them; tests answer them directly. */
struct MenuWithAnswer
{
    juce::PopupMenu menu;
    std::function<void (int)> answer;
};

/** An answer that acts on its owner only while the owner exists and an item was chosen. */
template <typename Owner>
std::function<void (int)> answerWhileAlive (Owner& owner, std::function<void (Owner&, int)> act)
{
    return [safe = juce::Component::SafePointer<Owner> (&owner), act = std::move (act)] (int result)
    {
        if (safe != nullptr && result > 0)
            act (*safe, result);
    };
}

/** Shows the menu asynchronously at the target, in the given look or else the target's, and returns
    at once; the answer runs on the message thread when the menu closes. Message thread. */
void showMenuAsync (MenuWithAnswer menu, juce::Component& target, juce::LookAndFeel* look = nullptr);

/** The same, placed at an area on the screen that the target draws (a painted button) rather
    than at the whole target. */
void showMenuAsync (MenuWithAnswer menu, juce::Component& target, juce::Rectangle<int> screenArea,
                    juce::LookAndFeel* look = nullptr);
} // namespace corvane::plugin
