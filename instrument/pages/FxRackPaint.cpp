/*
 * Paints the page in design units: paint scales the context once, then draws background, header,
 * body, the veil of a switched-off rack and last the global strip. Positions come from one Layout
 * computed at the start and handed to paintStacked or paintListDetail, which return the bottom of
 * the body so that the veil knows where to end. Text runs, knob shapes and the preview picture are
 * kept in members between paints, so even the const painting methods change state. Colours are
 * picked by their index in RackColours.
 */
#include "instrument/pages/FxRackPage.h"

#include "design/tokens/Tokens.h"
#include "plugin/settings/SettingsPage.h"

#include <cmath>

namespace corvane::plugin
{
namespace
{
using Box = juce::Rectangle<float>;

// Drawing and measuring both take their font here, so a measured width fits the drawn text.
juce::Font rackFont (float size, bool bold)
{
    return tokens::font (bold ? "app-ui-bold-font" : "app-ui-font", size);
}

/** The whole-unit rectangle inside r; empty when r is narrower than a unit. */
juce::Rectangle<int> wholeUnitsInside (Box r)
{
    // Rounding goes inwards so that no unit the box covers in part is counted: 10.3 to 20.8
    // becomes 11 to 20. From 10.2 to 10.8 the edges cross, and the width is held at 0.
    const auto left = (int) std::ceil (r.getX());
    const auto top = (int) std::ceil (r.getY());
    const auto right = (int) std::floor (r.getRight());
    const auto bottom = (int) std::floor (r.getBottom());
    return { left, top, std::max (0, right - left), std::max (0, bottom - top) };
}

/** The part of a box (corner at most 4) that its fill covers whole, whatever the scale. */
juce::Rectangle<int> insideOf (Box r)
{
    // Four units in from each edge lies clear of a rounded corner of that size. A box at 16, 52 of
    // 100 by 40 gives 20, 56 of 92 by 32.
    return wholeUnitsInside (r.reduced (4.0f));
}

/** A filled rounded box with a one-unit outline inside its edge; the fill leaves out the insides
    of covering boxes, which are drawn over it with an opaque fill of their own. */
void paintBox (juce::Graphics& g, Box r, juce::Colour fill, juce::Colour line, float corner = 4.0f,
               const std::vector<Box>& covering = {})
{
    g.setColour (fill);
    if (covering.empty())
        g.fillRoundedRectangle (r, corner);
    else
    {
        // The clip is restored at the end of this block, before the outline is drawn.
        const juce::Graphics::ScopedSaveState keep (g);
        for (const auto& box : covering)
            g.excludeClipRegion (insideOf (box));
        g.fillRoundedRectangle (r, corner);
    }
    // The one-unit outline centred half a unit inside the edge, filled as a ring: the same shape as
    // stroking it, without building the stroke.
    const Box inner (r.getX() + 1.0f, r.getY() + 1.0f, std::max (0.0f, r.getWidth() - 2.0f),
                     std::max (0.0f, r.getHeight() - 2.0f));
    juce::Path ring;
    // Radii half a unit either side of the corner keep the ring one unit wide round the bend: for
    // corner 4 they are 4.5 outside and 3.5 inside.
    ring.addRoundedRectangle (r, corner + 0.5f);
    ring.addRoundedRectangle (inner, std::max (0.0f, corner - 0.5f));
    // Even-odd filling turns the inner box into a hole; with non-zero winding the ring would fill
    // solid.
    ring.setUsingNonZeroWinding (false);
    g.setColour (line);
    g.fillPath (ring);
}

/** The outline of an arc of the knob's ring stroked 3 wide, angles clockwise from twelve o'clock;
    the stroke is made as fine as the context's pixels ask. */
juce::Path arcOutline (juce::Point<float> centre, float radius, float start, float sweep, float pixelScale)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, start + sweep, true);
    juce::Path outline;
    juce::PathStrokeType (3.0f).createStrokedPath (outline, arc, {}, pixelScale);
    return outline;
}
} // namespace

