#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

namespace corvane::drawing
{
/** Which 8 × 8-pixel cells of an editor its current paint pass repaints, so that text nodes outside
    them are not drawn. One per module, filled at the start of every paint of the editor. Message
    thread. */
struct RepaintCellMask
{
    static constexpr int cellSize = 8;

    /** The editor that filled it; null before the first paint and once that editor is gone. */
    juce::Component::SafePointer<juce::Component> editor;
    int width = 0, height = 0;
    int columns = 0, rows = 0;
    /** Row-major, one byte per cell; non-zero: the cell is being repainted. */
    std::vector<std::uint8_t> cells;
    bool valid = false;

    bool cellIsSet (int column, int row) const { return cells[(size_t) (row * columns + column)] != 0; }
};

/** The module's mask. */
RepaintCellMask& repaintCellMask();

/** Fills the module's mask from the clip region of the editor's graphics, at the start of its
    paint: per row strip, then per run of 16 cells, then per cell; marks it valid. */
void fillRepaintCellMask (juce::Graphics& g, juce::Component& editor);
} // namespace corvane::drawing
