/*
 * Keeps the arrange view's scroll, zoom and selection in step with the project. A relayout gathers
 * view state and document tree into one input, takes rows and rectangles back from
 * layoutArrangement and adopts the scroll values it returns; coordinate conversion, selection
 * repair and peak requests then read that layout. Wheel, scroll bar and playhead following change
 * the scroll first and relayout afterwards. Audio peaks come from jobs whose results go to the
 * cache together with the controller's current generation.
 */
#include "app/views/arrange/ArrangeView.h"

#include "app/engine/callback/Engine.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/automation/AutomationCurve.h"
#include "app/project/automation/AutomationLanePoints.h"
#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TempoMap.h"
#include "app/views/arrange/ArrangeGeometry.h"
#include "app/views/arrange/ArrangeNavigation.h"
#include "app/views/arrange/ArrangeToolbar.h"
#include "app/views/common/InlineNameEditor.h"
#include "app/views/common/ViewColours.h"
#include "design/app/AppHeader.h"
#include "design/tokens/Theme.h"

#include <cmath>

namespace mirelo
{
namespace
{
juce::int64 roundedNonNegative (double ticks)
{
    // Tested before llround, whose result is unspecified for NaN, infinity or values past the
    // 64-bit range; 9.2e18 lies just under 2^63, about 9.223e18. Such input gives 0, not the
    // largest tick.
    if (!std::isfinite (ticks) || ticks >= 9.2e18)
        return 0;
    return std::max<juce::int64> (0, (juce::int64) std::llround (ticks));
}
} // namespace

// Looks the tokens up on each call, so the relayout that follows a theme change hands the new
// colours to the clips.
std::array<juce::Colour, 7> ArrangeView::clipPalette()
{
    return { tokenColour ("--red"),           tokenColour ("--blue-light"),  tokenColour ("--teal-light"),
             tokenColour ("--violet-light"),  tokenColour ("--green-light"), tokenColour ("--fx"),
             tokenColour ("--track-solo-ink") };
}

ArrangeView::ArrangeView (ProjectController& projectController, Engine& audioEngine,
                          InlineNameEditor& sharedNameEditor)
    : controller (projectController)
    , engine (audioEngine)
    , nameEditor (sharedNameEditor)
{
    setWantsKeyboardFocus (true);
    const auto patterns = document().getTree().getChildWithName (ids::PATTERNS);
    // Starts on the first pattern; with no patterns the id stays empty.
    if (patterns.getNumChildren() > 0)
        currentPatternId = patterns.getChild (0)[ids::id].toString();
    laneHeights = readArrangeLaneHeights();

    toolbar = makeArrangeToolbar();
    // Remembered so that lookAndFeelChanged can tell a real theme change from other look changes.
    toolbarTheme = corvane::tokens::currentTheme();
    toolbar->onAction = [this] (const juce::String& name) { handleToolbarAction (name); };
    addAndMakeVisible (*toolbar);

    horizontalScroll.setComponentID ("app.arrange.horizontal-scroll");
    horizontalScroll.setLookAndFeel (&scrollLook);
    horizontalScroll.setAutoHide (false);
    addAndMakeVisible (horizontalScroll);
    horizontalScroll.addListener (this);
}

ArrangeView::~ArrangeView()
{
    horizontalScroll.removeListener (this);
    // setLookAndFeel does not take ownership, so the bar lets go of scrollLook while both still
    // exist.
    horizontalScroll.setLookAndFeel (nullptr);
}

ProjectDocument& ArrangeView::document() const
{
    return controller.getDocument();
}

double ArrangeView::engineSampleRate() const
{
    // Falls back to 48 kHz while the engine reports no positive device rate, so tick conversions
    // still get a usable rate.
    return engine.deviceSampleRate > 0.0 ? engine.deviceSampleRate : 48000.0;
}

int ArrangeView::ppq() const
{
    const auto value = document().getPpq();
    // The result is at least 1: zero and negative resolutions read as 1.
    return value < 2 ? 1 : value;
}

void ArrangeView::refreshFromProject()
{
    const auto generation = controller.getGeneration();
    // The first refresh keeps a scroll position set beforehand; later, a changed generation means
    // another document, which starts at the origin.
    if (shownDocument && generation != documentGeneration)
    {
        scrollTick = 0;
        scrollY = 0;
    }
    shownDocument = true;
    documentGeneration = generation;

    // An import begun under another generation is given up here: its progress is cleared and the
    // job number moves on.
    if (audioImport.running && audioImport.generation != generation)
    {
        ++audioImport.job;
        audioImport.running = false;
        audioImport.done = 0;
        audioImport.total = 0;
        audioImport.currentFile.clear();
    }

    // The drag names its point by lane and child index, which an edit can shift, so a refresh
    // cancels it. The cursor is reset only if a drag was under way.
    if (pointDrag.lane.isValid() || pointDrag.index >= 0)
    {
        pointDrag = {};
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
    reorderDrag = {};

    // Relayout comes first because the peak request reads the clips of the new layout.
    relayout();
    requestAudioPeaks();
    repaint();
}

void ArrangeView::refreshAndRepaint()
{
    requestAudioPeaks();
    repaint (layout.laneArea);
}

void ArrangeView::resized()
{
    relayout();
}

void ArrangeView::lookAndFeelChanged()
{
    if (toolbar == nullptr || toolbarTheme == corvane::tokens::currentTheme())
        return;
    // The callback is moved out before the toolbar is replaced, since destroying the old header
    // would destroy its onAction as well.
    auto action = std::move (toolbar->onAction);
    removeChildComponent (toolbar.get());
    toolbar = makeArrangeToolbar();
    toolbarTheme = corvane::tokens::currentTheme();
    toolbar->onAction = std::move (action);
    addAndMakeVisible (*toolbar);
    relayout();
}

// Does not cancel drags or request peaks; refreshFromProject adds those steps. It is cheap to call
// after a scroll, zoom or size change, but the caller must repaint.
void ArrangeView::relayout()
{
    const auto project = document().getTree();
    ArrangeLayoutInput input;
    input.project = project;
    input.tempoMap = buildTempoMap (project);
    input.bounds = getLocalBounds();
    input.scrollTick = scrollTick;
    input.pixelsPerBeat = pixelsPerBeat;
    input.scrollY = scrollY;
    input.laneHeights = laneHeights;
    input.expandedTracks = expandedTracks;
    input.palette = clipPalette();
    input.missingPatternColour = tokenColour ("--violet-light");

    toolbar->setBounds (0, 0, getWidth(), 42);
    // Set on each relayout, so the chip picks up a changed division and a rebuilt toolbar gets its
    // text.
    toolbar->setNodeText (arrangeSnapChipNode, 0, snapChipText (currentSnapDivision()));

    layout = layoutArrangement (input);
    // The returned scroll replaces the requested one, so the view's state agrees with the
    // rectangles just computed.
    scrollTick = layout.scrollTick;
    scrollY = layout.scrollY;

    horizontalScroll.setBounds (layout.scrollBar);
    horizontalScroll.setRangeLimits (0.0, (double) layout.rangeEnd);
    // Without dontSendNotification the bar would report this as a move, and scrollBarMoved would
    // count it as user scrolling and start another refresh.
    horizontalScroll.setCurrentRange ((double) scrollTick, (double) layout.visibleTicks,
                                      juce::dontSendNotification);

    // Must follow the layout, because the selection is checked against its new rows and clips.
    repairSelection();

    if (nameEditor.isEditing() && nameEditor.getHost() == this && renamingTrack.isValid())
        for (const auto& row : layout.tracks)
            if (row.track == renamingTrack)
            {
                // An open rename editor follows its row, inset 7 pixels at top and bottom: a box
                // 40 high gives an editor 26 high, and one below 14 gives 0.
                const auto box = row.nameBox;
                nameEditor.setBounds (box.getX(), box.getY() + 7, box.getWidth(),
                                      std::max (0, box.getHeight() - 14));
            }
}

// A selected track that has no row falls back to the first row, or to none when there are no rows;
// a lost clip is simply deselected.
void ArrangeView::repairSelection()
{
    const auto& rows = layout.tracks;
    if (std::none_of (rows.begin(), rows.end(),
                      [this] (const TrackRow& r) { return r.track == selectedTrack; }))
        selectedTrack = rows.empty() ? juce::ValueTree() : rows.front().track;
    if (std::none_of (layout.clips.begin(), layout.clips.end(),
                      [this] (const ClipRow& c) { return c.item == selectedClip; }))
        selectedClip = {};
    const auto automation = document().getTree().getChildWithName (ids::AUTOMATION);
    // Two invalid trees compare equal, so a missing AUTOMATION node needs its own test. A lane
    // removed from the tree fails the parent check, and its point goes with it.
    if (!selectedLane.isValid() || selectedLane.getParent() != automation || !automation.isValid())
    {
        selectedLane = {};
        selectedPoint = -1;
    }
    else if (selectedPoint >= selectedLane.getNumChildren())
        selectedPoint = -1;
}

void ArrangeView::selectItem (juce::ValueTree item)
{
    // A detached item is its own root, so it is refused just like an item of another document.
    if (!item.hasType (ids::ITEM) || item.getRoot() != document().getTree())
        return;
    selectedClip = item;
    selectedTrack = item.getParent();
    selectedLane = {};
    selectedPoint = -1;
    // The refresh also repairs the selection, so the clip stays selected only if the layout has a
    // row for it.
    refreshFromProject();
    grabKeyboardFocus();
}

int ArrangeView::tickToX (juce::int64 tick) const
{
    return (int) layout.tickToX (tick);
}

juce::int64 ArrangeView::xToTick (int x) const
{
    return layout.xToTick (x);
}

int ArrangeView::contentHeight() const
{
    return arrangeContentHeight (document().getTree(), laneHeights, expandedTracks);
}

SnapDivision ArrangeView::currentSnapDivision() const
{
    // Sixteenths apply when the host has set no hook.
    return snapDivision != nullptr ? snapDivision() : SnapDivision::Sixteenth;
}

juce::int64 ArrangeView::snapStepTicks() const
{
    // Looking up a child of an invalid tree gives another invalid tree, so a project without a
    // time signature reads as 4/4 through the defaults below.
    const auto sig = document().getTree().getChildWithName (ids::TIMEBASE).getChildWithName (ids::TIMESIG);
    return snapDivisionTicks (currentSnapDivision(), std::max (document().getPpq(), 1),
                              (int) sig.getProperty (ids::num, 4), (int) sig.getProperty (ids::den, 4));
}

juce::int64 ArrangeView::snapTick (juce::int64 tick, juce::int64 step, bool floorOnly) const
{
    return snapArrangeTick (tick, step, floorOnly, currentSnapDivision(), engine.meterMap);
}

juce::int64 ArrangeView::playheadTick() const
{
    return roundedNonNegative (
        engine.tempoMap.samplesToTicks (engine.playheadSample.load(), engineSampleRate()));
}

double ArrangeView::displayedTrackGainDb (const TrackRow& row) const
{
    const auto project = document().getTree();
    const auto strip = project.getChildWithName (ids::MIXER).getChildWithProperty (ids::id, row.stripId);
    const double base = strip.getProperty (ids::gain, 0.0);
    if (row.stripId.isEmpty())
        return base;
    // The id is percent-encoded because it has to stay a single segment between the slashes of the
    // target path.
    const auto target =
        "mixer/" + juce::String (percentEncodePathSegment (row.stripId.toStdString())) + "/gain";
    // An empty answer from the hook means no live value, and the search goes on to the gesture and
    // then the lane.
    if (liveAutomationValue != nullptr)
        if (const auto live = liveAutomationValue (target))
            return *live;
    if (levelGesture.active && levelGesture.target == target)
        return levelGesture.value;
    const auto lane = project.getChildWithName (ids::AUTOMATION).getChildWithProperty (ids::target, target);
    // A strip without a gain lane gives an invalid tree, which fails the type test. A lane without
    // the enabled property counts as enabled.
    if (!lane.hasType (ids::LANE) || !(bool) lane.getProperty (ids::enabled, true))
        return base;
    return AutomationCurve::valueAt (readLanePoints (lane), (double) playheadTick(), base);
}

void ArrangeView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    ArrangeWheel move;
    // The horizontal delta is used only when the vertical one is exactly 0.
    move.delta = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;
    if (move.delta == 0.0f)
        return;
    move.pointer = event.getPosition();
    move.ctrl = event.mods.isCtrlDown();
    move.shift = event.mods.isShiftDown();
    if (userScrolled != nullptr)
        userScrolled();
    // applyArrangeWheel edits this copy; the three values are then written back and the relayout
    // may adjust the scroll again.
    ArrangeScroll scroll { scrollTick, pixelsPerBeat, scrollY };
    applyArrangeWheel (scroll, move, layout.ruler, layout.laneArea, layout.contentHeight, ppq(),
                       smallestArrangeZoom (layout.laneArea.getWidth(), engine.tempoMap));
    scrollTick = scroll.scrollTick;
    pixelsPerBeat = scroll.pixelsPerBeat;
    scrollY = scroll.scrollY;
    relayout();
    repaint();
}

void ArrangeView::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // A non-finite start becomes 0, negatives are raised to 0 and fractions dropped: 959.8 gives
    // 959.
    scrollTick = std::isfinite (newRangeStart) ? std::max<juce::int64> (0, (juce::int64) newRangeStart) : 0;
    if (userScrolled != nullptr)
        userScrolled();
    refreshFromProject();
}

