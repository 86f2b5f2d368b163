#pragma once

#include "design/tokens/Palette.h"
#include "instrument/faces/tests/FaceArtifacts.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::shell::testing
{
using corvane::faces::testing::saveArtifact;

/** The component painted in each theme with that theme's palette current while fn checks the
    image; the image is kept as "<name>-<theme id>" under the artifacts. */
template <typename Check>
void checkInEveryTheme (juce::Component& component, const juce::String& name, Check&& check)
{
    for (const auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        const auto image = corvane::testing::paintInTheme (component, theme);
        saveArtifact (image, name + "-" + juce::String (corvane::tokens::themeId (theme)));
        SCOPED_TRACE ("theme " + std::to_string (theme));
        check (image);
    }
}

/** The bounding box of the pixels that are not fully transparent; empty for none. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 8)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>()
                     : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

/** The exact colour, or one within tolerance, at the pixel. */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, juce::Point<int> at, juce::Colour colour,
                                           int tolerance = 2)
{
    if (corvane::testing::pixelMatches (image, at.x, at.y, colour, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << at.x << ", " << at.y << ") is "
                                         << image.getPixelAt (at.x, at.y).toDisplayString (true)
                                         << ", wanted " << colour.toDisplayString (true);
}
} // namespace corvane::shell::testing
