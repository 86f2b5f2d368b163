#pragma once

#include "effects/face/FittedDisplay.h"

namespace corvane::limiter
{
class Processor;

/** The transfer curve's output level in dB for an input of x dB, limited to -48 .. 0; x itself
    when bypassed. Single precision, as the curve is drawn. */
float curveOutputDb (float x, float drive, float ceiling, float threshold, float outputTrim, bool softKnee,
                     bool softClip, bool bypass);

/** Where a reduction of g dB sits on the gauge, 0 .. 1, over five equal segments broken at 0, 3,
    6, 12, 24 and 48 dB. */
float gaugePosition (float reductionDb);

/** The top of a level bar in the levels' view box for a level in dBFS. */
float levelTop (float levelDb);

/** The gauge's readout for a reduction of g dB: "-3.5 dB", "0 dB" for none. */
juce::String gaugeText (float reductionDb);

/** A meter value as the face shows it: "-inf" at -100 or lower, else one decimal at most. */
juce::String meterText (float db);

/** A display of the Limiter's face, reading its processor's parameters and meters. */
class LimiterDisplay : public drawing::FittedDisplay
{
public:
    LimiterDisplay (Processor& processor, const juce::var& displayNode, juce::Point<float> box);

protected:
    Processor& limiter;
};

/** The static transfer curve of the current settings. It changes only with the parameters. */
class CurveDisplay : public LimiterDisplay
{
public:
    CurveDisplay (Processor& processor, const juce::var& displayNode);
    bool followsMeters() const override { return false; }

private:
    void paintBox (juce::Graphics& g) override;
};

/** The gain-reduction gauge: an arc over 0 .. 48 dB and the reduction as text. */
class GaugeDisplay : public LimiterDisplay
{
public:
    GaugeDisplay (Processor& processor, const juce::var& displayNode);
    bool followsMeters() const override { return true; }

private:
    void paintBox (juce::Graphics& g) override;
    void paintStaticFace (juce::Graphics& g) const;
};

/** Input, gain-reduction and output meters, two tracks each, with their values. */
class LevelsDisplay : public LimiterDisplay
{
public:
    LevelsDisplay (Processor& processor, const juce::var& displayNode);
    bool followsMeters() const override { return true; }

private:
    void paintBox (juce::Graphics& g) override;
    void paintStaticFace (juce::Graphics& g) const;
};
} // namespace corvane::limiter
