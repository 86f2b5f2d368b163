/*
 * Draws what layers are made of: boxes with shadows, fills and borders, embedded pictures and
 * partial curves. paintBoxDecoration sets the order within a box, from outer shadows up to
 * borders, and by default draws each shadow through paintShadow, which takes its images from the
 * shadow cache. The area tests all end in clipIntersects, so one rule decides what needs painting.
 */
#include "effects/face/FacePainting.h"

#include "effects/face/FaceValue.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/Scene.h"
#include "plugin/drawing/ShadowCache.h"
#include "plugin/drawing/Surface.h"

#include <cmath>
#include <vector>

namespace corvane::drawing
{
namespace
{
// A negative spread can take more than the box has; the size then stops at 0 while the position
// stays as given.
juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, std::max (w, 0.0f), std::max (h, 0.0f) };
}

// A gradient is visible with a single stop that is not clear. "background" is ignored beside it,
// as paintBoxDecoration fills with one or the other.
bool fillVisible (const juce::var& spec)
{
    if (spec.hasProperty ("gradient"))
    {
        if (const auto* stops = spec["gradient"]["stops"].getArray())
            for (const auto& stop : *stops)
                if (colourFromSpec (stop["ink"]).getAlpha() != 0)
                    return true;
        return false;
    }
    return colourFromSpec (spec["background"]).getAlpha() != 0;
}

// The reach allowed for outer shadows past the box, at least 8. A blur of 20 with y 6 and spread 2
// gives 10 + 2 + 6 + 2 = 20; a blur of 4 with y 1 gives 5, so 8 stands.
float outerShadowExtent (const juce::Array<juce::var>* shadows)
{
    float q = 8.0f;
    if (shadows != nullptr)
        for (const auto& shadow : *shadows)
            if (!(bool) shadow["inset"])
                q = std::max (
                    q, readFloat (shadow["blur"]) * 0.5f + 2.0f +
                           std::max (std::abs (readFloat (shadow["x"])), std::abs (readFloat (shadow["y"]))) +
                           std::abs (readFloat (shadow["spread"])));
    return q;
}
} // namespace

juce::Path boxShape (juce::Rectangle<float> box, float radius, bool ellipse)
{
    juce::Path path;
    if (ellipse)
        path.addEllipse (box);
    else
        path.addRoundedRectangle (box, radius);
    return path;
}

bool clipIntersects (juce::Graphics& g, juce::Rectangle<float> area)
{
    return needsPainting (g, area);
}

bool edgeBandsIntersect (juce::Graphics& g, juce::Rectangle<float> box, float a, float b)
{
    const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    // A box at (10, 10) of 100 × 50 with a = 4 and b = 20 has its top band at (-10, -10), 140 ×
    // 24. The bands overlap at the corners, which does not matter for a yes-or-no answer.
    const juce::Rectangle<float> bands[4] { nonNegative (x - b, y - b, w + 2 * b, a + b),
                                            nonNegative (x - b, y + h - a, w + 2 * b, a + b),
                                            nonNegative (x - b, y - b, a + b, h + 2 * b),
                                            nonNegative (x + w - a, y - b, a + b, h + 2 * b) };
    for (const auto& band : bands)
        if (clipIntersects (g, band))
            return true;
    return false;
}

bool textNeedsPainting (juce::Graphics& g, const juce::var& text)
{
    auto area = nonNegative (readFloat (text["x"]), readFloat (text["y"]), readFloat (text["width"]) + 8.0f,
                             readFloat (text["height"]));
    // Joining an empty line would stretch the area to that line's position, so the box then stands
    // alone.
    if (const auto box = readRect (text["box"]); box.getWidth() > 0.0f && box.getHeight() > 0.0f)
        area = area.isEmpty() ? box : area.getUnion (box);
    return clipIntersects (g, area.expanded (30.0f));
}

void paintShadow (juce::Graphics& g, juce::Rectangle<float> box, float radius, const juce::var& shadow,
                  bool ellipse)
{
    const auto colour = colourFromSpec (shadow["ink"]);
    if (colour.getAlpha() == 0)
        return;
    const auto spread = readFloat (shadow["spread"]);
    // Half the blur, rounded, and at least 1: 24 gives 12, 0 gives 1.
    const auto blur = std::max ((int) std::lrint (readFloat (shadow["blur"]) * 0.5f), 1);
    const auto sx = readFloat (shadow["x"]), sy = readFloat (shadow["y"]);
    const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    auto& cache = shadowCache();

    if (!(bool) shadow["inset"])
    {
        // The box grows by spread on each side and the offset goes in as whole pixels: 100 × 50
        // with spread 3 becomes 106 × 56.
        const auto key = ShadowCache::boxKey (
            colour, { (int) std::lrint (sx), (int) std::lrint (sy) }, blur,
            nonNegative (x - spread, y - spread, w + 2 * spread, h + 2 * spread), {}, radius, false, ellipse);
        const auto& entry = cache.findBox (key);
        if (entry.image.isValid())
            g.drawImageAt (entry.image, entry.x, entry.y);
        return;
    }

    // An inset shadow must not leave the box, so its shape is the clip until saved goes out of
    // scope.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (boxShape (box, radius, ellipse));
    // Here the offset moves the inner rectangle, which spread shrinks: a box at (0, 0) of 100 × 40
    // with spread 2 and y 3 gives (2, 5), 96 × 36.
    const auto key = ShadowCache::boxKey (
        colour, {}, blur, box, nonNegative (x + spread + sx, y + spread + sy, w - 2 * spread, h - 2 * spread),
        radius, true, ellipse);
    const auto& entry = cache.findBox (key);
    if (entry.image.isValid())
        g.drawImageAt (entry.image, entry.x, entry.y);
}

