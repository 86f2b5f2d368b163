/*
 * Draws the editor's face beneath its child controls: backgrounds, pictures, captions, value
 * texts, the groove cells, meters and key strip. paint() works in design units under a single
 * scale transform and skips sections that the clip doesn't touch. The groove panel is split into
 * an unchanging backdrop and a changing state, so a repaint confined to it can reuse a cached
 * image of the first and draw just the second. Values are read from the processor, its parameters
 * and the editor's own snapshots at the moment of painting. Coordinates repeat those in resized(),
 * and the two have to change together.
 */
#include "design/kit/StyleContext.h"
#include "design/tokens/Theme.h"
#include "instrument/faces/FacePrimitives.h"
#include "instruments/qdrums/editor/Editor.h"
#include "instruments/qdrums/editor/FaceFormats.h"
#include "plugin/drawing/Logo.h"

#include <cmath>

namespace corvane::drums::art
{
// Gives back the embedded bytes of a picture and writes their length to dataSizeInBytes.
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);
} // namespace corvane::drums::art

namespace corvane::drums
{
const std::array<juce::Image, FaceImages::count>& FaceImages::all()
{
    // Decoded on the first paint and kept for the process; a static's first use is serialised.
    static const auto images = []
    {
        std::array<juce::Image, count> list;
        // The order fixes the indexes used by the painting code: paintKitPage() reads piece l at 3
        // + l, so a name inserted earlier would shift the tiles.
        const std::array<const char*, count> names { "kitphoto_png",  "kitcorner_png", "kitroom_png",
                                                     "kitpiece0_png", "kitpiece1_png", "kitpiece2_png",
                                                     "kitpiece3_png", "kitpiece4_png", "kitpiece5_png",
                                                     "kitpiece6_png", "kitpiece7_png", "kitpiece8_png" };
        for (size_t i = 0; i < count; ++i)
        {
            int size = 0;
            // A picture that can't be found or decoded leaves an invalid image in its own place,
            // so the others keep their indexes; the drawing code tests isValid() and leaves the
            // spot unpainted.
            if (const auto* data = art::getNamedResource (names[i], size); data != nullptr && size > 0)
                list[i] = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        }
        return list;
    }();
    return images;
}

namespace
{
using R = juce::Rectangle<float>;
using J = juce::Justification;

// The corner radius in design units, read from the token at each call; the transform in paint()
// scales it with everything else.
float radius()
{
    return 0.68f * tokenMetric ("--r-sm");
}

/** The image scaled to cover area, cropped to the clip path when one is given. */
void fillWith (juce::Graphics& g, const juce::Image& image, R area, const juce::Path& clip)
{
    if (!image.isValid())
        return;
    // Restores the clip on return, so that narrowing it here doesn't cut off what the caller draws
    // next.
    juce::Graphics::ScopedSaveState saved (g);
    // An empty path stands for the plain rectangle, widened to whole units.
    if (clip.isEmpty())
        g.reduceClipRegion (area.getSmallestIntegerContainer());
    else
        g.reduceClipRegion (clip);
    // fillDestination keeps the proportions and lets the longer side overflow: a 200 by 100 image
    // in a 100 by 100 area is drawn at full size, centred, and the clip removes 50 on each side.
    g.drawImage (image, area, juce::RectanglePlacement::fillDestination);
}

void panel (juce::Graphics& g, R area)
{
    perk::paintPanel (g, area, true, radius());
}

void label (juce::Graphics& g, const juce::String& text, R area, float size, J justification,
            juce::Colour colour, bool medium = false)
{
    perk::drawLabel (g, text, area, size, justification, medium, colour.getARGB());
}

// p is the share of b: 0 gives a, 1 gives b, and 0.4 from muted to text stays nearer to muted.
juce::Colour blend (juce::Colour a, juce::Colour b, float p)
{
    return a.interpolatedWith (b, p);
}

// Names for the eight grid rows where the kit supplies none; laneIcons runs parallel to it, row by
// row.
constexpr std::array<const char*, 8> laneNames { "Kick",     "Snare", "Closed Hat", "Hat Pedal",
                                                 "Open Hat", "Clap",  "Tom 1",      "Tom 2" };
constexpr std::array<int, 8> laneIcons { 0, 1, 2, 2, 2, 3, 1, 1 };
// Indexed by the rounded "seqdiv" value together with stepSizeNames, so both need the same order:
// index 2 is "1/16" with four steps to a beat.
constexpr std::array<int, 5> stepsPerBeat { 2, 3, 4, 6, 8 };
constexpr std::array<const char*, 5> stepSizeNames { "1/8", "1/8T", "1/16", "1/16T", "1/32" };
} // namespace

namespace
{
/** A lane icon's outline added to p, so a column of icons strokes as one path. */
void addLaneIcon (juce::Path& p, int type, R r)
{
    // The points below are fractions of r, so an icon fits whatever box it is given.
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight(), cx = x + 0.5f * w;
    switch (type)
    {
        case 1:
            p.addEllipse (x + 0.1f * w, y + 0.18f * h, 0.8f * w, 0.3f * h);
            p.startNewSubPath (x + 0.1f * w, y + 0.33f * h);
            p.lineTo (x + 0.1f * w, y + 0.78f * h);
            p.startNewSubPath (x + 0.9f * w, y + 0.33f * h);
            p.lineTo (x + 0.9f * w, y + 0.78f * h);
            p.startNewSubPath (x + 0.1f * w, y + 0.78f * h);
            // The control point lies below the box at 1.05 h, but the curve itself gets no lower
            // than 0.915 h, halfway between its ends.
            p.quadraticTo (cx, y + 1.05f * h, x + 0.9f * w, y + 0.78f * h);
            break;
        case 2:
            p.startNewSubPath (x + 0.05f * w, y + 0.4f * h);
            p.lineTo (x + 0.95f * w, y + 0.4f * h);
            p.startNewSubPath (cx, y + 0.4f * h);
            p.lineTo (cx, y + 0.95f * h);
            p.startNewSubPath (x + 0.2f * w, y + 0.62f * h);
            p.lineTo (x + 0.8f * w, y + 0.62f * h);
            break;
        case 3:
            p.addEllipse (x + 0.25f * w, y + 0.05f * h, 0.5f * w, 0.55f * h);
            p.startNewSubPath (x + 0.3f * w, y + 0.6f * h);
            p.lineTo (x + 0.3f * w, y + 0.95f * h);
            p.startNewSubPath (x + 0.7f * w, y + 0.6f * h);
            p.lineTo (x + 0.7f * w, y + 0.95f * h);
            break;
        // Type 0 and any number without a case of its own become a circle.
        default:
            p.addEllipse (x + 0.1f * w, y + 0.1f * h, 0.8f * w, 0.8f * h);
            break;
    }
}

// The width of 1.3 is in the units of the current transform, so the lines thicken as the editor
// grows. One path means one colour for every icon in it.
void strokeLaneIcons (juce::Graphics& g, const juce::Path& p, juce::Colour colour)
{
    g.setColour (colour);
    g.strokePath (p,
                  juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void drawLaneIcon (juce::Graphics& g, int type, R r, juce::Colour colour)
{
    juce::Path p;
    addLaneIcon (p, type, r);
    strokeLaneIcons (g, p, colour);
}

void Editor::paint (juce::Graphics& g)
{
    // Children paint after their parent, so a theme change caught here still reaches them.
    if (const auto theme = tokens::currentTheme(); theme != paintedTheme)
    {
        paintedTheme = theme;
        // Children that keep an image of themselves would go on showing the old theme's colours;
        // those without a cache return null and are passed over.
        for (auto* c : grooveCachedChildren())
            if (auto* cache = c->getCachedComponentImage())
                cache->invalidateAll();
    }
    // A step repaint draws the groove panel's unchanging parts from an image.
    if (repaintGrooveFromCache (g))
        return;
    // Has to follow the cache attempt, which compares the clip in component pixels and applies
    // this scale itself. When that attempt returns false it has left g untouched, so drawing
    // starts here from a plain state.
    g.addTransform (juce::AffineTransform::scale (scale()));
    // The timer repaints small areas; whole sections outside the clip are skipped.
    const auto shows = [&g] (R design)
    { return g.clipRegionIntersects (design.getSmallestIntegerContainer()); };
    // Painted on every full pass, whatever the clip, since the sections below draw on top of it.
    perk::paintPanel (g, { 0, 0, (float) designWidth, (float) designHeight }, false, 0.0f);
    const auto text = tokenColour ("--text");
    if (shows ({ 0, 0, 1050, 48 }))
    {
        shell::paintLogo (g, { 14, 6, 172, 34 });
        paintTabs (g);
        perk::drawChevron (g, { 756, 23.5f }, 8, 1, text.getARGB(), 1.4f);
        perk::drawChevron (g, { 983, 23.5f }, 8, 2, text.getARGB(), 1.4f);
        label (g, "...", { 1006, 8, 30, 31 }, 12.3f, J::centred, text);
        label (g, kitSelector.getText(), { 789, 7, 150, 33 }, 12.3f, J::centredLeft, text);
    }

    if (shows ({ 0, 48, 194, 652 }))
    {
        panel (g, { 0, 48, 194, 652 });
        const juce::Font title = kit::pluginTitleFont (44.0f, true).getFont();
        juce::GlyphArrangement glyph;
        glyph.addLineOfText (title, "q", 0.0f, 0.0f);
        // The advance width of "q" tells where "Drums" has to start, so the two colours read as
        // one word.
        const float q = glyph.getBoundingBox (0, -1, true).getWidth();
        g.setFont (title);
        g.setColour (blend (tokenColour ("--muted"), text, 0.45f));
        // Six spare units keep the letter from being dropped for lack of room.
        g.drawText ("q", R (13, 56, q + 6, 64), J::centredLeft, false);
        g.setColour (text);
        g.drawText ("Drums", R (13 + q, 56, 175, 64), J::centredLeft, false);
        paintBrowser (g);
        // Drawn after the browser, so the picture lies over the column's lower right corner.
        fillWith (g, FaceImages::all()[1], { 77, 596, 116, 103 }, {});
    }

    // The kit and groove halves are tested separately, so a repaint in one doesn't redraw the
    // other. Page 2 draws nothing in this area: effectsPage is the child shown there.
    if (page == 0)
    {
        if (shows ({ 200, 46, 639, 327 }))
            paintKitPage (g);
        if (shows ({ 200, 376, 639, 234 }))
            paintGroovePanel (g);
    }
    else if (page == 1 && shows ({ 200, 46, 639, 564 }))
        paintMixerPage (g);
    if (shows ({ 845, 48, 200, 562 }))
        paintRightColumn (g);
    // The area reaches 1045, past the panel's edge at 930, because the strip also draws the logo
    // to the right of it.
    if (shows ({ 200, 615, 845, 76 }))
        paintBottomStrip (g);
}

void Editor::paintTabs (juce::Graphics& g)
{
    struct Tab
    {
        const char* text;
        float x, w;
        int page;
    };
    // x and w repeat the bounds that resized() gives the tab buttons. A page of -1 matches no page
    // number, so "Grooves" and "Performance" stay in the inactive colour.
    constexpr std::array<Tab, 5> list { { { "Kits", 202, 53, 0 },
                                          { "Grooves", 266, 84, -1 },
                                          { "Mixer", 361, 64, 1 },
                                          { "Effects", 436, 75, 2 },
                                          { "Performance", 522, 116, -1 } } };
    const auto text = tokenColour ("--text");
    for (const auto& t : list)
    {
        const bool active = t.page == page;
        label (g, t.text, { t.x, 3, t.w, 41 }, 11.3f, J::centred,
               active ? text : blend (tokenColour ("--muted"), text, 0.4f));
        if (active)
        {
            g.setColour (tokenColour ("--value-arc-gold"));
            g.fillRect (R (t.x, 41, t.w, 2));
        }
    }
}

// Layers matter here: the photograph ends at 305 and the tiles start at 300, so the tiles go on
// after it, and each caption at 348 goes on after a picture that may reach 350.
void Editor::paintKitPage (juce::Graphics& g)
{
    panel (g, { 200, 46, 639, 327 });
    const auto& images = FaceImages::all();
    juce::Path photoClip;
    photoClip.addRoundedRectangle (201, 47, 637, 258, radius());
    fillWith (g, images[0], { 201, 47, 638, 258 }, photoClip);
    const auto text = tokenColour ("--text");
    for (int l = 0; l < 9; ++l)
    {
        const float x = 206.0f + 70.0f * (float) l;
        g.setColour (tokenColour ("--surface"));
        g.fillRoundedRectangle ({ x, 300, 66, 69 }, radius());
        // Smaller pictures are centred at their own size and larger ones shrunk to fit 60 by 46;
        // none is enlarged.
        if (const auto& picture = images[3 + (size_t) l]; picture.isValid())
            g.drawImage (picture, { x + 3, 304, 60, 46 },
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        label (g, kitPieceNames[(size_t) l], { x, 348, 66, 21 }, 12.3f, J::centred, text);
        // The comparison is by pad number, not by button index, since kitPiecePads maps one to the
        // other.
        if (kitPiecePads[(size_t) l] == selectedPad)
        {
            g.setColour (tokenColour ("--plugin-band-high"));
            // The inset of 0.7 is half the stroke, so the outline's outer edge falls exactly on
            // the 66 by 69 tile.
            g.drawRoundedRectangle ({ x + 0.7f, 300.7f, 64.6f, 67.6f }, radius(), 1.4f);
        }
    }
}

// The uncached route. repaintGrooveFromCache() uses the same two halves in the same order, so both
// routes show the same panel.
void Editor::paintGroovePanel (juce::Graphics& g)
{
    paintGrooveBackdrop (g);
    paintGrooveState (g);
}

// Row r stands for pad r. The names are also part of the backdrop's cache key, so a kit with other
// names causes a redraw.
juce::StringArray Editor::grooveLaneNames() const
{
    juce::StringArray names;
    for (size_t r = 0; r < 8; ++r)
    {
        const auto& padName = kitSnapshot.padNames[r];
        // The kit's own name counts only for a sample kit and only if it isn't empty; otherwise
        // the fixed lane name is used.
        names.add (kitSnapshot.sampleKit && padName.isNotEmpty() ? padName : juce::String (laneNames[r]));
    }
    return names;
}

// All the refusals come before g is touched, so the caller can carry on with a full paint after
// false.
bool Editor::repaintGrooveFromCache (juce::Graphics& g)
{
    // Kept in component pixels, the space the clip is in as long as no design scale has been
    // applied.
    const auto area = scaledRectangle (scale(), { 200, 376, 639, 234 });
    if (!grooveBackdropCached || page != 0 || !area.contains (g.getClipBounds()))
        return false;
    // Only whole-number device scales with an exact inverse blit the image without resampling.
    const float device = g.getInternalContext().getPhysicalPixelScaleFactor();
    // A factor such as 1.5 falls back to the full paint.
    if (device != 1.0f && device != 2.0f)
        return false;
    // The key has to hold everything the backdrop depends on: theme, width (which sets the scale),
    // device factor and lane names. Anything new that alters the backdrop belongs here as well, or
    // a stale image would be shown.
    const auto key = juce::String (tokens::currentTheme()) + "|" + juce::String (getWidth()) + "|" +
                     juce::String (device) + "|" + grooveLaneNames().joinIntoString ("|");
    if (key != grooveBackdropKey || !grooveBackdrop.isValid())
    {
        // Drawn at the same device origin as the face, so gradients and shadows round alike.
        const int d = (int) device;
        // The image runs from the editor's origin to the panel's bottom right corner, so
        // coordinates need no offset. At scale 1 on a device factor of 2 that is 1678 by 1220
        // pixels, transparent outside the panel.
        grooveBackdrop = juce::Image (juce::Image::ARGB, area.getRight() * d, area.getBottom() * d, true);
        juce::Graphics cached (grooveBackdrop);
        // Set before the transform, because area * d is already in image pixels.
        cached.reduceClipRegion (area * d);
        cached.addTransform (juce::AffineTransform::scale (device * scale()));
        // The face goes in first, since the image replaces all that lies under the panel,
        // including what shows at its rounded corners.
        perk::paintPanel (cached, { 0, 0, (float) designWidth, (float) designHeight }, false, 0.0f);
        paintGrooveBackdrop (cached);
        grooveBackdropKey = key;
    }
    // The inverse scale cancels the device factor, so one image pixel lands on one screen pixel.
    // It comes before the design scale, which would enlarge the image a second time.
    g.drawImageTransformed (grooveBackdrop, juce::AffineTransform::scale (1.0f / device));
    g.addTransform (juce::AffineTransform::scale (scale()));
    paintGrooveState (g);
    return true;
}

// Only what the cache key covers may be drawn here. Changing parts, such as the step-size text
// over its empty frame or the slot buttons, belong in paintGrooveState().
void Editor::paintGrooveBackdrop (juce::Graphics& g)
{
    panel (g, { 200, 376, 639, 234 });
    const auto text = tokenColour ("--text"), muted = tokenColour ("--muted");
    label (g, "Groove", { 215, 388, 60, 29 }, 13, J::centred, text);
    g.setColour (tokenColour ("--value-arc-gold"));
    g.fillRect (R (215, 415, 60, 2));
    label (g, "Pattern", { 291, 388, 62, 29 }, 13, J::centred, blend (muted, text, 0.5f));
    label (g, "Song", { 369, 388, 47, 29 }, 13, J::centred, blend (muted, text, 0.5f));

    perk::paintControl (g, { 493, 387, 26, 26 }, false);
    g.setColour (tokenColour ("--edge-control"));
    g.fillRect (R (500, 394, 12, 12));
    perk::paintControl (g, { 634, 387, 66, 30 }, false);
    perk::paintControl (g, { 713, 387, 29, 30 }, false);
    perk::paintControl (g, { 755, 387, 30, 30 }, false);
    perk::paintControl (g, { 797, 387, 28, 30 }, false);
    label (g, "...", { 797, 387, 28, 30 }, 12.3f, J::centred, text);
    g.setColour (muted);
    g.drawRoundedRectangle ({ 722, 396, 12, 12 }, 2, 1);
    g.drawRoundedRectangle ({ 765, 396, 12, 12 }, 2, 1);

    // The icons stroke as one path, not one rasterisation each.
    juce::Path icons;
    const auto names = grooveLaneNames();
    for (int r = 0; r < 8; ++r)
    {
        // The same start and pitch as the cells, so row 7 begins at 546 in both.
        const float y = 427.0f + 17.0f * (float) r;
        addLaneIcon (icons, laneIcons[(size_t) r], { 220, y + 1, 14, 14 });
        label (g, names[r], { 241, y, 70, 17 }, 11.6f, J::centredLeft, text);
    }
    strokeLaneIcons (g, icons, blend (muted, text, 0.6f));
    label (g, "Pattern slot", { 241, 575, 70, 24 }, 11.6f, J::centredLeft, text);
    label (g, "Velocity", { 776, 420, 60, 12 }, 10.3f, J::centred, text);
    label (g, "Swing", { 776, 485, 60, 12 }, 10.3f, J::centred, text);
    label (g, "Humanise", { 776, 549, 60, 12 }, 10.3f, J::centred, text);
}

// Runs over a fresh or cached backdrop and reads the live state, so whatever can change between
// two repaints of the panel has to be drawn here.
void Editor::paintGrooveState (juce::Graphics& g)
{
    const auto text = tokenColour ("--text");
    const auto gold = tokenColour ("--value-arc-gold"), high = tokenColour ("--plugin-band-high");
    g.setColour (plainValue ("seqrun") > 0.5f ? oliveSurface() : tokenColour ("--surface"));
    g.fillEllipse (454, 386, 28, 28);
    g.setColour (tokenColour ("--edge-control"));
    // Half a unit of inset keeps the one-unit stroke inside the 28-unit disc.
    g.drawEllipse (454.5f, 386.5f, 27, 27, 1);
    juce::Path play;
    play.addTriangle (463, 393, 463, 407, 475, 400);
    g.setColour (text);
    g.fillPath (play);

    // Rounded and clamped because it indexes two tables of five: 2.6 becomes 3, which is "1/16T"
    // with six steps to a beat.
    const int division = std::clamp ((int) std::lround (plainValue ("seqdiv")), 0, 4);
    label (g, stepSizeNames[(size_t) division], { 644, 387, 40, 30 }, 12.3f, J::centredLeft, text);
    perk::drawChevron (g, { 689, 402 }, 6, 0, text.getARGB(), 1.4f);

    const int s = stepsPerBeat[(size_t) division];
    // The count is 16 / s rounded up, so an incomplete last beat gets its number too: six steps to
    // a beat give 21 / 6 = 3 numbers, above steps 0, 6 and 12.
    for (int m = 0; m < (s + 15) / s; ++m)
        label (g, juce::String (m + 1),
               { 319.0f + 27.6f * (float) (m * s), 417, std::min (27.6f * (float) s, 110.0f), 12 }, 11,
               J::centredLeft, text);

    // The timer repaints this panel at every step: the 128 cells fill as one path per colour.
    const int playing = processor.playingStep();
    const auto surface = tokenColour ("--surface");
    // Indexed by fill: 0 an empty cell, 1 an empty cell in every second beat, 2 a set cell, 3 a
    // set cell that is playing now.
    const std::array<juce::Colour, 4> cellColours { surface, blend (surface, text, 0.05f), oliveSurface(),
                                                    high };
    std::array<juce::Path, 4> cells;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 16; ++c)
        {
            const bool on = processor.cell (r, c) >= 1;
            // With s = 4, empty column 5 is in beat 1, which is odd, and takes the tint; column 9
            // is in beat 2 and stays plain. An empty cell keeps its colour even while it is the
            // playing step.
            const size_t fill = on ? (c == playing ? 3 : 2) : ((c / s) % 2 == 1 ? 1 : 0);
            // Cells of 24 by 16 on a pitch of 27.6 by 17 leave gaps of 3.6 and 1.
            cells[fill].addRoundedRectangle (316.0f + 27.6f * (float) c, 427.0f + 17.0f * (float) r, 24, 16,
                                             1.5f);
        }
    for (size_t i = 0; i < cells.size(); ++i)
    {
        g.setColour (cellColours[i]);
        g.fillPath (cells[i]);
    }
    // A negative step means that there is no position to show. The line is 2 wide and starts 11
    // into the cell, the middle of its 24 units, and it is drawn last to lie over the cells.
    if (playing >= 0)
    {
        g.setColour (high);
        g.fillRect (R (316.0f + 27.6f * (float) playing + 11.0f, 418, 2, 146));
    }

    for (int i = 0; i < 8; ++i)
    {
        // A slot spans two grid columns, 2 × 27.6 = 55.2, the step that resized() uses for the
        // slot buttons.
        const float x = 316.0f + 55.2f * (float) i;
        const bool current = i == processor.currentSlot();
        perk::paintControl (g, { x, 575, 50, 24 }, current);
        label (g, juce::String (i + 1), { x, 575, 50, 24 }, 12.3f, J::centred, current ? oliveInk() : text);
        // A dot marks each slot that holds something, in the ink colour on the current slot and in
        // gold on the others.
        if (!processor.isSlotEmpty (i))
        {
            g.setColour (current ? oliveInk() : gold);
            g.fillEllipse (x + 40, 580, 4, 4);
        }
    }

    // Velocity and humanise belong to the selected pad, while swing has one value for the whole
    // pattern.
    label (g, juce::String (std::lround (plainValue (padId (selectedPad, "vel")))) + " %",
           { 776, 468, 60, 12 }, 10.3f, J::centred, text);
    label (g, juce::String (std::lround (plainValue ("seqswing"))) + " %", { 776, 533, 60, 12 }, 10.3f,
           J::centred, text);
    // The parameter is shown as a share of 40: a value of 10 reads 25 %, and 40 reads 100 %.
    label (g, juce::String (std::lround (plainValue (padId (selectedPad, "hum")) / 40.0f * 100.0f)) + " %",
           { 776, 597, 60, 12 }, 10.3f, J::centred, text);
}

void Editor::paintMixerPage (juce::Graphics& g)
{
    panel (g, { 200, 46, 639, 564 });
    const auto text = tokenColour ("--text"), muted = tokenColour ("--muted");
    label (g, "Mixer", { 215, 52, 200, 24 }, 13, J::centredLeft, text, true);
    constexpr std::array<const char*, 5> headings { "Level", "Pan", "Chance", "Humanise", "Velocity" };
    for (int c = 0; c < 5; ++c)
        label (g, headings[(size_t) c], { 346.0f + 90.0f * (float) c, 60, 70, 16 }, 10.3f, J::centred, muted);
    // Column c takes its heading, parameter suffix and number of decimals from three parallel
    // tables, and its knob is strips[r].knobs[c], so a new column order has to reach them all.
    constexpr std::array<const char*, 5> suffixes { "gain", "pan", "prob", "hum", "vel" };
    constexpr std::array<int, 5> decimals { 1, 2, 1, 1, 1 };
    const auto valueColour = blend (muted, text, 0.5f);
    for (int r = 0; r < padCount; ++r)
    {
        // The pitch of the strips in resized(): the knob fills 28 units, the rule lies at 29.5 and
        // the next row starts at 31.5.
        const float y = 80.0f + 31.5f * (float) r;
        g.setColour (tokenColour ("--edge-panel"));
        g.fillRect (R (215, y + 29.5f, 610, 1));
        auto name = "Pad " + juce::String (r + 1);
        // Gives "Pad 1" alone, or "Pad 1" followed by the kit's name for that pad.
        if (kitSnapshot.padNames[(size_t) r].isNotEmpty())
            name += "  " + kitSnapshot.padNames[(size_t) r];
        label (g, name, { 215, y, 140, 28 }, 11.6f, J::centredLeft,
               r == selectedPad ? tokenColour ("--value-arc-gold") : text);
        // A knob in column 0 ends at 388 and its value text starts at 392.
        for (int c = 0; c < 5; ++c)
            label (g, juce::String (plainValue (padId (r, suffixes[(size_t) c])), decimals[(size_t) c]),
                   { 392.0f + 90.0f * (float) c, y, 44, 28 }, 10.3f, J::centredLeft, valueColour);
    }
}

// Draws the captions and values around the knobs, which are child components painted afterwards.
// The kit channel part follows selectedPad.
void Editor::paintRightColumn (juce::Graphics& g)
{
    const auto text = tokenColour ("--text");
    panel (g, { 845, 48, 200, 144 });
    label (g, "Master", { 859, 62, 120, 18 }, 12.3f, J::centredLeft, text, true);
    label (g, ":", { 1003, 59, 30, 29 }, 12.3f, J::centred, text);
    label (g, "Output", { 876, 164, 79, 14 }, 11, J::centred, text);
    label (g, generalNumber (plainValue ("output")) + " dB", { 876, 179, 79, 14 }, 11.6f, J::centred, text);
    for (int i = 0; i < 3; ++i)
    {
        const float x = 991.0f + 11.5f * (float) i;
        g.setColour (tokenColour ("--surface"));
        g.fillRoundedRectangle ({ x, 92, 7, 78 }, 2);
        // Bars grow upwards from 170 and never look empty at zero: 0 gives 23.4 units, 0.5 gives
        // 50.7 and 1 the full 78.
        const float h = (meterValues[(size_t) i] * 0.7f + 0.3f) * 78.0f;
        g.setColour (tokenColour ("--plugin-band-low"));
        g.fillRoundedRectangle ({ x, 170 - h, 7, h }, 2);
        g.setColour (tokenColour ("--plugin-band-high"));
        // The top 22 units are painted over in the high colour; min() keeps that cap from being
        // taller than the bar.
        g.fillRoundedRectangle ({ x, 170 - h, 7, std::min (22.0f, h) }, 2);
    }

    panel (g, { 845, 197, 200, 156 });
    label (g, "Room & Overheads", { 859, 208, 178, 18 }, 12.3f, J::centredLeft, text, true);
    juce::Path roomClip;
    roomClip.addRoundedRectangle (859, 230, 68, 39, 3);
    fillWith (g, FaceImages::all()[2], { 859, 230, 68, 39 }, roomClip);
    perk::drawChevron (g, { 1031, 250 }, 6, 2, text.getARGB(), 1.4f);
    // Centres of the three knobs: the first is placed at 862 with a width of 44, which gives 884.
    constexpr std::array<float, 3> roomX { 884, 948, 1013 };
    const std::array<juce::String, 3> roomValues { roomLevelText (plainValue ("room")),
                                                   roomLevelText (plainValue ("overheads")),
                                                   juce::String (std::lround (plainValue ("width"))) + " %" };
    constexpr std::array<const char*, 3> roomNames { "Room", "Overheads", "Width" };
    for (size_t i = 0; i < 3; ++i)
    {
        label (g, roomNames[i], { roomX[i] - 30, 278, 60, 12 }, 10.3f, J::centred, text);
        label (g, roomValues[i], { roomX[i] - 30, 331, 60, 12 }, 10.3f, J::centred, text);
    }

    panel (g, { 845, 358, 200, 252 });
    label (g, "Kit Channel", { 857, 370, 100, 18 }, 12.3f, J::centredLeft, text, true);
    // Must keep the order of padKnobs: titles come from the knob at index k and values from the
    // suffix at the same index, which padValueText() receives too.
    constexpr std::array<const char*, 7> suffixes { "tune", "damp", "trans", "atk", "dec", "cut", "res" };
    std::array<juce::String, 7> values;
    for (size_t k = 0; k < 7; ++k)
        values[k] = padValueText ((int) k, plainValue (padId (selectedPad, suffixes[k])));
    constexpr std::array<float, 3> upperX { 881, 945, 1008 };
    for (size_t k = 0; k < 3; ++k)
    {
        label (g, padKnobs[k].getTitle(), { upperX[k] - 30, 399, 60, 12 }, 10.3f, J::centred, text);
        label (g, values[k], { upperX[k] - 30, 457, 60, 12 }, 10.3f, J::centred, text);
    }
    g.setColour (tokenColour ("--edge-panel"));
    g.fillRect (R (857, 481, 176, 1));
    label (g, "Envelope", { 857, 496, 83, 15 }, 11.6f, J::centredLeft, text);
    label (g, "Filter", { 950, 496, 83, 15 }, 11.6f, J::centredLeft, text);
    constexpr std::array<float, 4> lowerX { 876, 919, 969, 1013 };
    // Moves titles only: those of the last two knobs are centred at 960 and 1016, while their
    // values stay under the knobs at 969 and 1013.
    constexpr std::array<float, 4> offsets { 0, 0, -9, 3 };
    for (size_t k = 0; k < 4; ++k)
    {
        label (g, padKnobs[k + 3].getTitle(), { lowerX[k] + offsets[k] - 31, 518, 62, 12 }, 10.3f, J::centred,
               text);
        label (g, values[k + 3], { lowerX[k] - 26, 571, 52, 12 }, 10.3f, J::centred, text);
    }
}

void Editor::paintBottomStrip (juce::Graphics& g)
{
    const auto text = tokenColour ("--text"), muted = tokenColour ("--muted");
    panel (g, { 200, 615, 730, 76 });
    // The highlight is fixed: "Keys" is always drawn selected and "Pads" plain.
    perk::paintControl (g, { 209, 620, 49, 26 }, true);
    perk::paintControl (g, { 209, 651, 49, 26 }, false);
    label (g, "Keys", { 209, 620, 49, 26 }, 12.3f, J::centred, oliveInk());
    label (g, "Pads", { 209, 651, 49, 26 }, 12.3f, J::centred, text);
    g.setColour (tokenColour ("--plugin-display-well"));
    g.fillRoundedRectangle ({ 264, 624, 19, 53 }, 2);
    g.fillRoundedRectangle ({ 335, 624, 21, 53 }, 2);
    g.fillRoundedRectangle ({ 906, 624, 15, 52 }, 2);
    g.setColour (tokenColour ("--surface"));
    g.fillRoundedRectangle ({ 284, 624, 49, 53 }, 2);

    struct Key
    {
        const char* text;
        int pad;
    };
    // Keys run in display order, not pad order, so each one names its pad. "Ride" and "Perc" share
    // pad 5 and light up together.
    constexpr std::array<Key, 10> keys { { { "Kick", 0 },
                                           { "Snare", 1 },
                                           { "Closed HH", 2 },
                                           { "Open HH", 4 },
                                           { "Tom 1", 8 },
                                           { "Tom 2", 7 },
                                           { "Floor Tom", 6 },
                                           { "Crash", 3 },
                                           { "Ride", 5 },
                                           { "Perc", 5 } } };
    const auto surface = oliveSurface();
    // Dividing the channels by 1.1 gives a slightly darker resting colour, so the undarkened
    // surface can serve as the lit one. Alpha stays as it is.
    const auto darkened =
        juce::Colour::fromFloatRGBA (surface.getFloatRed() / 1.1f, surface.getFloatGreen() / 1.1f,
                                     surface.getFloatBlue() / 1.1f, surface.getFloatAlpha());
    for (int k = 0; k < 10; ++k)
    {
        // Key 9 starts at 852.4 and ends at 904.4, just short of the well at 906.
        const R key (361.0f + 54.6f * (float) k, 624, 52, 51);
        g.setColour (k == 3 || k == 9   ? oliveInk()
                     : k == 4 || k == 5 ? juce::Colour (0xFF8F8778u)
                                        : darkened);
        g.fillRoundedRectangle (key, 2);
        // A flash above 0.3 covers the key's resting colour, whichever of the three it was; at or
        // below that the key looks idle.
        if (processor.padFlash (keys[(size_t) k].pad) > 0.3f)
        {
            g.setColour (surface);
            g.fillRoundedRectangle (key, 2);
        }
        label (g, keys[(size_t) k].text, { key.getX(), 678, 52, 12 }, 10, J::centred,
               blend (muted, text, 0.6f));
    }
    label (g, "C1", { 288, 679, 24, 12 }, 10, J::centred, muted);
    label (g, "C2", { 904, 679, 24, 12 }, 10, J::centred, muted);
    shell::paintLogo (g, { 937, 640, 96, 34 });
}
} // namespace corvane::drums
