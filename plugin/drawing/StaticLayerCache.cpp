/*
 * Paints an editor's static layers into an image once and then blits the part each repaint needs.
 * render builds a full key from the caller's key, the scale and the area, and runs the painter
 * only when that key differs from the stored one or no image exists. The blit maps the image back
 * onto the area rounded to whole units.
 */
#include "plugin/drawing/StaticLayerCache.h"

#include "plugin/drawing/PaintMask.h"

#include <cmath>

namespace corvane::plugin
{
namespace
{
juce::String number (float v)
{
    // Whole numbers are written without decimals, 400.0 as "400"; the limit keeps the cast within
    // the integer's range.
    return v == std::floor (v) && std::abs (v) < 1.0e9f ? juce::String ((juce::int64) v) : juce::String (v);
}
} // namespace

void StaticLayerCache::render (juce::Graphics& g, const juce::String& baseKey, juce::Rectangle<float> area,
                               const std::function<void (juce::Graphics&)>& painter)
{
    const auto scale = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    // At scale 1.5 an area of 400 by 300 at the origin adds "|1.500|0 0 400 300". The separators
    // mean a full key is never empty, so clear() forces a render.
    const auto full = baseKey + "|" + juce::String (scale, 3) + "|" + number (area.getX()) + " " +
                      number (area.getY()) + " " + number (area.getWidth()) + " " + number (area.getHeight());
    if (full != key || !image.isValid())
    {
        const auto w = (int) std::lrint (area.getWidth() * scale),
                   h = (int) std::lrint (area.getHeight() * scale);
        // At least one pixel each way keeps the divisions for sx and sy below away from zero.
        image = juce::Image (juce::Image::ARGB, std::max (w, 1), std::max (h, 1), true);
        {
            juce::Graphics cg (image);
            // Moves the area's corner to the origin before scaling: with the area at x 10 and
            // scale 1.5, x 110 lands on pixel 150.
            cg.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (scale));
            // Its image covers the whole area, whatever this paint pass repaints.
            const drawing::PaintMask::Scope unmasked (nullptr);
            if (painter)
                painter (cg);
        }
        key = full;
        ++renders;
    }
    const auto target = area.toNearestInt();
    if (target.isEmpty())
        return;
    // Only the part under the clip is drawn, mapped exactly as the whole image would be: a
    // resampled blit costs by the area it covers, and a partial repaint covers little.
    const auto sx = (float) target.getWidth() / (float) image.getWidth();
    const auto sy = (float) target.getHeight() / (float) image.getHeight();
    const auto visible = g.getClipBounds().getIntersection (target);
    if (visible.isEmpty())
        return;
    // With sx 2/3, a clip from 100 to 150 in a target at 0 needs pixels 150 to 225. Two more on
    // each side, 148 to 227, give the resampling real neighbours at the cut; the intersection
    // keeps them inside the image.
    const auto source =
        juce::Rectangle<float> ((float) (visible.getX() - target.getX()) / sx,
                                (float) (visible.getY() - target.getY()) / sy,
                                (float) visible.getWidth() / sx, (float) visible.getHeight() / sy)
            .getSmallestIntegerContainer()
            .expanded (2)
            .getIntersection (image.getBounds());
    // The clipped image shares the pixels instead of copying them.
    g.drawImageTransformed (image.getClippedImage (source),
                            juce::AffineTransform::scale (sx, sy).translated (
                                (float) target.getX() + (float) source.getX() * sx,
                                (float) target.getY() + (float) source.getY() * sy));
}
} // namespace corvane::plugin
