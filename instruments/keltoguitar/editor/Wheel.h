#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvane::keltoguitar
{
/** The pitch position (0..16383, 8192 centred) of a wheel value 0..1. */
int pitchWheelPosition (float value);
/** The modulation amount (0..127) of a wheel value 0..1. */
int modulationAmount (float value);

/** A vertical wheel: press or drag to set it, double-click for its rest. A springing wheel (the
    pitch wheel) returns to the centre when let go, also when it loses focus or goes away mid-bend,
    so a bend never hangs. Message thread. */
class Wheel : public juce::Component, public juce::SettableTooltipClient
{
public:
    Wheel (juce::String wheelName, bool springs, std::function<void (float)> onChange,
           juce::Colour valueColour, juce::Colour trackColour);
    ~Wheel() override;

    float value() const { return current; }
    /** New colours, as after a theme change. */
    void setColours (juce::Colour valueColour, juce::Colour trackColour);
    float restValue() const { return spring ? 0.5f : 0.0f; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void focusLost (FocusChangeType) override;

private:
    void setFromPointer (float y);
    void set (float newValue);
    /** A springing wheel away from the centre goes back and says so. */
    void springBack();

    const juce::String name;
    const bool spring;
    std::function<void (float)> changed;
    juce::Colour valueInk, trackInk;
    float current;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wheel)
};
} // namespace corvane::keltoguitar
