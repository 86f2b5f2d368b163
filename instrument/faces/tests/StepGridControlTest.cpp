#include "instrument/faces/StepGridControl.h"

#include "instrument/faces/tests/RepaintCounter.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

namespace corvane::shell
{
namespace
{
namespace testing = corvane::testing;
using shell::testing::RepaintCounter;
using Write = std::tuple<int, int, bool>;

/** A 4 × 16 grid, 160 × 40 pixels (cells 10 × 10), over a pattern it records writes into. */
struct Pattern
{
    Pattern()
        : grid (4, 16)
    {
        grid.setSize (160, 40);
        grid.isOn = [this] (int row, int step) { return cells[(size_t) row][(size_t) step]; };
        grid.setCell = [this] (int row, int step, bool on)
        {
            cells[(size_t) row][(size_t) step] = on;
            writes.emplace_back (row, step, on);
        };
    }

    /** A press at the first point, a drag through the rest, and the release at the last. */
    void gesture (std::vector<juce::Point<float>> points)
    {
        testing::mouseDown (grid, points.front());
        for (const auto& p : points)
            testing::mouseDrag (grid, points.front(), p);
        testing::mouseUp (grid, points.front(), points.back());
    }

    StepGridControl grid;
    std::array<std::array<bool, 16>, 4> cells {};
    std::vector<Write> writes;
};

TEST (StepGridControl, ClickTogglesAndDragPaintsTheStateOfThePress)
{
    Pattern p;
    p.gesture ({ { 5, 5 } });
    EXPECT_EQ (p.writes, (std::vector<Write> { { 0, 0, true } }));

    // Starting on an off cell paints on, over cells whatever their state.
    p.cells[1][2] = true;
    p.writes.clear();
    p.gesture ({ { 5, 15 }, { 15, 15 }, { 25, 15 }, { 25, 25 } });
    EXPECT_EQ (p.writes,
               (std::vector<Write> { { 1, 0, true }, { 1, 1, true }, { 1, 2, true }, { 2, 2, true } }));

    // Starting on an on cell paints off.
    p.writes.clear();
    p.gesture ({ { 15, 15 }, { 5, 15 }, { 5, 5 } });
    EXPECT_EQ (p.writes, (std::vector<Write> { { 1, 1, false }, { 1, 0, false }, { 0, 0, false } }));
}

TEST (StepGridControl, PointsMapToCellsAndEdgesToTheLastOne)
{
    struct Case
    {
        juce::Point<float> point;
        std::optional<StepGridControl::Cell> expected;
    };
    const Case cases[] {
        { { 0.0f, 0.0f }, StepGridControl::Cell { 0, 0 } },
        { { 159.0f, 39.0f }, StepGridControl::Cell { 3, 15 } }, // the right and bottom edge pixels
        { { 159.99f, 39.99f }, StepGridControl::Cell { 3, 15 } },
        { { 9.99f, 10.0f }, StepGridControl::Cell { 1, 0 } },
        { { 160.0f, 5.0f }, std::nullopt },
        { { 5.0f, 40.0f }, std::nullopt },
        { { -0.01f, 5.0f }, std::nullopt },
        { { 5.0f, -3.0f }, std::nullopt },
    };
    Pattern p;
    for (const auto& c : cases)
    {
        EXPECT_EQ (p.grid.cellAt (c.point), c.expected) << c.point.toString();
        p.writes.clear();
        p.gesture ({ c.point });
        EXPECT_EQ (p.writes.size(), c.expected ? 1u : 0u) << c.point.toString();
    }

    StepGridControl empty (4, 16);
    empty.setSize (0, 40);
    EXPECT_EQ (empty.cellAt ({ 0.0f, 5.0f }), std::nullopt);
}

TEST (StepGridControl, PressOutsideTheGridPaintsOnWhenDraggedIn)
{
    Pattern p;
    p.cells[0][0] = true; // on cells are painted on again, not inverted from a cell never pressed
    p.gesture ({ { 5, -20 }, { 5, 5 }, { 15, 5 } });
    EXPECT_EQ (p.writes, (std::vector<Write> { { 0, 0, true }, { 0, 1, true } }));
}

TEST (StepGridControl, MovingWithinOneCellWritesItOnce)
{
    Pattern p;
    p.gesture ({ { 1, 1 }, { 3, 2 }, { 8, 9 }, { 5, 5 }, { 15, 5 }, { 14, 6 }, { -5, 5 }, { 15, 5 } });
    EXPECT_EQ (p.writes, (std::vector<Write> { { 0, 0, true }, { 0, 1, true } }));

    // A new gesture forgets the last cell.
    p.writes.clear();
    p.gesture ({ { 15, 5 } });
    EXPECT_EQ (p.writes, (std::vector<Write> { { 0, 1, false } }));
}

TEST (StepGridControl, WithoutCallbacksTheGestureStillRunsAndRepaints)
{
    StepGridControl grid (4, 16);
    grid.setSize (160, 40);
    const RepaintCounter counter (grid);
    testing::mouseDown (grid, { 5, 5 });
    testing::mouseDrag (grid, { 5, 5 }, { 8, 5 });
    testing::mouseDrag (grid, { 5, 5 }, { 15, 5 });
    testing::mouseUp (grid, { 5, 5 }, { 15, 5 });
    EXPECT_EQ (counter.repaints(), 2);
    testing::mouseDrag (grid, { 5, 5 }, { 25, 5 }); // after the release nothing is written
    EXPECT_EQ (counter.repaints(), 2);
    EXPECT_EQ (grid.getTitle(), "Step grid");
}
} // namespace
} // namespace corvane::shell
