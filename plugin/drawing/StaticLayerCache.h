#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

namespace corvane::plugin
{
/** An editor's image of its static face layers and the key of what it shows; one per editor,
    owned by value. Message thread. */
class StaticLayerCache
{
public:
    /** Draws painter's picture of area (canvas units) into g, rendering it first when the key,
        the pixel scale (at least 0.25) or the area changed; the installed paint mask is set
        aside while the painter runs. */
    void render (juce::Graphics& g, const juce::String& key, juce::Rectangle<float> area,
                 const std::function<void (juce::Graphics&)>& painter);

    /** Forces a new render at the next paint, as after a change of look. */
    void clear() { key.clear(); }

    juce::Image image;
    juce::String key;         ///< the full key of image: key, scale, area
    std::int64_t renders = 0; ///< renders since construction
};
} // namespace corvane::plugin
