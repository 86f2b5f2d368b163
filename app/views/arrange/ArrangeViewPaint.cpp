/*
 * Draws the arrange view: ruler, track rows, automation lanes, clips, playhead, drop hints and
 * import progress. paint fixes the order from back to front and hands the larger pieces to helpers
 * that take their rectangles from layout, so layout has to be current before a repaint. Drags in
 * progress are read from clipDrag, pointDrag, loopDrag and reorderDrag, which lets a preview
 * replace the stored position. Clip previews find the visible part of their band first, gather the
 * wave columns or notes for it, and draw them through one PreviewMask. Ticks become pixels through
 * tickToX throughout.
 */
#include "app/views/arrange/ArrangeView.h"

#include "app/engine/callback/Engine.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/PatternNoteOccurrences.h"
#include "app/views/arrange/PreviewMask.h"
#include "app/views/common/InstrumentPainters.h"
#include "app/views/common/ViewColours.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/SoftPainters.h"
#include "design/tokens/Theme.h"

#include <cmath>

namespace mirelo
{
namespace
{
constexpr int headerWidth = 172;
// Rows begin at this y. The rule at y 95, the marker boxes ending at 94.5 and the playhead tip at
// 96 are written as literals elsewhere in the painting and have to move along with it.
constexpr int topBand = 96;
// Upper bound on the ruler loop, which would otherwise run very long when the zoom packs a huge
// number of bars in front of the right edge.
constexpr int maxBarsPerPaint = 4096;
// Caps the peak lookups for one audio clip; a wider clip gets wider columns instead of more of
// them.
constexpr int maxWaveColumns = 1024;
constexpr juce::int64 maxNoteBars = 2048;
constexpr int maxGhostLanes = 6;

bool isDorvik()
{
    return corvane::tokens::currentTheme() == 0;
}

// Not the opposite of isDorvik: a theme index other than 0 or 1 fails both tests, so it takes the
// --dorvik tokens in accentColour yet is brightened by shifted.
bool isDarkPalette()
{
    return corvane::tokens::currentTheme() == 1;
}

juce::Colour accentColour()
{
    return tokenColour (isDarkPalette() ? "--teal-light" : "--dorvik-primary");
}

juce::Colour highlightColour()
{
    return tokenColour (isDarkPalette() ? "--violet-light" : "--dorvik-coral");
}

/** Outlines and previews lift the clip colour in the dark themes and sink it in the light one. */
juce::Colour shifted (juce::Colour colour, float amount)
{
    return isDorvik() ? colour.darker (amount) : colour.brighter (amount);
}

juce::Font monoFont (float height)
{
    return CorvaneLookAndFeel::monoFont (height);
}

// Lets callers subtract margins freely: a header 10 pixels wide less 16 gives width 0 instead of a
// negative rectangle.
juce::Rectangle<int> sized (int x, int y, int w, int h)
{
    return { x, y, std::max (0, w), std::max (0, h) };
}

// In the default rounding mode halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int roundEven (double value)
{
    return (int) std::nearbyint (value);
}

const juce::Path& levelGlyph()
{
    // Static, so the SVG text is parsed once and not again for every row.
    static const juce::Path glyph =
        juce::Drawable::parseSVGPath ("M3 5h2M8 5h2M13 5h4M3 10h2M8 10h2M13 10h4M3 15h2M8 15h2M13 15h4");
    return glyph;
}

/** The outline a stroke of the rounded rectangle would paint, filled as the ring between its two
    edges: the same pixels, without running the path stroker for every clip and lane. */
void outlineRounded (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
{
    // The corner radius grows and shrinks with the edges to keep the ring evenly thick: corner 3
    // with thickness 1 gives radii 3.5 outside and 2.5 inside.
    const auto half = thickness / 2.0f;
    juce::Path ring;
    ring.addRoundedRectangle (area.expanded (half), corner + half);
    const auto inner = area.reduced (half);
    if (!inner.isEmpty())
        ring.addRoundedRectangle (inner, std::max (0.0f, corner - half));
    // Both rectangles run in the same direction, so non-zero winding would fill the middle as
    // well. Even-odd filling turns the inner one into a hole. If the area is too small for an
    // inner edge, the shape is simply solid.
    ring.setUsingNonZeroWinding (false);
    g.fillPath (ring);
}

void drawToggle (juce::Graphics& g, juce::Rectangle<int> box, bool on, const char* letter)
{
    g.setColour (tokenColour (on ? "--selected" : "--surface"));
    g.fillRoundedRectangle (box.toFloat(), 3.0f);
    g.setColour (tokenColour ("--edge"));
    // The half-pixel inset cancels the half thickness that outlineRounded adds outside, so the
    // ring's outer edge lies exactly on the box.
    outlineRounded (g, box.toFloat().reduced (0.5f), 3.0f, 1.0f);
    g.setColour (tokenColour ("--text"));
    // The letter uses whatever font is current; paintTrackRow leaves the 12-point UI font set
    // before it calls this.
    g.drawText (letter, box, juce::Justification::centred, false);
}

void drawSoftButton (juce::Graphics& g, juce::Rectangle<int> box, float corner, const juce::String& text,
                     juce::Font font)
{
    soft::fillSoftRect (g, box.toFloat(), corner, { 3.0f, 2.0f }, tokenColour ("--surface"),
                        tokenColour ("--raised"));
    g.setColour (tokenColour ("--muted"));
    g.setFont (font);
    g.drawText (text, box, juce::Justification::centred, true);
}

/** The part of a clip's preview band that shows, and the band itself. */
struct PreviewBand
{
    // bx0, bw, top and bh describe the whole band even where it is scrolled out of sight. Previews
    // scale against these and draw only inside visible, so the picture does not stretch as a clip
    // scrolls.
    int bx0 = 0, bw = 0, top = 0, bh = 0;
    juce::Rectangle<int> visible;

    // More than 2 pixels of height are required because paintPatternClip spreads its notes over bh
    // - 2.
    bool drawable() const noexcept { return bw > 0 && bh > 2 && !visible.isEmpty(); }
};

PreviewBand previewBand (juce::Rectangle<int> bounds, juce::Rectangle<int> laneArea)
{
    PreviewBand band;
    band.bx0 = bounds.getX() + 5;
    // Leaves 5 pixels on each side, 24 above for the label and 6 below. A clip of 200 by 66 gets a
    // band of 190 by 36, and a clip too small for these margins gets 0, never a negative size.
    band.bw = bounds.getWidth() < 11 ? 0 : bounds.getWidth() - 10;
    band.top = bounds.getY() + 24;
    band.bh = bounds.getHeight() < 13 ? 0 : std::max (0, bounds.getHeight() - 30);
    band.visible = juce::Rectangle<int> (band.bx0, band.top, band.bw, band.bh).getIntersection (laneArea);
    return band;
}
} // namespace

void ArrangeView::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    g.fillAll (tokenColour ("--bg"));