RackColours rackColours()
{
    // The settings page and the rack share one palette; only the switch thumb is the rack's own.
    const auto p = SettingsPage::palette();
    const auto thumb = tokens::currentTheme() == 0 ? juce::Colour (0xffffffff) : p.ink;
    // The order is the contract of RackColours: callers use the bare indices, such as 1 for the
    // well, 5 for the accent and 6 for the accent fill.
    return { { p.background, p.surface, p.ink, p.mutedInk, p.line, p.accent, p.selectedFill, thumb } };
}

// The y given is the top of the text, not its baseline: y 19 with an ascent of 9.6 puts the
// baseline at 29. An empty text returns before the context's font and colour are touched.
void FxRackPage::drawText (juce::Graphics& g, const juce::String& text, float x, float y, float size,
                           bool bold, juce::Colour colour) const
{
    if (text.isEmpty())
        return;
    const auto font = rackFont (size, bold);
    const auto left = juce::roundToInt (x);
    const auto baseline = juce::roundToInt (y + font.getAscent());
    // The same glyphs drawSingleLineText lays out, kept here: its own cache's lookup by font
    // cost more than drawing the few glyphs of a label.
    const TextRun* run = nullptr;
    for (const auto& kept : textRuns)
        if (kept.x == left && kept.baseline == baseline && kept.text == text && kept.font == font)
        {
            run = &kept;
            break;
        }
    if (run == nullptr)
    {
        // Texts left behind by a value or stage that moved on are dropped now and then.
        if (textRuns.size() >= 128)
            textRuns.clear();
        // The pointer is taken after the insertion, since a growing vector moves its entries.
        // Colour is not part of a run, so a label shares one whether lit or dimmed.
        auto& made = textRuns.emplace_back (TextRun { text, font, left, baseline, {} });
        made.glyphs.addLineOfText (font, text, (float) left, (float) baseline);
        run = &made;
    }
    g.setFont (font);
    g.setColour (colour);
    run->glyphs.draw (g);
}

float FxRackPage::textWidth (const juce::String& text, float size, bool bold) const
{
    return rackFont (size, bold).getStringWidthFloat (text);
}

// Strokes in the context's current colour, which the caller sets first; x is the left end of a
// mark 6 units wide.
void FxRackPage::paintChevron (juce::Graphics& g, float x, float centreY) const
{
    juce::Path chevron;
    chevron.startNewSubPath (x, centreY - 1.5f);
    chevron.lineTo (x + 3.0f, centreY + 1.5f);
    chevron.lineTo (x + 6.0f, centreY - 1.5f);
    g.strokePath (chevron, juce::PathStrokeType (1.2f));
}

void FxRackPage::paintSelectorBox (juce::Graphics& g, const RackColours& c, Box r,
                                   const juce::String& text) const
{
    paintBox (g, r, c[1], c[4]);
    drawText (g, text, r.getX() + 7.0f, r.getY() + 7.0f, 10.0f, false, c[2]);
    // Set again because drawText leaves the outline's colour in place when the text is empty.
    g.setColour (c[2]);
    // The added space makes the gap: if text and space measure 40, the mark starts 47 units from
    // the box's left edge.
    paintChevron (g, r.getX() + 7.0f + textWidth (text + " ", 10.0f, false), r.getCentreY());
}

