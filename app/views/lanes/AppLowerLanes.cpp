/*
 * Shows the lower panel of the arrange view, where three tabs switch between automation lanes
 * painted here and two child editors. The first two children of the document's AUTOMATION tree
 * become lanes, mapped between ticks, values and pixels by shared constants. Pressing near a point
 * starts a drag held in member fields, and pressing elsewhere in a lane adds a point. The document
 * stays untouched during the drag; mouseUp writes the result once, after checking that the same
 * point is still there. Painting, hit testing and editing have to agree on the geometry and on how
 * points are counted.
 */
#include "app/views/lanes/AppLowerLanes.h"

#include "app/interchange/controller/ProjectController.h"
#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/ViewColours.h"
#include "design/kit/ComponentFont.h"

#include <cmath>

namespace mirelo
{
namespace
{
constexpr int graphLeft = 239;
// One lane takes 62 pixels: a 3 pixel gap, then the 59 of graphHeight. A lane's bottom edge is
// therefore laneStep * (index + 1).
constexpr int laneStep = 62;
constexpr int graphHeight = 59;
// The graph spans this many beats at any width, so the 44 grid steps in paintLane are 4 beats
// each.
constexpr double visibleBeats = 176.0;
} // namespace

namespace
{
/** The index-th POINT child of the lane; invalid when there is none. */
juce::ValueTree pointChild (const juce::ValueTree& lane, int index)
{
    int seen = 0;
    // The type test comes first, so other children do not advance the count. paintLane and
    // mouseDown number points the same way, which lets a drag's index be resolved here.
    for (const auto& child : lane)
        if (child.hasType (ids::POINT) && seen++ == index)
            return child;
    return {};
}
} // namespace

AppLowerLanes::AppLowerLanes (ProjectController& controllerToUse)
    : controller (controllerToUse)
    , lookAndFeel (appstyle::context())
    , midiEditor (controllerToUse)
    , clipProperties (controllerToUse)
{
    setComponentID ("app.arrange.lower-lanes");
    // Both editors start hidden, and selectTab shows the one that belongs to the tab.
    addChildComponent (midiEditor);
    addChildComponent (clipProperties);
    setLookAndFeel (&lookAndFeel);
    static const char* names[] = { "Automation", "MIDI Editor", "Clip Properties" };
    for (int i = 0; i < 3; ++i)
    {
        auto& button = tabButtons[(size_t) i];
        button.setButtonText (names[i]);
        corvane::kit::setComponentFont (button, "app-ui-font", 11.0f);
        button.setComponentID ("app.arrange.lower.tab." + juce::String (i));
        button.onClick = [this, i] { selectTab (i); };
        addAndMakeVisible (button);
    }
}

AppLowerLanes::~AppLowerLanes()
{
    // Detaches the look and feel before the member it points to is destroyed, which happens before
    // the Component base goes.
    setLookAndFeel (nullptr);
}

void AppLowerLanes::bindMidi (std::function<juce::ValueTree()> partProvider,
                              std::function<SnapDivision()> snapProvider)
{
    midiEditor.partProvider = std::move (partProvider);
    midiEditor.snapProvider = std::move (snapProvider);
    // Asks this object's canEdit at call time instead of copying it, so a function assigned after
    // binding still counts. With none set, editing is allowed.
    midiEditor.canEdit = [this] { return !canEdit || canEdit(); };
    midiEditor.openEditor = [this]
    {
        if (openPianoRoll)
            openPianoRoll();
    };
}

void AppLowerLanes::bindProperties()
{
    // Also looked up on demand; without a selectedClip function the editor receives an invalid
    // tree.
    clipProperties.selectedClip = [this] { return selectedClip ? selectedClip() : juce::ValueTree(); };
    clipProperties.canEdit = [this] { return !canEdit || canEdit(); };
}

void AppLowerLanes::selectTab (int tab)
{
    activeTab = tab;
    midiEditor.setVisible (tab == 1);
    clipProperties.setVisible (tab == 2);
    if (tab == 2)
        clipProperties.showSelection (true);
    // Sent without notification, since a notified toggle would trigger onClick and so enter
    // selectTab again.
    for (int i = 0; i < 3; ++i)
        tabButtons[(size_t) i].setToggleState (i == tab, juce::dontSendNotification);
    repaint();
}

void AppLowerLanes::setRangeLabels (const juce::String& target, const juce::String& bottom,
                                    const juce::String& top)
{
    // Keyed by the lane's target text, which paintLane uses for the lookup. The pair holds the
    // bottom label first, then the top one.
    rangeLabels[target] = { bottom, top };
    repaint();
}

void AppLowerLanes::clearRangeLabels()
{
    rangeLabels.clear();
    repaint();
}

void AppLowerLanes::setPlayheadBeats (double beats)
{
    if (beats == playheadBeats)
        return;
    playheadBeats = beats;
    repaint();
}

// Gives the values at the bottom and top of a lane's graph; targets other than mixer gain and pan
// use 0 to 1. High is above low in each branch, which the divisions by (high - low) rely on.
std::pair<double, double> AppLowerLanes::laneValueRange (const juce::ValueTree& lane)
{
    const auto target = parseAutomationTarget (lane[ids::target].toString().toStdString());
    switch (target.targetKind)
    {
        case AutomationTargetKind::mixerGain:
            return { -60.0, 6.0 };
        case AutomationTargetKind::mixerPan:
            return { -1.0, 1.0 };
        default:
            return { 0.0, 1.0 };
    }
}

int AppLowerLanes::laneWidth() const noexcept
{
    // Leaves 3 pixels to the right of the graph (239 + 3 = 242). The floor of 1 keeps
    // pointFromPosition from dividing by zero while the panel is narrow or has no size yet.
    return std::max (getWidth() - 242, 1);
}

juce::ValueTree AppLowerLanes::lane (int index) const
{
    const auto automation = controller.getDocument().getTree().getChildWithName (ids::AUTOMATION);
    // An index past the end, or a document without AUTOMATION, gives an invalid tree, which paint
    // and mouseDown check for.
    return index < automation.getNumChildren() ? automation.getChild (index) : juce::ValueTree();
}

// Turns a mouse position into tick and value, clamped to the graph, so a drag outside it sticks to
// the edge. With a lane width of 760 and ppq 960, x 429 is a quarter of the way: 44 beats, or
// 42240 ticks. In lane 0, y 32.5 is half height, which for gain gives -60 + 66 * 0.5 = -27.
automation_curve::Point AppLowerLanes::pointFromPosition (const juce::ValueTree& laneTree, int laneIndex,
                                                          juce::Point<float> position) const
{
    const auto ppq = controller.getDocument().getPpq();
    const auto fx = juce::jlimit (0.0, 1.0, ((double) position.x - graphLeft) / laneWidth());
    const auto fy =
        juce::jlimit (0.0, 1.0, ((double) (laneStep * laneIndex + laneStep) - position.y) / graphHeight);
    const auto [low, high] = laneValueRange (laneTree);
    return { std::llround ((double) ppq * fx * visibleBeats), low + (high - low) * fy };
}

void AppLowerLanes::resized()
{
    const auto w = std::max (getWidth() - 113, 0), h = std::max (getHeight() - 6, 0);
    // Both editors share one rectangle, as selectTab shows at most one of them.
    midiEditor.setBounds (109, 3, w, h);
    clipProperties.setBounds (109, 3, w, h);
    for (int i = 0; i < 3; ++i)
        tabButtons[(size_t) i].setBounds (4, 40 * i + 5, 100, 35);
}

void AppLowerLanes::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (tokenColour ("--surface"));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (tokenColour ("--edge"));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);
    if (activeTab == 2)
    {
        clipProperties.showSelection (false);
        return;
    }
    if (activeTab != 0)
        return;
    for (int i = 0; i < 2; ++i)
        if (const auto laneTree = lane (i); laneTree.isValid())
            paintLane (g, laneTree, i);
}