void paintBoxDecoration (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& spec, bool ellipse,
                         ShadowPainter shadowPainter)
{
    // A radius of 999 on an 80 × 24 box becomes 12; a negative one becomes 0.
    const auto r = std::max (
        0.0f, std::min ({ readFloat (spec["radius"]), box.getWidth() * 0.5f, box.getHeight() * 0.5f }));
    const auto* shadows = spec["shadows"].getArray();

    // A visible fill gets its outer shadows without the band test. With an invisible one, a
    // repaint well inside the box skips them.
    if (shadows != nullptr &&
        (fillVisible (spec) || edgeBandsIntersect (g, box, r, outerShadowExtent (shadows))))
        for (const auto& shadow : *shadows)
            if (!(bool) shadow["inset"])
                shadowPainter (g, box, r, shadow, ellipse);

    const auto shape = boxShape (box, r, ellipse);
    if (spec.hasProperty ("gradient"))
        g.setFillType (gradientFill (box, spec["gradient"], colourFromSpec));
    else
        g.setColour (colourFromSpec (spec["background"]));
    g.fillPath (shape);

    // Drawn after the fill, which would otherwise cover them.
    if (shadows != nullptr)
        for (const auto& shadow : *shadows)
            if ((bool) shadow["inset"])
                shadowPainter (g, box, r, shadow, ellipse);

    paintBorders (g, box, spec, r, ellipse, colourFromSpec);
}

void loadLayerImage (juce::Graphics& g, const juce::var& layer)
{
    const auto file = layer["file"].toString();
    int size = 0;
    // "knob-face.png" is looked up as "knobface_png".
    const auto* data =
        faceResource (file.removeCharacters ("-").replaceCharacter ('.', '_').toRawUTF8(), size);
    if (data == nullptr)
        return;
    const auto bounds = readRect (layer["bounds"]);

    if (file.endsWith (".svg"))
    {
        const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
        if (xml == nullptr)
            return;
        if (const auto drawable = juce::Drawable::createFromSVG (*xml))
            drawable->drawWithin (g, bounds, juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    const auto image = juce::ImageCache::getFromMemory (data, size);
    if (!image.isValid())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (bounds, readFloat (layer["radius"]));
    g.reduceClipRegion (clip);
    // "cover" scales the picture until it fills the bounds and leaves the overflow to the clip
    // above; otherwise the whole picture fits inside.
    const auto placement = layer["fit"].toString() == "cover"
                               ? juce::RectanglePlacement::fillDestination | juce::RectanglePlacement::centred
                               : juce::RectanglePlacement::centred;
    g.drawImage (image, bounds.getSmallestIntegerContainer().toFloat(), placement);
}

juce::Path partialPath (const juce::Path& path, float fraction)
{
    std::vector<juce::Line<float>> segments;
    float total = 0.0f;
    for (juce::PathFlatteningIterator it (path, {}, 0.05f); it.next();)
    {
        segments.emplace_back (it.x1, it.y1, it.x2, it.y2);
        total += segments.back().getLength();
    }

    juce::Path result;
    // With segments of length 6 and 4, a fraction of 0.8 leaves 8 to draw: the whole first
    // segment, then 2 into the second. A non-finite fraction counts as 0 and gives an empty path.
    auto remaining = juce::jlimit (0.0f, 1.0f, std::isfinite (fraction) ? fraction : 0.0f) * total;
    if (remaining <= 0.0f || segments.empty())
        return result;
    result.startNewSubPath (segments.front().getStart());
    for (const auto& segment : segments)
    {
        if (remaining <= 0.0f)
            break;
        const auto length = segment.getLength();
        if (remaining >= length)
        {
            result.lineTo (segment.getEnd());
            remaining -= length;
            continue;
        }
        result.lineTo (segment.getPointAlongLine (length > 0.0f ? remaining : 0.0f));
        break;
    }
    return result;
}
} // namespace corvane::drawing
