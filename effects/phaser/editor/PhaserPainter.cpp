/*
 * Paints the live parts of the face over a cached backdrop. paintCanvas goes through the displays
 * listed in the scene's theme, skips those outside the clip, and hands the orbit and the meters to
 * their own painters before it draws the tempo and the readouts. The orbit is drawn back to front
 * in a fixed 780 × 646 box whose geometry hangs on one hub point, and its shape follows from
 * parameter values alone. Colours and text sizes come from the face's palette. Parsed marks are
 * the one thing kept here between paints.
 */
#include "effects/phaser/editor/PhaserPainter.h"

#include "design/tokens/FontRoles.h"
#include "effects/face/FaceHash.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceScene.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "effects/phaser/PhaserParameters.h"
#include "effects/phaser/PhaserProcessor.h"
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/ShadowCache.h"

#include <cmath>
#include <map>

namespace corvane::phaser
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// The orbit's centre in its own 780 × 646 box. The waves, hub rings, mark box and cross lines use
// literal coordinates built round this point, so moving it means changing them too.
const juce::Point<float> hub { 417.0f, 291.0f };
std::int64_t parses = 0;

// Reads an entry of the form [red, green, blue, alpha], each 0 to 255. Values are clamped before
// the narrowing cast, so 300 becomes 255 instead of wrapping to 44. A missing entry gives
// transparent black, which shadowOf skips.
juce::Colour paletteColour (const juce::var& palette, const char* name)
{
    const auto& node = palette[name];
    auto channel = [&node] (int i)
    { return (juce::uint8) juce::jlimit (0, 255, (int) drawing::readFloat (node[i])); };
    return node.isArray() ? juce::Colour (channel (0), channel (1), channel (2), channel (3))
                          : juce::Colours::transparentBlack;
}

/** The colour with its alpha scaled by a factor, capped at opaque. */
juce::Colour timesAlpha (juce::Colour colour, float factor)
{
    return colour.withAlpha (juce::jmin (1.0f, colour.getFloatAlpha() * factor));
}

// An unknown parameter or a value that is not finite reads as 0, so no NaN gets into the path
// coordinates.
float raw (juce::AudioProcessorValueTreeState& state, const char* id)
{
    const auto* value = state.getRawParameterValue (id);
    return value != nullptr && std::isfinite (value->load()) ? value->load() : 0.0f;
}

void disc (juce::Graphics& g, float radius, juce::Colour fill, juce::Colour edge)
{
    const auto area = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (hub);
    g.setColour (fill);
    g.fillEllipse (area);
    g.setColour (edge);
    g.drawEllipse (area, 1.0f);
}

/** An arc of radius 264 round the hub, clockwise from an angle measured from 12 o'clock. */
juce::Path arcOf (float from, float sweep)
{
    juce::Path arc;
    arc.addCentredArc (hub.x, hub.y, 264.0f, 264.0f, 0.0f, from, from + sweep, true);
    return arc;
}

void shadowOf (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    if (!colour.isTransparent())
        drawing::drawShadowCached (g, path, colour, 10, {});
}

juce::Path circle (juce::Rectangle<float> area)
{
    juce::Path path;
    path.addEllipse (area);
    return path;
}

// Turns a stroke into a fillable shape, so that a shadow can follow the line itself and not the
// area it encloses.
juce::Path outline (const juce::Path& path, float thickness)
{
    juce::Path stroked;
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (stroked, path);
    return stroked;
}

// One of the two waves: its phase offset in radians and the colour shared by its ribbon and centre
// line.
struct Wave
{
    float offset;
    juce::Colour colour;
};

// Point j of 0 to 160 along a wave of two cycles, from x = 215 to 619. The envelope brings both
// ends to y = 291 and peaks halfway. At depth 50 the amplitude is 0.65 * 50 + 28 = 60.5, so with
// motion 0 and offset pi / 2, point 80 lies at (417, 351.5).
juce::Point<float> waveCentre (int j, float depth, float motion, float offset)
{
    const float t = (float) j / 160.0f;
    const float envelope = std::sin (pi * t);
    return { 215.0f + 404.0f * t,
             291.0f + std::sin (4.0f * pi * t + motion + offset) * (0.65f * depth + 28.0f) * envelope };
}

