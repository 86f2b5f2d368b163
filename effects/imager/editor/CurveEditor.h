#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::imager
{
/** The mouse over the curve display: picks the band point or crossover line nearest a press and
    hands its drags to the editor. Draws nothing; the canvas paints the curve. Message thread. */
class CurveEditor : public juce::Component
{
public:
    struct Drag
    {
        enum Kind
        {
            none = 0,
            band = 1,
            crossover = 2
        };
        int kind = none;
        int index = 0; ///< band 0..3, or crossover 1..3
    };

    CurveEditor();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

    /** The drag a press at p (canvas units) would start; kind none when it is too far from all. */
    Drag pick (juce::Point<float> p) const;

    std::function<juce::Point<float> (int band)> bandPoint;
    std::function<float (int crossover)> crossoverX;
    std::function<void (Drag)> dragStarted, dragEnded;
    std::function<void (Drag, juce::Point<float>)> dragMoved;
    Drag current;

private:
    juce::Point<float> inCanvas (const juce::MouseEvent& e) const;
};
} // namespace corvane::imager
