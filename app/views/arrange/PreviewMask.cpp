/*
 * Turns bars and waveform outlines into per-pixel coverage between 0 and 1, then paints the result
 * as one tinted image. The shape methods write into a shared row-major buffer and pass the pixels
 * they reached to touch, which grows one bounding box. draw reads that box alone, so shapes have
 * to be added before it, and a write that is not reported through touch may stay invisible. Bars
 * keep the larger of the old and new coverage in a pixel, while waves add theirs up to a cap of 1.
 */
#include "app/views/arrange/PreviewMask.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
// The value is pi / 4, which is also the area of a whole disc of radius 0.5, so a bar of one
// single pixel uses it too.
constexpr float quarterDisc = 0.78539816f; // a pixel holding the corner of a radius-1 arc
// Each corner of radius 0.5 cuts (1 - pi / 4) / 4, about 0.0537, out of the pixel, and two of them
// leave 0.8927.
constexpr float halfCapped = 0.89269908f;  // a pixel holding two corners of radius 0.5
constexpr int subColumns = 4;

/** The piecewise-linear outline's extreme over [a, b], in point units within 0..n-1. */
template <typename Pick>
float extremeOver (const std::vector<float>& points, float a, float b, Pick pick)
{
    // Between two neighbouring points the outline is straight, so its extreme lies at a, at b or
    // at a whole index between them. For a = 0.5 and b = 2.2 the candidates are both ends and
    // points 1 and 2.
    const auto last = (int) points.size() - 1;
    const auto valueAt = [&points, last] (float u)
    {
        // The index stops one short of the last point so that i + 1 exists; u = last then reads
        // the last point through f = 1. A single point has no neighbour and is returned as it is.
        const auto i = std::clamp ((int) std::floor (u), 0, std::max (0, last - 1));
        const auto f = std::clamp (u - (float) i, 0.0f, 1.0f);
        return last == 0 ? points[0] : points[(size_t) i] + f * (points[(size_t) i + 1] - points[(size_t) i]);
    };
    auto best = pick (valueAt (a), valueAt (b));
    for (auto k = std::max (0, (int) std::ceil (a)); k <= std::min (last, (int) std::floor (b)); ++k)
        best = pick (best, points[(size_t) k]);
    return best;
}
} // namespace

// A negative width or height counts as 0, so the conversion to size_t cannot turn it into a huge
// buffer.
PreviewMask::PreviewMask (juce::Rectangle<int> maskArea)
    : area (maskArea)
    , cover ((size_t) std::max (0, maskArea.getWidth()) * (size_t) std::max (0, maskArea.getHeight()), 0.0f)
{
}

float PreviewMask::coverageAt (int x, int y) const
{
    if (!area.contains (x, y))
        return 0.0f;
    return cover[(size_t) ((y - area.getY()) * area.getWidth() + x - area.getX())];
}

void PreviewMask::touch (juce::Rectangle<int> pixels)
{
    // Callers pass rectangles already clipped to the area, so the union stays inside it, and draw
    // relies on that when it indexes the buffer. An empty rectangle leaves the box as it was.
    if (!pixels.isEmpty())
        used = used.isEmpty() ? pixels : used.getUnion (pixels);
}

void PreviewMask::addRoundedBar (juce::Rectangle<int> bar)
{
    const auto w = bar.getWidth(), h = bar.getHeight();
    const bool thin = w == 1 || h == 1;
    // A 1 by 5 bar gets 0.8927 in its top and bottom pixels and 1 in the three between; a 3 by 3
    // bar gets 0.7854 in its four corners.
    const auto ends = w == 1 && h == 1 ? quarterDisc : thin ? halfCapped : quarterDisc;
    const auto shown = bar.getIntersection (area);
    touch (shown);
    for (int y = shown.getY(); y < shown.getBottom(); ++y)
    {
        // Edges are tested against the whole bar, not its visible part, so a bar cut off by the
        // area stays square at the cut.
        const bool edgeRow = y == bar.getY() || y == bar.getBottom() - 1;
        for (int x = shown.getX(); x < shown.getRight(); ++x)
        {
            const bool edgeColumn = x == bar.getX() || x == bar.getRight() - 1;
            const bool corner = thin ? (w == 1 ? edgeRow : edgeColumn) : edgeRow && edgeColumn;
            auto& c = at (x, y);
            // The maximum keeps overlapping bars from adding up, and a later corner cannot lower a
            // pixel that is already full.
            c = std::max (c, corner ? ends : 1.0f);
        }
    }
}

