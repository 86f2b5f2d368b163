#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace corvane::drawing
{
/** The pixel format of the image a software renderer paints into; nothing for other contexts. */
std::optional<juce::Image::PixelFormat> targetFormatOf (juce::Graphics& g);

/** Copies image, whose pixels are all opaque, into the software renderer behind g row by row, as
    drawImageTransformed would draw it with low resampling quality. Does so only where that draw
    would be a plain copy (an opaque brush, a translation to whole pixels, a clip of rectangles,
    RGB or ARGB on both sides) and returns whether it did; the caller draws it otherwise. */
bool blitOpaque (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);
} // namespace corvane::drawing
