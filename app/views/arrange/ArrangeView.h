#pragma once

#include "app/interchange/audio/AudioExportJob.h"
#include "app/views/arrange/ArrangeAudioImport.h"
#include "app/views/arrange/ArrangeEditMath.h"
#include "app/views/arrange/ArrangeLayout.h"
#include "app/views/arrange/ArrangeMenuModel.h"
#include "app/views/arrange/ArrangePeakCache.h"
#include "app/views/arrange/ArrangeRefs.h"
#include "app/views/arrange/ScrollLook.h"
#include "app/views/common/SnapDivision.h"
#include "design/tokens/TokenTable.h"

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
class ArrangeView : public juce::Component,
                    public juce::DragAndDropTarget,
                    public juce::FileDragAndDropTarget,
                    public juce::ScrollBar::Listener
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

    /** Builds the toolbar again from the scene of the current theme when the theme changed since
        it was built, keeping its action callback. */
    void lookAndFeelChanged() override;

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

    /** Stores a finished job's pyramid when it still matches a pending entry of this document,
        then repaints the lanes and tells the host. */
    void applyPeakResult (const PeakResult& result);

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
    /** The seven clip colours of the current theme, in the order clips cycle through them. */
    static std::array<juce::Colour, 7> clipPalette();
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
    juce::int64 paintedPlayheadTick = -1; // the playhead the last follow step painted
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

    using AudioImportProgress = ArrangeImportState;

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

    //==============================================================================
    // Editing: mouse and keys, menus and commands, drops and audio import.
    using TrackRef = ArrangeTrackRef;
    using ClipRef = ArrangeClipRef;
    using PatternClipRef = ArrangePatternClipRef;
    using LaneRef = ArrangeLaneRef;
    using AutomationChoice = ArrangeAutomationChoice;
    /** 0: the view edits the project itself; 1: touch automation records; 2: refused. */
    using GestureResult = int;

    std::function<bool()> canEdit;
    std::function<void (const juce::String&)> onStatus;
    std::function<void (const juce::String&)> onNotice;
    std::function<void (const juce::String& stripId, bool exclusive)> onToggleSolo;
    std::function<GestureResult (const juce::String& target, const juce::String& label, double value)>
        beginAutomationGesture;
    std::function<void (const juce::String& target, double value)> automationGestureValue;
    std::function<void (const juce::String& target, double value)> endAutomationGesture;
    std::function<bool()> isSongMode;
    std::function<void (LoopRangeTicks)> onSetLoopRange;
    std::function<void()> onExportSongMidi;
    std::function<void()> onPopOut;
    std::function<void (SnapDivision)> onSnapDivisionChosen;
    std::function<juce::String()> selectedChannelId;
    std::function<void (juce::ValueTree clip, const juce::String& patternId, const juce::String& channelId)>
        onOpenPianoRoll;
    std::function<void (const juce::String& patternId, juce::int64 start)> onBounceToPlaylist;
    std::function<std::vector<AutomationChoice> (juce::ValueTree track)> extraAutomationChoices;
    /** Adds a library effect to a strip; returns the reason it could not, empty on success. */
    std::function<juce::String (const juce::String& effectId, const juce::String& stripId)> onAddEffect;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    void addClipAt (const juce::String& patternId, juce::Point<int> position, bool unsnapped);
    double automationValueAt (const AutomationLaneRow& row, int y) const;
    void levelForX (int x);

    // Menus. Each is built by one function and answered by one handler taking the item id.
    struct MenuContext
    {
        std::optional<TrackRef> track;
        std::optional<ClipRef> clip;
        std::optional<PatternClipRef> pianoRollClip;
        std::optional<LaneRef> lane;
        juce::Rectangle<int> nameBox;
        juce::int64 sliceTick = 0;
        bool laneEnabled = true;
        std::vector<ArrangeInstrument> instruments;
        std::vector<AutomationChoice> choices;
    };
    static constexpr int pianoRollInstrumentBase = 100; ///< item ids of the instrument submenu
    static constexpr int automationChoiceBase = 200;    ///< item ids of the add-automation entries

    juce::PopupMenu buildTrackMenu (const juce::ValueTree& track, MenuContext& context);
    void handleTrackMenu (int itemId, const MenuContext& context);
    juce::PopupMenu buildClipMenu (const juce::ValueTree& item, juce::int64 tick, MenuContext& context);
    void handleClipMenu (int itemId, const MenuContext& context);
    juce::PopupMenu buildAutomationLaneMenu (const juce::ValueTree& lane, MenuContext& context);
    void handleAutomationLaneMenu (int itemId, const MenuContext& context);
    juce::PopupMenu automationLaneMenu (const juce::ValueTree& track, MenuContext& context);
    void handleAddAutomationMenu (int itemId, const MenuContext& context);
    static juce::PopupMenu buildSnapMenu();
    void handleSnapMenu (int itemId);

    void showTrackMenu (juce::ValueTree track, juce::Rectangle<int> nameBox);
    void showClipMenu (juce::ValueTree item, juce::int64 tick);
    void showAutomationLaneMenu (juce::ValueTree lane);
    void showAddAutomationMenu (juce::ValueTree track);
    void handleToolbarAction (const juce::String& name);

    /** The last menu built, for tests: the menu and the result function it was shown with. */
    struct ShownMenu
    {
        juce::PopupMenu menu;
        std::function<void (int)> onResult;
    };
    std::optional<ShownMenu> lastMenu;

    void startRename (juce::ValueTree node, juce::Rectangle<int> nameBox);
    bool deleteSelection();
    bool canDeleteSelection() const;
    bool duplicateSelectionAsPattern();
    bool selectedClipIsPattern() const;
    bool deleteClipItem (juce::ValueTree item);
    bool deleteTrack (juce::ValueTree track);
    bool duplicateAsNewPattern (juce::ValueTree item);
    bool sliceClipAt (juce::ValueTree item, juce::int64 tick);
    std::vector<AutomationChoice> automationChoicesFor (const juce::ValueTree& track) const;
    bool addAutomationLaneFor (const TrackRef& track, const AutomationChoice& choice);
    std::vector<ArrangeInstrument> instrumentsOfPattern (const juce::String& patternId) const;
    juce::ValueTree pianoRollClipFor (const juce::ValueTree& track) const;

    // Drops and audio import.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override { itemDragMove (details); }
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override { fileDragMove (files, x, y); }
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void startAudioImport (std::vector<juce::File> files, juce::Point<int> position, bool unsnapped);
    void updateDropHover (int fileCount, juce::Point<int> position);
    void handleAudioImportResult (const ArrangeImportCompletion& completion, PreparedAudioImportBatch batch);

    /** Where a file or sample drag shows: the track under the pointer, the files and the pointer. */
    struct DropHover
    {
        int track = -1;
        int count = 0;
        juce::Point<int> point;
    };
    DropHover dropHover;

    // Gesture state beyond what painting reads.
    struct RowResize
    {
        juce::String stripId;
        int startY = 0, startHeight = 0;
        bool active = false;
    };
    struct ClipGesture
    {
        bool copyOnFirstMove = false, audioTrim = false;
        juce::int64 grabOffset = 0, start = 0, clipStart = 0, length = 0, clipLength = 0, sourceFrames = 0;
        double sampleRate = 0.0;
    };
    struct LevelDrag
    {
        int hoverRow = -1, dragRow = -1;
        GestureResult result = 0;
    };
    RowResize rowResize;
    ArrangeLoopDrag loopEdit;
    ClipGesture clipGesture;
    LevelDrag levelDrag;
    bool reorderCandidate = false;

