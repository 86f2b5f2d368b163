#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>

/** Soft shapes: raised and pressed rounded rectangles and circles whose blurred shadows are
    rendered once per distinct shape and screen scale and kept in one map for the module.
    Message thread only; the map is shared by reference counting, never locked. */
namespace mirelo::soft
{
/** A shadow's blur and offset in logical pixels. */
struct ShadowSpec
{
    float blur = 3.0f;
    float offset = 2.0f;
};

/** One rendered shadow image: sizes in logical pixels, rounded, so shapes that differ by
    fractions of a pixel share an image. */
struct CacheKey
{
    int width = 0;
    int height = 0;
    int radius = 0; ///< clamped to 0 .. min (width, height) / 2 before rounding
    int blur = 0;
    int offset = 0;
    int scaleTenths = 0; ///< the render scale times 10
    bool inset = false;  ///< pressed (inner) shadows
    bool deep = false;   ///< the dark inner shadow in black instead of edgeDark

    bool operator<(const CacheKey& other) const;

    /** The key of a shape of this size, corner, shadow and render scale. */
    static CacheKey make (float width, float height, float radius, ShadowSpec shadow, float scale, bool inset,
                          bool deep);
};

/** Keeps the module's image map alive; every owner alive shares the same one. */
class CacheOwner
{
public:
    struct State
    {
        std::map<CacheKey, juce::Image> images;
    };

    /** Joins the map of the owners alive, or starts an empty one when there are none. */
    CacheOwner();

    State& getState() const noexcept { return *state; }

private:
    std::shared_ptr<State> state;
};

/** The State of the most recently constructed owner; empty once every owner is gone. */
extern std::weak_ptr<CacheOwner::State> sharedState;

/** Empties the shared map. Called on every theme switch: the images carry palette colours. */
void clearCache();

/** The raised or inset shadow image of a rounded rectangle at the context's pixel scale, from
    the cache when it holds one; null when the shape is under a pixel in either direction.
    A raised image reaches bleed logical pixels beyond the shape on every side. */
juce::Image renderSoftImage (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius,
                             ShadowSpec shadow, bool inset, bool deep, float& scale, int& bleed);

/** The pressed shadow of a key's shape, exactly the shape's size at the scale: dark along the
    top and left inner edges, light along the bottom and right. */
juce::Image renderInsetImage (const CacheKey& key, float scale);

/** Draws an image rendered at a scale so that it covers its logical size at (x, y). */
void drawSoftImage (juce::Graphics& g, const juce::Image& image, float x, float y, float scale);
} // namespace mirelo::soft
