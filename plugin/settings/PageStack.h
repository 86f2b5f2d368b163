#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace corvane::plugin
{
/** Full-area pages of an editor (the settings page, an effect rack) shown over its face. Pages
    are created by their factories on first show and live as long as the stack. Id 0 is the face
    itself. Message thread. */
class PageStack
{
public:
    struct Entry
    {
        std::function<std::unique_ptr<juce::Component>()> factory;
        std::unique_ptr<juce::Component> page;
    };

    explicit PageStack (juce::Component& hostComponent)
        : host (hostComponent)
    {
    }

    ~PageStack();

    /** Shows a page, or the face for 0; nothing for the current or an unregistered id. */
    void show (int id);

    /** The created page of the id, or null. */
    juce::Component* find (int id) const;

    /** Hides every visible covered component and remembers exactly those. */
    void hideCovered();

    /** Replaces what a page covers; while a page is shown, hides it at once. */
    void setCoveredComponents (std::vector<juce::Component*> components);

    juce::Component& host;
    juce::Rectangle<int> pageBounds;
    std::map<int, Entry> pages;
    std::vector<juce::Component::SafePointer<juce::Component>> covered, hidden;
    int current = 0;
    std::function<void (int)> pageChanged;
};
} // namespace corvane::plugin