private:
    ProjectController& controller;
    Engine& engine;
    InlineNameEditor& nameEditor;

    std::unique_ptr<AppHeader> toolbar;
    corvane::tokens::Theme toolbarTheme = 1;
    ScrollLook scrollLook;
    juce::ScrollBar horizontalScroll { false };
    ArrangeLayout layout;
    ArrangePeakCache peakCache;
    bool shownDocument = false;

    ProjectDocument& document() const;
    double engineSampleRate() const;
    void repairSelection();
    void paintTrackRow (juce::Graphics& g, const TrackRow& row, int k) const;
    void paintAutomationLane (juce::Graphics& g, const AutomationLaneRow& row) const;
    void paintPlaceholder (juce::Graphics& g, const AutomationPlaceholderRow& row) const;
    void paintClip (juce::Graphics& g, const ClipRow& clip) const;
    void paintRuler (juce::Graphics& g, std::optional<LoopRangeTicks> loop, bool loopLit) const;
    void paintDropFeedback (juce::Graphics& g) const;

    // Editing helpers.
    bool editAllowed (const juce::String& refusal);
    void postStatus (const juce::String& text);
    bool editableNow() const { return canEdit == nullptr || canEdit(); }
    bool ownsNode (const juce::ValueTree& node) const;
    juce::UndoManager* undo() const;
    juce::ValueTree stripFor (const juce::String& stripId) const;
    juce::int64 gridTick (juce::int64 tick, bool unsnapped, bool floorOnly) const;
    void beginLoopEdit (const juce::MouseEvent& e);
    void finishLoopEdit();
    void beginLevelDrag (int rowIndex);
    void pressTrackHeader (int rowIndex, const juce::MouseEvent& e);
    void pressClip (const ClipRow& row, const juce::MouseEvent& e);
    void dragClip (const juce::MouseEvent& e);
    void finishClipGesture();
    void finishReorder();
    void finishPointDrag();
    void resetLevelToZero (const TrackRow& row);
    void showMenu (juce::PopupMenu menu, juce::Component* target, std::function<void (int)> onResult);
    void showContextMenu (juce::PopupMenu menu, bool madeReference, MenuContext context,
                          void (ArrangeView::*handler) (int, const MenuContext&));
    void openPianoRoll (const MenuContext& context, const juce::String& channelId);
    bool inDropZone (juce::Point<int> p) const;
    void clearDropHover();

    JUCE_DECLARE_WEAK_REFERENCEABLE (ArrangeView)
    JUCE_DECLARE_NON_COPYABLE (ArrangeView)
};
} // namespace mirelo
