/*
 * Paints the scene-driven face layers and texts, and a room in one-point perspective with mirrored
 * spheres and glows, and supplies the label, level and frequency helpers for the graph views. The
 * functions keep no state of their own: the caller passes in the layer state, the text sources and
 * the cached image with its key and counter. Room painting works in local units of 760 × 575. The
 * key from roomLayerKey tells cachedRoomLayer whether a stored image still holds or its painter
 * must run again at the current scale. Colours are looked up from tokens and graph styles while
 * painting, so cached pixels follow a theme change only through that key.
 */
#include "effects/space/editor/SpacePainter.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceControlParts.h"
#include "effects/face/FaceGraphStyle.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceTextHelpers.h"
#include "effects/face/FaceValue.h"
#include "plugin/drawing/Scene.h"

#include <cmath>

namespace corvane::space::drawing
{
namespace face = ::corvane::drawing;

namespace
{
juce::Colour token (const char* name)
{
    return tokens::colour (name, kit::themeIsDorvik());
}

// The wall coordinates below are literals that rely on this size: the back wall spans x 198 to
// 562, and 562 is 760 − 198.
constexpr float roomWidth = 760.0f, roomHeight = 575.0f;

// The corners must be given in order around the outline; swapping two neighbours would make the
// sides cross.
juce::Path quad (float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3)
{
    juce::Path p;
    p.startNewSubPath (x0, y0);
    p.lineTo (x1, y1);
    p.lineTo (x2, y2);
    p.lineTo (x3, y3);
    p.closeSubPath();
    return p;
}

// Fades from alpha factor p at the centre through q at 55 % of the radius to nothing at the rim. A
// verticalScale below 1 flattens the glow into an ellipse.
void radialGlow (juce::Graphics& g, juce::Colour c, float x, float y, float radius, float p, float q,
                 float verticalScale = 1.0f)
{
    juce::ColourGradient gradient (c.withMultipliedAlpha (p), x, y, c.withAlpha (0.0f), x + radius, y, true);
    gradient.addColour (0.55, c.withMultipliedAlpha (q));
    juce::FillType fill (gradient);
    // The gradient is squashed about the glow's own centre by the same factor as the ellipse, so
    // it reaches zero exactly on the rim in every direction.
    fill.transform = juce::AffineTransform::scale (1.0f, verticalScale, x, y);
    g.setFillType (fill);
    g.fillEllipse (x - radius, y - radius * verticalScale, 2.0f * radius, 2.0f * radius * verticalScale);
}
} // namespace

std::vector<face::VariantKey> LayerState::keys() const
{
    return { { "algorithm", algorithm },
             { "view", view },
             { "ab", ab },
             { "lowcut", lowcut },
             { "highcut", highcut } };
}

void backdrop (juce::Graphics& g, const LayerState& state, const face::SlotPainter& slotPainter)
{
    face::FaceLayerPass pass;
    pass.keys = state.keys();
    pass.slots = true;
    pass.slotPainter = slotPainter;
    face::paintFaceLayers (g, pass);
}

// Walks the scene's texts and swaps in live values for readouts and the preset name. A live value
// gets a wider area than the design text had, since its length can differ, and is anchored to the
// same centre or right edge.
void paintFaceTexts (juce::Graphics& g, const LayerState& state, const TextSources& sources)
{
    const auto scene = face::faceScene();
    const auto* texts = scene["texts"].getArray();
    if (texts == nullptr)
        return;
    const auto variants = scene["textVariants"];
    const auto keys = state.keys();
    for (int k = 0; k < texts->size(); ++k)
    {
        const auto& entry = texts->getReference (k);
        auto text = entry["text"].toString();
        juce::Rectangle<float> area ((float) entry["x"], (float) entry["y"], (float) entry["width"] + 32.0f,
                                     (float) entry["height"]);
        auto justification = juce::Justification::centredLeft;
        bool replaced = false;
        const auto owner = entry["owner"].toString();
        if ((bool) entry["readout"] && sources.readout)
        {
            // For a region readout the last part of the owner is the key: "space.region.x.size"
            // gives "size".
            const auto box = face::readRect (entry["box"]);
            const auto key = owner.fromLastOccurrenceOf (".", false, false);
            const auto centred =
                juce::Rectangle<float> (box.getCentreX() - 150.0f, box.getY(), 300.0f, box.getHeight());
            if (owner.startsWith ("space.region.") &&
                juce::StringArray ({ "size", "damping", "brightness", "diffusion" }).contains (key))
            {
                text = sources.readout (key);
                area = centred;
                justification = juce::Justification::centred;
                replaced = true;
            }
            else if (owner == "space.parameter.lowHz.control" || owner == "space.parameter.highHz.control")
            {
                text = sources.readout (owner.contains ("lowHz") ? "lowHz" : "highHz");
                // Ends at the right edge of the design text and grows leftwards: x 500 and width
                // 40 give an area from 340 to 540. These two owners also start with
                // "space.parameter.", so they must be tested before the general branch.
                area = { (float) entry["x"] + (float) entry["width"] - 200.0f, box.getY(), 200.0f,
                         box.getHeight() };
                justification = juce::Justification::centredRight;
                replaced = true;
            }
            else if (owner.startsWith ("space.parameter."))
            {
                const auto id = face::faceParameterId (owner);
                text = sources.readout (id);
                if (entry["align"].toString() == "right")
                {
                    area = { box.getRight() - 200.0f, box.getY(), 200.0f, box.getHeight() };
                    justification = juce::Justification::centredRight;
                }
                else
                {
                    area = centred;
                    justification = juce::Justification::centred;
                }
                replaced = true;
            }
        }
        // Of the texts this owner has, one that contains the character U+2304 keeps its own text;
        // the others show the preset name.
        if (owner == "space.preset" && !text.containsChar ((juce::juce_wchar) 0x2304))
        {
            text = sources.presetName;
            area.setWidth (300.0f);
            replaced = true;
        }
        // The variant colour is looked up by the text's index k in the scene, so k must count
        // skipped entries too.
        const auto colourText = face::variantTextColour (variants, keys, k, entry["colour"].toString());
        // A replaced text is painted in any case; an unchanged one only when textNeedsPainting
        // asks for it.
        if (!face::textNeedsPainting (g, entry) && !replaced)
            continue;
        g.setColour (opaqueColour (colourText));
        // The scene's width was that of the design text, so a replaced text passes 0 instead.
        face::paintSymbolGlyph (g, text, area, face::fontFromSpecCached (entry), justification,
                                replaced ? 0.0f : (float) entry["width"]);
    }
}

// Sets the colour and hands back the stroke width, which the caller has to pass to its own draw
// call.
float setStrokeFromStyle (juce::Graphics& g, const juce::var& style)
{
    g.setColour (strokeColour (style));
    return (float) style["strokeWidth"];
}

// Spheres come in pairs, left at an even index and its mirror after it, sharing one order. Size 80
// gives a = 1 and b = 0, the table as written. Size 0 gives a = 0.6 and b = 52, so the first
// sphere moves from x 68 to 120 and its radius shrinks from 20 to 12, with its partner at x 640.
std::array<RoomSphere, 24> roomSpheres (float size)
{
    static constexpr float table[12][3] = { { 68, 192, 20 }, { 158, 278, 15 }, { 68, 323, 20 },
                                            { 120, 233, 9 }, { 122, 355, 9 },  { 221, 304, 10 },
                                            { 254, 212, 8 }, { 290, 242, 7 },  { 203, 254, 8 },
                                            { 204, 390, 9 }, { 266, 430, 12 }, { 263, 385, 8 } };
    const float a = size / 200.0f + 0.6f, b = (1.0f - a) * 130.0f;
    std::array<RoomSphere, 24> spheres;
    for (int i = 0; i < 12; ++i)
    {
        const auto [tx, ty, tr] = table[i];
        spheres[(size_t) (2 * i)] = { true, b + tx, ty, a * tr, i };
        // The mirrored sphere is shifted by −5, 0 or 5 units in turn, so the two sides are not
        // exactly symmetrical.
        spheres[(size_t) (2 * i + 1)] = { false, roomWidth - tx - b, ty + (float) ((i % 3) - 1) * 5.0f,
                                          a * tr, i };
    }
    return spheres;
}

// Gathers the colours the room painters use, plus the scale, so a change in one of them makes a
// cached layer stale. The sphere size that paintSourceGlows takes is not filled in here.
RoomLayerKey roomLayerKey (float scale)
{
    RoomLayerKey key;
    const juce::Colour colours[] = { fillColour (graphStyle ("room")),
                                     token ("--raised"),
                                     token ("--text"),
                                     fillColour (graphStyle ("left")),
                                     fillColour (graphStyle ("right")),
                                     token ("--plugin-band-low"),
                                     token ("--plugin-band-high"),
                                     strokeColour (graphStyle ("grid")) };
    // The loop runs to the key's own size, so the list above must hold at least that many colours.
    for (size_t i = 0; i < key.colours.size(); ++i)
        key.colours[i] = colours[i].getARGB();
    // Compared in hundredths: 0.751 and 0.754 both give 75 and count as the same scale.
    key.scale = juce::roundToInt (scale * 100.0f);
    return key;
}

// Returns the stored image while its key matches and otherwise renders a fresh one, counting it in
// rendered. An emptied image forces a render even when the key is unchanged.
juce::Image cachedRoomLayer (juce::Image& image, RoomLayerKey& stored, const RoomLayerKey& key, float scale,
                             const std::function<void (juce::Graphics&)>& painter, int& rendered)
{
    if (image.isValid() && stored == key)
        return image;
    // Starts transparent, so a layer can lie over another. Scale 0.75 gives 570 × 431 pixels, and
    // the lower bound of 1 keeps a tiny scale from asking for an empty image.
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (roomWidth * scale)),
                         juce::jmax (1, juce::roundToInt (roomHeight * scale)), true);
    juce::Graphics g (image);
    // Lets the painter draw in room units whatever the pixel size.
    g.addTransform (juce::AffineTransform::scale (scale));
    painter (g);
    stored = key;
    ++rendered;
    return image;
}

