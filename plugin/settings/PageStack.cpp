/*
 * Switches an editor between its face and full-area pages, keeping one `current` id. Leaving the
 * face records and hides the visible covered components, and returning to it shows those again.
 */
#include "plugin/settings/PageStack.h"

namespace corvane::plugin
{
PageStack::~PageStack()
{
    for (auto& [id, entry] : pages)
        if (entry.page != nullptr)
            host.removeChildComponent (entry.page.get());
}

juce::Component* PageStack::find (int id) const
{
    const auto found = pages.find (id);
    return found == pages.end() ? nullptr : found->second.page.get();
}

void PageStack::hideCovered()
{
    // Called by `show` only when leaving the face. Between two pages the covered components are
    // already invisible, so a second run would empty `hidden` and nothing would come back.
    hidden.clear();
    for (auto& component : covered)
        if (component != nullptr && component->isVisible())
        {
            hidden.push_back (component);
            component->setVisible (false);
        }
}

void PageStack::setCoveredComponents (std::vector<juce::Component*> components)
{
    covered.clear();
    hidden.clear();
    for (auto* component : components)
        covered.emplace_back (component);
    if (current != 0)
    {
        hideCovered();
        if (auto* page = find (current))
            page->toFront (false);
    }
}

void PageStack::show (int id)
{
    if (id == current)
        return;
    if (id != 0)
    {
        const auto found = pages.find (id);
        if (found == pages.end())
            return;
        auto& entry = found->second;
        // A factory that returns null is asked again next time. The return below comes before
        // anything is hidden, so the present page stays.
        if (entry.page == nullptr && entry.factory)
            entry.page = entry.factory();
        if (entry.page == nullptr)
            return;
        if (current != 0)
        {
            if (auto* shown = find (current))
                shown->setVisible (false);
        }
        else
            hideCovered();
        auto* page = entry.page.get();
        if (page->getParentComponent() != &host)
            host.addChildComponent (page);
        page->setBounds (pageBounds);
        page->setVisible (true);
        page->toFront (false);
    }
    else
    {
        if (auto* shown = find (current))
            shown->setVisible (false);
        for (auto& component : hidden)
            if (component != nullptr)
                component->setVisible (true);
        hidden.clear();
    }
    // Updated before the callback, so `pageChanged` already sees the new id in `current`.
    current = id;
    host.repaint();
    if (pageChanged)
        pageChanged (id);
}
} // namespace corvane::plugin