    // While a loop is being dragged, its preview range replaces the stored one, so ruler and lane
    // shading follow the drag.
    std::optional<LoopRangeTicks> loop;
    if (loopDrag.active)
        loop = LoopRangeTicks { loopDrag.start, loopDrag.end };
    else if (loopRange != nullptr)
        loop = loopRange();
    const bool loopLit = (loopActive != nullptr && loopActive()) || loopDrag.active;
    paintRuler (g, loop, loopLit);

    {
        // Keeps scrolled rows from painting over the ruler. The scope ends before the playhead
        // head, the bottom strip and the import bar, which lie outside this region.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (0, topBand, W, layout.headerColumn.getHeight());

        g.setColour (tokenColour ("--panel"));
        g.fillRect (0, topBand, headerWidth, layout.headerColumn.getHeight());
        g.setColour (tokenColour ("--edge-dark").withAlpha (0.5f));
        g.fillRect (headerWidth - 1, topBand, 1, H - topBand);

        // Rows outside the band cost a stroke and a text layout each while painting nothing.
        const juce::Rectangle<int> band (0, topBand, W, layout.headerColumn.getHeight());
        for (size_t k = 0; k < layout.tracks.size(); ++k)
            if (layout.tracks[k].header.intersects (band))
                paintTrackRow (g, layout.tracks[k], (int) k);

        if (reorderDrag.active && reorderDrag.dropIndex >= 0 && !layout.tracks.empty())
        {
            // dropIndex names a gap, not a track: with three tracks, 0 to 2 mean above that track
            // and 3 means below the last one.
            const auto d = (size_t) reorderDrag.dropIndex;
            int y = 0;
            if (d < layout.tracks.size())
                y = layout.tracks[d].header.getY();
            else
            {
                // Below the last track the mark also has to clear that track's automation lanes
                // and placeholder, so the lowest bottom edge among them wins.
                const auto& last = layout.tracks.back();
                y = last.lane.getBottom();
                for (const auto& lane : layout.automationLanes)
                    if (lane.track == last.track)
                        y = std::max (y, lane.header.getBottom());
                for (const auto& placeholder : layout.automationPlaceholders)
                    if (placeholder.track == last.track)
                        y = std::max (y, placeholder.header.getBottom());
            }
            g.setColour (accentColour());
            g.fillRect (0, y - 1, W, 2);
        }

        for (const auto& lane : layout.automationLanes)
            if (lane.header.intersects (band))
                paintAutomationLane (g, lane);
        for (const auto& placeholder : layout.automationPlaceholders)
            if (placeholder.header.intersects (band))
                paintPlaceholder (g, placeholder);

        {
            // A second, narrower clip region keeps clips that start left of the lane area from
            // covering the track headers.
            juce::Graphics::ScopedSaveState lanes (g);
            g.reduceClipRegion (layout.laneArea);
            // The dragged clip is painted even when its stored bounds are off screen, since
            // paintClip may replace them with preview bounds that are visible.
            for (const auto& clipRow : layout.clips)
                if (clipRow.bounds.intersects (layout.laneArea) || clipDrag.item == clipRow.item)
                    paintClip (g, clipRow);
        }

        if (loopDrag.active && loop.has_value() && loop->start >= 0 && loop->start < loop->end)
        {
            // The shading appears only during a drag. Both edges are clamped to the lane area, so
            // a range that runs off screen tints just its visible part.
            const auto x1 =
                std::clamp (tickToX (loop->start), layout.laneArea.getX(), layout.laneArea.getRight());
            const auto x2 = std::clamp (x1 + std::max (1, tickToX (loop->end) - x1), layout.laneArea.getX(),
                                        layout.laneArea.getRight());
            const auto accent = accentColour();
            g.setColour (accent.withAlpha (0.045f));
            g.fillRect (x1, layout.laneArea.getY(), x2 - x1, layout.laneArea.getHeight());
            g.setColour (accent.withAlpha (0.28f));
            g.fillRect (x1, layout.laneArea.getY(), 1, layout.laneArea.getHeight());
            g.fillRect (tickToX (loop->end), layout.laneArea.getY(), 1, layout.laneArea.getHeight());
        }

        // Hidden once it falls left of the lanes, so it never crosses the headers. The translucent
        // 4-pixel bar starts one pixel earlier and leaves a soft edge on both sides of the 2-pixel
        // line.
        const auto playX = tickToX (playheadTick());
        if (layout.laneArea.getX() <= playX && playX <= W)
        {
            const auto c = isDarkPalette() ? tokenColour ("--text") : highlightColour();
            g.setColour (c.withAlpha (0.35f));
            g.fillRect (playX - 1, topBand, 4, H - topBand);
            g.setColour (c);
            g.fillRect (playX, topBand, 2, H - topBand);
        }

        paintDropFeedback (g);
    }

