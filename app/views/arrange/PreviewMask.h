#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace mirelo
{
/** The pixel coverage of a clip preview over an area of the view, drawn in one go as an image of
    the ink. Antialiased shapes by the thousand cost far less here than one path fill each.
    Message thread. */
class PreviewMask
{
public:
    explicit PreviewMask (juce::Rectangle<int> area);

    /** A filled bar with corners of radius 1 (half its size when thinner than 2 pixels), clipped
        to the area: full inside, a quarter disc in each corner pixel, half-capped ends. */
    void addRoundedBar (juce::Rectangle<int> bar);

    /** The closed outline through the upper points left to right and the lower points back,
        filled, then widened by halfStroke on every side as a stroke of twice that width would.
        Point i lies at x = firstX + i * step. */
    void addWave (float firstX, float step, const std::vector<float>& upper, const std::vector<float>& lower,
                  float halfStroke);

    float coverageAt (int x, int y) const;
    juce::Rectangle<int> getArea() const noexcept { return area; }

    /** The ink at each pixel's coverage, drawn with a plain blend at the area's position. */
    void draw (juce::Graphics& g, juce::Colour ink) const;

private:
    float& at (int x, int y)
    {
        return cover[(size_t) ((y - area.getY()) * area.getWidth() + x - area.getX())];
    }

    void touch (juce::Rectangle<int> pixels);

    juce::Rectangle<int> area, used;
    std::vector<float> cover;
};
} // namespace mirelo
