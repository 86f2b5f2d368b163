#pragma once

#include "app/project/automation/AutomationCurve.h"
#include "app/views/clip/AppClipProperties.h"
#include "app/views/lanes/AppMiniMidi.h"
#include "design/kit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <utility>

namespace mirelo
{
class ProjectController;

/** The tabbed strip under the arrangement: two automation lanes it draws and edits itself, the
    mini note editor and the clip properties page. Every edit is one named undoable transaction.
    Message thread. */
class AppLowerLanes : public juce::Component
{
public:
    std::function<bool()> canEdit;
    std::function<void()> openPianoRoll;
    std::function<juce::ValueTree()> selectedClip;

    explicit AppLowerLanes (ProjectController& controller);
    ~AppLowerLanes() override;

    /** Hands the mini editor its part and snap providers and routes its permission and double
        click through this panel's callbacks. */
    void bindMidi (std::function<juce::ValueTree()> partProvider, std::function<SnapDivision()> snapProvider);

    /** Routes the clip page's clip getter and permission through this panel's callbacks. */
    void bindProperties();

    void selectTab (int tab);
    int getActiveTab() const noexcept { return activeTab; }

    /** Caption pair drawn beside the lane whose target it is. */
    void setRangeLabels (const juce::String& target, const juce::String& bottom, const juce::String& top);
    void clearRangeLabels();
    const std::map<juce::String, std::pair<juce::String, juce::String>>& getRangeLabels() const noexcept
    {
        return rangeLabels;
    }

    void setPlayheadBeats (double beats);

    /** (min, max) of the lane's value axis by its target's kind. */
    static std::pair<double, double> laneValueRange (const juce::ValueTree& lane);

    /** Where the panel position lies in lane i, in ticks and the lane's unit. */
    automation_curve::Point pointFromPosition (const juce::ValueTree& lane, int laneIndex,
                                               juce::Point<float> position) const;

    AppMiniMidi& getMidiEditor() noexcept { return midiEditor; }
    AppClipProperties& getClipProperties() noexcept { return clipProperties; }
    juce::TextButton& getTabButton (int index) { return tabButtons[(size_t) index]; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    int laneWidth() const noexcept;
    juce::ValueTree lane (int index) const;
    void paintLane (juce::Graphics& g, const juce::ValueTree& lane, int index);

    ProjectController& controller;
    corvane::kit::LookAndFeel lookAndFeel;
    AppMiniMidi midiEditor;
    AppClipProperties clipProperties;
    std::array<juce::TextButton, 3> tabButtons;
    int activeTab = 0;
    std::map<juce::String, std::pair<juce::String, juce::String>> rangeLabels;
    double playheadBeats = 0.0;

    int dragLane = -1, dragPoint = -1;
    juce::int64 dragGeneration = 0;
    juce::String dragTarget;
    juce::int64 dragTick = 0;
    double dragValue = 0.0;
    juce::Point<float> dragPressedAt;
    bool dragMoved = false;
    automation_curve::Point dragPressedPoint; ///< the point as stored at the press

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppLowerLanes)
};
} // namespace mirelo