    const auto playX = tickToX (playheadTick());
    if (layout.laneArea.getX() <= playX && playX <= W)
    {
        juce::Path head;
        // The head sits above the row region and so needs the wider clip. Its tip is at playX + 1,
        // the middle of the 2-pixel line, with the base reaching 7 pixels to either side.
        head.addTriangle ((float) playX - 6.0f, 87.0f, (float) playX + 8.0f, 87.0f, (float) playX + 1.0f,
                          96.0f);
        g.setColour (isDarkPalette() ? tokenColour ("--text") : highlightColour());
        g.fillPath (head);
    }

    // Painted after the rows, so the button strip covers whatever reaches down into it.
    g.setColour (tokenColour ("--surface"));
    g.fillRect (0, H - 40, W, 30);
    drawSoftButton (g, layout.addTrackButton, 8.0f, "+  Add track", uiFont (11.0f));

    const auto& ruler = layout.ruler;
    // The test for total also guards the division below. With 3 of 8 files done, a ruler 800
    // pixels wide shows a bar of 300.
    if (audioImport.running && audioImport.total > 0)
    {
        g.setColour (tokenColour ("--raised"));
        g.fillRect (ruler.getX(), ruler.getBottom() - 4, ruler.getWidth(), 4);
        g.setColour (accentColour());
        g.fillRect (ruler.getX(), ruler.getBottom() - 4,
                    roundEven ((double) audioImport.done / audioImport.total * ruler.getWidth()), 4);
        g.setColour (tokenColour ("--muted"));
        g.setFont (uiFont (11.0f));
        g.drawText ("Importing WAV " + juce::String (audioImport.done) + "/" +
                        juce::String (audioImport.total) + "  " + audioImport.currentFile,
                    sized (ruler.getX() + 8, ruler.getY(), ruler.getWidth() - 16, ruler.getHeight()),
                    juce::Justification::centredRight, true);
    }