void AppLowerLanes::paintLane (juce::Graphics& g, const juce::ValueTree& laneTree, int index)
{
    const auto width = laneWidth();
    const auto top = laneStep * index;
    const auto accent = tokenColour (index == 0 ? "--teal-light" : "--violet-light");
    const auto graph = juce::Rectangle<int> (graphLeft, top + 3, width, graphHeight);

    g.setColour (tokenColour ("--grid"));
    // Multiplying before dividing keeps the rounding from adding up: at width 760 the last line
    // lands at offset 742, while 43 steps of a rounded 17 would end at 731.
    for (int k = 0; k < 44; ++k)
        g.drawVerticalLine (graphLeft + k * width / 44, (float) (top + 3), (float) (top + 62));
    g.drawRect (graph, 1);

    g.setColour (tokenColour ("--text"));
    g.setFont (corvane::tokens::font ("app-ui-font", 11.0f));
    g.drawText (laneTree[ids::name].toString(), juce::Rectangle<int> (136, top + 3, 100, 59),
                juce::Justification::centredLeft, true);
    g.setColour (accent);
    g.setFont (corvane::tokens::font ("app-ui-bold-font", 11.0f));
    g.drawText ("A" + juce::String (index + 1), juce::Rectangle<int> (112, top + 3, 23, 59),
                juce::Justification::centredLeft, false);

    // A ppq below 1 counts as 1 here and in mouseDown, since toScreen and the hit test divide by
    // it.
    const auto ppq = std::max (controller.getDocument().getPpq(), 1);
    const auto range = laneValueRange (laneTree);
    const auto low = range.first, high = range.second;
    // The inverse of pointFromPosition: a tick of 0 falls on graphLeft and the low value on the
    // lane's bottom edge.
    auto toScreen = [&] (juce::int64 tick, double value)
    {
        const auto x = graphLeft + (double) tick / (ppq * visibleBeats) * width;
        const auto y = top + 62 - (value - low) / (high - low) * graphHeight;
        return juce::Point<float> ((float) x, (float) y);
    };
    std::vector<juce::Point<float>> points;
    int pointIndex = 0;
    for (const auto& point : laneTree)
    {
        if (!point.hasType (ids::POINT))
            continue;
        // The tree still holds the old position during a drag, so the dragged point is drawn from
        // dragTick and dragValue.
        const bool dragged = index == dragLane && pointIndex == dragPoint;
        points.push_back (dragged ? toScreen (dragTick, dragValue)
                                  : toScreen ((juce::int64) point.getProperty (ids::tick, 0),
                                              (double) point.getProperty (ids::value, 0.0)));
        ++pointIndex;
    }
    juce::Path path;
    for (size_t p = 0; p < points.size(); ++p)
        p == 0 ? path.startNewSubPath (points[p]) : path.lineTo (points[p]);
    g.setColour (accent);
    g.strokePath (path, juce::PathStrokeType (1.5f));
    for (const auto& p : points)
    {
        const auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre (p);
        g.setColour (tokenColour ("--surface"));
        g.fillEllipse (dot);
        g.setColour (accent);
        g.drawEllipse (dot, 1.5f);
    }

    // The minimum of 243 matches laneWidth's floor: 243 - 242 is 1.
    const auto right = std::max (getWidth(), 243);
    g.setColour (tokenColour ("--surface").withAlpha (0.95f));
    // These nearly opaque patches are painted after the curve, so the labels on them stay readable
    // where the curve runs underneath.
    g.fillRect (right - 69, top + 4, 65, 57);
    g.fillRect (right - 126, top + 6, 40, 17);
    g.setColour (tokenColour ("--text"));
    g.setFont (corvane::tokens::font ("app-ui-font", 10.0f));
    g.drawText ("100%", juce::Rectangle<int> (right - 125, top + 6, 39, 17), juce::Justification::centred,
                false);
    if (const auto labels = rangeLabels.find (laneTree[ids::target].toString()); labels != rangeLabels.end())
    {
        g.setColour (accent);
        g.drawText (labels->second.second, juce::Rectangle<int> (right - 67, top + 6, 62, 17),
                    juce::Justification::centredRight, false);
        g.drawText (labels->second.first, juce::Rectangle<int> (right - 67, top + 41, 62, 17),
                    juce::Justification::centredRight, false);
    }

    // At width 760, beat 88 lands 380 pixels into the graph. A playhead outside the visible beats
    // is not drawn.
    const auto playheadX = graphLeft + (int) std::nearbyint (playheadBeats / visibleBeats * width);
    if (playheadX > graphLeft - 1 && playheadX < graphLeft + width)
    {
        g.setColour (tokenColour ("--text"));
        g.drawVerticalLine (playheadX, (float) (top + 3), (float) (top + 62));
    }
}

