/*
 * Draws a blurred, coloured path by way of a cached single-channel mask. A draw works out the
 * visible mask area, describes the mask in a BlurKey and scans the thread's cache; on a miss it
 * renders, blurs and stores the mask. The colour is applied at the final draw, so it is not part
 * of the key.
 */
#include "design/kit/BlurredPath.h"

#include "design/tokens/Theme.h"
#include "platform/MaskBlur.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace corvane::kit
{
namespace
{
// Converting a double outside the int range is undefined behaviour, so the value is clamped first;
// NaN becomes 0.
int saturate (double value)
{
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    if (std::isnan (value))
        return 0;
    return (int) std::min (high, std::max (low, value));
}

/** The path's integer bounds grown by pad and moved by offset, saturated to the int range. */
juce::Rectangle<int> maskArea (const juce::Path& path, int pad, juce::Point<int> offset)
{
    const auto bounds = path.getBounds();
    // Sums are made in double so that pad and offset cannot overflow an int. A left edge of 9.6
    // with pad 9 and offset 2 gives 9 - 9 + 2 = 2.
    const double left = (double) saturate (std::floor ((double) bounds.getX())) - pad + offset.x;
    const double top = (double) saturate (std::floor ((double) bounds.getY())) - pad + offset.y;
    const double right = (double) saturate (std::ceil ((double) bounds.getRight())) + pad + offset.x;
    const double bottom = (double) saturate (std::ceil ((double) bounds.getBottom())) + pad + offset.y;
    const int x = saturate (left);
    const int y = saturate (top);
    return { x, y, saturate (right - x), saturate (bottom - y) };
}

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

juce::Image renderMask (const juce::Path& path, const BlurKey& key)
{
    juce::Image mask (juce::Image::SingleChannel, key.area.getWidth(), key.area.getHeight(), true,
                      juce::SoftwareImageType());
    {
        // The inner scope ends the graphics context before the blur works on the pixels.
        juce::Graphics maskGraphics (mask);
        maskGraphics.setColour (juce::Colours::white);
        // Moves the path by offset, then into mask coordinates. With area x 2 and offset 2 the
        // shift is 0: x 9.6 stays at 9.6 in the mask and lands at 11.6 when the mask is drawn at
        // 2.
        maskGraphics.fillPath (path,
                               juce::AffineTransform::translation ((float) (key.offset.x - key.area.getX()),
                                                                   (float) (key.offset.y - key.area.getY())));
    }
    platform::applySingleChannelBoxBlur (mask, key.radius);
    return mask;
}

std::size_t byteSize (const juce::Image& mask)
{
    const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);
    return (std::size_t) pixels.lineStride * (std::size_t) pixels.height;
}

void keep (BlurCache& cache, BlurEntry entry)
{
    // A mask above the whole budget is not kept, as evicting everything would still not make room.
    if (entry.bytes > BlurCache::maxBytes)
        return;
    // Evicts in order of insertion; a cache hit does not move an entry back.
    while (!cache.entries.empty() && (cache.totalBytes + entry.bytes > BlurCache::maxBytes ||
                                      cache.entries.size() >= BlurCache::maxEntries))
    {
        cache.totalBytes -= cache.entries.front().bytes;
        cache.entries.pop_front();
    }
    cache.totalBytes += entry.bytes;
    cache.entries.push_back (std::move (entry));
}

void drawMask (juce::Graphics& g, const juce::Image& mask, juce::Point<int> at, juce::Colour colour)
{
    g.setColour (colour);
    g.drawImageAt (mask, at.x, at.y, true);
}
} // namespace

bool BlurKey::operator== (const BlurKey& other) const
{
    return area == other.area && offset == other.offset && radius == other.radius &&
           imageType == other.imageType && pixelScaleBits == other.pixelScaleBits && theme == other.theme &&
           path == other.path;
}

BlurCache& blurCache()
{
    static thread_local BlurCache cache { 1, 0, {} };
    return cache;
}

void drawBlurredPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                      juce::Point<int> offset)
{
    auto& cache = blurCache();
    const auto theme = tokens::currentTheme();
    if (theme != cache.theme)
    {
        cache.entries.clear();
        cache.totalBytes = 0;
        cache.theme = theme;
    }

    radius = std::max (1, radius);
    const int pad = radius + 1;
    // The clip is grown by pad because parts of the shape just outside it still blur into view.
    const auto area = maskArea (path, pad, offset).getIntersection (g.getClipBounds().expanded (pad));
    if (area.getWidth() <= 2 || area.getHeight() <= 2)
        return;

    BlurKey key;
    key.area = area;
    key.offset = offset;
    key.radius = radius;
    key.imageType = platform::softwareImageTypeId();
    key.pixelScaleBits = bitsOf (g.getInternalContext().getPhysicalPixelScaleFactor());
    key.theme = theme;
    {
        // The stream trims its memory block when destroyed, so this scope must end before key.path
        // is compared.
        juce::MemoryOutputStream stream (key.path, false);
        path.writePathToStream (stream);
    }

    for (auto& entry : cache.entries)
    {
        if (entry.key == key)
        {
            drawMask (g, entry.mask, area.getPosition(), colour);
            return;
        }
    }

    BlurEntry entry { std::move (key), {}, 0 };
    entry.mask = renderMask (path, entry.key);
    entry.bytes = byteSize (entry.mask);
    // This second reference keeps the pixels alive for the draw below, since keep may discard the
    // entry.
    const auto mask = entry.mask;
    keep (cache, std::move (entry));
    drawMask (g, mask, area.getPosition(), colour);
}
} // namespace corvane::kit
