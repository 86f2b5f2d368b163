#pragma once

#include "effects/face/DisplayBase.h"
#include "plugin/drawing/Backdrop.h"
#include "plugin/drawing/Scene.h"

#include <functional>

namespace corvane::drawing
{
/** A face display drawn in its own view box, scaled uniformly into its bounds and centred, in the
    colours of the face's current theme. Message thread. */
class FittedDisplay : public DisplayBase
{
public:
    FittedDisplay (juce::AudioProcessor& processor, const juce::AudioProcessorValueTreeState& parameters,
                   SceneFunction scene, const juce::var& displayNode, juce::Point<float> box);
    void paint (juce::Graphics& g) override;

    /** Images of the static part rendered so far: one per theme, scale and position. */
    int backdropRenders() const noexcept { return backdrop.renders; }

protected:
    /** Draws in view-box coordinates. */
    virtual void paintBox (juce::Graphics& g) = 0;
    /** Draws what `painter` draws (in view-box coordinates) from an image made once per theme,
        scale and position. */
    void paintCachedBackdrop (juce::Graphics& g, const std::function<void (juce::Graphics&)>& painter);
    /** A parameter's raw value. */
    float value (const char* parameterId) const;
    /** A colour of the face's current theme. */
    juce::Colour role (const char* name) const;

    juce::Point<float> box;

private:
    const juce::AudioProcessorValueTreeState& parameters;
    SceneFunction scene;
    BackdropCache backdrop;
    juce::AffineTransform fit; // box to component, as the last paint placed it
};
} // namespace corvane::drawing
