/*
 * Paints a display designed in a box of fixed size, scaled evenly and centred in the component.
 * paint works out the transform, stores it in fit and applies it before paintBox draws in box
 * units. paintCachedBackdrop reuses the stored fit, so it belongs inside that painting.
 */
#include "effects/face/FittedDisplay.h"

#include "design/tokens/Theme.h"

namespace corvane::drawing
{
FittedDisplay::FittedDisplay (juce::AudioProcessor& processorToShow,
                              const juce::AudioProcessorValueTreeState& parameterTree, SceneFunction sceneFn,
                              const juce::var& displayNode, juce::Point<float> boxSize)
    : DisplayBase (processorToShow, displayNode)
    , box (boxSize)
    , parameters (parameterTree)
    , scene (sceneFn)
{
}

void FittedDisplay::paint (juce::Graphics& g)
{
    // A box of 200 by 100 in a component of 500 by 200 gets the scale 2 and a margin of 50 left
    // and right.
    const float s = juce::jmin ((float) getWidth() / box.x, (float) getHeight() / box.y);
    fit = juce::AffineTransform::scale (s).translated (((float) getWidth() - box.x * s) / 2.0f,
                                                       ((float) getHeight() - box.y * s) / 2.0f);
    g.addTransform (fit);
    paintBox (g);
}

void FittedDisplay::paintCachedBackdrop (juce::Graphics& g,
                                         const std::function<void (juce::Graphics&)>& painter)
{
    backdrop.paintPixelAligned (g, *this, tokens::themeId (tokens::currentTheme()),
                                { 0.0f, 0.0f, box.x, box.y }, painter, fit);
}

float FittedDisplay::value (const char* parameterId) const
{
    // The id must name a parameter of the tree, since the result is read directly. The value is in
    // the parameter's own range, not 0 to 1.
    return parameters.getRawParameterValue (parameterId)->load();
}

juce::Colour FittedDisplay::role (const char* name) const
{
    return Scene::themeRole (scene().root, name);
}
} // namespace corvane::drawing
