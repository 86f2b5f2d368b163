#pragma once

#include "plugin/drawing/Scene.h"

namespace corvane::drawing
{
/** The static picture of a face, rendered once per state, scale and theme. Message thread. */
class BackdropCache
{
public:
    /** Draws the current theme's layers and texts of the whole design from the cache; with a
        component the image is aligned to its device pixels. */
    void paint (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                const juce::String& stateKey, juce::Component* component);

    /** Draws what painter draws in area, cached as an image whose pixels fall on device pixels. */
    void paintPixelAligned (juce::Graphics& g, juce::Component& component, const juce::String& baseKey,
                            juce::Rectangle<float> area, const std::function<void (juce::Graphics&)>& painter,
                            const juce::AffineTransform& transform);

    juce::Image image;
    juce::String key;
    juce::Image alignedImage;
    juce::String alignedKey;
    int renders = 0; ///< images rendered so far, either form
};
} // namespace corvane::drawing
