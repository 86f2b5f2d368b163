#pragma once

#include "effects/gain/GainProcessor.h"
#include "plugin/drawing/Backdrop.h"

#include <utility>

namespace corvane::gain
{
/** One two-channel level meter of the face: the block peaks of its side as two bars on a dB
    scale in a 120 x 350 view box, the scale cached per theme and scale. Message thread. */
class MeterDisplay : public juce::Component
{
public:
    static constexpr float viewWidth = 120.0f, viewHeight = 350.0f;

    /** inputSide: the first display of the scene, which shows the input peaks. */
    MeterDisplay (const juce::var& node, const GainProcessor& processor, bool inputSide);

    void paint (juce::Graphics& g) override;

    /** The view box's y of a level in dB, linear between the scale's rows, clamped to +6 .. -120. */
    static float levelY (float decibels);

    /** The left and right peaks this side shows, linear. */
    std::pair<float, float> readings() const;

    /** Keeps the pair and repaints when either reading differs from the pair drawn last; true then. */
    bool follow();

    /** The view box fitted into the component, centred. */
    juce::AffineTransform viewTransform() const;

    const drawing::BackdropCache& scaleCache() const noexcept { return scale; }

    const juce::var node;
    const juce::Rectangle<float> sceneBounds;
    const float fontSize;
    const bool inputSide;

private:
    void paintScale (juce::Graphics& g) const;
    void paintBars (juce::Graphics& g) const;

    const GainProcessor& processor;
    drawing::BackdropCache scale;
    float lastLeft = -1.0f, lastRight = -1.0f;
};
} // namespace corvane::gain
