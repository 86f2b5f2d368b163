/*
 * Turns shapes into blurred shadow images and keeps them, so a repeated paint costs a map lookup
 * and a blit. drawShadowCached goes through find, which keys on a hash of the path; findBox takes
 * a key made by boxKey and builds its path only on a miss. Both misses end in render, which fills
 * the shape into a one-byte mask, blurs it, tints it and charges its size to the shared budget.
 * Because render may empty both maps, a returned Entry reference holds only until a later miss
 * clears them.
 */
#include "plugin/drawing/ShadowCache.h"

#include "platform/MaskBlur.h"

#include <cmath>
#include <tuple>

namespace corvane::drawing
{
namespace
{
constexpr std::uint64_t hashStart = 0x14650FB0739D0383ull;
constexpr std::uint64_t hashPrime = 0x100000001B3ull;

void fold (std::uint64_t& h, std::int32_t value)
{
    // The value is sign-extended before the xor, so a negative coordinate also changes the upper
    // 32 bits. The result depends on the order of the calls.
    h = (h ^ (std::uint64_t) (std::int64_t) value) * hashPrime;
}

void foldPoint (std::uint64_t& h, float x, float y)
{
    // Rounding to 1/64 lets tiny float differences share an entry: 10.5 gives 672, and 10.501
    // (672.06) gives 672 too.
    fold (h, (std::int32_t) std::lrint (x * 64.0f));
    fold (h, (std::int32_t) std::lrint (y * 64.0f));
}
} // namespace

std::uint64_t pathHash (const juce::Path& path)
{
    auto h = hashStart;
    // The winding rule counts because the same elements can fill differently under the other rule.
    fold (h, path.isUsingNonZeroWinding() ? 1 : 0);
    juce::Path::Iterator it (path);
    while (it.next())
    {
        using Type = juce::Path::Iterator::PathElementType;
        // The tag goes in before the points, so a move and a line to the same point hash
        // differently, and it fixes how many points follow: two for a quadratic, three for a
        // cubic, one otherwise.
        switch (it.elementType)
        {
            case Type::startNewSubPath:
                fold (h, 0);
                break;
            case Type::lineTo:
                fold (h, 1);
                break;
            case Type::quadraticTo:
                fold (h, 2);
                break;
            case Type::cubicTo:
                fold (h, 3);
                break;
            case Type::closePath:
                fold (h, 4);
                break;
        }
        // A close leaves the iterator's points as the element before it set them.
        foldPoint (h, it.x1, it.y1);
        if (it.elementType == juce::Path::Iterator::quadraticTo ||
            it.elementType == juce::Path::Iterator::cubicTo)
            foldPoint (h, it.x2, it.y2);
        if (it.elementType == juce::Path::Iterator::cubicTo)
            foldPoint (h, it.x3, it.y3);
    }
    return h;
}

// The path is hashed where it stands, so the same shape at another position is another entry.
const ShadowCache::Entry& ShadowCache::find (const juce::Path& path, juce::Colour colour, int radius,
                                             juce::Point<int> offset)
{
    const Key key { colour.getARGB(), offset.y, offset.x, radius, pathHash (path) };
    if (auto found = entries.find (key); found != entries.end())
        return found->second;
    auto entry = render (path, colour, radius, offset);
    // Inserting has to follow render, which may have cleared the map; the new entry then survives
    // that clear.
    return entries.insert_or_assign (key, std::move (entry)).first->second;
}

ShadowCache::Entry ShadowCache::render (const juce::Path& path, juce::Colour colour, int radius,
                                        juce::Point<int> offset)
{
    const auto bounds = path.getBounds().getSmallestIntegerContainer();
    Entry entry;
    // The margin on each side is the blur radius plus one pixel. For bounds 10 to 30, radius 4 and
    // offset 2, x is 10 + 2 - 4 - 1 = 7 and the width 20 + 8 + 2 = 30. The fill below moves the
    // path by 4 - 10 + 1 = -5, so its left edge lands on pixel 5, drawn at 7 + 5 = 12, which is 10
    // plus the offset.
    entry.x = bounds.getX() + offset.x - radius - 1;
    entry.y = bounds.getY() + offset.y - radius - 1;
    const auto width = std::max (0, bounds.getWidth() + 2 * radius + 2);
    const auto height = std::max (0, bounds.getHeight() + 2 * radius + 2);

    // An empty box at radius 0 leaves just the two margin pixels; the image then stays invalid,
    // which drawShadowCached tests before drawing.
    if (width > 2 && height > 2)
    {
        juce::Image mask (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics mg (mask);
            mg.setColour (juce::Colours::white);
            mg.fillPath (path, juce::AffineTransform::translation ((float) (radius - bounds.getX() + 1),
                                                                   (float) (radius - bounds.getY() + 1)));
        }
        platform::applySingleChannelBoxBlur (mask, radius);

        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        // All four channels are scaled by the same mask value, so starting from premultiplied ones
        // keeps the pixels premultiplied.
        const auto premultiplied = colour.getPixelARGB();
        const std::uint32_t a = premultiplied.getAlpha(), r = premultiplied.getRed(),
                            gr = premultiplied.getGreen(), b = premultiplied.getBlue();
        const juce::Image::BitmapData source (mask, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData target (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const std::uint32_t m = *source.getPixelPointer (x, y);
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (target.getPixelPointer (x, y));
                // Adding 127 rounds to the nearest value: mask 64 with alpha 254 gives 16383 / 255
                // = 64, where plain truncation would give 63.
                pixel->setARGB ((juce::uint8) ((m * a + 127) / 255), (juce::uint8) ((m * r + 127) / 255),
                                (juce::uint8) ((m * gr + 127) / 255), (juce::uint8) ((m * b + 127) / 255));
            }
        }
        entry.image = image;
    }

    // The cast comes first so that the product is computed in 64 bits.
    const auto imageBytes = (std::int64_t) width * height * 4;
    // The check runs before the caller inserts, so the count restarts with this image alone. An
    // image larger than the whole budget is still returned and kept.
    if (bytes + imageBytes > budgetBytes)
    {
        entries.clear();
        boxEntries.clear();
        bytes = 0;
    }
    bytes += imageBytes;
    return entry;
}

bool ShadowCache::BoxKey::operator<(const BoxKey& other) const
{
    const auto tie = [] (const BoxKey& k)
    {
        // Each field must be listed here: two keys that differ only in an omitted one would count
        // as equal and share an image.
        return std::tie (k.colour, k.offsetX, k.offsetY, k.radius, k.outer[0], k.outer[1], k.outer[2],
                         k.outer[3], k.inner[0], k.inner[1], k.inner[2], k.inner[3], k.corner, k.inset,
                         k.ellipse);
    };
    return tie (*this) < tie (other);
}

ShadowCache::BoxKey ShadowCache::boxKey (juce::Colour colour, juce::Point<int> offset, int radius,
                                         juce::Rectangle<float> outer, juce::Rectangle<float> inner,
                                         float corner, bool inset, bool ellipse)
{
    // A length of 12.5 is stored as 800; findBox divides by 64 to get it back.
    const auto units = [] (float v) { return (std::int32_t) std::lrint (v * 64.0f); };
    BoxKey key;
    key.colour = colour.getARGB();
    key.offsetX = offset.x;
    key.offsetY = offset.y;
    key.radius = radius;
    const float outerValues[4] { outer.getX(), outer.getY(), outer.getWidth(), outer.getHeight() };
    const float innerValues[4] { inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight() };
    for (int i = 0; i < 4; ++i)
    {
        key.outer[i] = units (outerValues[i]);
        key.inner[i] = units (innerValues[i]);
    }
    key.corner = units (corner);
    key.inset = inset;
    key.ellipse = ellipse;
    return key;
}

const ShadowCache::Entry& ShadowCache::findBox (const BoxKey& key)
{
    if (auto found = boxEntries.find (key); found != boxEntries.end())
        return found->second;

    // The shape is rebuilt from the key rather than from the caller's floats, so the image depends
    // on nothing the key leaves out.
    const auto back = [] (const std::int32_t* v)
    { return juce::Rectangle<float> ((float) v[0], (float) v[1], (float) v[2], (float) v[3]) / 64.0f; };
    const auto corner = (float) key.corner / 64.0f;
    const auto addShape = [&] (juce::Path& path, juce::Rectangle<float> box)
    {
        if (key.ellipse)
            path.addEllipse (box);
        else
            path.addRoundedRectangle (box, corner);
    };
    juce::Path path;
    if (key.inset)
    {
        // With the even-odd rule the inner shape, lying inside the grown rectangle, is covered
        // twice and becomes a hole.
        path.setUsingNonZeroWinding (false);
        path.addRectangle (back (key.outer).expanded (100.0f));
        addShape (path, back (key.inner));
    }
    else
    {
        addShape (path, back (key.outer));
    }
    auto entry = render (path, juce::Colour (key.colour), key.radius, { key.offsetX, key.offsetY });
    return boxEntries.insert_or_assign (key, std::move (entry)).first->second;
}

ShadowCache& shadowCache()
{
    static ShadowCache cache;
    return cache;
}

void drawShadowCached (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius,
                       juce::Point<int> offset)
{
    // Leaving early also keeps invisible shadows from taking up budget.
    if (radius <= 0 || colour.getAlpha() == 0)
        return;
    const auto& entry = shadowCache().find (path, colour, radius, offset);
    if (entry.image.isValid())
        g.drawImageAt (entry.image, entry.x, entry.y);
}
} // namespace corvane::drawing
