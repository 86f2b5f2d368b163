#pragma once

#include "app/views/common/SnapDivision.h"
#include "app/views/pianoroll/TargetSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace mirelo
{
class AppPatternClipPanel;
class AppPianoTabs;
class PianoRollView;
class ProjectController;

/** The workspace's piano-roll view: a framed panel with a header, a strip naming the edited
    instrument and pattern, the piano tabs, the clip panel and the piano roll. It reaches its host
    only through the callbacks below; an unset one makes its button do nothing. Message thread,
    its timer included. */
class PianoRollPanel : public juce::Component, public juce::Timer
{
public:
    /** What the instrument list was opened for; a choice acts only while it still holds. */
    struct ListContext
    {
        juce::int64 generation = 0;
        juce::String patternId;
        juce::StringArray channels;
    };

    std::function<void()> onClose, onImportMidi, onExportMidi, onMinimise, onFloat;
    std::function<void (const juce::String& patternId, const juce::String& channelId)> openTarget;
    std::function<SnapDivision()> snapGetter;
    std::function<void (SnapDivision)> snapSetter;

    explicit PianoRollPanel (ProjectController& controller);
    ~PianoRollPanel() override;

    /** The target pattern's instruments: distinct "channel" ids of its parts in child order. */
    juce::StringArray targetChannels() const;
    /** "instrument - pattern", or "No clip" when either is missing. */
    juce::String targetLabel() const;

    /** Asks the host to open the piano roll on the same pattern with that instrument. */
    void refreshTargetChannel (const juce::String& channelId);
    /** Moves to the previous (-1) or next (+1) instrument of the pattern, wrapping round. */
    void stepTarget (int step);
    /** Pops up the pattern's instruments at the list button. */
    void showList();
    juce::PopupMenu buildListMenu() const;
    ListContext currentListContext() const;
    void handleListChoice (int itemId, const ListContext& openedFor);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;

    PianoRollView& getPianoRoll() noexcept { return *pianoRoll; }
    AppPianoTabs& getTabs() noexcept { return *tabs; }
    AppPatternClipPanel& getClipPanel() noexcept { return *clipPanel; }
    juce::Rectangle<int> getHeaderBounds() const noexcept { return header; }
    juce::Rectangle<int> getCloseButton() const noexcept { return closeButton; }
    juce::Rectangle<int> getWindowButton() const noexcept { return windowButton; }
    juce::Rectangle<int> getMinimiseButton() const noexcept { return minimiseButton; }
    juce::Rectangle<int> getStripBounds() const noexcept { return strip; }
    const TargetSelectorAreas& getSelectorAreas() const noexcept { return selectorAreas; }
    const juce::String& getLastTargetKey() const noexcept { return lastTargetKey; }

private:
    juce::ValueTree targetPattern() const;
    juce::Colour accentColour() const;
    void paintHeader (juce::Graphics& g) const;

    ProjectController& controller;
    std::unique_ptr<PianoRollView> pianoRoll;
    std::unique_ptr<AppPianoTabs> tabs;
    std::unique_ptr<AppPatternClipPanel> clipPanel;
    juce::Rectangle<int> header, closeButton, windowButton, minimiseButton, strip;
    int titleWidth = 0;
    TargetSelectorAreas selectorAreas;
    juce::String lastTargetKey;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PianoRollPanel)
    JUCE_DECLARE_NON_COPYABLE (PianoRollPanel)
};
} // namespace mirelo