// Fills the surfaces first and then lays grid, edges and a soft central light over them; later
// fills would hide the lines if the order changed.
void paintRoomShell (juce::Graphics& g)
{
    const auto room = fillColour (graphStyle ("room"));
    const auto raised = token ("--raised"), text = token ("--text");
    const auto mix = [&] (float p, float q)
    { return room.interpolatedWith (raised, p).interpolatedWith (text, q); };
    g.setColour (room);
    g.fillRoundedRectangle (0, 0, roomWidth, roomHeight, 10.0f);
    g.setGradientFill (juce::ColourGradient (mix (0.4f, 0.06f), 0, 165, mix (0.65f, 0.06f), 0, 356, false));
    g.fillRect (198.0f, 165.0f, 364.0f, 191.0f);
    g.setGradientFill (juce::ColourGradient (mix (0.9f, 0.06f), 0, 0, mix (0.3f, 0.06f), 0, 165, false));
    g.fillPath (quad (0, 0, 760, 0, 562, 165, 198, 165));
    g.setGradientFill (juce::ColourGradient (mix (0.95f, 0.06f), 0, 575, mix (0.4f, 0.06f), 0, 356, false));
    g.fillPath (quad (0, 575, 760, 575, 562, 356, 198, 356));
    const auto left = fillColour (graphStyle ("left")), right = fillColour (graphStyle ("right"));
    g.setGradientFill (
        juce::ColourGradient (left.interpolatedWith (raised, 0.55f), 0, 0, left, 198, 0, false));
    g.fillPath (quad (0, 0, 198, 165, 198, 356, 0, 575));
    g.setGradientFill (
        juce::ColourGradient (right.interpolatedWith (raised, 0.55f), 760, 0, right, 562, 0, false));
    g.fillPath (quad (760, 0, 562, 165, 562, 356, 760, 575));

    const auto grid = graphStyle ("grid");
    const float w = setStrokeFromStyle (g, grid);
    const auto gridColour = strokeColour (grid);
    // Eight nested rectangles shrink from the full 760 × 575 front to the 364 × 191 back wall,
    // while their alpha factor falls from 1 to 0.35 with depth.
    for (int i = 0; i < 8; ++i)
    {
        const float f = (float) i / 7.0f;
        g.setColour (gridColour.withMultipliedAlpha ((1.0f - f) * 0.65f + 0.35f));
        g.drawRect (juce::Rectangle<float> (198 * f, 165 * f, 760 - 396 * f, 575 - 384 * f), w);
    }
    const float edge = setStrokeFromStyle (g, graphStyle ("edge"));
    g.drawLine (0, 0, 198, 165, edge);
    g.drawLine (760, 0, 562, 165, edge);
    g.drawLine (0, 575, 198, 356, edge);
    g.drawLine (760, 575, 562, 356, edge);
    // The edge style has replaced the colour, so the grid colour is set again; its width is still
    // in w.
    setStrokeFromStyle (g, grid);
    for (int i = 1; i <= 6; ++i)
    {
        // Six lines cut the back wall into seven strips of 52 units, at x 250, 302 and so on up to
        // 510.
        const float x = 198.0f + 364.0f * (float) i / 7.0f;
        g.drawLine (x, 165, x, 356, w);
    }
    g.setGradientFill (
        juce::ColourGradient (raised.withAlpha (0.4f), 380, 262, raised.withAlpha (0.0f), 680, 262, true));
    g.fillRect (0.0f, 0.0f, roomWidth, roomHeight);
}