void FxRackPage::paintKnob (juce::Graphics& g, const RackColours& c, const Knob& k, juce::Point<float> centre,
                            float r) const
{
    const auto v = normalisedOf (k.id);
    const auto pi = juce::MathConstants<float>::pi;
    // The reference points into a vector and holds until the next knobShapesFor call, which may
    // move or clear the entries.
    auto& shapes = knobShapesFor (centre, r, g.getInternalContext().getPhysicalPixelScaleFactor());
    // An empty body marks an entry that knobShapesFor has just made.
    if (shapes.body.isEmpty())
    {
        shapes.body.addEllipse (Box (2.0f * r, 2.0f * r).withCentre (centre));
        // The two-unit outline of the circle inset by one, filled as a ring.
        shapes.ring.addEllipse (Box (2.0f * r, 2.0f * r).withCentre (centre));
        // For r = 20 the two circles are 40 and 36 across, which leaves a ring from radius 18 to
        // 20.
        shapes.ring.addEllipse (Box (2.0f * r - 4.0f, 2.0f * r - 4.0f).withCentre (centre));
        shapes.ring.setUsingNonZeroWinding (false);
        // A stroke 3 wide centred on r + 1.5 starts right at the knob's edge. The track begins at
        // 225 degrees from twelve o'clock, lower left, and sweeps 270 degrees to the lower right.
        shapes.track = arcOutline (centre, r + 1.5f, 1.25f * pi, 1.5f * pi, shapes.pixelScale);
    }
    // At zero no arc is drawn and the old one is kept, so a return to the same value finds it
    // ready. A new entry's -1 matches no normalised value.
    if (v > 0.0f && v != shapes.value)
    {
        shapes.valueArc = arcOutline (centre, r + 1.5f, 1.25f * pi, v * 1.5f * pi, shapes.pixelScale);
        shapes.value = v;
    }
    g.setColour (c[1]);
    g.fillPath (shapes.body);
    g.setColour (c[4]);
    g.fillPath (shapes.ring);
    g.fillPath (shapes.track);
    if (v > 0.0f)
    {
        g.setColour (c[5]);
        g.fillPath (shapes.valueArc);
    }
    // Cosine and sine count from three o'clock, a quarter turn from the arc's origin, so the arc's
    // 225 degrees are 135 here. A value of 0 points lower left, 0.5 gives 270, straight up, and 1
    // gives 405, lower right, level with the end of the arc.
    const auto angle = juce::degreesToRadians (v * 270.0f + 135.0f);
    g.setColour (c[2]);
    g.drawLine (centre.x, centre.y, centre.x + (r - 5.0f) * std::cos (angle),
                centre.y + (r - 5.0f) * std::sin (angle), 2.0f);
    drawText (g, k.label, centre.x - r - 10.0f, centre.y - r - 22.0f, 10.0f, false, c[2]);
    drawText (g, valueText (k), centre.x - r, centre.y + r + 8.0f, 10.0f, false, c[2]);
}

// Finds a knob's shapes by exact float comparison, which works because an unchanged page computes
// the same numbers again. A miss returns an entry without paths, which paintKnob fills.
FxRackPage::KnobShapes& FxRackPage::knobShapesFor (juce::Point<float> centre, float radius,
                                                   float pixelScale) const
{
    for (auto& shapes : knobShapes)
        if (shapes.centre == centre && shapes.radius == radius && shapes.pixelScale == pixelScale)
            return shapes;
    // A few knobs show at a time; places left by another stage or size are dropped now and then.
    if (knobShapes.size() >= 32)
        knobShapes.clear();
    auto& shapes = knobShapes.emplace_back();
    shapes.centre = centre;
    shapes.radius = radius;
    shapes.pixelScale = pixelScale;
    return shapes;
}

