#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace corvane::shell
{
/** The mouse surface of a step pattern of rows × steps cells. A press toggles the cell under it
    and the drag that follows writes that same state into every cell it crosses. The pattern
    stays with the owner, which answers isOn and applies setCell; the owner also paints the grid.
    Message thread. */
class StepGridControl : public juce::Component
{
public:
    StepGridControl (int rows, int steps);
    ~StepGridControl() override;

    struct Cell
    {
        int row, step;
        bool operator== (const Cell& other) const { return row == other.row && step == other.step; }
    };

    /** The cell under a point in local coordinates; none outside the grid or on a control
        smaller than one pixel. */
    std::optional<Cell> cellAt (juce::Point<float> point) const;

    std::function<bool (int row, int step)> isOn;
    std::function<void (int row, int step, bool on)> setCell;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void apply (juce::Point<float> point);

    const int rows, steps;
    bool paintValue = true;
    bool dragging = false;
    Cell last { -1, -1 };
};
} // namespace corvane::shell
