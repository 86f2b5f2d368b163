#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace corvane::drawing
{
/** Below 1000 Hz the whole number and " Hz" ("120 Hz"); from there formatNumber of the kHz at 3
    decimals, at least one of them, and " kHz" ("8.0 kHz", "8.25 kHz"). */
juce::String frequencyText (double hertz);

/** A draggable frequency handle drawn by the face painter: a transparent component over the whole
    canvas that takes only presses near its handle, drags the frequency along the canvas x and steps
    it with the arrow keys (keyStep, six of them with Shift); Home, End and a double click set their
    values when given. What it does comes from its callbacks; a missing one leaves that part out.
    Message thread. */
class FrequencyHandle : public juce::Component
{
public:
    FrequencyHandle();
    ~FrequencyHandle() override;

    /** Presses within this many canvas units of the handle take it. */
    static constexpr float reach = 22.0f;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<juce::Point<float>()> position; ///< the handle, canvas units
    std::function<double (float)> xToValue;       ///< canvas x to Hz
    std::function<void (double)> setValue;
    std::function<double()> getValue;
    std::function<bool()> enabled;

    double keyStep = 1.0;
    std::optional<double> homeValue, endValue, doubleClickValue;

private:
    void dragTo (const juce::MouseEvent& event);
};
} // namespace corvane::drawing
