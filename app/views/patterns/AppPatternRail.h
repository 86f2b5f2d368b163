/*
 * Declares a pattern list that acts as the model of its own list box and reports user actions
 * through optional callbacks carrying a pattern id.
 */
#pragma once

#include "design/kit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo
{
class ProjectController;

/** The list of the project's patterns beside the arrangement: one card per PATTERN, read from
    the tree at every paint. Message thread. */
class AppPatternRail : public juce::Component, private juce::ListBoxModel
{
public:
    std::function<void (juce::String)> onPatternSelected;
    std::function<void (juce::String)> onPatternOpened;
    std::function<void()> onAddPattern;

    explicit AppPatternRail (ProjectController& controller);
    ~AppPatternRail() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    // Call after patterns are added, removed or changed; it refreshes the row count, the layout
    // and the scroll position.
    void layoutRows();
    void selectPattern (const juce::String& patternId);

    juce::ListBox& getList() noexcept { return list; }

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;

private:
    // Row numbers count PATTERN children only; the result is invalid when the row does not exist.
    juce::ValueTree patternAt (int row) const;

    // Held by reference and read during painting, so the controller has to outlive the rail.
    ProjectController& controller;
    // Declared before the list and buttons so that it is destroyed after them.
    corvane::kit::LookAndFeel lookAndFeel;
    juce::ListBox list;
    juce::TextButton addButton { "+ Pattern" }, headerAddButton { "+" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppPatternRail)
};
} // namespace mirelo