void paintRibbons (juce::Graphics& g, const Wave (&waves)[2], float depth, float motion)
{
    for (const auto& wave : waves)
    {
        juce::Path ribbon;
        for (int j = 0; j <= 160; ++j)
        {
            const auto c = waveCentre (j, depth, motion, wave.offset);
            const float h = (0.55f * depth + 36.0f) * std::sin (pi * (float) j / 160.0f);
            j == 0 ? ribbon.startNewSubPath (c.x, c.y - h) : ribbon.lineTo (c.x, c.y - h);
        }
        // The lower edge runs back from right to left, so the closed outline does not cross
        // itself. The half height follows the same envelope as the wave: 63.5 in the middle at
        // depth 50, shrinking to nothing at both ends.
        for (int j = 160; j >= 0; --j)
        {
            const auto c = waveCentre (j, depth, motion, wave.offset);
            ribbon.lineTo (c.x, c.y + (0.55f * depth + 36.0f) * std::sin (pi * (float) j / 160.0f));
        }
        ribbon.closeSubPath();
        g.setColour (timesAlpha (wave.colour, 0.14f));
        g.fillPath (ribbon);
    }
}

void paintHub (juce::Graphics& g, const juce::var& palette, const drawing::Scene& scene)
{
    const auto ink = paletteColour (palette, "ink"), panel = paletteColour (palette, "panel");
    const auto outer = circle ({ 339.0f, 213.0f, 156.0f, 156.0f });
    g.setColour (timesAlpha (ink, 0.35f));
    g.fillPath (outline (outer, 6.0f));
    // Shadows go down before the shapes they belong to; the panel fill then covers the part of
    // them that falls inside the hub.
    shadowOf (g, circle ({ 345.5f, 219.5f, 143.0f, 143.0f }), panel);
    const auto inner = circle ({ 347.0f, 221.0f, 140.0f, 140.0f });
    shadowOf (g, outline (inner, 3.0f), timesAlpha (ink, 0.45f));
    g.setColour (panel);
    g.fillPath (inner);
    g.setColour (timesAlpha (ink, 0.45f));
    g.strokePath (inner, juce::PathStrokeType (3.0f));
    g.setGradientFill ({ ink.withAlpha (0.5f), 391.0f, 261.0f, ink.withAlpha (0.0f), 496.0f, 261.0f, true });
    g.fillEllipse (348.0f, 222.0f, 138.0f, 138.0f);

    // Just the file name after the last slash is used for the lookup; a value without a slash is
    // kept whole.
    const auto file = palette["mark"].toString().fromLastOccurrenceOf ("/", false, false);
    if (const auto* mark = markDrawable (scene, file))
    {
        const auto box = drawing::parseViewBox (scene, file);
        // Scales the mark's view box, proportions kept, into an 84 × 74 box centred on the hub.
        // When the mark cannot be loaded, the hub simply stays blank.
        mark->draw (g, 1.0f,
                    juce::RectanglePlacement (juce::RectanglePlacement::centred)
                        .getTransformToFit (box, { 375.0f, 254.0f, 84.0f, 74.0f }));
    }
}
} // namespace

float meterFill (float level)
{
    const auto db = (float) drawing::meterDecibels (level);
    // Levels beyond the range are clamped: -30 dB gives 0.5, anything from 0 dB up gives 1.
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}

std::vector<juce::Point<float>> stageDots (float stagesIndex)
{
    constexpr int counts[] = { 4, 6, 8, 12 };
    // The finite check comes first because rounding a NaN to an integer has no defined result;
    // such an index falls back to 4 dots. Out-of-range indices go to the nearest end of the table.
    const int n =
        counts[juce::jlimit (0, 3, std::isfinite (stagesIndex) ? juce::roundToInt (stagesIndex) : 0)];
    std::vector<juce::Point<float>> dots;
    for (int k = 0; k < n; ++k)
    {
        const float angle = 2.0f * pi * (float) k / (float) n;
        // Sine for x and minus cosine for y make angle 0 point up and angles grow clockwise, since
        // y runs downwards. With 8 dots, k = 2 is 90 degrees and lands at (619, 291).
        dots.push_back ({ hub.x + 202.0f * std::sin (angle), hub.y - 202.0f * std::cos (angle) });
    }
    return dots;
}