void FxRackPage::paint (juce::Graphics& g)
{
    const auto c = rackColours();
    const auto layout = computeLayout();
    const auto W = (float) description.nativeBody.getWidth();
    // From here on coordinates are design units, whatever the page's size.
    g.addTransform (juce::AffineTransform::scale (scale()));
    g.setColour (c[0]);
    {
        // The body's boxes cover their insides with an opaque fill of their own, so the background
        // leaves those out: most of the page would otherwise be filled twice.
        const juce::Graphics::ScopedSaveState keep (g);
        // Boxes are filled with one of these two colours. If either let light through, the missing
        // background would show, so nothing is left out then.
        if (c[1].isOpaque() && c[6].isOpaque())
        {
            for (const auto& box : layout.stageBoxes)
                g.excludeClipRegion (insideOf (box));
            if (!description.stacked)
                g.excludeClipRegion (insideOf (layout.detailPanel));
        }
        // Whole units, so the fill takes the renderer's plain rectangle path.
        g.fillRect (
            juce::Rectangle<int> (description.nativeBody.getWidth(), description.nativeBody.getHeight()));
    }

    // A rack without a power parameter counts as on and gets no switch.
    const bool rackOn = description.rackPowerId.isEmpty() || isOn (description.rackPowerId);
    drawText (g, description.title, 16.0f, description.stacked ? 12.0f : 13.0f, 16.0f, true, c[2]);
    if (description.rackPowerId.isNotEmpty())
    {
        const auto box = layout.rackPowerBox;
        drawText (g, "Effects power", 190.0f, box.getY() + 9.0f, 10.0f, false, c[2]);
        paintBox (g, box, rackOn ? c[6] : c[1], rackOn ? c[5] : c[4], rackOn ? 4.0f : 3.0f);
        drawText (g, rackOn ? "On" : "Off", box.getX() + 7.0f, box.getY() + 7.0f, 10.0f, false, c[2]);
    }
    if (!description.headerButtons.empty())
    {
        drawText (g, description.headerLabel, 160.0f, 19.0f, 10.0f, false, c[2]);
        for (const auto& button : description.headerButtons)
        {
            const auto box = button.bounds;
            paintBox (g, box, c[1], c[4]);
            // A button with a text callback shows its current answer and a chevron; one without
            // shows its fixed label.
            const auto text = button.text ? button.text() : button.label;
            drawText (g, text, box.getX() + 7.0f, box.getY() + 7.0f, 10.0f, false, c[2]);
            if (button.text)
            {
                g.setColour (c[2]);
                paintChevron (g, box.getX() + 7.0f + textWidth (text + " ", 10.0f, false), box.getCentreY());
            }
        }
    }

    const auto bodyBottom =
        description.stacked ? paintStacked (g, c, layout) : paintListDetail (g, c, layout);
    if (!rackOn)
    {
        // The veil starts below the header, which keeps the rack's own switch at full strength.
        // Alpha 153 of 255 is 0.6, so the body shows through at 40 percent.
        const float top = description.stacked ? 42.0f : 52.0f;
        g.setColour (c[0].withAlpha ((juce::uint8) 153));
        g.fillRect (Box (0.0f, top, W, bodyBottom - top));
    }

    if (!description.globalKnobs.empty() || description.globalSelectorId.isNotEmpty())
    {
        g.setColour (c[4]);
        g.fillRect (Box (16.0f, layout.globalTop, W - 32.0f, 1.0f));
        drawText (g, description.globalTitle, 16.0f, layout.globalTop + 8.0f, 11.0f, true, c[2]);
    }
    if (description.globalSelectorId.isNotEmpty())
    {
        drawText (g, description.globalSelectorLabel, layout.globalSelectorBox.getX(),
                  layout.globalTop + 31.0f, 10.0f, false, c[2]);
        paintSelectorBox (g, c, layout.globalSelectorBox, choiceText (description.globalSelectorId));
    }
    // Painted after the veil, so the global knobs stay bright while the rack is off. Entries
    // before firstGlobalKnob were painted with the body.
    for (auto e = (std::size_t) layout.firstGlobalKnob; e < layout.knobRecords.size(); ++e)
        paintKnob (g, c, *layout.knobRecords[e], layout.knobCentres[e], layout.knobRadii[e]);
}

