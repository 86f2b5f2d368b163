#pragma once

#include "effects/face/FittedDisplay.h"

namespace corvane::compressor
{
/** The readout text of a parameter's plain value: "4:1", "10 ms", "6000 Hz", "100 %", "6 dB/oct",
    else "-18 dB". */
juce::String readoutText (const juce::String& parameterId, float value);

/** The static transfer law the curve draws at input x dB: the compressor law of threshold, ratio,
    knee and makeup, blended by mix (0..1), plus output; x itself when bypassed. */
double curveOutputDb (double x, double threshold, double ratio, double knee, double makeup, double mix,
                      double output, bool bypassed);

/** Where the curve's "Threshold" label starts for the threshold line at x (design box): 125 to its
    left beyond x 290, else 8 to its right. */
float thresholdLabelX (float lineX);

/** The gain-reduction needle's angle in degrees (0 up, clockwise) for a gain change in dB. */
float dialAngle (float gainChangeDb);

/** The top of a meter bar in the meter's 100 x 290 box for a level in dB. */
float meterTop (float levelDb);

/** A display of the Compressor's face, reading its processor's parameters and its scene. */
class FittedDisplay : public drawing::FittedDisplay
{
public:
    FittedDisplay (juce::AudioProcessor& processor, const juce::var& displayNode, juce::Point<float> box);
};

/** The transfer curve of the parameters, with its threshold and ratio labels. */
class CurveDisplay : public FittedDisplay
{
public:
    CurveDisplay (juce::AudioProcessor& processor, const juce::var& displayNode);

private:
    void paintBox (juce::Graphics& g) override;
};

/** The gain-reduction dial: a needle over -30 .. 0 dB and the gain change as text. */
class DialDisplay : public FittedDisplay
{
public:
    DialDisplay (juce::AudioProcessor& processor, const juce::var& displayNode);
    bool followsMeters() const override { return true; }
    /** The text shown: "-4.5 dB" for a reduction, "0 dB" otherwise. */
    static juce::String text (float gainChangeDb);

private:
    void paintBox (juce::Graphics& g) override;
    /** The disc, track, ticks and labels, which change only with the theme. */
    void paintDialFace (juce::Graphics& g, juce::Point<float> centre, juce::Colour olive) const;
};

/** The input or output level meter: left, right and a held bar that falls 0.6 dB per paint. */
class MeterDisplay : public FittedDisplay
{
public:
    MeterDisplay (juce::AudioProcessor& processor, const juce::var& displayNode, bool input);
    bool followsMeters() const override { return true; }
    float heldDb() const noexcept { return held; }

private:
    void paintBox (juce::Graphics& g) override;

    bool isInput;
    float held = -120.0f;
};
} // namespace corvane::compressor
