#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::harmony
{
/** Where things sit on the interval plot, in plot-local scene units. */
namespace plot
{
/** The y of interval `semitones`. */
float intervalY (float semitones);
/** The interval a y points at, whole and within -12 .. 12. */
int intervalAt (float y);
/** A handle's x: on the "now" line without a timing spread, else left of it by how much sooner
    than the spread the voice came in. */
float handleX (float spreadMs, float onsetMs);
} // namespace plot

/** Drags the voices' handles on the interval plot. Paints nothing: it lies over the drawn plot and
    takes only clicks near a handle. */
class PlotEditor : public juce::Component
{
public:
    PlotEditor();
    ~PlotEditor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;

    /** The voice whose handle is nearest (x, y) and closer than 26 units; -1 for none. */
    int voiceAt (float x, float y) const;

    std::function<int()> voiceCount;
    std::function<float (int)> intervalOf;
    std::function<float (int)> handleX;
    /** (voice, interval, first move of the gesture). */
    std::function<void (int, int, bool)> onDrag;
    std::function<void()> onDragEnd;

private:
    void dragTo (float y);

    int dragged = -1;
    bool starting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlotEditor)
};
} // namespace corvane::harmony