void strokeWithGlow (juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour colour)
{
    const auto stroked = outline (path, thickness);
    drawing::drawShadowCached (g, stroked, colour, 10, {});
    g.setColour (colour);
    g.fillPath (stroked);
}

void paintOrbit (juce::Graphics& g, juce::Rectangle<float> bounds, juce::AudioProcessorValueTreeState& state,
                 const drawing::Scene& scene)
{
    const auto palette = drawing::faceValue();
    const auto colour = [&palette] (const char* name) { return paletteColour (palette, name); };
    // The smaller ratio fits the whole box without distortion, and the translation centres what is
    // left over. Bounds of 1560 × 646 give a scale of 1 and a shift of 390 to the right.
    const float s = juce::jmin (bounds.getWidth() / 780.0f, bounds.getHeight() / 646.0f);
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (s).translated (
        bounds.getX() + (bounds.getWidth() - 780.0f * s) / 2.0f,
        bounds.getY() + (bounds.getHeight() - 646.0f * s) / 2.0f));

    const float depth = raw (state, ids::depth);
    // A phase in radians built from settings, not from a clock: feedback 95 and rate 0.5 give 0.5
    // + 0.4 = 0.9. The picture therefore stands still until a parameter changes, so a meter change
    // needs no orbit repaint.
    const float motion = raw (state, ids::feedback) / 190.0f + raw (state, ids::rate) * 0.8f;
    const auto edge = colour ("edge"), well = colour ("well"), raised = colour ("raised");
    const auto arc = colour ("arc"), coral = colour ("coral"), ink = colour ("ink");

    disc (g, 270.0f, timesAlpha (colour ("surface"), 0.75f), edge);
    disc (g, 220.0f, timesAlpha (raised, 0.65f), edge);
    disc (g, 170.0f, timesAlpha (well, 0.08f), edge);
    // The radial glow is centred 27.2 above the hub and reaches 210.8 out, beyond the disc of
    // radius 170 it fills, so its last colour is not reached at the disc's lower rim.
    juce::ColourGradient glow (raised.withAlpha (0.7f), 417.0f, 263.8f, well.withAlpha (0.18f), 627.8f,
                               263.8f, true);
    glow.addColour (0.65, well.withAlpha (0.05f));
    g.setGradientFill (glow);
    g.fillEllipse (juce::Rectangle<float> (340.0f, 340.0f).withCentre (hub));
    disc (g, 90.0f, timesAlpha (colour ("surface"), 0.8f), edge);

    const Wave waves[] = { { 0.0f, arc }, { pi / 2.0f, coral } };
    paintRibbons (g, waves, depth, motion);

    const float nine = -pi / 2.0f;
    g.setColour (colour ("arcTrack"));
    g.strokePath (arcOf (nine, pi / 2.0f), juce::PathStrokeType (8.0f));
    // The depth arc runs clockwise from 9 o'clock towards 12: depth 50 covers 45 degrees. The
    // floor of 0.001 keeps the path from collapsing to nothing at depth 0.
    strokeWithGlow (g, arcOf (nine, juce::jmax (depth / 100.0f, 0.001f) * pi / 2.0f), 8.0f, arc);
    // The sweep swings between 0.32 and 0.58 of a quarter turn, about 29 to 52 degrees, and is
    // 40.5 degrees at motion 0. The end dot below uses the same angle and radius, so it sits on
    // the arc's tip.
    const float motionSweep = (0.45f + 0.13f * std::sin (motion)) * pi / 2.0f;
    strokeWithGlow (g, arcOf (0.0f, motionSweep), 8.0f, coral);
    const juce::Point<float> end { hub.x + 264.0f * std::sin (motionSweep),
                                   hub.y - 264.0f * std::cos (motionSweep) };
    const auto endDot = circle (juce::Rectangle<float> (34.0f, 34.0f).withCentre (end));
    shadowOf (g, endDot, coral.withAlpha (0.9f));
    g.setColour (coral);
    g.fillPath (endDot);
    g.setColour (ink);
    g.strokePath (endDot, juce::PathStrokeType (3.0f));

    juce::Path orbit, dashed;
    orbit.addEllipse (juce::Rectangle<float> (404.0f, 404.0f).withCentre (hub));
    const float dashes[] = { 2.0f, 8.0f };
    // The dashed stroke comes back as an outline, 2 on and 8 off, so it is filled and not stroked.
    // Its radius of 202 matches stageDots, which places the dots on this circle.
    juce::PathStrokeType (2.0f).createDashedStroke (dashed, orbit, dashes, 2);
    g.setColour (edge);
    g.fillPath (dashed);
    g.drawLine (142.0f, 291.0f, 692.0f, 291.0f, 1.0f);
    g.drawLine (417.0f, 16.0f, 417.0f, 566.0f, 1.0f);

    for (const auto& wave : waves)
    {
        juce::Path line;
        for (int j = 0; j <= 160; ++j)
        {
            // Uses the same points as the ribbons, so each line runs through the middle of its
            // ribbon.
            const auto c = waveCentre (j, depth, motion, wave.offset);
            j == 0 ? line.startNewSubPath (c) : line.lineTo (c);
        }
        strokeWithGlow (g, line, 2.5f, wave.colour);
    }

    for (const auto& centre : stageDots (raw (state, ids::stages)))
    {
        // The shadow circle is 30 wide because a 26 dot with a 4 stroke centred on its edge
        // reaches that far.
        shadowOf (g, circle (juce::Rectangle<float> (30.0f, 30.0f).withCentre (centre)), arc);
        const auto dot = circle (juce::Rectangle<float> (26.0f, 26.0f).withCentre (centre));
        shadowOf (g, outline (dot, 4.0f), ink);
        g.setColour (arc);
        g.fillPath (dot);
        g.setColour (ink);
        g.strokePath (dot, juce::PathStrokeType (4.0f));
    }

    // The hub comes after the waves and cross lines so that it covers them where they meet.
    paintHub (g, palette, scene);
    g.setColour (edge);
    g.drawLine (260.0f, 590.0f, 298.0f, 590.0f, 1.0f);
    g.drawLine (536.0f, 590.0f, 574.0f, 590.0f, 1.0f);
    const auto& text = palette["text"];
    const float size = drawing::readFloat (text["size"]);
    auto font = drawing::uiFont (size);
    // JUCE takes kerning as a share of the font height, so the spacing is divided by the size: 2
    // at size 20 gives 0.1. The guard avoids dividing by zero when the palette has no size.
    if (size > 0.0f)
        font.setExtraKerningFactor (drawing::readFloat (text["spacing"]) / size);
    g.setColour (paletteColour (text, "fill"));
    drawing::drawAlignedText (g, "PHASE MOTION", 417.0f, 595.0f, font, drawing::TextAlignment::centre);
}

