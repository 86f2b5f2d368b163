#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <tuple>

namespace corvane::drawing
{
/** 64-bit hash of a path's winding and elements, points taken to 1/64 of a unit. */
std::uint64_t pathHash (const juce::Path& path);

/** The module's blurred shadow images, each rendered once and then blitted. Message thread;
    unlocked because every editor paints on that thread. */
class ShadowCache
{
public:
    /** colour (ARGB), offset y, offset x, blur radius, path hash */
    using Key = std::tuple<std::uint32_t, int, int, int, std::uint64_t>;

    struct Entry
    {
        juce::Image image; ///< premultiplied colour, empty for shapes too small to show
        int x = 0, y = 0;  ///< top-left in the caller's coordinates
    };

    /** A box shadow: colour (ARGB), offset, blur radius, outer and inner rectangle and corner
        radius in 1/64 units, inset, ellipse. */
    struct BoxKey
    {
        std::uint32_t colour = 0;
        std::int32_t offsetX = 0, offsetY = 0, radius = 0;
        std::int32_t outer[4] {}, inner[4] {}, corner = 0;
        bool inset = false, ellipse = false;

        bool operator<(const BoxKey& other) const;
    };

    /** The key of a box shadow; rectangles and corner taken to 1/64 of a unit. */
    static BoxKey boxKey (juce::Colour colour, juce::Point<int> offset, int radius,
                          juce::Rectangle<float> outer, juce::Rectangle<float> inner, float corner,
                          bool inset, bool ellipse);

    /** Past this many image bytes the whole cache is emptied rather than evicted piecemeal. */
    static constexpr std::int64_t budgetBytes = 0x6000000;

    const Entry& find (const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset);
    Entry render (const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset);

    /** The box's shadow, rendered on a miss from the outer shape, or for an inset shadow from the
        outer rectangle grown by 100 with the inner shape cut out. */
    const Entry& findBox (const BoxKey& key);

    /** Both maps share one budget; render empties them together. */
    std::map<Key, Entry> entries;
    std::map<BoxKey, Entry> boxEntries;
    std::int64_t bytes = 0; ///< image bytes rendered since the last clear
};

/** The module's cache, made on first use. */
ShadowCache& shadowCache();

/** Draws the blurred shadow of path at its cached position; nothing for radius 0 or a clear colour. */
void drawShadowCached (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                       juce::Point<int> offset);
} // namespace corvane::drawing
