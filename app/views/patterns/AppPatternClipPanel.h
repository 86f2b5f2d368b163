#pragma once

#include "app/views/common/SnapDivision.h"
#include "design/kit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace mirelo
{
class PianoRollView;
class ProjectController;
class ProjectDocument;

struct ClipPanelRow
{
    juce::String label, value;
};

/** The seven property rows shown for a pattern and the instrument the piano roll edits. */
std::vector<ClipPanelRow> clipPanelRows (const ProjectDocument& doc, const juce::ValueTree& pattern,
                                         const juce::String& channelId);

/** The column beside the piano roll: which pattern and instrument it edits and a short property
    sheet; the grid button chooses the snap division. Message thread. */
class AppPatternClipPanel : public juce::Component
{
public:
    /** The piano roll's target: pattern id and channel id, empty when it has none. */
    struct Target
    {
        juce::String patternId, channelId;
    };

    std::function<SnapDivision()> snapGetter;
    std::function<void (SnapDivision)> snapSetter;

    AppPatternClipPanel (ProjectController& controller, std::function<Target()> target);
    ~AppPatternClipPanel() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void handleSnapChoice (int itemId, juce::int64 generation, const Target& openedFor);

    juce::TextButton& getGridButton() noexcept { return gridButton; }

private:
    void showSnapMenu();

    ProjectController& controller;
    std::function<Target()> target;
    corvane::kit::LookAndFeel lookAndFeel;
    juce::TextButton gridButton { "1/16" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AppPatternClipPanel)
    JUCE_DECLARE_NON_COPYABLE (AppPatternClipPanel)
};

/** The clip panel showing what the piano roll edits; the roll must outlive the panel. */
std::unique_ptr<AppPatternClipPanel> makePatternClipPanel (ProjectController& controller,
                                                           PianoRollView& pianoRoll);
} // namespace mirelo