float FxRackPage::paintStacked (juce::Graphics& g, const RackColours& c, const Layout& layout) const
{
    float bottom = 42.0f;
    for (int i = 0; i < (int) description.rows.size(); ++i)
    {
        const auto& stage = description.rows[(std::size_t) i];
        const auto row = layout.stageBoxes[(std::size_t) i];
        // A stage without a switch is treated as on.
        const bool on = stage.powerId.isEmpty() || isOn (stage.powerId);
        paintBox (g, row, c[1], c[4]);
        drawText (g, stage.label, row.getX() + 14.0f, row.getY() + 12.0f, 12.0f, true, on ? c[2] : c[3]);
        if (stage.powerId.isNotEmpty())
        {
            const auto box = layout.powerBoxes[(std::size_t) i];
            paintBox (g, box, on ? c[6] : c[1], on ? c[5] : c[4]);
            drawText (g, on ? "On" : "Off", box.getX() + 7.0f, box.getY() + 6.0f, 10.0f, false,
                      on ? c[2] : c[3]);
        }
        // The layer fades the selector and knobs as one picture, so overlapping shapes don't show
        // through each other. The label and switch are already drawn and keep their strength. The
        // matching end below needs the same condition.
        if (!on)
            g.beginTransparencyLayer (0.5f);
        if (stage.selectorId.isNotEmpty())
        {
            const auto box = layout.selectorBoxes[(std::size_t) i];
            drawText (g, stage.selectorLabel, box.getX(), row.getY() + 16.0f, 10.0f, false, c[2]);
            paintSelectorBox (g, c, box, choiceText (stage.selectorId));
        }
        // The knobs of the rows share one flat list, so each row picks its own by knobStage.
        for (std::size_t e = 0; e < (std::size_t) layout.firstGlobalKnob; ++e)
            if (layout.knobStage[e] == i)
                paintKnob (g, c, *layout.knobRecords[e], layout.knobCentres[e], layout.knobRadii[e]);
        if (!on)
            g.endTransparencyLayer();
        bottom = row.getBottom();
    }
    return bottom;
}

// Not const, unlike paintStacked, because paintPreview may replace the kept picture and its key.
float FxRackPage::paintListDetail (juce::Graphics& g, const RackColours& c, const Layout& layout)
{
    const int s = selectedStageIndex();
    for (int f = 0; f < (int) description.rows.size(); ++f)
    {
        const auto& stage = description.rows[(std::size_t) f];
        const auto box = layout.stageBoxes[(std::size_t) f];
        const bool on = stage.powerId.isEmpty() || isOn (stage.powerId);
        const bool selected = f == s;
        paintBox (g, box, selected ? c[6] : c[1], selected ? c[5] : c[4]);
        const auto summary = stageSummary (f);
        const auto labelColour = on ? c[2] : c[3];
        const auto summaryColour = on ? c[5] : c[3];
        if (layout.narrowList)
        {
            drawText (g, stage.label, box.getX() + 7.0f, box.getY() + 5.0f, 10.0f, true, labelColour);
            // The narrow row has room for 12 characters: "On | Small Room" becomes "On | Small R".
            drawText (g, summary.substring (0, 12), box.getX() + 65.0f, box.getY() + 5.0f, 8.0f, false,
                      summaryColour);
        }
        else
        {
            drawText (g, stage.label, box.getX() + 10.0f, box.getY() + 6.0f, 11.0f, true, labelColour);
            drawText (g, summary, box.getX() + 10.0f, box.getBottom() - 17.0f, 10.0f, false, summaryColour);
        }
        if (stage.powerId.isNotEmpty())
        {
            const auto pill = layout.powerBoxes[(std::size_t) f];
            g.setColour (on ? c[5] : c[4]);
            g.fillRoundedRectangle (pill, 7.0f);
            g.setColour (tokens::currentTheme() == 0 ? c[7] : c[2]);
            // The thumb is 10 wide and keeps 2 units from either end. In a pill from 100 to 124 it
            // starts at 112 when on and at 102 when off.
            g.fillEllipse (on ? pill.getRight() - 12.0f : pill.getX() + 2.0f, pill.getY() + 2.0f, 10.0f,
                           10.0f);
        }
    }

    const auto& stage = description.rows[(std::size_t) s];
    const auto panel = layout.detailPanel;
    const bool on = stage.powerId.isEmpty() || isOn (stage.powerId);
    // The chips cover the panel with their own opaque fill, except in an off stage's layer.
    const bool chipsCover = on && c[1].isOpaque() && c[6].isOpaque();
    paintBox (g, panel, c[1], c[4], 4.0f, chipsCover ? layout.chipBoxes : std::vector<Box>());
    // Begun after the panel's box, so an off stage fades its contents but not the panel behind
    // them.
    if (!on)
        g.beginTransparencyLayer (0.5f);
    drawText (g, stage.title.isNotEmpty() ? stage.title : stage.label, panel.getX() + 14.0f,
              panel.getY() + 12.0f, 15.0f, true, c[2]);
    // The stage's own caption comes first, then "Type" if it has a type parameter; with neither
    // the caption is empty and nothing is drawn.
    const auto caption = stage.typeLabel.isNotEmpty() ? stage.typeLabel
                         : stage.typeId.isNotEmpty()  ? juce::String ("Type")
                                                      : juce::String();
    drawText (g, caption, panel.getX() + 14.0f, panel.getY() + 38.0f, 10.0f, false, c[3]);

    const auto names = typeNames (s);
    // Without a type parameter -1 matches no chip, so none is highlighted.
    const int chosen = stage.typeId.isNotEmpty() ? juce::roundToInt (valueOf (stage.typeId)) : -1;
    for (int j = 0; j < (int) layout.chipBoxes.size(); ++j)
    {
        const auto chip = layout.chipBoxes[(std::size_t) j];
        paintBox (g, chip, j == chosen ? c[6] : c[1], j == chosen ? c[5] : c[4]);
        // Indexing a StringArray past its end gives an empty string, so missing names or subtitles
        // simply draw nothing.
        drawText (g, names[j], chip.getX() + 9.0f, chip.getY() + 5.0f, 11.0f, true, c[2]);
        drawText (g, stage.typeSubtitles[j], chip.getX() + 9.0f, chip.getY() + 24.0f, 10.0f, false, c[3]);
    }
    for (std::size_t e = 0; e < (std::size_t) layout.firstGlobalKnob; ++e)
        paintKnob (g, c, *layout.knobRecords[e], layout.knobCentres[e], layout.knobRadii[e]);
    if (description.preview && layout.previewBox.getWidth() > 0.0f && layout.previewBox.getHeight() > 0.0f)
        paintPreview (g, layout.previewBox);
    if (!on)
        g.endTransparencyLayer();
    return panel.getBottom();
}