// Orders 0 to 2 get a glow on the floor and one in place, but no sphere body; orders 3 and up get
// a glow with a half-opaque sphere on it.
void paintSourceGlows (juce::Graphics& g, float size)
{
    const auto spheres = roomSpheres (size);
    const auto low = token ("--plugin-band-low"), high = token ("--plugin-band-high");
    // Floor glows go down in a pass of their own, so they lie beneath everything in the second
    // loop. Height is compressed to a quarter: y 192 lands at 443. The last factor makes them 1.7
    // radii wide and 0.9 high to each side.
    for (const auto& s : spheres)
        if (s.order <= 2)
            radialGlow (g, s.left ? low : high, s.x, s.y * 0.25f + 395.0f, 1.7f * s.radius, 0.44f, 0.176f,
                        0.9f / 1.7f);
    for (const auto& s : spheres)
    {
        const auto c = s.left ? low : high;
        if (s.order >= 3)
        {
            radialGlow (g, c, s.x, s.y, 2.4f * s.radius, 0.4125f, 0.165f);
            paintSphere (g, s.x, s.y, s.radius, s.left ? "left" : "right", 0.5f);
        }
        else
            radialGlow (g, c, s.x, s.y, 2.6f * s.radius, 0.5225f, 0.209f);
    }
}

