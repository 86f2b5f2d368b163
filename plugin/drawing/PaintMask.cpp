/*
 * Lets painters ask cheaply whether an area meets the part of the editor being repainted. setUp
 * samples the clip into a grid of cells, a Scope installs that mask for the length of a paint, and
 * needsPainting then consults the installed mask in place of the clip. Answers lean towards
 * painting: a cell counts as a whole even when the clip merely touches it.
 */
#include "plugin/drawing/PaintMask.h"

#include <algorithm>
#include <cmath>

namespace corvane::drawing
{
namespace
{
// One pointer shared by all painters and not owned, so a mask must outlive the Scope that installs
// it.
const PaintMask*& installed()
{
    static const PaintMask* mask = nullptr;
    return mask;
}

int cellIndex (float v)
{
    // Far-off or broken coordinates land beyond the grid and are clamped to its edge.
    const auto bounded = std::isfinite (v) ? std::clamp (v, -1.0e7f, 1.0e7f) : 0.0f;
    return (int) std::floor (bounded / (float) PaintMask::cellSize);
}
} // namespace

// The clip is read in g's coordinates and compared with editor pixels, so call this before a
// canvas transform is added to g.
void PaintMask::setUp (juce::Graphics& g, int width, int height, juce::Point<int> canvasOrigin,
                       float canvasScale)
{
    origin = canvasOrigin;
    scale = canvasScale;
    const auto clip = g.getClipBounds();
    everything = clip.getX() <= 2 && clip.getY() <= 2 && clip.getRight() >= std::max (width - 2, 2) &&
                 clip.getBottom() >= std::max (height - 2, 2);
    // Columns, rows and cells may still hold an earlier pass here; intersectsTransformed tests the
    // flag first and does not read them.
    if (everything)
        return;

    // Rounded up so that a partial last cell is covered: width 100 gives 123 / 24 = 5 columns.
    columns = (std::max (width, 0) + cellSize - 1) / cellSize;
    rows = (std::max (height, 0) + cellSize - 1) / cellSize;
    cells.assign ((std::size_t) (columns * rows), 0);
    // Cells beyond the clip's bounds cannot meet it; only those within are asked.
    const auto c0 = std::clamp (clip.getX() / cellSize, 0, columns),
               r0 = std::clamp (clip.getY() / cellSize, 0, rows);
    // The end is exclusive and rounded up: a clip from x 30 to 50 gives c0 = 1 and c1 = 3, so
    // columns 1 and 2 are asked.
    const auto c1 = std::clamp ((clip.getRight() + cellSize - 1) / cellSize, 0, columns);
    const auto r1 = std::clamp ((clip.getBottom() + cellSize - 1) / cellSize, 0, rows);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            cells[(std::size_t) (r * columns + c)] =
                g.clipRegionIntersects ({ c * cellSize, r * cellSize, cellSize, cellSize }) ? 1 : 0;
}

bool PaintMask::intersectsTransformed (juce::Rectangle<float> area) const
{
    if (everything)
        return true;
    const auto map = [this] (float x, float y)
    { return juce::Point<float> (x * scale + (float) origin.x, y * scale + (float) origin.y); };
    const juce::Point<float> corners[4] { map (area.getX(), area.getY()), map (area.getRight(), area.getY()),
                                          map (area.getX(), area.getBottom()),
                                          map (area.getRight(), area.getBottom()) };
    auto minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& corner : corners)
    {
        minX = std::min (minX, corner.x);
        maxX = std::max (maxX, corner.x);
        minY = std::min (minY, corner.y);
        maxY = std::max (maxY, corner.y);
    }
    // A mask that was never set up has no columns and answers false. The test also keeps the upper
    // limits below from going under zero.
    if (columns <= 0 || rows <= 0 || (std::size_t) (columns * rows) > cells.size())
        return false;

    // With scale 2 and origin x 10, canvas x 20 to 30 maps to 50 to 70, widened to 48.5 to 71.5,
    // which is column 2 alone. An area outside the grid is tested against the edge cells.
    const auto c0 = std::clamp (cellIndex (minX - 1.5f), 0, columns - 1);
    const auto c1 = std::clamp (cellIndex (maxX + 1.5f), 0, columns - 1);
    const auto r0 = std::clamp (cellIndex (minY - 1.5f), 0, rows - 1);
    const auto r1 = std::clamp (cellIndex (maxY + 1.5f), 0, rows - 1);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (cells[(std::size_t) (r * columns + c)] != 0)
                return true;
    return false;
}

const PaintMask* PaintMask::current()
{
    return installed();
}

PaintMask::Scope::Scope (const PaintMask* mask)
    : previous (installed())
{
    installed() = mask;
}

PaintMask::Scope::~Scope()
{
    installed() = previous;
}

bool needsPainting (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (const auto* mask = PaintMask::current())
        return mask->intersectsTransformed (area);
    return g.clipRegionIntersects (area.getSmallestIntegerContainer());
}
} // namespace corvane::drawing
