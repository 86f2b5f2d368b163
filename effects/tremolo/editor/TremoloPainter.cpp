/*
 * Draws everything on the face that changes at run time over a cached backdrop. paintTremolo
 * fetches the display description once and passes it to a helper for each area, which reads its
 * parameters through raw or rounded at the moment of painting, so the helpers keep no state
 * between passes. The areas test the clip before they draw, so a repaint of one box skips the work
 * of the others. paintWell moves the origin to the well's corner for the two view painters, while
 * the other helpers work in the coordinates of the whole face. Meter levels, preset name and tempo
 * box come from FaceView instead of the parameters.
 */
#include "effects/tremolo/editor/TremoloPainter.h"

#include "effects/face/FacePainting.h"
#include "effects/face/FaceScene.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloProcessor.h"
#include "effects/tremolo/display/DisplayGeometry.h"
#include "effects/tremolo/steps/StepEditor.h"
#include "effects/tremolo/steps/StepOperations.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/PaintMask.h"

#include <cmath>

namespace corvane::tremolo
{
namespace
{
// Reads a colour stored as an array of four numbers in the order red, green, blue, alpha, each
// from 0 to 255.
juce::Colour rgba (const juce::var& node)
{
    // The clamp must come before the narrowing to uint8: 300 becomes 255 here, where a bare cast
    // would wrap it to 44. Fractions are cut off, so 254.9 gives 254.
    auto channel = [&node] (int i)
    { return (juce::uint8) juce::jlimit (0, 255, (int) drawing::readFloat (node[i])); };
    return juce::Colour (channel (0), channel (1), channel (2), channel (3));
}

/** Draws text in a style of the description, in its fill. */
void drawStyled (juce::Graphics& g, const juce::var& style, const juce::String& text,
                 juce::Rectangle<float> area, juce::Justification justification, juce::Colour colour)
{
    // The text call takes no colour argument, so the colour goes into the graphics context first.
    // It is still set on return, which is why callers set their own colour before the next shape.
    g.setColour (colour);
    drawing::paintSymbolGlyph (g, text, area, drawing::fontFromSpecCached (style), justification, 0.0f);
}

// Takes the colour from the style's own "fill". The stereo legend uses the overload above instead,
// because its letters are drawn in the ink colour.
void drawStyled (juce::Graphics& g, const juce::var& style, const juce::String& text,
                 juce::Rectangle<float> area, juce::Justification justification)
{
    drawStyled (g, style, text, area, justification, rgba (style["fill"]));
}

// Gives the parameter's current value in its own units, such as Hz or percent, by an atomic load.
// An id that the state doesn't know gives 0 instead of a null dereference.
float raw (Processor& processor, const juce::String& id)
{
    const auto* value = processor.parameterState().getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

// For parameters that hold a choice, such as view, mode and division. NaN and infinity have no
// integer to round to, so they become choice 0.
int rounded (Processor& processor, const juce::String& id)
{
    const float value = raw (processor, id);
    return std::isfinite (value) ? juce::roundToInt (value) : 0;
}

// Draws one bar per step of the edited pattern, with the origin at the well's corner. A track runs
// from y 20 to y 226, so a value of 0.5 puts the top of its bar at 226 - 103 = 123.
void paintPatternWell (juce::Graphics& g, const juce::var& d, Processor& processor)
{
    const auto grid = rgba (d["grid"]), ink = rgba (d["ink"]), bar = rgba (d["bar"]);
    g.setColour (grid.withMultipliedAlpha (0.5f));
    for (int k = 2; k <= 14; k += 2)
        g.fillRect (k * StepEditor::stepPitch - 0.5f, 0.0f, 1.0f, 238.0f);
    // Fetched once per paint for the pattern being edited, so all bars come from the same read.
    const auto values = stepValues (processor.parameterState(), editedPattern (processor.parameterState()));
    for (int k = 0; k < stepCount; ++k)
    {
        const float x = (float) k * StepEditor::stepPitch + 14.0f;
        const float top = 226.0f - juce::jlimit (0.0f, 1.0f, values[(size_t) k]) * 206.0f;
        g.setColour (ink.withAlpha (0.1f));
        g.fillRoundedRectangle (x, 20.0f, 64.0f, 206.0f, 4.0f);
        // The gradient starts at the bar's own top, not the track's, so a short bar fades over its
        // whole height too. At value 0 the bar has no height, but the ink cap is still drawn, from
        // 226 to 230.
        g.setGradientFill ({ bar.withAlpha (0.92f), 0.0f, top, bar.withAlpha (0.5f), 0.0f, 226.0f, false });
        g.fillRoundedRectangle (x, top, 64.0f, 226.0f - top, 3.0f);
        g.setColour (ink);
        g.fillRoundedRectangle (x, top, 64.0f, 4.0f, 2.0f);
    }
    // 46 is the middle of a track: its left inset of 14 plus half its width of 64. The line and
    // its triangle start above y 0, outside the well, and come last so that they lie over the
    // bars.
    const float cx =
        (float) playheadStep (processor.shown (Processor::currentStep)) * StepEditor::stepPitch + 46.0f;
    g.setColour (bar);
    g.fillRect (cx - 1.5f, -8.0f, 3.0f, 246.0f);
    juce::Path head;
    head.addTriangle (cx - 10.0f, -18.0f, cx + 10.0f, -18.0f, cx, -2.0f);
    g.fillPath (head);
}

// Draws the wave for view 0, or the left and right waves for the other views that paintWell sends
// here. The three horizontal lines are centred on y 20, 123 and 226, the same top, middle and
// bottom as the tracks in the pattern view.
void paintWaveWell (juce::Graphics& g, const juce::var& d, Processor& processor, int view)
{
    const auto grid = rgba (d["grid"]), ink = rgba (d["ink"]), bar = rgba (d["bar"]),
               coral = rgba (d["coral"]);
    g.setColour (grid.withMultipliedAlpha (0.45f));
    for (int k = 0; k < 8; ++k)
        g.fillRect ((float) k * 152.6f + 11.5f, 0.0f, 1.0f, 238.0f);
    for (const float y : { 19.5f, 122.5f, 225.5f })
        g.fillRect (0.0f, y, 1272.0f, 1.0f);
    const WaveShape wave { raw (processor, ids::depth), raw (processor, ids::bias),
                           raw (processor, ids::phase), raw (processor, ids::shape) };
    const juce::PathStrokeType stroke (view == 0 ? 4.0f : 5.0f, juce::PathStrokeType::curved,
                                       juce::PathStrokeType::butt);
    if (view == 0)
    {
        // The closed path serves for the fill alone. The outline is stroked from the open path, so
        // that the closing edges get no line.
        const auto closed = wavePath (wave, 0.0, true);
        const auto area = closed.getBounds();
        g.setGradientFill ({ bar.withAlpha (0.506f), 0.0f, area.getY(), bar.withAlpha (0.275f), 0.0f,
                             area.getBottom(), false });
        g.fillPath (closed);
        g.setColour (ink);
        g.strokePath (wavePath (wave, 0.0, false), stroke);
        return;
    }
    // The right wave is shifted when mode is not 0, by width / 200: a width of 100 gives 0.5 and a
    // width of 50 gives 0.25. In mode 0 the offset is 0, so the coral line covers the left one
    // exactly.
    const double offset = rounded (processor, ids::mode) != 0 ? raw (processor, ids::width) / 200.0 : 0.0;
    g.setColour (bar);
    g.strokePath (wavePath (wave, 0.0, false), stroke);
    g.setColour (coral);
    g.strokePath (wavePath (wave, offset, false), stroke);
    const auto& legend = d["legend"];
    const auto font = drawing::fontFromSpecCached (legend);
    for (const auto& [x, letter, colour] :
         { std::tuple { 40.0f, "L", bar }, std::tuple { 80.0f, "R", coral } })
    {
        g.setColour (colour);
        g.fillEllipse (x - 6.0f, 208.0f, 12.0f, 12.0f);
        // The box is a little wider than the measured letter, which leaves it room. Its bottom
        // edge is y 220, level with the bottom of the dot beside it.
        const float width = drawing::measureTextWidth (font, letter) + 4.0f;
        drawStyled (g, legend, letter, { x + 14.0f, 220.0f - font.getHeight(), width, font.getHeight() },
                    juce::Justification::centredLeft, ink);
    }
}

void paintWell (juce::Graphics& g, const juce::var& d, Processor& processor)
{
    // The box grows by 24 above and below before the clip test, because the playhead's triangle
    // reaches 18 above the well. With the bare box, a repaint of that strip alone would leave the
    // triangle out.
    const auto box = displayBox ("well_box");
    if (!drawing::needsPainting (g, box.withTrimmedTop (-24.0f).withTrimmedBottom (-24.0f)))
        return;
    // Undoes the translation on return. The ruler and the other areas painted next add their own
    // box origins and would land in the wrong place without it.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation (box.getX(), box.getY()));
    g.setColour (rgba (d["well"]));
    g.fillRoundedRectangle (0.0f, 0.0f, 1272.0f, 238.0f, 8.0f);
    const int view = rounded (processor, ids::view);
    if (view == 1)
        paintPatternWell (g, d, processor);
    else
        paintWaveWell (g, d, processor, view);
}

// Labels the columns under the same view choice as the well: step labels for the chosen division
// in the pattern view, otherwise angles 90 degrees apart, from 0 to 630. The column spacing must
// match the grid in the well painters.
void paintRuler (juce::Graphics& g, const juce::var& d, Processor& processor)
{
    const auto origin = displayBox ("ruler_box").getPosition();
    const bool pattern = rounded (processor, ids::view) == 1;
    const int division = rounded (processor, ids::division);
    for (int k = 0; k < (pattern ? stepCount : 8); ++k)
    {
        const float x = origin.x + (pattern ? (float) k * StepEditor::stepPitch : (float) k * 152.6f) + 16.0f;
        const auto label =
            pattern ? rulerLabel (k, division) : juce::String (k * 90) + juce::String::fromUTF8 ("°");
        // rulerLabel may give an empty text for a step, which then stays without a label.
        if (label.isEmpty() || !drawing::needsPainting (g, { x, origin.y, 90.0f, 24.0f }))
            continue;
        drawStyled (g, d["ruler"], label, { x, origin.y + 2.0f, 90.0f, 24.0f },
                    juce::Justification::centredLeft);
    }
    if (!pattern)
        return;
    const auto numbers = displayBox ("numbers_box").getPosition();
    for (int k = 0; k < stepCount; ++k)
    {
        // An inset of 26 plus half the width of 40 centres the number 46 from the column's start,
        // the same offset as the middle of a track.
        const juce::Rectangle<float> box { (float) k * StepEditor::stepPitch + numbers.x + 26.0f, numbers.y,
                                           40.0f, 24.0f };
        if (drawing::needsPainting (g, box))
            drawStyled (g, d["numbers"], juce::String (k + 1), box, juce::Justification::centred);
    }
}

void paintMeters (juce::Graphics& g, const juce::var& d, const FaceView& view)
{
    const auto box = displayBox ("meters_box");
    if (!drawing::needsPainting (g, box.expanded (14.0f)))
        return;
    const auto& style = d["meterText"];
    const auto font = drawing::fontFromSpecCached (style);
    for (int c = 0; c < 2; ++c)
    {
        // The fill fraction h is measured from the bottom of a 90 unit column. For h = 0.25 the
        // bar starts at 0.75 * 90 + 2 = 69.5 and is 22.5 high, so it ends at 92, where the
        // background ends.
        const float h = meterFill (c == 0 ? view.meterLeft : view.meterRight);
        const float x = box.getX() + (float) c * 30.0f;
        g.setColour (rgba (d["well"]));
        g.fillRect (x + 8.0f, box.getY() + 2.0f, 14.0f, 90.0f);
        g.setColour (rgba (d["bar"]));
        g.fillRect (x + 8.0f, box.getY() + (1.0f - h) * 90.0f + 2.0f, 14.0f, h * 90.0f);
        const juce::String letter (c == 0 ? "L" : "R");
        const float width = drawing::measureTextWidth (font, letter) + 2.0f;
        // The middle of the column is x + 15, so half the text width is taken off to centre the
        // letter under it.
        drawStyled (
            g, style, letter,
            { x + 15.0f - width / 2.0f, box.getY() + 110.0f - font.getHeight(), width, font.getHeight() },
            juce::Justification::centred);
    }
}

void paintDots (juce::Graphics& g, const juce::var& d, Processor& processor)
{
    const auto& dots = d["dots"];
    const int current = editedPattern (processor.parameterState());
    // The dots share one height, taken from the first inner box, while each takes its horizontal
    // centre from its own box.
    const float y = drawing::readRect (drawing::at (dots["inner"], 0)).getCentreY();
    for (int i = 0; i < patternCount; ++i)
    {
        const auto centre =
            juce::Point<float> (drawing::readRect (drawing::at (dots["boxes"], i)).getCentreX(), y);
        if (!drawing::needsPainting (g, juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre)))
            continue;
        if (i == current)
        {
            g.setColour (rgba (d["bar"]));
            g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre));
        }
        else
        {
            g.setColour (rgba (d["muted"]));
            g.drawEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre), 2.0f);
        }
    }
}

