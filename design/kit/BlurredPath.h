#pragma once

#include "design/tokens/TokenTable.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <deque>

namespace corvane::kit
{
/** What a blurred mask was made from; two draws with equal keys share one mask. */
struct BlurKey
{
    juce::Rectangle<int> area; ///< the mask's place in the graphics context's coordinates
    juce::Point<int> offset;
    int radius = 1;
    int imageType = 0;
    std::uint32_t pixelScaleBits = 0; ///< the physical pixel scale, compared bit for bit
    tokens::Theme theme = 1;
    juce::MemoryBlock path; ///< written by juce::Path::writePathToStream

    bool operator== (const BlurKey& other) const;
};

struct BlurEntry
{
    BlurKey key;
    juce::Image mask; ///< single channel, already blurred; the colour is applied when drawn
    std::size_t bytes = 0;
};

/** The masks of one thread, oldest first, emptied when the theme changes. */
struct BlurCache
{
    static constexpr std::size_t maxEntries = 256;
    static constexpr std::size_t maxBytes = 64u * 1024u * 1024u;

    tokens::Theme theme = 1;
    std::size_t totalBytes = 0;
    std::deque<BlurEntry> entries;
};

/** The calling thread's cache, made on first use. */
BlurCache& blurCache();

/** Fills path, blurred by radius (at least 1) and moved by offset, in colour. Only the part within
    the clip (plus the blur margin) is rendered, and nothing when that is 2 pixels wide or high or
    less. Masks are kept in the calling thread's cache. */
void drawBlurredPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                      juce::Point<int> offset);
} // namespace corvane::kit
