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

    /** Draws the last aligned image with its area's top-left corner at origin, as
        paintPixelAligned does; nothing before the first. */
    void drawAligned (juce::Graphics& g, juce::Point<float> origin) const;

    /** The painter covers its whole area with opaque paint, so the aligned image can be RGB (or
        the format of the image painted into) and copied into a software target row by row. */
    bool opaque = false;

    juce::Image image;
    juce::String key;
    juce::Image alignedImage;
    juce::String alignedKey;
    float alignedScale = 1.0f;
    juce::Point<float> alignedOffset; ///< the device-pixel fraction the image was shifted by
    int renders = 0;                  ///< images rendered so far, either form
};
} // namespace corvane::drawing
