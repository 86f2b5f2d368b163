/*
 * Paints a styled box: shadows, fill and borders read from a style node. paintSurface sets the
 * order, from outer shadows through the gradient or background and the inset shadows to the
 * borders, and hands one clamped radius to the helpers. Box outlines come from roundedBoxPath and
 * blurred shadows go to the shadow cache, while sharp ones are filled directly. gradientFill and
 * paintBorders take the ink reader as an argument, so a caller can resolve colours in its own way.
 */
#include "plugin/drawing/Surface.h"

#include "plugin/drawing/Scene.h"
#include "plugin/drawing/ShadowCache.h"

#include <cmath>

namespace corvane::drawing
{
namespace
{
constexpr float halfPi = juce::MathConstants<float>::halfPi;
constexpr float pi = juce::MathConstants<float>::pi;

juce::Path shapeOf (juce::Rectangle<float> box, const juce::var& style, float radius, bool ellipse)
{
    // An ellipse ignores both "radii" and the radius.
    if (!ellipse)
        return roundedBoxPath (box, style["radii"], radius);
    juce::Path path;
    path.addEllipse (box);
    return path;
}

// Insets can exceed the box: a width of 10 less a spread of 8 on both sides is -6, which becomes
// 0. The position is left as it is.
juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, std::max (w, 0.0f), std::max (h, 0.0f) };
}

} // namespace

juce::FillType gradientFill (juce::Rectangle<float> box, const juce::var& gradient, InkReader inkOf)
{
    const auto* stops = gradient["stops"].getArray();
    // The end inks also sit at positions 0 and 1, so with stops at 0.25 and 0.75 the stretches
    // outside them are solid. Without stops both are transparent black.
    const auto first = stops && !stops->isEmpty() ? inkOf (stops->getFirst()["ink"]) : juce::Colour();
    const auto last = stops && !stops->isEmpty() ? inkOf (stops->getLast()["ink"]) : juce::Colour();
    const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();

    juce::ColourGradient colours;
    juce::AffineTransform transform;
    if (gradient["kind"].toString() == "radial")
    {
        const auto centre = gradient["centre"];
        const auto cx = x + readFloat (at (centre, 0)) * w, cy = y + readFloat (at (centre, 1)) * h;
        // Distances to the farther sides. Multiplied by the root of 2 they give the ellipse
        // through the farthest corner: a 100 by 60 box centred at 0.5, 0.5 has dx 50 and dy 30, so
        // rx is 70.7 and ry 42.4. A circle through that corner has radius 58.3.
        const auto dx = std::max (cx - x, x + w - cx), dy = std::max (cy - y, y + h - cy);
        auto rx = dx * std::sqrt (2.0f), ry = dy * std::sqrt (2.0f);
        if ((bool) gradient["circle"])
            rx = ry = std::sqrt (dx * dx + dy * dy);
        // The gradient is a unit circle about the origin; the fill's transform stretches it into
        // the ellipse and moves it to the centre.
        colours = juce::ColourGradient (first, 0.0f, 0.0f, last, 1.0f, 0.0f, true);
        transform = juce::AffineTransform::scale (rx, ry).translated (cx, cy);
    }
    else
    {
        const auto theta = juce::degreesToRadians (readFloat (gradient["angle"]));
        const juce::Point<float> direction (std::sin (theta), -std::cos (theta));
        // Half the box's extent along the direction, so the outermost corners get exactly the end
        // colours. For 100 by 60 it is 50 at 90 degrees and 56.6 at 45.
        const auto half = (std::abs (std::cos (theta)) * h + std::abs (std::sin (theta)) * w) / 2.0f;
        const auto centre = box.getCentre();
        colours =
            juce::ColourGradient (first, centre - direction * half, last, centre + direction * half, false);
    }
    if (stops)
        for (const auto& stop : *stops)
            colours.addColour (juce::jlimit (0.0, 1.0, (double) readFloat (stop["offset"])),
                               inkOf (stop["ink"]));
    juce::FillType fill (colours);
    fill.transform = transform;
    return fill;
}