// Paints the whole swing slider from the parameter. The juce::Slider on top of it has a look that
// draws nothing and just takes the mouse.
void paintSwing (juce::Graphics& g, const juce::var& d, Processor& processor)
{
    const auto& s = d["swing"];
    if (!drawing::needsPainting (g, drawing::readRect (s["box"]).expanded (10.0f)))
        return;
    const auto label = drawing::readRect (s["label"]), slider = drawing::readRect (s["slider"]);
    const auto groove = drawing::readRect (s["groove"]), thumb = drawing::readRect (s["thumb"]);
    const auto value = drawing::readRect (s["value"]);
    drawStyled (g, s["labelStyle"], "Swing", label.withWidth (70.0f), juce::Justification::centredLeft);
    // A radius above half the groove's height would be too large for its ends, so it is capped
    // there.
    const float r = juce::jmin (drawing::readFloat (s["grooveRadius"]), groove.getHeight() / 2.0f);
    const float u = juce::jlimit (0.0f, 1.0f, raw (processor, ids::swing) / 100.0f);
    g.setColour (rgba (s["grooveFill"]));
    g.fillRoundedRectangle (groove, r);
    g.setColour (rgba (s["grooveBorder"]));
    g.drawRoundedRectangle (groove.reduced (0.5f), r, 1.0f);
    // The thumb travels the slider's width less its own, so it stays inside at both ends. With a
    // slider 126 wide and a thumb 14 wide, a swing of 50 puts its left edge 56 from the start.
    const float t = (slider.getWidth() - thumb.getWidth()) * u + slider.getX();
    if (u > 0.0f)
    {
        // The filled part ends under the middle of the thumb, which is painted afterwards and
        // hides the end. At 0 it is left out altogether.
        g.setColour (rgba (s["filledFill"]));
        g.fillRoundedRectangle (groove.getX(), groove.getY() + 1.0f,
                                t + thumb.getWidth() / 2.0f - groove.getX(), groove.getHeight() - 2.0f, r);
    }
    const juce::Rectangle<float> knob { t, thumb.getY(), thumb.getWidth(), thumb.getHeight() };
    g.setColour (rgba (s["thumbColour"]));
    g.fillEllipse (knob);
    g.setColour (rgba (s["thumbBorder"]).withMultipliedAlpha (0.9f));
    g.drawEllipse (knob.reduced (0.5f), 1.0f);
    drawStyled (g, s["valueStyle"], juce::String ((int) std::nearbyint (raw (processor, ids::swing))) + " %",
                value.withWidth (60.0f), juce::Justification::centredRight);
}