    if (layout.tracks.empty())
    {
        g.setColour (tokenColour ("--faint"));
        g.setFont (uiFont (14.0f));
        g.drawText ("Drop WAVs here, or add a track for pattern clips.", layout.laneArea.reduced (20),
                    juce::Justification::centred, true);
    }
}

void ArrangeView::paintRuler (juce::Graphics& g, std::optional<LoopRangeTicks> loop, bool loopLit) const
{
    const int W = getWidth();
    const auto& ruler = layout.ruler;
    const auto& lanes = layout.laneArea;
    g.setColour (tokenColour ("--surface"));
    g.fillRect (0, 42, W, 30);
    g.setColour (tokenColour ("--edge-dark").withAlpha (0.45f));
    g.fillRect (0, 95, W, 1);

    g.setFont (uiFont (11.0f));
    const auto& meters = engine.meterMap;
    // Starts at the bar holding the scroll position, with a negative scroll treated as 0. The cap
    // keeps firstBar + maxBarsPerPaint within int.
    const auto firstBar =
        (int) std::min<juce::int64> (meters.positionAt (std::max<juce::int64> (0, scrollTick)).bar,
                                     std::numeric_limits<int>::max() - maxBarsPerPaint);
    const auto edge = tokenColour ("--edge");
    const auto grid = tokenColour ("--grid");
    const auto faint = tokenColour ("--faint");
    for (int i = firstBar; i < firstBar + maxBarsPerPaint; ++i)
    {
        // Each bar start is asked of the meter map because bars can differ in length, so a fixed
        // step would drift after a meter change. Starts rise with i, so the first one past the
        // right edge ends the loop.
        const auto x = tickToX (meters.barStart (i).barStartTick);
        if (x > W)
            break;
        // The first bar usually begins before the scroll position, and its line would land on the
        // header column.
        if (x < lanes.getX())
            continue;
        // Bars count from 0 here and from 1 on screen, so the numbered ones read 1, 5, 9 and so
        // on.
        const bool numbered = i % 4 == 0;
        g.setColour (numbered ? edge : grid);
        g.fillRect (x, ruler.getBottom() - 8, 1, 8);
        if (numbered)
        {
            g.setColour (faint);
            g.drawText (juce::String (i + 1), x + 3, ruler.getY(), 48, 22, juce::Justification::centredLeft,
                        true);
        }
        g.setColour (grid);
        g.fillRect (x, lanes.getY(), 1, lanes.getHeight());
    }

    if (loop.has_value() && loop->start >= 0 && loop->start < loop->end)
    {
        const auto x1 = tickToX (loop->start);
        // At least one pixel wide, so a short loop stays visible when zoomed out. The clamping
        // that follows collapses a loop that is entirely off screen to an empty band, which is not
        // drawn.
        const auto x2 = x1 + std::max (1, tickToX (loop->end) - x1);
        const auto left = std::clamp (x1, ruler.getX(), ruler.getRight());
        const auto right = std::clamp (x2, ruler.getX(), ruler.getRight());
        const juce::Rectangle<int> band (left, ruler.getBottom() - 10, right - left, 10);
        if (!band.isEmpty())
        {
            g.setColour ((loopLit ? accentColour() : faint).withAlpha (0.95f));
            outlineRounded (g, band.toFloat().reduced (0.5f), 3.0f, 1.3f);
        }
    }

    const auto ink = tokenColour (isDorvik() ? "--text" : "--bg");
    for (const auto& marker : document().getTree().getChildWithName (ids::MARKERS))
    {
        const auto s = (juce::int64) marker.getProperty (ids::start, 0);
        const auto n = (juce::int64) marker.getProperty (ids::length, 0);
        // The left edge is clamped first and the width measured from there, so a marker scrolled
        // partly out keeps its triangle and name in view. With the ruler starting at 172, a marker
        // from 100 to 300 is drawn at 172 with width 128. A negative width means it lies fully
        // outside.
        const auto x = std::max (tickToX (s), ruler.getX());
        const auto width = std::min (ruler.getRight(), tickToX (s + n)) - x;
        if (width < 0)
            continue;
        g.setColour (parseArrangeColour (marker[ids::color].toString()));
        g.fillRoundedRectangle ((float) x + 0.5f, 72.5f, std::max (0.0f, (float) width - 1.0f), 22.0f, 3.0f);
        g.setColour (ink);
        juce::Path triangle;
        triangle.addTriangle ((float) x + 5.5f, 80.5f, (float) x + 12.5f, 80.5f, (float) x + 9.0f, 86.0f);
        g.fillPath (triangle);
        g.drawText (marker[ids::name].toString(), x + 20, 72, width < 21 ? 0 : width - 26, 23,
                    juce::Justification::centredLeft, true);
    }
}

void ArrangeView::paintTrackRow (juce::Graphics& g, const TrackRow& row, int k) const
{
    const auto y = row.header.getY();
    g.setColour (tokenColour (row.track == selectedTrack ? "--selected" : "--surface"));
    g.fillRect (row.header);
    const auto edge = tokenColour ("--edge");
    g.setColour (edge);
    g.drawRect (row.header, 1);
    outlineRounded (g,
                    { (float) row.lane.getX(), (float) row.lane.getY() + 2.0f, (float) row.lane.getWidth(),
                      (float) row.lane.getHeight() - 4.0f },
                    4.0f, 1.0f);

    const auto muted = tokenColour ("--muted");
    g.setColour (muted);
    g.setFont (uiFont (11.0f));
    g.drawText (juce::String (k + 1), row.numberBox, juce::Justification::centred, false);

    // When no icon is drawn for the name, an outlined square takes its place. Its colour follows
    // the row position, so it changes when tracks are reordered, and clipPalette must hold at
    // least seven entries.
    if (!drawInstrumentIcon (g, { 35.0f, (float) y + 15.0f, 17.0f, 17.0f }, row.name, muted, 1.3f))
    {
        g.setColour (clipPalette()[(size_t) (k % 7)]);
        outlineRounded (g, { 37.0f, (float) y + 16.0f, 14.0f, 14.0f }, 3.0f, 1.0f);
    }

    const auto text = tokenColour ("--text");
    g.setColour (text);
    const auto centre = row.menuBox.toFloat().getCentre();
    for (const float dy : { -4.0f, 0.0f, 4.0f })
        g.fillEllipse (centre.x - 1.2f, centre.y + dy - 1.2f, 2.4f, 2.4f);

    g.setColour (muted);
    // The glyph's strokes are centred on 10 units, which scaling by 0.7 turns into 7 pixels;
    // subtracting 7 therefore centres it on the level box.
    g.strokePath (levelGlyph(), juce::PathStrokeType (1.1f),
                  juce::AffineTransform::scale (0.7f).translated (
                      (float) row.levelBox.getX() - 17.0f,
                      (float) row.levelBox.getY() + (float) row.levelBox.getHeight() / 2.0f - 7.0f));

    g.setColour (text);
    g.setFont (uiFont (12.0f));
    g.drawText (row.name, row.nameBox, juce::Justification::centredLeft, true);

    drawToggle (g, row.muteBox, (bool) row.track.getProperty (ids::mute, false), "M");
    // Mute is stored on the track node, while solo is asked through the callback by strip id and
    // reads as off when no callback is set.
    drawToggle (g, row.soloBox, isSoloed != nullptr && isSoloed (row.stripId), "S");

    // The slider takes 0 to 1 over the 66 dB between -60 and +6, so 0 dB sits at about 0.91. Gains
    // outside that range are pinned to the ends.
    const auto gain = std::clamp (displayedTrackGainDb (row), -60.0, 6.0);
    drawLevelSlider (g, row.levelBox, (float) ((gain + 60.0) / 66.0));
}

void ArrangeView::paintAutomationLane (juce::Graphics& g, const AutomationLaneRow& row) const
{
    const bool enabled = row.lane.getProperty (ids::enabled, true);
    const auto& header = row.header;
    g.setColour (tokenColour ("--surface"));
    g.fillRect (header);
    const auto faint = tokenColour ("--faint");
    g.setColour (enabled ? tokenColour ("--muted") : faint);
    g.setFont (monoFont (9.5f));
    g.drawText (row.name,
                sized (header.getX() + 24, header.getY(), header.getWidth() < 49 ? 0 : header.getWidth() - 48,
                       header.getHeight()),
                juce::Justification::centredLeft, true);
    if (!enabled)
        g.drawText ("OFF",
                    sized (header.getX() + 8, header.getY(), header.getWidth() - 16, header.getHeight()),
                    juce::Justification::centredRight, true);

    const auto& lane = row.laneBounds;
    {
        juce::Graphics::ScopedSaveState clip (g);
        // The header was drawn before this scope because it lies outside the lane area; the lane
        // background, curve and handles must not spill onto it.
        g.reduceClipRegion (layout.laneArea);
        g.setColour (tokenColour ("--panel").withAlpha (0.65f));
        g.fillRect (lane);

        // The zero line is drawn only when zero lies strictly inside the range, which also rules
        // out dividing by an empty range. For -1 to 1 in a lane 60 pixels high it sits 30 above
        // the bottom.
        if (row.minValue < 0.0 && 0.0 < row.maxValue)
        {
            g.setColour (tokenColour ("--grid"));
            g.fillRect (lane.getX(),
                        lane.getBottom() - roundEven (lane.getHeight() * (0.0 - row.minValue) /
                                                      (row.maxValue - row.minValue)),
                        lane.getWidth(), 1);
        }

        const auto accent = accentColour();
        const int count = row.lane.getNumChildren();
        std::vector<juce::Rectangle<int>> handles;
        handles.reserve ((size_t) count);
        for (int i = 0; i < count; ++i)
        {
            // A dragged point is placed from the drag's tick and value, the others from the stored
            // lane. All positions are collected before drawing because each line segment needs
            // both of its ends.
            const bool dragged = pointDrag.lane == row.lane && pointDrag.index == i;
            handles.push_back (dragged ? automationPointBounds (row, i, pointDrag.tick, pointDrag.value)
                                       : automationPointBounds (row, i));
        }
        // The curve goes under the handles so that every handle shows whole.
        g.setColour (accent.withAlpha (enabled ? 0.8f : 0.35f));
        // Starting at 1 means that a lane with no point or a single one draws no line. The offset
        // of 4 moves from a handle's corner to its middle, so it must stay in step with the size
        // automationPointBounds gives.
        for (size_t i = 1; i < handles.size(); ++i)
            g.drawLine ((float) handles[i - 1].getX() + 4.0f, (float) handles[i - 1].getY() + 4.0f,
                        (float) handles[i].getX() + 4.0f, (float) handles[i].getY() + 4.0f, 1.5f);
        for (int i = 0; i < count; ++i)
        {
            const bool selected = selectedLane == row.lane && selectedPoint == i;
            const auto handle = handles[(size_t) i].toFloat();
            g.setColour (selected ? accent : tokenColour ("--raised"));
            g.fillEllipse (handle);
            g.setColour (enabled ? accent : faint);
            g.drawEllipse (handle, selected ? 2.0f : 1.0f);
        }
    }

    g.setColour (tokenColour ("--grid"));
    g.fillRect (headerWidth, lane.getBottom() + 4, getWidth() - headerWidth, 1);
}

void ArrangeView::paintPlaceholder (juce::Graphics& g, const AutomationPlaceholderRow& row) const
{
    const auto& header = row.header;
    g.setColour (tokenColour ("--surface"));
    g.fillRect (header);
    g.setColour (tokenColour ("--faint"));
    g.setFont (monoFont (9.5f));
    g.drawText ("AUTOMATION",
                sized (header.getX() + 24, header.getY(), header.getWidth() - 48, header.getHeight()),
                juce::Justification::centredLeft, true);

    const auto& lane = row.lane;
    {
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (layout.laneArea);
        g.setColour (tokenColour ("--panel").withAlpha (0.65f));
        g.fillRect (sized (lane.getX(), lane.getY() + 5, lane.getWidth(), lane.getHeight() - 10));
        // The button is 118 pixels wide at most and shrinks with the lane to keep 14 free on each
        // side; in a very narrow lane sized reduces it to nothing.
        drawSoftButton (g,
                        sized (lane.getX() + 14, lane.getY() + 9, std::min (118, lane.getWidth() - 28),
                               lane.getHeight() - 18),
                        7.0f, "+ Automation", monoFont (9.5f));
    }
    g.setColour (tokenColour ("--grid"));
    g.fillRect (headerWidth, lane.getBottom() - 1, getWidth() - headerWidth, 1);
}

void ArrangeView::paintClip (juce::Graphics& g, const ClipRow& clip) const
{
    auto bounds = clip.bounds;
    // Only edge drags change the box drawn here; in any other drag mode the clip keeps its layout
    // bounds.
    const bool edgeDrag = clipDrag.item == clip.item && (clipDrag.mode == ClipDragMode::leftEdge ||
                                                         clipDrag.mode == ClipDragMode::rightEdge);
    if (edgeDrag)
    {
        const auto x = tickToX (clipDrag.previewStart);
        bounds = { x, bounds.getY(),
                   std::max (6, tickToX (clipDrag.previewStart + clipDrag.previewLength) - x),
                   bounds.getHeight() };
    }
    const auto area = bounds.toFloat();
    g.setColour (clip.colour.interpolatedWith (tokenColour ("--surface"), 0.84f));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (shifted (clip.colour, 0.35f));
    outlineRounded (g, area.reduced (0.5f), 4.0f, 1.0f);

    if (clip.item[ids::itemType].toString() == "audio")
    {
        // An edge drag on audio also changes which part of the source is heard, so the wave uses
        // the preview range when that is valid and the stored one otherwise.
        if (edgeDrag && clipDrag.audioTrimValid)
            paintAudioClip (g, clip, bounds, clipDrag.previewClipStart, clipDrag.previewClipLength);
        else
            paintAudioClip (g, clip, bounds, clip.clipStart, clip.clipLength);
    }
    else
        paintPatternClip (g, clip, bounds);

    // The outline comes after the preview so that the waveform or notes cannot cover it.
    const bool selected = clip.item == selectedClip;
    if (selected)
    {
        g.setColour (highlightColour());
        outlineRounded (g, area.reduced (1.0f), 4.0f, 1.8f);
    }
    g.setColour (clip.colour);
    g.fillRect (sized (bounds.getX() + 2, bounds.getY() + 2, 3, bounds.getHeight() - 4));
    g.setColour (selected ? highlightColour() : tokenColour ("--muted"));
    g.setFont (uiFont (11.0f));
    g.drawText (clip.label,
                sized (bounds.getX() + 10, bounds.getY() + 4,
                       bounds.getWidth() < 21 ? 0 : bounds.getWidth() - 20, 18),
                juce::Justification::topLeft, true);
}

void ArrangeView::paintAudioClip (juce::Graphics& g, const ClipRow& clip, juce::Rectangle<int> bounds,
                                  juce::int64 clipStart, juce::int64 clipLength) const
{
    const auto& entries = peakCache.getEntries();
    const auto found = entries.find (clip.item[ids::ref].toString());
    // Without peaks for this source the clip still shows its box and label, just no waveform.
    if (found == entries.end() || found->second.peaks == nullptr)
        return;
    const auto& pyramid = *found->second.peaks;
    const auto band = previewBand (bounds, layout.laneArea);
    if (!band.drawable())
        return;
    const auto n = std::max<juce::int64> (0, pyramid.frames);
    // Start and length are confined to the frames that exist. With 1000 frames, a start of 900 and
    // a length of 300 leave 100 frames to draw.
    const auto a = std::clamp<juce::int64> (clipStart, 0, n);
    const auto len = std::clamp<juce::int64> (clipLength, 0, n - a);
    if (len == 0)
        return;

    const auto vx0 = band.visible.getX();
    const auto vw = (double) band.visible.getWidth();
    const auto bw = (double) band.bw;
    // One column for each visible pixel up to the cap. drawable has ruled out an empty visible
    // area, so columns is at least 1 and can be used as a divisor.
    const int columns = std::min (band.visible.getWidth(), maxWaveColumns);
    const auto framesPerColumn = vw * (double) len / bw / columns;
    // Share of the band scrolled out on the left. If 100 of 400 pixels are hidden this is 0.25,
    // and the first column reads from a quarter of the way into the frames.
    const auto hidden = (vx0 - band.bx0) / bw;
    const auto centre = (float) (band.top + band.bh / 2);
    // Full scale reaches 43 percent of the band height either way from the centre, leaving a
    // little room above and below.
    const auto amp = (float) band.bh * 0.43f;

    std::vector<float> upper ((size_t) columns), lower ((size_t) columns);
    for (int c = 0; c < columns; ++c)
    {
        const auto f0 = std::clamp ((double) c / columns * vw / bw + hidden, 0.0, 1.0);
        const auto f1 = std::clamp ((double) (c + 1) / columns * vw / bw + hidden, 0.0, 1.0);
        const auto from = a + (juce::int64) std::floor (f0 * (double) len);
        // At least one frame for each column, so a deep zoom with several columns to a frame still
        // asks for a non-empty range.
        const auto to = std::max (from + 1, a + (juce::int64) std::ceil (f1 * (double) len));
        const auto [lo, hi] = pyramid.peakRange (from, to, framesPerColumn);
        // Screen y grows downward, so the highest sample gives the smaller y and forms the upper
        // edge.
        upper[(size_t) c] = centre - amp * std::clamp (hi, -1.0f, 1.0f);
        lower[(size_t) c] = centre - amp * std::clamp (lo, -1.0f, 1.0f);
    }
    const auto step = (float) (vw / columns);
    PreviewMask mask (band.visible);
    // Values are placed at the middle of their columns, hence the half step added to the left
    // edge.
    mask.addWave ((float) vx0 + 0.5f * step, step, upper, lower, 0.4f);
    mask.draw (g, shifted (clip.colour, 0.45f));
}

void ArrangeView::paintPatternClip (juce::Graphics& g, const ClipRow& clip, juce::Rectangle<int> bounds) const
{
    const auto pattern = document()
                             .getTree()
                             .getChildWithName (ids::PATTERNS)
                             .getChildWithProperty (ids::id, clip.item[ids::ref].toString());
    // P is the pattern's length and C the clip's, both in ticks. Zero or negative values must
    // leave here, since P - 1 is used as a clamp limit and C as a divisor below.
    const auto P = (juce::int64) pattern.getProperty (ids::length, 0);
    const auto C = (juce::int64) clip.item.getProperty (ids::length, 0);
    if (!pattern.hasType (ids::PATTERN) || P <= 0 || C <= 0)
        return;
    const auto band = previewBand (bounds, layout.laneArea);
    if (!band.drawable())
        return;
    const auto offset = std::clamp<juce::int64> (clip.item.getProperty (ids::clipStart, 0), 0, P - 1);
    const bool loop = clip.item.getProperty (ids::loop, true);

    const auto bw = (double) band.bw;
    const auto vx0 = band.visible.getX();
    const auto vx1 = band.visible.getRight();
    // The visible pixels translated into clip ticks. With C at 3840 and a quarter of the band
    // hidden on the left, w0 is 960. The end is rounded outward by one tick and capped at C, so
    // nothing at the right edge is lost.
    const auto w0 = (juce::int64) std::floor ((double) C * std::clamp ((vx0 - band.bx0) / bw, 0.0, 1.0));
    const auto w1 = std::min (
        (juce::int64) std::floor ((double) C * std::clamp ((vx1 - band.bx0) / bw, 0.0, 1.0)) + 1, C);

    std::vector<PreviewNote> notes;
    for (const auto& part : pattern)
    {
        if (!part.hasType (ids::PART))
            continue;
        for (const auto& note : part.getChildWithName (ids::NOTES))
        {
            if (!note.hasType (ids::NOTE))
                continue;
            const auto t = (juce::int64) note.getProperty (ids::t, 0);
            if (t < 0)
                continue;
            // Turns the pattern tick into a clip tick, taking offset and looping into account. A
            // note with no position, or one starting at or after the clip's end, is dropped.
            const auto position = patternNoteClipPosition (t, offset, P, loop);
            if (!position.has_value() || *position >= C)
                continue;
            notes.push_back ({ *position,
                               std::max<juce::int64> (1, (juce::int64) note.getProperty (ids::d, 1)),
                               std::clamp ((int) note.getProperty (ids::n, 60), 0, 127) });
        }
    }
    const auto occurrences =
        collectPatternNoteOccurrences (std::move (notes), P, C, loop, w0, w1, maxNoteBars);
    if (occurrences.empty())
        return;

    // The limits start inverted so that the first occurrence sets both; the empty case has already
    // returned. The scale depends on the collected occurrences, not on the whole pattern.
    int minPitch = 127, maxPitch = 0;
    for (const auto& o : occurrences)
    {
        minPitch = std::min (minPitch, o.pitch);
        maxPitch = std::max (maxPitch, o.pitch);
    }
    // A spread of 0 or 1 uses 1, which avoids dividing by zero when every note has the same pitch.
    const auto range = maxPitch - minPitch < 2 ? 1.0 : (double) (maxPitch - minPitch);

    const auto vy0 = band.visible.getY();
    const auto vy1 = band.visible.getBottom();
    PreviewMask mask (band.visible);
    for (const auto& o : occurrences)
    {
        // Both edges are rounded from the band origin rather than adding a rounded width, so notes
        // that touch in ticks also touch on screen. Each note is at least one pixel wide before it
        // is cut to the visible area.
        const auto left = band.bx0 + roundEven (bw * (double) o.start / (double) C);
        const auto right = std::max (left + 1, band.bx0 + roundEven (bw * (double) o.end / (double) C));
        const auto x0 = std::max (left, vx0);
        const auto x1 = std::min (right, vx1);
        // The lowest pitch sits at the bottom of the band and the highest bh - 2 above it. With bh
        // 36 and pitches 60 to 72, pitch 66 lies 17 pixels up. Bars are three pixels high unless
        // the visible edge cuts them.
        const auto yb = band.top + band.bh - roundEven ((o.pitch - minPitch) / range * (band.bh - 2));
        const auto y0 = std::max (yb - 2, vy0);
        const auto y1 = std::min (yb + 1, vy1);
        if (x1 > x0 && y1 > y0)
            mask.addRoundedBar ({ x0, y0, x1 - x0, y1 - y0 });
    }
    mask.draw (g, shifted (clip.colour, 0.45f));
}

void ArrangeView::paintDropFeedback (juce::Graphics& g) const
{
    const auto accent = accentColour();
    const auto& lanes = layout.laneArea;
    // The lane highlight for a dragged pattern gives way to files dragged from outside, so the two
    // kinds of feedback never appear together.
    if (externalFileCount <= 0 && patternDropLane >= 0 && (size_t) patternDropLane < layout.tracks.size())
    {
        const auto lane = layout.tracks[(size_t) patternDropLane].lane;
        g.setColour (accent.withAlpha (0.12f));
        g.fillRect (lane);
        g.setColour (accent);
        g.drawRect (lane, 2);
    }

    const auto p = externalFilePosition;
    // The lower limit is the bottom of the view and not of the lane area, so a position below the
    // last lane still gets ghosts.
    if (externalFileCount <= 0 || p.x < lanes.getX() || p.x >= lanes.getRight() || p.y < lanes.getY() ||
        p.y >= getHeight())
        return;
    // Ghost rows start at the hovered track, or below the last track when none is hit, or at the
    // top of the lanes when there are no tracks.
    int top = lanes.getY();
    if (const auto index = trackIndexAt (p); index >= 0)
        top = layout.tracks[(size_t) index].lane.getY();
    else if (!layout.tracks.empty())
        top = std::max (lanes.getY(), layout.tracks.back().lane.getBottom());
    const int shown = std::min (externalFileCount, maxGhostLanes);
    for (int j = 0; j < shown; ++j)
    {
        // One box for each file, 72 pixels apart and 66 high, which leaves 3 pixels above and
        // below. Ten files show six boxes, and the text "+4 tracks" starts 432 pixels below the
        // first row's top.
        const juce::Rectangle<int> ghost (lanes.getX() + 2, top + 72 * j + 3, lanes.getWidth() - 4, 66);
        g.setColour (accent.withAlpha (j == 0 ? 0.15f : 0.08f));
        g.fillRect (ghost);
        g.setColour (accent.withAlpha (0.9f));
        g.drawRect (ghost, 2);
    }
    if (externalFileCount > maxGhostLanes)
    {
        g.setColour (accent);
        g.setFont (monoFont (10.0f));
        g.drawText ("+" + juce::String (externalFileCount - maxGhostLanes) + " tracks",
                    juce::Rectangle<int> (lanes.getX(), top + 72 * maxGhostLanes, lanes.getWidth(), 20),
                    juce::Justification::centred, false);
    }
}
} // namespace mirelo