void paintMeters (juce::Graphics& g, juce::Rectangle<float> bounds, float input, float output)
{
    const auto palette = drawing::faceValue();
    const auto& style = palette["meterText"];
    const auto font = drawing::uiFont (drawing::readFloat (style["size"]));
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation (bounds.getX(), bounds.getY()));
    for (int i = 0; i < 2; ++i)
    {
        const float fill = meterFill (i == 0 ? input : output);
        const float x = 12.0f + 58.0f * (float) i;
        g.setColour (paletteColour (palette, "well"));
        g.fillRect (x, 4.0f, 22.0f, 124.0f);
        g.setColour (paletteColour (palette, "arc"));
        // The bar grows upwards from y = 128: a fill of 0.5 starts at 66 and is 62 high.
        g.fillRect (x, 128.0f - 124.0f * fill, 22.0f, 124.0f * fill);
        g.setColour (paletteColour (style, "fill"));
        drawing::drawAlignedText (g, i == 0 ? "IN" : "OUT", 23.0f + 58.0f * (float) i, 157.0f, font,
                                  drawing::TextAlignment::centre);
    }
}

// Centre is held in Hz and shown in kHz, so 1200 reads "1.2 kHz". Ids without a branch of their
// own are shown as percentages.
juce::String readoutText (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    const double v = raw (state, id.toRawUTF8());
    if (id == ids::centre)
        return drawing::formatNumber (v / 1000.0, 3) + " kHz";
    if (id == ids::rate)
        return drawing::formatNumber (v, 3) + " Hz";
    if (id == ids::output)
        return juce::String (v, 1) + " dB";
    return drawing::formatNumber (v, 3) + " %";
}