void AppLowerLanes::mouseDown (const juce::MouseEvent& e)
{
    if (activeTab != 0 || (canEdit && !canEdit()))
        return;
    const auto x = e.getPosition().x, y = e.getPosition().y;
    for (int i = 0; i < 2; ++i)
    {
        // The band reaches 5 pixels past the graph on both sides, so points on its edges can be
        // grabbed. The bands of the two lanes overlap from y 60 to 66, where lane 0 wins because
        // it is tested first.
        if (x < 234 || x >= 244 + laneWidth() || y < laneStep * i - 2 || y >= laneStep * i + 67)
            continue;
        auto laneTree = lane (i);
        if (!laneTree.isValid())
            return;

        const auto ppq = std::max (controller.getDocument().getPpq(), 1);
        const auto [low, high] = laneValueRange (laneTree);
        int pointIndex = 0;
        for (const auto& point : laneTree)
        {
            if (!point.hasType (ids::POINT))
                continue;
            const auto storedTick = (juce::int64) point.getProperty (ids::tick, 0);
            const auto tick = (double) storedTick;
            const auto value = (double) point.getProperty (ids::value, 0.0);
            const juce::Point<float> centre (
                (float) (graphLeft + tick / (ppq * visibleBeats) * laneWidth()),
                (float) (laneStep * i + 62 - (value - low) / (high - low) * graphHeight));
            // The first point in tree order within 8 pixels is taken, even if a later one lies
            // closer.
            if (centre.getDistanceFrom (e.position) < 8.0f)
            {
                const auto at = pointFromPosition (laneTree, i, e.position);
                dragLane = i;
                dragPoint = pointIndex;
                dragGeneration = controller.getGeneration();
                dragTarget = laneTree[ids::target].toString();
                // The drag starts at the cursor, not at the stored position, so the point is drawn
                // under the mouse at once. A release without movement discards this.
                dragTick = at.tick;
                dragValue = at.value;
                dragPressedAt = e.position;
                dragMoved = false;
                // Keeps the stored tick and value, which mouseUp compares to recognise the point
                // again.
                dragPressedPoint = { storedTick, value };
                repaint();
                return;
            }
            ++pointIndex;
        }
        // No point was close enough, so the press passes a single point at the cursor to the
        // document, and no drag starts.
        controller.getDocument().replaceLanePoints (laneTree, { pointFromPosition (laneTree, i, e.position) },
                                                    "Add automation points");
        repaint();
        return;
    }
}