// Shows the preview from a kept picture and calls the description's callback again only when the
// key differs or there is no valid picture.
void FxRackPage::paintPreview (juce::Graphics& g, Box area)
{
    // The floor keeps a tiny page from asking for a picture too coarse to use; drawImage shrinks
    // it to fit.
    const auto pixelScale = std::max (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int s = selectedStageIndex();
    const auto& stage = description.rows[(std::size_t) s];
    // Three decimals of the scale are enough to tell sizes apart, while smaller differences reuse
    // the picture.
    auto key = juce::String (s) + "|" + juce::String (tokens::themeId (tokens::currentTheme())) + "|" +
               juce::String (pixelScale, 3);
    for (const auto* id : { &stage.powerId, &stage.typeId, &description.rackPowerId })
        if (id->isNotEmpty())
            key << "|" << valueOf (*id);

    if (key != previewKey || !previewImage.isValid())
    {
        // Sized in pixels rather than design units: an area of 150 by 80 at scale 2 gets 300 by
        // 160. Each side is at least 1, as an image without pixels is not valid.
        previewImage =
            juce::Image (juce::Image::ARGB, std::max (1, juce::roundToInt (pixelScale * area.getWidth())),
                         std::max (1, juce::roundToInt (pixelScale * area.getHeight())), true);
        juce::Graphics drawn (previewImage);
        // Moves the area's corner to the picture's origin and then scales, so the callback draws
        // in the page's design units. For an area at 300, 200 and scale 2, the point 310, 205
        // lands on pixel 20, 10.
        drawn.addTransform (
            juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (pixelScale));
        drawn.reduceClipRegion (area.getSmallestIntegerContainer());
        description.preview (drawn, s, area);
        previewKey = key;
    }
    // Fits the whole picture back into the area, undoing the pixel scale it was drawn at.
    g.drawImage (previewImage, area);
}
} // namespace corvane::plugin