void ArrangeView::followPlayhead (bool followEnabled)
{
    // The scroll step works with the unrounded position, while the repaint test below compares
    // whole ticks.
    const auto playTicks = engine.tempoMap.samplesToTicks (engine.playheadSample.load(), engineSampleRate());
    bool scrolled = false;
    if (followEnabled && engine.playing.load() && layout.laneArea.getWidth() > 0)
    {
        const auto s =
            followPlayheadScroll (scrollTick, playTicks, layout.laneArea.getWidth(), pixelsPerBeat, ppq());
        // An unchanged scroll skips the relayout, so during playback most of the work is left to
        // the repaint.
        if (s != scrollTick)
        {
            scrollTick = s;
            relayout();
            scrolled = true;
        }
    }
    // An idle view paints nothing: only a scroll or a moved playhead needs it.
    if (const auto tick = playheadTick(); scrolled || tick != paintedPlayheadTick)
    {
        paintedPlayheadTick = tick;
        repaint();
    }
}

void ArrangeView::requestAudioPeaks()
{
    // Clips sharing an asset add its reference once, so the cache is asked for each asset a single
    // time.
    juce::StringArray refs;
    for (const auto& clip : layout.clips)
        if (clip.item[ids::itemType].toString() == "audio")
            refs.addIfNotAlreadyThere (clip.item[ids::ref].toString());
    const auto assets = document().getTree().getChildWithName (ids::ASSETS);
    auto jobs = peakCache.request (controller.getGeneration(), refs, assets, decodedSample);
    for (auto& job : jobs)
        startPeakJob (std::move (job),
                      [weak = juce::Component::SafePointer<ArrangeView> (this)] (PeakResult result)
                      {
                          if (auto* view = weak.getComponent())
                              view->applyPeakResult (result);
                      });
}

void ArrangeView::applyPeakResult (const PeakResult& result)
{
    // A result the cache turns down causes neither a repaint nor a call to the host.
    if (!peakCache.apply (result, controller.getGeneration()))
        return;
    repaint (layout.laneArea);
    if (peaksApplied != nullptr)
        peaksApplied();
}

std::shared_ptr<const AudioPeakPyramid> ArrangeView::cachedPeaksFor (const juce::String& assetId) const
{
    return peakCache.cachedPeaksFor (assetId, controller.getGeneration(),
                                     document().getTree().getChildWithName (ids::ASSETS), decodedSample);
}
} // namespace mirelo
