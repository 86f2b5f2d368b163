/*
 * Blurs a single-channel image in two passes through a scratch plane: rows go from the picture to
 * the scratch, columns from there back into the picture. Neither pass may work in place, since a
 * running sum still needs source pixels whose results are already written. The entry point checks
 * the image, then picks the scalar, SSE2 or wide pair of passes, and stripLines gives a vector
 * pass rows it can read in whole blocks.
 */
#include "platform/MaskBlur.h"

#include "platform/MaskBlurPasses.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace corvane::platform
{
namespace blur
{
void stripLines (const PlaneView& in, int top, int stripRows, std::vector<std::uint8_t>& strip,
                 const std::uint8_t** lines)
{
    const int paddedWidth = (in.width + 15) & ~15;
    const int rows = std::min (stripRows, in.height - top);
    if (rows == stripRows && paddedWidth == in.width)
    {
        for (int j = 0; j < stripRows; ++j)
            lines[j] = in.row (top + j);
        return;
    }
    // Clearing on each call zeroes the padding and the rows below the image, which may hold the
    // previous strip. The pointers are taken afterwards because assign can reallocate.
    strip.assign ((std::size_t) paddedWidth * (std::size_t) stripRows, 0);
    for (int j = 0; j < stripRows; ++j)
        lines[j] = strip.data() + (std::size_t) j * (std::size_t) paddedWidth;
    for (int j = 0; j < rows; ++j)
        std::memcpy (strip.data() + (std::size_t) j * (std::size_t) paddedWidth, in.row (top + j),
                     (std::size_t) in.width);
}

void blurRowsScalar (const PlaneView& in, const PlaneView& out, int radius)
{
    const int box = 2 * radius + 1;
    for (int y = 0; y < in.height; ++y)
    {
        const auto* source = in.row (y);
        auto* target = out.row (y);
        std::int32_t sum = 0;
        // Primes the sum with all but the rightmost pixel of the first window. For radius 1 and
        // pixels 10, 20, 30 the sum starts at 10, the windows total 30, 60 and 50, and the results
        // are 10, 20 and 17.
        for (int x = 0; x < radius && x < in.width; ++x)
            sum += source[x];
        for (int x = 0; x < in.width; ++x)
        {
            if (x + radius < in.width)
                sum += source[x + radius];
            // The box is odd, so adding radius, its half rounded down, turns the truncating
            // division into rounding to nearest.
            target[x] = (std::uint8_t) ((sum + radius) / box);
            if (x - radius >= 0)
                sum -= source[x - radius];
        }
    }
}

void blurColumnsScalar (const PlaneView& in, const PlaneView& out, int radius, int firstColumn)
{
    const int box = 2 * radius + 1;
    for (int x = firstColumn; x < in.width; ++x)
    {
        std::int32_t sum = 0;
        for (int y = 0; y < radius && y < in.height; ++y)
            sum += in.row (y)[x];
        for (int y = 0; y < in.height; ++y)
        {
            if (y + radius < in.height)
                sum += in.row (y + radius)[x];
            out.row (y)[x] = (std::uint8_t) ((sum + radius) / box);
            if (y - radius >= 0)
                sum -= in.row (y - radius)[x];
        }
    }
}
} // namespace blur

namespace
{
// Keeps the padded buffers bounded; shadows blur by a few pixels.
constexpr int maxRadius = 1 << 16;
} // namespace

int softwareImageTypeId()
{
    static const int id = juce::SoftwareImageType().getTypeID();
    return id;
}

bool applySingleChannelBoxBlur (juce::Image& image, int radius, BlurUnits units)
{
    if (radius < 1 || radius > maxRadius || !image.isValid() ||
        image.getFormat() != juce::Image::SingleChannel)
        return false;
    // The pixel data is dereferenced only once isValid has passed above.
    if (image.getPixelData()->createType()->getTypeID() != softwareImageTypeId())
        return false;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const blur::PlaneView picture { pixels.data, pixels.width, pixels.height, pixels.lineStride };

    // The row pass writes every byte of the intermediate plane, so it starts uninitialised.
    std::unique_ptr<std::uint8_t[]> scratch (
        new std::uint8_t[(std::size_t) pixels.width * (std::size_t) pixels.height]);
    const blur::PlaneView rows { scratch.get(), pixels.width, pixels.height, pixels.width };

    // The vector passes hold sum plus radius in 16 bits. At radius 127 the largest is 255 × 255 +
    // 127 = 65152; at 128 it would be 257 × 255 + 128 = 65663, so larger radii use the 32-bit
    // scalar sums.
    if (radius > blur::maxVectorRadius || units == BlurUnits::scalar)
    {
        blur::blurRowsScalar (picture, rows, radius);
        blur::blurColumnsScalar (rows, picture, radius, 0);
    }
    else if (units == BlurUnits::widest && blur::hasWideVectors())
    {
        blur::blurRowsWide (picture, rows, radius);
        blur::blurColumnsWide (rows, picture, radius);
    }
    else
    {
        blur::blurRowsSse2 (picture, rows, radius);
        blur::blurColumnsSse2 (rows, picture, radius, 0);
    }
    return true;
}
} // namespace corvane::platform
