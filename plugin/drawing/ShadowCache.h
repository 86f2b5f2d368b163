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

    /** Past this many image bytes the whole cache is emptied rather than evicted piecemeal. */
    static constexpr std::int64_t budgetBytes = 0x6000000;

    const Entry& find (const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset);
    Entry render (const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset);

    std::map<Key, Entry> entries;
    std::int64_t bytes = 0; ///< image bytes rendered since the last clear
};

/** The module's cache, made on first use. */
ShadowCache& shadowCache();

/** Draws the blurred shadow of path at its cached position; nothing for radius 0 or a clear colour. */
void drawShadowCached (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                       juce::Point<int> offset);
} // namespace corvane::drawing
