#pragma once

#include "app/interchange/audio/AudioExportJob.h"
#include "app/shell/transport/SnapDivision.h"
#include "app/views/arrange/ArrangeLayout.h"
#include "app/views/arrange/ArrangePeakCache.h"
#include "app/views/arrange/ScrollLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace mirelo
{
class AppHeader;
class Engine;
class InlineNameEditor;
class ProjectController;
class ProjectDocument;

/** The arrangement timeline: one lane per arrangement track with its clips, automation lanes of
    expanded tracks, the bar ruler with section markers, a toolbar and the footer. It keeps no
    arrangement data of its own: every refresh rebuilds the row records from the project.
    Message thread. */
class ArrangeView : public juce::Component, public juce::ScrollBar::Listener
{
public:
    using TrackRow = ArrangeTrackRow;
    using AutomationLaneRow = ArrangeAutomationLaneRow;
    using AutomationPlaceholderRow = ArrangePlaceholderRow;
    using ClipRow = ArrangeClipRow;
    using PeakCacheEntry = ArrangePeakCache::Entry;
    using PeakJob = ArrangePeakCache::Job;
    using PeakResult = ArrangePeakCache::Result;
    using ScrollLook = ArrangeScrollLook;

    // Host hooks; unset means allowed, nothing to do, or no answer.
    std::function<SnapDivision()> snapDivision;
    std::function<void()> userScrolled;
    std::function<std::optional<LoopRangeTicks>()> loopRange;
    std::function<bool()> loopActive;
    std::function<std::shared_ptr<const DecodedSample> (juce::ValueTree asset)> decodedSample;
    std::function<std::optional<double> (const juce::String& target)> liveAutomationValue;
    std::function<bool (const juce::String& stripId)> isSoloed;
    std::function<void()> peaksApplied;

    ArrangeView (ProjectController& controller, Engine& engine, InlineNameEditor& nameEditor);
    ~ArrangeView() override;

    /** Rebuilds everything from the project and repaints. */
    void refreshFromProject();

    /** New peak requests and a repaint of the lanes, without a relayout. */
    void refreshAndRepaint();

    void resized() override;

    /** Rebuilds rows and rectangles from the project; does not repaint. */
    void relayout();

    /** Selects a clip of the current document. */
    void selectItem (juce::ValueTree item);

    // Navigation and peaks.
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    void followPlayhead (bool followEnabled);
    void requestAudioPeaks();
    std::shared_ptr<const AudioPeakPyramid> cachedPeaksFor (const juce::String& assetId) const;
    const ArrangePeakCache& getPeakCache() const noexcept { return peakCache; }

    // Coordinates, hit tests and snapping.
    int tickToX (juce::int64 tick) const;
    juce::int64 xToTick (int x) const;
    int trackIndexAt (juce::Point<int> p) const { return layout.trackIndexAt (p); }
    int resizeHandleAt (juce::Point<int> p) const { return layout.resizeHandleAt (p); }
    int automationPointAt (const AutomationLaneRow& row, juce::Point<int> p) const
    {
        return layout.automationPointAt (row, p);
    }
    juce::Rectangle<int> automationPointBounds (const AutomationLaneRow& row, int index,
                                                juce::int64 tick = -1, double value = 0.0) const
    {
        return layout.automationPointBounds (row, index, tick, value);
    }
    SnapDivision currentSnapDivision() const;
    juce::int64 snapStepTicks() const;
    juce::int64 snapTick (juce::int64 tick, juce::int64 step, bool floorOnly) const;
    static bool laneBelongsToTrack (const juce::ValueTree& lane, const juce::ValueTree& track)
    {
        return mirelo::laneBelongsToTrack (lane, track);
    }
    int contentHeight() const;
    int ppq() const;

    // Records and rectangles of the last relayout.
    const ArrangeLayout& getLayout() const noexcept { return layout; }
    const std::vector<TrackRow>& getTracks() const noexcept { return layout.tracks; }
    const std::vector<AutomationLaneRow>& getAutomationLanes() const noexcept
    {
        return layout.automationLanes;
    }
    const std::vector<AutomationPlaceholderRow>& getAutomationPlaceholders() const noexcept
    {
        return layout.automationPlaceholders;
    }
    const std::vector<ClipRow>& getClips() const noexcept { return layout.clips; }
    juce::Rectangle<int> getHeaderColumn() const noexcept { return layout.headerColumn; }
    juce::Rectangle<int> getRuler() const noexcept { return layout.ruler; }
    juce::Rectangle<int> getLaneArea() const noexcept { return layout.laneArea; }
    juce::Rectangle<int> getAddTrackButton() const noexcept { return layout.addTrackButton; }
    AppHeader& getToolbar() const noexcept { return *toolbar; }
    juce::ScrollBar& getHorizontalScroll() noexcept { return horizontalScroll; }

    /** The gain a track header shows: live automation, a running slider gesture, the strip's
        enabled gain lane at the playhead, else the strip's stored gain. */
    double displayedTrackGainDb (const TrackRow& row) const;

    /** The engine's playhead in ticks, rounded and not below 0. */
    juce::int64 playheadTick() const;

    // Painting.
    void paint (juce::Graphics& g) override;
    void paintAudioClip (juce::Graphics& g, const ClipRow& clip, juce::Rectangle<int> bounds,
                         juce::int64 clipStart, juce::int64 clipLength) const;
    void paintPatternClip (juce::Graphics& g, const ClipRow& clip, juce::Rectangle<int> bounds) const;

    // View state.
    juce::String currentPatternId;
    juce::ValueTree selectedTrack, selectedClip, selectedLane;
    int selectedPoint = -1;
    juce::StringArray expandedTracks;
    std::map<juce::String, int> laneHeights;
    juce::int64 scrollTick = 0;
    double pixelsPerBeat = 5.931818181818182;
    int scrollY = 0;
    juce::int64 documentGeneration = 0;

    // Drag and gesture state kept by the editing code and read by relayout, refresh and paint.
    enum class ClipDragMode
    {
        none,
        move,
        leftEdge,
        rightEdge,
    };

    struct ClipDrag
    {
        juce::ValueTree item;
        ClipDragMode mode = ClipDragMode::none;
        juce::int64 previewStart = 0, previewLength = 0, previewClipStart = 0, previewClipLength = 0;
        bool audioTrimValid = false;
    };

    struct LoopDrag
    {
        bool active = false;
        juce::int64 start = 0, end = 0;
    };

    struct TrackReorderDrag
    {
        juce::ValueTree track;
        bool active = false;
        int dropIndex = -1;
    };

    struct PointDrag
    {
        juce::ValueTree lane;
        int index = -1;
        juce::int64 tick = 0;
        double value = 0.0;
    };

    struct LevelGesture
    {
        bool active = false;
        juce::String target;
        double value = 0.0;
    };

    struct AudioImportProgress
    {
        bool running = false;
        int done = 0, total = 0;
        juce::String currentFile;
        juce::int64 generation = 0; ///< the document generation the import was started for
        juce::int64 job = 0;        ///< advanced so that late results of a dropped import are ignored
    };

    ClipDrag clipDrag;
    LoopDrag loopDrag;
    TrackReorderDrag reorderDrag;
    PointDrag pointDrag;
    LevelGesture levelGesture;
    AudioImportProgress audioImport;
    int patternDropLane = -1;
    int externalFileCount = 0;
    juce::Point<int> externalFilePosition;
    juce::ValueTree renamingTrack;

private:
    ProjectController& controller;
    Engine& engine;
    InlineNameEditor& nameEditor;

    std::unique_ptr<AppHeader> toolbar;
    ScrollLook scrollLook;
    juce::ScrollBar horizontalScroll { false };
    ArrangeLayout layout;
    ArrangePeakCache peakCache;
    bool shownDocument = false;

    ProjectDocument& document() const;
    double engineSampleRate() const;
    void repairSelection();
    void applyPeakResult (const PeakResult& result);
    void paintTrackRow (juce::Graphics& g, const TrackRow& row, int k) const;
    void paintAutomationLane (juce::Graphics& g, const AutomationLaneRow& row) const;
    void paintPlaceholder (juce::Graphics& g, const AutomationPlaceholderRow& row) const;
    void paintClip (juce::Graphics& g, const ClipRow& clip) const;
    void paintRuler (juce::Graphics& g, std::optional<LoopRangeTicks> loop, bool loopLit) const;
    void paintDropFeedback (juce::Graphics& g) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ArrangeView)
    JUCE_DECLARE_NON_COPYABLE (ArrangeView)
};
} // namespace mirelo
