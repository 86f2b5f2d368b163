#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::platform
{
/** Which instructions the blur may use; all give the same pixels. */
enum class BlurUnits
{
    widest,   ///< the widest vector unit the processor has
    baseline, ///< the vector instructions every x86-64 processor has
    scalar,   ///< no vector instructions
};

/** Blurs a single-channel software image in place with a box of 2 × radius + 1 pixels, first
    along every row, then along every column; pixels outside the image count as 0 and each pass
    rounds to the nearest level. Stands in for the single-channel box blur that JUCE 7 lacks.
    Running sums keep the cost independent of the radius. Another format, another image type or a
    radius below 1 or above 65536 leaves the image unchanged and gives false. Any thread. */
bool applySingleChannelBoxBlur (juce::Image& image, int radius, BlurUnits units = BlurUnits::widest);

/** The type id of juce::SoftwareImageType, the one image type the blur works on. */
int softwareImageTypeId();
} // namespace corvane::platform