// Formats a knob's value with its unit: a rate of 4 reads "4.00 Hz" and an output of -3 reads
// "-3.0 dB". Ids without a branch here read as whole percent, so a parameter in another unit needs
// its own branch.
juce::String readoutOf (Processor& processor, const juce::String& id)
{
    const float v = raw (processor, id);
    if (id == ids::rate)
        return juce::String (v, 2) + " Hz";
    if (id == ids::output)
        return juce::String (v, 1) + " dB";
    const auto whole = juce::String ((int) std::nearbyint (v));
    return id == ids::phase ? whole + juce::String::fromUTF8 (" °") : whole + " %";
}

} // namespace

// Looks the box up afresh at each call, so a caller should not keep the result across a theme
// change.
juce::Rectangle<float> displayBox (const juce::String& name)
{
    return drawing::readRect (drawing::faceValue()[juce::Identifier (name)]);
}

void paintTremolo (juce::Graphics& g, FaceView& view)
{
    // The backdrop must come first, because everything below is painted over it.
    view.backdrop.paint (g, view.scene, view.canvas.values, view.conditions, &view.canvas);
    // Fetched once, so that all areas of this pass use the same description.
    const auto d = drawing::faceValue();
    paintWell (g, d, view.processor);
    paintRuler (g, d, view.processor);
    paintMeters (g, d, view);
    paintDots (g, d, view.processor);
    paintSwing (g, d, view.processor);
    if (drawing::needsPainting (g, view.tempoBounds.expanded (8.0f)))
        drawStyled (g, d["tempo"], drawing::formatNumber (raw (view.processor, ids::tempo), 0),
                    view.tempoBounds, juce::Justification::centred);
    drawing::paintSceneReadouts (
        g, view.canvas, drawing::themeOf (view.scene.root)["texts"],
        [&view] (const juce::String& id) { return readoutOf (view.processor, id); }, view.presetName);
}
} // namespace corvane::tremolo