void AppLowerLanes::mouseDrag (const juce::MouseEvent& e)
{
    if (dragLane < 0)
        return;
    // The generation has changed since the press, so the drag is abandoned and nothing is written.
    if (controller.getGeneration() != dragGeneration)
    {
        dragLane = dragPoint = -1;
        repaint();
        return;
    }
    const auto at = pointFromPosition (lane (dragLane), dragLane, e.position);
    dragTick = at.tick;
    dragValue = at.value;
    // Once set this stays true, so dragging away and back to the press position still counts as a
    // move.
    dragMoved = dragMoved || e.position != dragPressedAt;
    repaint();
}

void AppLowerLanes::mouseUp (const juce::MouseEvent&)
{
    const bool wasDragging = dragLane >= 0, moved = dragMoved;
    // Copies the result before the drag fields are cleared, so the drag is already over when the
    // document is edited and a repaint shows stored points again.
    const auto edit = AutomationPointEdit { dragPoint, dragTick, dragValue };
    dragLane = dragPoint = -1;
    dragMoved = false;
    // A press on a point that never moved leaves the point where it is.
    if (wasDragging && moved && controller.getGeneration() == dragGeneration && (!canEdit || canEdit()))
    {
        const auto automation = controller.getDocument().getTree().getChildWithName (ids::AUTOMATION);
        // Looks the lane up by its target rather than its index, so a changed lane order still
        // leads to the lane that was pressed. If it is gone, pointChild finds nothing and no edit
        // is made.
        auto laneTree = automation.getChildWithProperty (ids::target, dragTarget);
        // After an undo mid-drag the index may name another point: that one is not moved.
        const auto pressed = pointChild (laneTree, edit.pointIndex);
        if (pressed.isValid() && (juce::int64) pressed.getProperty (ids::tick, 0) == dragPressedPoint.tick &&
            (double) pressed.getProperty (ids::value, 0.0) == dragPressedPoint.value)
            controller.getDocument().editAutomationPoints (laneTree, { edit }, "Edit automation points");
    }
    repaint();
}
} // namespace mirelo