void paintSphere (juce::Graphics& g, float x, float y, float r, const juce::String& stops, float opacity)
{
    const auto* list = graphStyle ("spheres")[juce::Identifier (stops)].getArray();
    // A stop list that is missing or empty draws nothing; the gradient below needs a first and a
    // last stop.
    if (list == nullptr || list->isEmpty())
        return;
    // The gradient centre sits up and to the left of the sphere's own, which gives an off-centre
    // highlight; it reaches 1.5 radii.
    juce::ColourGradient gradient (inkColour (list->getFirst()["ink"], opacity), x - 0.3f * r, y - 0.5f * r,
                                   inkColour (list->getLast()["ink"], opacity), x + 1.2f * r, y - 0.5f * r,
                                   true);
    for (const auto& stop : *list)
        gradient.addColour (juce::jlimit (0.0, 1.0, (double) stop["offset"]),
                            inkColour (stop["ink"], opacity));
    g.setGradientFill (gradient);
    g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
}

// The opacity applies to the body only; the outline keeps the colour and width of its style.
void drawSphere (juce::Graphics& g, float x, float y, float r, const juce::String& stops, float opacity)
{
    paintSphere (g, x, y, r, stops, opacity);
    const float w = setStrokeFromStyle (g, graphStyle ("sphere"));
    g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, w);
}

void drawGraphLabel (juce::Graphics& g, const juce::String& text, float x, float y,
                     juce::Justification justification)
{
    const auto style = graphStyle ("text");
    g.setColour (fillColour (style));
    const auto font = kit::pluginUiFont ((float) style["size"], false);
    // Centred is tested before right, and anything else counts as left. Vertical flags have no
    // effect.
    const auto alignment =
        justification.testFlags (juce::Justification::horizontallyCentred)
            ? face::TextAlignment::centre
            : (justification.testFlags (juce::Justification::right) ? face::TextAlignment::right
                                                                    : face::TextAlignment::left);
    face::drawAlignedText (g, text, (float) juce::roundToInt (x), (float) juce::roundToInt (y), font,
                           alignment);
}

// The third level decides for all bars: above −119 dB each shows its own value held within −60 to
// 0, otherwise all show fixed resting values. With levels −20, −15 and −120, bar 0 shows −18. The
// bar must be 0 to 2.
float shownBarLevel (const std::array<float, 3>& levels, int bar)
{
    static constexpr float resting[] = { -18.0f, -12.0f, -10.0f };
    return levels[2] > -119.0f ? juce::jlimit (-60.0f, 0.0f, levels[(size_t) bar]) : resting[bar];
}

// A repeatable scatter computed from the index alone, so the curve stays still between repaints.
// The fraction n runs from 0 up to just below 1: index 0 gives −20 dB, and index 40 lies between
// −30 and −45 dB.
float restingCurveDb (int i)
{
    const double s = std::abs (std::sin (127.1 * i) * 43758.5453);
    const double n = s - std::floor (s);
    return (float) (-20.0 - 0.25 * i - 15.0 * n);
}

// Logarithmic axis: 20 Hz falls on x 64, 200 Hz on about 282.7 and 20 kHz on 720. The input must
// be positive, and nothing is clamped, so lower or higher frequencies land outside that span.
float frequencyX (double hz)
{
    return (float) (64.0 + 656.0 * std::log (hz / 20.0) / std::log (1000.0));
}
} // namespace corvane::space::drawing
