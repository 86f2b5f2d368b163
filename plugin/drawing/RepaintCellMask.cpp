/*
 * Records which small cells of an editor the current paint touches, in one mask shared by the
 * module. Each fill overwrites the previous editor's result, so readers must check which editor
 * the mask belongs to.
 */
#include "plugin/drawing/RepaintCellMask.h"

namespace corvane::drawing
{
RepaintCellMask& repaintCellMask()
{
    static RepaintCellMask mask;
    return mask;
}

void fillRepaintCellMask (juce::Graphics& g, juce::Component& editor)
{
    constexpr int size = RepaintCellMask::cellSize;
    constexpr int run = 16;
    auto& mask = repaintCellMask();
    mask.editor = &editor;
    mask.width = juce::jmax (0, editor.getWidth());
    mask.height = juce::jmax (0, editor.getHeight());
    // Rounded up to cover a partial last cell: width 100 gives 107 / 8 = 13 columns.
    mask.columns = (mask.width + size - 1) / size;
    mask.rows = (mask.height + size - 1) / size;
    // Clears marks from the last paint, since the loops below set cells but never reset them.
    mask.cells.assign ((size_t) (mask.columns * mask.rows), 0);

    // Most of a small repaint's rows and runs miss the clip, so whole strips are ruled out first.
    for (int row = 0; row < mask.rows; ++row)
    {
        const int top = row * size;
        if (!g.clipRegionIntersects ({ 0, top, mask.columns * size, size }))
            continue;
        for (int first = 0; first < mask.columns; first += run)
        {
            // The last run may be shorter: with 20 columns the runs hold 16 and 4 cells.
            const int count = juce::jmin (run, mask.columns - first);
            if (!g.clipRegionIntersects ({ first * size, top, count * size, size }))
                continue;
            for (int column = first; column < first + count; ++column)
                if (g.clipRegionIntersects ({ column * size, top, size, size }))
                    mask.cells[(size_t) (row * mask.columns + column)] = 1;
        }
    }
    mask.valid = true;
}
} // namespace corvane::drawing
