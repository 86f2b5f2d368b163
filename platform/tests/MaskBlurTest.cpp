/*
 * Holds applySingleChannelBoxBlur to a slow reference blur, pixel for pixel, over noise masks of
 * awkward sizes and radii and with three choices of BlurUnits. The other tests check flat areas,
 * where the result is known without a reference, and the calls that must be refused.
 */
#include "platform/MaskBlur.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace corvane::platform
{
namespace
{
using Pixels = std::vector<int>;

Pixels pixelsOf (const juce::Image& image)
{
    Pixels out;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            out.push_back (image.getPixelAt (x, y).getAlpha());
    return out;
}

/** The plain box blur: every output pixel sums its whole window again. */
Pixels nestedLoopBlur (const Pixels& in, int width, int height, int radius)
{
    // The window is the pixel itself and radius neighbours on each side: radius 1 gives 3, radius
    // 5 gives 11.
    const int box = 2 * radius + 1;
    // Pixels outside the image count as 0 while the divisor stays the whole box, so the blur
    // darkens towards the image's border.
    auto at = [&] (const Pixels& p, int x, int y)
    { return x < 0 || y < 0 || x >= width || y >= height ? 0 : p[(std::size_t) (y * width + x)]; };
    Pixels rows (in.size()), out (in.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += at (in, x + k, y);
            // Adding half the box rounds to the nearest value: with a box of 3, a sum of 254 gives
            // 255 / 3 = 85 and a sum of 253 gives 254 / 3 = 84.
            rows[(std::size_t) (y * width + x)] = (sum + box / 2) / box;
        }
    // The columns sum the already rounded rows, so a blur that rounds only once at the end would
    // not match this reference.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k)
                sum += at (rows, x, y + k);
            out[(std::size_t) (y * width + x)] = (sum + box / 2) / box;
        }
    return out;
}

juce::Image noiseMask (int width, int height, unsigned seed)
{
    juce::Image image (juce::Image::SingleChannel, width, height, true, juce::SoftwareImageType());
    // The fixed seed repeats the same noise on each run, so a failing case can be run again.
    std::mt19937 random (seed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.getLinePointer (y)[x] = (juce::uint8) (random() % 3 == 0 ? 255 : random() % 256);
    return image;
}

TEST (MaskBlur, EqualsTheNestedLoopBoxBlur)
{
    struct Case
    {
        const char* what;
        int width, height, radius;
    };
    // The radii lie on both sides of what 16 bits can sum: radius 127 has a box of 255 and reaches
    // 255 * 255 = 65025, radius 200 a box of 401 and up to 102255.
    const Case cases[] = {
        { "radius 1", 40, 30, 1 },
        { "a strip that is not a multiple of sixteen rows", 37, 21, 3 },
        { "full wide strips and a ragged end", 83, 70, 5 },
        { "the largest radius of the vector passes", 300, 33, 127 },
        { "radius wider than the image", 9, 5, 12 },
        { "one row", 50, 1, 4 },
        { "one column", 1, 50, 4 },
        { "large radius", 300, 40, 64 },
        { "radius past the 16-bit sums", 420, 20, 200 },
    };
    for (auto& c : cases)
    {
        const auto source = noiseMask (c.width, c.height, (unsigned) (c.width * 31 + c.radius));
        const auto expected = nestedLoopBlur (pixelsOf (source), c.width, c.height, c.radius);
        for (auto units : { BlurUnits::widest, BlurUnits::baseline, BlurUnits::scalar })
        {
            // Copying a juce::Image only shares its pixels, so without createCopy the second pass
            // would blur an already blurred mask.
            auto image = source.createCopy();
            ASSERT_TRUE (applySingleChannelBoxBlur (image, c.radius, units)) << c.what;
            EXPECT_EQ (pixelsOf (image), expected) << c.what << " with units " << static_cast<int> (units);
        }
    }
}

TEST (MaskBlur, KeepsFullAndEmptyAreasExact)
{
    juce::Image image (juce::Image::SingleChannel, 64, 64, true, juce::SoftwareImageType());
    // The white square covers 8 to 47 both ways. With radius 5 the window of pixel 28 is 23 to 33,
    // all white; that of pixel 1 ends at 6, all empty; that of x = 8 is 3 to 13, with 6 of 11
    // columns white, about 139.
    image.clear ({ 8, 8, 40, 40 }, juce::Colours::white);
    ASSERT_TRUE (applySingleChannelBoxBlur (image, 5));
    EXPECT_EQ (image.getPixelAt (28, 28).getAlpha(), 255); // deep inside
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);     // beyond the blur
    EXPECT_GT (image.getPixelAt (8, 28).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (8, 28).getAlpha(), 255);
}

TEST (MaskBlur, RefusesWhatItCannotBlur)
{
    auto argb = juce::Image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    EXPECT_FALSE (applySingleChannelBoxBlur (argb, 2));

    auto mask = noiseMask (8, 8, 1);
    const auto before = pixelsOf (mask);
    EXPECT_FALSE (applySingleChannelBoxBlur (mask, 0));
    EXPECT_FALSE (applySingleChannelBoxBlur (mask, -3));
    EXPECT_EQ (pixelsOf (mask), before);
    // A default-constructed image has no pixel data at all, which must give a refusal as well.
    juce::Image none;
    EXPECT_FALSE (applySingleChannelBoxBlur (none, 2));
}
} // namespace
} // namespace corvane::platform
