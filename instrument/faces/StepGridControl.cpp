/*
 * Turns a mouse gesture into cell writes. The press decides one value, and press and drag then
 * share apply, which reports a cell through setCell when the pointer enters it.
 */
#include "instrument/faces/StepGridControl.h"

namespace corvane::shell
{
StepGridControl::StepGridControl (int rowCount, int stepCount)
    : rows (rowCount)
    , steps (stepCount)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle ("Step grid");
}

StepGridControl::~StepGridControl() = default;

std::optional<StepGridControl::Cell> StepGridControl::cellAt (juce::Point<float> point) const
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    if (width < 1.0f || height < 1.0f || point.x < 0.0f || point.y < 0.0f || point.x >= width ||
        point.y >= height)
        return std::nullopt;
    // With 4 rows and 16 steps on 160 by 80, the point (35, 50) gives row 2.5 and step 3.5, cut to
    // row 2, step 3.
    const Cell cell { (int) (point.y / height * (float) rows), (int) (point.x / width * (float) steps) };
    if (cell.row < 0 || cell.row >= rows || cell.step < 0 || cell.step >= steps)
        return std::nullopt;
    return cell;
}

void StepGridControl::mouseDown (const juce::MouseEvent& e)
{
    // Outside every cell, or with no query, there is no state to invert: the gesture paints on.
    const auto cell = cellAt (e.position);
    paintValue = !(cell && isOn && isOn (cell->row, cell->step));
    dragging = true;
    // No cell has negative indices, so the pressed cell always counts as new.
    last = { -1, -1 };
    apply (e.position);
}

void StepGridControl::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        apply (e.position);
}

void StepGridControl::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    last = { -1, -1 };
}

void StepGridControl::apply (juce::Point<float> point)
{
    const auto cell = cellAt (point);
    if (!cell || *cell == last)
        return;
    // Stays set while the pointer is outside the grid, so coming back into the same cell writes
    // nothing.
    last = *cell;
    if (setCell)
        setCell (cell->row, cell->step, paintValue);
    repaint();
}
} // namespace corvane::shell