juce::Rectangle<int> meterRepaintArea (const drawing::Scene& scene)
{
    if (const auto* displays = drawing::themeOf (scene.root)["displays"].getArray())
        for (const auto& display : *displays)
            if (display["selector"].toString() == ".ph-meters")
            {
                // The margin of 14 equals the one paintCanvas adds in its clip test. Negative
                // sizes are raised to 0, and rounding outwards keeps partly covered pixels in the
                // repaint.
                auto area = drawing::readRect (display["bounds"]).expanded (14.0f);
                return area.withSize (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()))
                    .getSmallestIntegerContainer();
            }
    return {};
}

const juce::Drawable* markDrawable (const drawing::Scene& scene, const juce::String& fileName)
{
    // Keyed by file name alone, so the first scene to ask for a name decides its drawable. The map
    // and the counter have no lock and rely on calls from one thread.
    static std::map<juce::String, std::unique_ptr<juce::Drawable>> marks;
    const auto found = marks.find (fileName);
    if (found != marks.end())
        return found->second.get();
    ++parses;
    // A failed load is stored as null too, so it counts as one parse and is not tried again. The
    // map keeps ownership; callers get a plain pointer.
    return (marks[fileName] = drawing::loadSvg (scene, fileName)).get();
}

std::int64_t markParses()
{
    return parses;
}

void paintCanvas (juce::Graphics& g, const CanvasView& view)
{
    // The backdrop goes first because everything after it is drawn on top.
    view.backdrop.paint (g, view.scene, view.canvas.values, view.conditions, &view.canvas);
    auto& state = view.processor.parameterState();
    const auto theme = drawing::themeOf (view.scene.root);
    if (const auto* displays = theme["displays"].getArray())
        for (const auto& display : *displays)
        {
            const auto bounds = drawing::readRect (display["bounds"]);
            // Lets a repaint of the meter box alone skip the costly orbit, provided the two areas
            // do not overlap. The margin takes in glow that spills over a display's bounds.
            if (!drawing::clipIntersects (g, bounds.expanded (14.0f)))
                continue;
            const auto selector = display["selector"].toString();
            if (selector == ".ph-orbit svg")
                paintOrbit (g, bounds, state, view.scene);
            else if (selector == ".ph-meters")
                paintMeters (g, bounds, view.inputMeter, view.outputMeter);
        }

    const juce::Rectangle<float> label { 1295.0f, 640.0f, 110.0f, 28.0f };
    if (drawing::clipIntersects (g, label))
    {
        g.setColour (drawing::Scene::themeRole (view.scene.root, "--text"));
        drawing::paintSymbolGlyph (g, "BPM", label, tokens::font ("app-ui-medium-font", 18.0f),
                                   juce::Justification::centred, 0.0f);
    }
    if (drawing::clipIntersects (g, view.tempoBounds.expanded (8.0f)))
    {
        const auto& number = drawing::faceValue()["number"];
        g.setColour (paletteColour (number, "fill"));
        g.setFont (drawing::uiFont (drawing::readFloat (number["size"])));
        g.drawText (drawing::formatNumber (raw (state, ids::tempo), 0), view.tempoBounds,
                    juce::Justification::centred, false);
    }
    drawing::paintSceneReadouts (
        g, view.canvas, theme["texts"], [&state] (const juce::String& id) { return readoutText (state, id); },
        view.presetName);
}
} // namespace corvane::phaser