void PreviewMask::addWave (float firstX, float step, const std::vector<float>& upper,
                           const std::vector<float>& lower, float halfStroke)
{
    // Written as a negation so that a NaN step is refused as well as zero and negative ones.
    if (upper.empty() || upper.size() != lower.size() || !(step > 0.0f))
        return;
    const auto lastX = firstX + step * (float) (upper.size() - 1);
    const auto toPoint = [firstX, step] (float x) { return (x - firstX) / step; };
    const auto left = std::max (area.getX(), (int) std::floor (firstX - halfStroke));
    const auto right = std::min (area.getRight(), (int) std::ceil (lastX + halfStroke));
    for (int px = left; px < right; ++px)
    {
        float tops[subColumns], bottoms[subColumns];
        bool whole = true;
        auto fullTop = -std::numeric_limits<float>::max(), fullBottom = std::numeric_limits<float>::max();
        auto reach = juce::Range<float>::emptyRange (0.0f);
        for (int s = 0; s < subColumns; ++s)
        {
            // Samples sit in the middle of each quarter pixel, at 0.125, 0.375, 0.625 and 0.875.
            const auto x = (float) px + ((float) s + 0.5f) / subColumns;
            if (x < firstX - halfStroke || x > lastX + halfStroke)
            {
                // Equal ends at 0 give this sub-column no rows in the loop below, and clearing
                // whole keeps the pixel column from being filled solid.
                tops[s] = bottoms[s] = 0.0f;
                whole = false;
                continue;
            }
            // Widening by the stroke: the outline's extremes within halfStroke on either side.
            const auto a = toPoint (std::max (x - halfStroke, firstX));
            // Clamping to the first and last point keeps both positions within the range
            // extremeOver expects, even for samples in the stroke's overhang.
            const auto b = toPoint (std::min (x + halfStroke, lastX));
            tops[s] =
                extremeOver (upper, a, b, [] (float p, float q) { return std::min (p, q); }) - halfStroke;
            bottoms[s] =
                extremeOver (lower, a, b, [] (float p, float q) { return std::max (p, q); }) + halfStroke;
            fullTop = std::max (fullTop, tops[s]);
            fullBottom = std::min (fullBottom, bottoms[s]);
            // The first span replaces the empty range instead of joining it, otherwise row 0 would
            // always be part of the reach.
            reach = reach.isEmpty() ? juce::Range<float> (tops[s], bottoms[s])
                                    : reach.getUnionWith ({ tops[s], bottoms[s] });
        }
        if (reach.isEmpty())
            continue;
        // Rows every sub-column covers are whole; only the rows at the ends are shared out.
        const auto solid = whole
                               ? juce::Range<int> (std::max (area.getY(), (int) std::ceil (fullTop)),
                                                   std::min (area.getBottom(), (int) std::floor (fullBottom)))
                               : juce::Range<int>();
        for (int py = solid.getStart(); py < solid.getEnd(); ++py)
            at (px, py) = 1.0f;
        for (int s = 0; s < subColumns; ++s)
        {
            const auto first = std::max (area.getY(), (int) std::floor (tops[s]));
            const auto last = std::min (area.getBottom(), (int) std::ceil (bottoms[s]));
            for (int py = first; py < last; ++py)
            {
                if (solid.contains (py))
                {
                    // Jumps to the last solid row, and the loop's increment then leaves the block,
                    // so tall waves cost only their edge rows.
                    py = solid.getEnd() - 1;
                    continue;
                }
                const auto overlap =
                    std::min (bottoms[s], (float) py + 1.0f) - std::max (tops[s], (float) py);
                if (overlap > 0.0f)
                {
                    auto& c = at (px, py);
                    // Each sub-column gives a quarter of its overlap: four that all cover half a
                    // row add 0.125 each and reach 0.5.
                    c = std::min (1.0f, c + overlap / subColumns);
                }
            }
        }
        const auto rowsFrom = std::max (area.getY(), (int) std::floor (reach.getStart()));
        const auto rowsTo = std::min (area.getBottom(), (int) std::ceil (reach.getEnd()));
        touch ({ px, rowsFrom, 1, rowsTo - rowsFrom });
    }
}

void PreviewMask::draw (juce::Graphics& g, juce::Colour ink) const
{
    // Only the pixels something touched: clips are mostly body around a thin preview. Every
    // coverage is already within 0..1.
    if (used.isEmpty())
        return;
    std::array<juce::PixelARGB, 256> levels;
    // Colours are premultiplied once per level here, so the pixel loop is a plain lookup; coverage
    // 0.5 becomes 127.5 + 0.5 and picks level 128.
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = ink.withMultipliedAlpha ((float) i / 255.0f).getPixelARGB();
    // The image is not cleared because the loop below writes each of its pixels, including those
    // with zero coverage.
    juce::Image image (juce::Image::ARGB, used.getWidth(), used.getHeight(), false);
    {
        // The inner scope ends the write access before the image is drawn.
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < used.getHeight(); ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
            const auto* source = cover.data() +
                                 (size_t) (used.getY() + y - area.getY()) * (size_t) area.getWidth() +
                                 (size_t) (used.getX() - area.getX());
            for (int x = 0; x < used.getWidth(); ++x)
                row[x] = levels[(size_t) (source[x] * 255.0f + 0.5f)];
        }
    }
    g.drawImageAt (image, used.getX(), used.getY());
}
} // namespace mirelo
