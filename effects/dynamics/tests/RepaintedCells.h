#pragma once

#include "plugin/drawing/RepaintCellMask.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

/** What a scene editor in a window repaints, read from the repaint cell mask of the paint pass that
    a one-pixel fence repaint at its top-left corner joins. */
namespace corvane::dynamics::testing
{
/** The cells but the fence's of the next paint pass after the fence and whatever came before. */
inline std::vector<juce::Point<int>> nextPassCells (juce::Component& editor)
{
    auto& mask = drawing::repaintCellMask();
    mask.valid = false;
    editor.repaint (0, 0, 1, 1);
    EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return mask.valid; }));
    std::vector<juce::Point<int>> cells;
    for (int row = 0; row < mask.rows; ++row)
        for (int column = 0; column < mask.columns; ++column)
            if (mask.cellIsSet (column, row) && (row > 0 || column > 0))
                cells.push_back ({ column, row });
    return cells;
}

/** The cells the editor's tick repaints after `change`, once every earlier paint is done. The
    editor's own timer runs between passes, so it is given the change only here. */
inline std::vector<juce::Point<int>> repaintedAfter (juce::Component& editor,
                                                     const std::function<void()>& change,
                                                     const std::function<void()>& tick)
{
    EXPECT_TRUE (corvane::testing::runMessagesUntil ([&] { return nextPassCells (editor).empty(); }));
    change();
    tick();
    return nextPassCells (editor);
}

/** Other windows on a shared display may expose this one and repaint it whole, so a pass is
    measured again, with a new change each time, until `clean` holds for it, a few times at most;
    the last measurement is the answer. */
template <typename Clean>
std::vector<juce::Point<int>> repaintedCleanlyAfter (juce::Component& editor,
                                                     const std::function<void (int attempt)>& change,
                                                     const std::function<void()>& tick, Clean&& clean)
{
    std::vector<juce::Point<int>> cells;
    for (int attempt = 0; attempt < 6; ++attempt)
    {
        cells = repaintedAfter (
            editor, [&] { change (attempt); }, tick);
        if (clean (cells))
            break;
    }
    return cells;
}

/** True when every cell's centre lies in the area (editor pixels). */
inline bool allWithin (const std::vector<juce::Point<int>>& cells, juce::Rectangle<float> area)
{
    for (const auto cell : cells)
        if (!area.contains ((float) cell.x * 8.0f + 4.0f, (float) cell.y * 8.0f + 4.0f))
            return false;
    return true;
}
} // namespace corvane::dynamics::testing
