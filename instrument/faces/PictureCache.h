#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace corvane::perk
{
/** Pictures of controls that a still face redraws again and again, each painted once per key and
    device scale, then copied. Bounded: when full it starts again. Message thread. */
template <typename Key>
class PictureCache
{
public:
    explicit PictureCache (std::size_t limitToUse)
        : limit (limitToUse)
    {
    }

    /** Draws the picture of key into area (logical units) of g; paint (graphics) draws it at the
        origin, area's size, the first time. */
    template <typename Painter>
    void draw (juce::Graphics& g, const Key& key, juce::Rectangle<float> area, Painter&& paint)
    {
        if (area.isEmpty())
            return;
        const auto scale = std::clamp (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.05f, 8.0f);
        const std::pair<Key, int> scaled { key, juce::roundToInt (scale * 1000.0f) };
        auto found = pictures.find (scaled);
        if (found == pictures.end())
        {
            if (pictures.size() >= limit)
                pictures.clear();
            juce::Image picture (juce::Image::ARGB, std::max (1, (int) std::ceil (area.getWidth() * scale)),
                                 std::max (1, (int) std::ceil (area.getHeight() * scale)), true);
            {
                juce::Graphics pictureGraphics (picture);
                pictureGraphics.addTransform (juce::AffineTransform::scale (scale));
                paint (pictureGraphics);
            }
            ++renders;
            found = pictures.emplace (scaled, std::move (picture)).first;
        }
        g.drawImageTransformed (
            found->second, juce::AffineTransform::scale (1.0f / scale).translated (area.getX(), area.getY()));
    }

    int renderCount() const noexcept { return renders; }
    void clear() { pictures.clear(); }

private:
    std::size_t limit;
    std::map<std::pair<Key, int>, juce::Image> pictures;
    int renders = 0;
};
} // namespace corvane::perk
