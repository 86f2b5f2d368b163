/*
 * Compares blitOpaque with the ordinary JUCE renderer, pixel for pixel. Each setting prepares two
 * equal targets in the same way, then one is drawn by drawImageTransformed and the other by
 * blitOpaque. Where blitOpaque reports a copy, both results must be identical, and where it
 * declines, its target must be unchanged. A second test checks that the format of the image behind
 * a Graphics is reported correctly.
 */
#include "plugin/drawing/OpaqueBlit.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::drawing
{
namespace
{
/** An opaque picture with a different colour in every pixel, so a shifted row shows. */
juce::Image picture (juce::Image::PixelFormat format)
{
    juce::Image image (format, 37, 23, false);
    // The largest products are 36 * 7 = 252 and 22 * 11 = 242, so red and green never wrap in 8
    // bits and each pixel stays unique. A picture of 38 columns would already overflow.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (
                x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 11), (juce::uint8) (x + y)));
    return image;
}

/** A target with a gradient under the drawing, so pixels outside the clip must stay as they were. */
juce::Image target (juce::Image::PixelFormat format)
{
    juce::Image image (format, 64, 48, true);
    juce::Graphics g (image);
    // The red end is half transparent, so an ARGB target also holds partial alpha that a wrong
    // write would disturb.
    g.setGradientFill ({ juce::Colours::red.withAlpha (0.5f), 0, 0, juce::Colours::blue, 64, 48, false });
    g.fillAll();
    return image;
}

// Compares without tolerance. The size is taken from a, so both images must have the same
// dimensions.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}

// One way of setting up the context before the picture is drawn. prepare runs on a fresh Graphics
// for each target, and copied is the answer expected from blitOpaque.
struct Setting
{
    const char* what;
    std::function<void (juce::Graphics&)> prepare;
    juce::AffineTransform transform;
    bool copied;
};

TEST (OpaqueBlit, CopiesExactlyWhatTheRendererDrawsWhereItIsAPlainCopy)
{
    // What counts is the combined transform. Drawing at half size under a scale of 2 maps a point
    // p to 2 * (0.5 * p + (4, 3)) = p + (8, 6), a plain move. A quarter-pixel offset is still a
    // copy because low resampling quality does not blend neighbours. An empty clip reports a copy
    // too, although no pixel changes.
    const std::vector<Setting> settings {
        { "at the origin", [] (juce::Graphics&) {}, {}, true },
        { "moved and cut by the target's edge", [] (juce::Graphics&) {},
          juce::AffineTransform::translation (40, 30), true },
        { "moved by a quarter pixel", [] (juce::Graphics&) {},
          juce::AffineTransform::translation (3.25f, -5.75f), true },
        { "under an origin and a clip with a hole",
          [] (juce::Graphics& g)
          {
              // The clip calls are relative to the new origin: the clip covers (7, 5) to (37, 25)
              // in the target and the hole starts at (15, 10). The picture itself lands at 5 - 3 =
              // 2 and 4 + 2 = 6.
              g.setOrigin ({ 5, 4 });
              g.reduceClipRegion (2, 1, 30, 20);
              g.excludeClipRegion ({ 10, 6, 8, 5 });
          },
          juce::AffineTransform::translation (-3, 2), true },
        { "at twice the scale, drawn at half",
          [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (2.0f)); },
          juce::AffineTransform::scale (0.5f).translated (4, 3), true },
        { "with the clip empty", [] (juce::Graphics& g) { g.reduceClipRegion (100, 100, 5, 5); }, {}, true },
        { "scaled", [] (juce::Graphics&) {}, juce::AffineTransform::scale (1.5f), false },
        { "through a faded brush", [] (juce::Graphics& g) { g.setOpacity (0.5f); }, {}, false },
        { "clipped to a path",
          [] (juce::Graphics& g)
          {
              // The curved edge covers some pixels only in part, and those need blending.
              juce::Path round;
              round.addEllipse (0, 0, 30, 20);
              g.reduceClipRegion (round);
          },
          {},
          false },
    };
    // Runs all 9 settings for each of the 4 format pairs, 36 combinations in total, since source
    // and target may store pixels differently.
    for (const auto targetFormat : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto pictureFormat : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto& setting : settings)
            {
                SCOPED_TRACE (juce::String (setting.what) +
                              (targetFormat == juce::Image::ARGB ? ", into ARGB" : ", into RGB") +
                              (pictureFormat == juce::Image::ARGB ? " from ARGB" : " from RGB"));
                const auto source = picture (pictureFormat);
                auto drawn = target (targetFormat), copied = target (targetFormat);
                {
                    juce::Graphics g (drawn);
                    setting.prepare (g);
                    // Both sides need the same quality. With smoother resampling the renderer
                    // could blend at the fractional offset and differ from a copy.
                    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                    g.drawImageTransformed (source, setting.transform);
                }
                bool didCopy = false;
                {
                    juce::Graphics g (copied);
                    setting.prepare (g);
                    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
                    didCopy = blitOpaque (g, source, setting.transform);
                }
                EXPECT_EQ (didCopy, setting.copied);
                // Follows the actual answer, not the expected one, so the pixels are checked even
                // when the line above fails. A refusal must leave the target as it was, so that
                // the caller can still draw the picture the normal way.
                if (didCopy)
                    EXPECT_EQ (differingPixels (drawn, copied), 0);
                else
                    EXPECT_EQ (differingPixels (copied, target (targetFormat)), 0);
            }
}

TEST (OpaqueBlit, ReportsTheFormatOfTheImagePaintedInto)
{
    juce::Image rgb (juce::Image::RGB, 4, 4, true);
    juce::Graphics g (rgb);
    EXPECT_EQ (targetFormatOf (g), juce::Image::RGB);

    juce::Image argb (juce::Image::ARGB, 4, 4, true);
    juce::Graphics h (argb);
    EXPECT_EQ (targetFormatOf (h), juce::Image::ARGB);
}
} // namespace
} // namespace corvane::drawing