void paintBorders (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& style, float radius,
                   bool ellipse, InkReader inkOf)
{
    // The order is top, right, bottom, left, as in edges below. Missing borders read as width 0
    // and draw nothing.
    const auto borders = style["borders"];
    float widths[4];
    juce::Colour inks[4];
    for (int i = 0; i < 4; ++i)
    {
        widths[i] = readFloat (at (borders, i)["width"]);
        inks[i] = inkOf (at (borders, i)["ink"]);
    }
    bool uniform = true;
    for (int i = 1; i < 4; ++i)
        uniform = uniform && widths[i] == widths[0] && inks[i] == inks[0];

    const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    if (uniform)
    {
        const auto b = widths[0];
        if (b <= 0.0f)
            return;
        // A stroke is centred on its path, so the path moves in by half the width: a border of 4
        // runs along 2 and covers 0 to 4 inside the box. The radius shrinks by the same half, so
        // that 10 stays 10 at the outer edge.
        const auto strokeBox = nonNegative (x + b / 2, y + b / 2, w - b, h - b);
        g.setColour (inks[0]);
        if (ellipse)
            g.drawEllipse (strokeBox, b);
        else
            g.strokePath (
                roundedBoxPath (strokeBox, style["radii"], std::max (radius - b / 2, 0.0f)),
                juce::PathStrokeType (b, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    // These are straight lines whatever the radius or ellipse. At a shared corner the later edge
    // lies on top, as left does over top.
    const juce::Line<float> edges[4] {
        { x, y, x + w, y }, { x + w, y, x + w, y + h }, { x, y + h, x + w, y + h }, { x, y, x, y + h }
    };
    for (int i = 0; i < 4; ++i)
    {
        if (widths[i] <= 0.0f)
            continue;
        g.setColour (inks[i]);
        g.drawLine (edges[i], widths[i]);
    }
}

juce::Path roundedBoxPath (juce::Rectangle<float> box, const juce::var& radii, float radius)
{
    float r[4] { radius, radius, radius, radius };
    if (const auto* list = radii.getArray(); list && list->size() == 4)
        for (int i = 0; i < 4; ++i)
            r[i] = readFloat ((*list)[i]);
    // Half the smaller side keeps neighbouring arcs from overlapping: in a 40 by 20 box a radius
    // of 30 becomes 10.
    const auto limit = std::min (box.getWidth(), box.getHeight()) / 2.0f;
    for (auto& corner : r)
        corner = juce::jlimit (0.0f, std::max (limit, 0.0f), corner);

    juce::Path path;
    if (juce::approximatelyEqual (r[0], r[1]) && juce::approximatelyEqual (r[0], r[2]) &&
        juce::approximatelyEqual (r[0], r[3]))
    {
        path.addRoundedRectangle (box, r[0]);
        return path;
    }

    const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    const auto [tl, tr, br, bl] = r;
    // Angles run clockwise from the top, so each arc starts where the line before it ended and
    // continues the same subpath. With radius 0 no arc is added and the two lines meet in the
    // corner.
    auto arc = [&path] (float cx, float cy, float rad, float from)
    {
        if (rad > 0.0f)
            path.addCentredArc (cx, cy, rad, rad, 0.0f, from, from + halfPi);
    };
    path.startNewSubPath (x + tl, y);
    path.lineTo (x + w - tr, y);
    arc (x + w - tr, y + tr, tr, 0.0f);
    path.lineTo (x + w, y + h - br);
    arc (x + w - br, y + h - br, br, halfPi);
    path.lineTo (x + bl, y + h);
    arc (x + bl, y + h - bl, bl, pi);
    path.lineTo (x, y + tl);
    arc (x + tl, y + tl, tl, pi + halfPi);
    path.closeSubPath();
    return path;
}

void paintShadows (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& style, float radius,
                   const juce::var& shadow, bool ellipse)
{
    const auto sx = readFloat (shadow["x"]), sy = readFloat (shadow["y"]);
    const auto blur = readFloat (shadow["blur"]), spread = readFloat (shadow["spread"]);
    const auto colour = readInk (shadow["ink"]);
    // The radius is half the blur, so 8 gives 4. The minimum of 1 matters for a small blur such as
    // 0.5, since drawShadowCached draws nothing at radius 0.
    const auto blurRadius = std::max ((int) std::lrint (blur / 2.0f), 1);
    const auto x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();

    if (!(bool) shadow["inset"])
    {
        const auto grown = shapeOf (nonNegative (x - spread, y - spread, w + 2 * spread, h + 2 * spread),
                                    style, radius, ellipse);
        if (blur != 0.0f)
        {
            // Cached images sit at whole coordinates, so the offset is rounded here; the sharp
            // shadow below keeps its fraction.
            drawShadowCached (g, grown, colour, blurRadius, { (int) std::lrint (sx), (int) std::lrint (sy) });
        }
        else
        {
            g.setColour (colour);
            g.fillPath (grown, juce::AffineTransform::translation (sx, sy));
        }
        return;
    }

    juce::Graphics::ScopedSaveState saved (g);
    // The clip confines an inset shadow to the surface, hiding the frame built below that reaches
    // 100 units beyond the box.
    g.reduceClipRegion (shapeOf (box, style, radius, ellipse));
    juce::Path path;
    path.setUsingNonZeroWinding (false);
    path.addRectangle (nonNegative (x - 100, y - 100, w + 200, h + 200));
    // The offset moves the hole and not the frame, which is why the cached draw gets none. For a
    // box from 0 to 100 with spread 2 and x 3, the hole runs from 5 to 101: a band of 5 on the
    // left and nothing on the right.
    const auto hole = nonNegative (x + spread + sx, y + spread + sy, w - 2 * spread, h - 2 * spread);
    if (blur != 0.0f)
    {
        path.addPath (shapeOf (hole, style, radius, ellipse));
        drawShadowCached (g, path, colour, blurRadius, {});
    }
    else
    {
        // When the spread leaves no hole, nothing is cut out and the shadow fills the whole shape.
        if (hole.getWidth() > 0 && hole.getHeight() > 0)
            path.addPath (shapeOf (hole, style, std::max (radius - spread, 0.0f), ellipse));
        g.setColour (colour);
        g.fillPath (path);
    }
}

void paintSurface (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& style, bool ellipse)
{
    const auto radius = std::min ({ readFloat (style["radius"]), box.getWidth() / 2, box.getHeight() / 2 });
    // A missing opacity must mean opaque; readFloat alone would turn it into 0.
    const auto opacity = style.hasProperty ("opacity") ? readFloat (style["opacity"]) : 1.0f;

    juce::Graphics::ScopedSaveState saved (g);
    // The layer fades the finished surface as one picture, so its overlapping parts don't show
    // through each other. It has to be ended below, so no return may come in between.
    const bool layered = opacity < 0.999f;
    if (layered)
        g.beginTransparencyLayer (opacity);

    const auto* shadows = style["shadows"].getArray();
    if (shadows)
        for (const auto& shadow : *shadows)
            if (!(bool) shadow["inset"])
                paintShadows (g, box, style, radius, shadow, ellipse);

    const auto shape = shapeOf (box, style, radius, ellipse);
    // A gradient replaces the background colour; the two are not combined.
    if (style["gradient"].isObject())
    {
        g.setFillType (gradientFill (box, style["gradient"], readInk));
        g.fillPath (shape);
    }
    else if (const auto background = readInk (style["background"]); background.getAlpha() != 0)
    {
        g.setColour (background);
        g.fillPath (shape);
    }

    // Inset shadows wait until the fill is down, which would otherwise cover them.
    if (shadows)
        for (const auto& shadow : *shadows)
            if ((bool) shadow["inset"])
                paintShadows (g, box, style, radius, shadow, ellipse);

    paintBorders (g, box, style, radius, ellipse, readInk);

    if (layered)
        g.endTransparencyLayer();
}
} // namespace corvane::drawing
