#pragma once

#include "effects/face/DisplayBase.h"
#include "plugin/Base.h"

namespace corvane::delay
{
/** A Delay face display: draws its design box scaled uniformly into its bounds and centred,
    in the colours of the scene's current theme. Message thread. */
class DelayDisplay : public drawing::DisplayBase
{
public:
    DelayDisplay (plugin::Base& processor, const juce::var& displayNode, const juce::var& sceneRoot,
                  juce::Point<float> designSize);

    void paint (juce::Graphics& g) override;

protected:
    /** Paints in design units. */
    virtual void paintDesign (juce::Graphics& g) = 0;

    juce::Colour role (const char* name) const;
    /** The parameter's raw value; 0 for an unknown id. */
    float raw (const char* id) const;

    plugin::Base& base;
    const juce::var& sceneRoot;
    const juce::Point<float> designSize;
};

/** The echo picture: the input burst and the repeats of both sides from the feedback, the tap
    pattern and ping-pong. */
class RepeatsDisplay : public DelayDisplay
{
public:
    RepeatsDisplay (plugin::Base& processor, const juce::var& displayNode, const juce::var& sceneRoot);

    /** Where repeat `index` stands on the time axis, in design units. */
    static float repeatX (int index, bool pattern, float tapPosition);
    /** Strength 0..1 of repeat `index` in row 0 (left) or 1 (right). */
    static float repeatStrength (int index, int row, float feedback, bool pingPong);

private:
    void paintDesign (juce::Graphics& g) override;
};

/** The output meter: left, held and right bars from the processor's peaks. */
class MasterDisplay : public DelayDisplay
{
public:
    MasterDisplay (plugin::Base& processor, const juce::var& displayNode, const juce::var& sceneRoot);

    bool followsMeters() const override;

    /** One timer tick: the hold falls by 0.6 dB or rises to the louder side. True while the
        meter shows something that moves (the hold above -60 dB), so the editor repaints it. */
    bool tick();
    float holdDb() const noexcept { return hold; }

    /** The top of a bar lit to `decibels`, in design units; 153 draws nothing. */
    static float barTop (float decibels);

private:
    void paintDesign (juce::Graphics& g) override;
    float levelDb (float peak) const;

    float hold = -120.0f;
};

/** A fixed picture of the tone curve; reads no parameter. */
class ToneDisplay : public DelayDisplay
{
public:
    ToneDisplay (plugin::Base& processor, const juce::var& displayNode, const juce::var& sceneRoot);

private:
    void paintDesign (juce::Graphics& g) override;
};
} // namespace corvane::delay
