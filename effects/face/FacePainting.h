#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::drawing
{
/** True when the area needs painting: by the installed paint mask, else when its enclosing
    integer rectangle meets the context's clip region. */
bool clipIntersects (juce::Graphics& g, juce::Rectangle<float> area);

/** True when the band along the box's edges, from inner inside to outer outside them, needs
    painting; tested top, bottom, left, right. */
bool edgeBandsIntersect (juce::Graphics& g, juce::Rectangle<float> box, float inner, float outer);

/** True when a scene text's area needs painting: its line (x, y, width + 8, height) joined with
    its positive "box" (the box alone for an empty line), grown by 30. */
bool textNeedsPainting (juce::Graphics& g, const juce::var& text);

/** The box's shape: the inscribed ellipse, or a rounded rectangle of radius. */
juce::Path boxShape (juce::Rectangle<float> box, float radius, bool ellipse);

/** Draws one outer or inset shadow of a box whose clamped corner radius is radius, through the
    module's shadow cache; nothing for a clear colour. */
void paintShadow (juce::Graphics& g, juce::Rectangle<float> box, float radius, const juce::var& shadow,
                  bool ellipse);

/** How a decorated box draws one entry of its "shadows". */
using ShadowPainter = void (*) (juce::Graphics& g, juce::Rectangle<float> box, float radius,
                                const juce::var& shadow, bool ellipse);

/** Draws a decorated box: outer shadows (skipped for an invisible fill whose edges lie outside
    the repaint area), fill or gradient, inset shadows, borders; each shadow by shadowPainter. */
void paintBoxDecoration (juce::Graphics& g, juce::Rectangle<float> box, const juce::var& spec, bool ellipse,
                         ShadowPainter shadowPainter = paintShadow);

/** Draws an embedded picture layer: an SVG fitted into "bounds", or a bitmap clipped to
    "radius" and fitted or ("cover") cropped. Nothing when the picture is missing or invalid. */
void loadLayerImage (juce::Graphics& g, const juce::var& layer);

/** The leading fraction (clamped to 0..1) of the path's length as one polyline. */
juce::Path partialPath (const juce::Path& path, float fraction);
} // namespace corvane::drawing
