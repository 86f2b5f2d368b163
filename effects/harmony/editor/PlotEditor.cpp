/*
 * Turns drags near a voice's handle into whole semitones, on a plot whose y grows downward. A
 * press picks the nearest voice, and hitTest runs the same search, so elsewhere clicks fall to the
 * component beneath. The pick is held until release, so a drag may leave the handle; only its
 * first report through onDrag is flagged as the start.
 */
#include "effects/harmony/editor/PlotEditor.h"

#include <algorithm>
#include <cmath>

namespace corvane::harmony
{
namespace plot
{
namespace
{
constexpr float zeroY = 226.5f, semitoneHeight = 16.07f, nowX = 248.0f, leftmostX = 178.0f;
} // namespace

float intervalY (float semitones)
{
    return zeroY - semitoneHeight * semitones;
}

int intervalAt (float y)
{
    // Beyond the grid the result stops at an octave: y = -40 gives 16.6, rounded to 17, held at
    // 12.
    return std::clamp ((int) std::round ((zeroY - y) / semitoneHeight), -12, 12);
}

float handleX (float spreadMs, float onsetMs)
{
    if (spreadMs <= 0.0f)
        return nowX;
    // With spread 50 and onset 47 the handle stands at 248 - 36 = 212; a lead above about 5.8 ms
    // stops at leftmostX.
    return std::max (leftmostX, nowX - (spreadMs - onsetMs) * 12.0f);
}
} // namespace plot

PlotEditor::PlotEditor()
{
    setInterceptsMouseClicks (true, false);
}

PlotEditor::~PlotEditor() = default;

int PlotEditor::voiceAt (float x, float y) const
{
    if (!voiceCount || !intervalOf || !handleX)
        return -1;
    int nearest = -1;
    float best = 26.0f;
    for (int i = 0; i < std::clamp (voiceCount(), 0, 3); ++i)
    {
        const float distance = std::hypot (x - handleX (i), y - plot::intervalY (intervalOf (i)));
        if (distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

bool PlotEditor::hitTest (int x, int y)
{
    return voiceAt ((float) x, (float) y) >= 0;
}

void PlotEditor::mouseDown (const juce::MouseEvent& event)
{
    dragged = voiceAt (event.position.x, event.position.y);
    starting = true;
    dragTo (event.position.y);
}

void PlotEditor::mouseDrag (const juce::MouseEvent& event)
{
    dragTo (event.position.y);
}

void PlotEditor::mouseUp (const juce::MouseEvent&)
{
    if (onDragEnd)
        onDragEnd();
    dragged = -1;
}

void PlotEditor::dragTo (float y)
{
    if (dragged < 0 || !onDrag)
        return;
    onDrag (dragged, plot::intervalAt (y), starting);
    starting = false;
}
} // namespace corvane::harmony
