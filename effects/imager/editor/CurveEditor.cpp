/*
 * Turns a press into one drag that keeps its band or crossover until release, reporting it through
 * callbacks the owner fills in; an empty callback is skipped.
 */
#include "effects/imager/editor/CurveEditor.h"

namespace corvane::imager
{
CurveEditor::CurveEditor()
{
    setInterceptsMouseClicks (true, false);
}

juce::Point<float> CurveEditor::inCanvas (const juce::MouseEvent& e) const
{
    // The event is relative to this component; adding its position gives the parent's units, so it
    // must be a direct child of the canvas.
    return e.position + getPosition().toFloat();
}

CurveEditor::Drag CurveEditor::pick (juce::Point<float> p) const
{
    Drag best;
    float distance = std::numeric_limits<float>::max();
    if (bandPoint)
        for (int b = 0; b < 4; ++b)
            if (const float d = bandPoint (b).getDistanceFrom (p); d < distance)
            {
                distance = d;
                best = { Drag::band, b };
            }
    if (crossoverX)
        for (int k = 1; k <= 3; ++k)
        {
            const float dx = std::abs (crossoverX (k) - p.x);
            // A crossover line beats a band point only when that point is over 18 units away;
            // closer than that, the handle wins.
            if (dx < 12.0f && p.y > 230.0f && distance > 18.0f)
            {
                distance = dx;
                best = { Drag::crossover, k };
            }
        }
    return distance > 40.0f ? Drag {} : best;
}

void CurveEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = inCanvas (e);
    current = pick (p);
    if (current.kind == Drag::none)
        return;
    if (dragStarted)
        dragStarted (current);
    // A press already moves the value, after dragStarted has announced the drag.
    if (dragMoved)
        dragMoved (current, p);
}

void CurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (current.kind != Drag::none && dragMoved)
        dragMoved (current, inCanvas (e));
}

void CurveEditor::mouseUp (const juce::MouseEvent&)
{
    if (current.kind != Drag::none && dragEnded)
        dragEnded (current);
    current = {};
}

bool CurveEditor::hitTest (int x, int y)
{
    return x >= 0 && y >= 0 && x < getWidth() && y < getHeight();
}
} // namespace corvane::imager
