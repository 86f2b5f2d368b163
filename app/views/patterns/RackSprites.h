#pragma once

#include "design/tokens/Theme.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>

namespace mirelo
{
/** Small shapes the rack draws many times alike (step cells, chips), each rendered once per size,
    colours, label and display scale into an image that later paints are stamped from. Message
    thread. */
class RackSprites
{
public:
    struct Key
    {
        int kind = 0;
        int width = 0, height = 0;
        juce::uint32 first = 0, second = 0;
        juce::String label;

        bool operator<(const Key& other) const
        {
            return std::tie (kind, width, height, first, second, label) <
                   std::tie (other.kind, other.width, other.height, other.first, other.second, other.label);
        }
    };

    /** Stamps the sprite of key with its top-left at the position, rendering it first with
        render (graphics, local bounds) when it is not cached yet. */
    template <typename Render>
    void draw (juce::Graphics& g, Key key, juce::Point<int> at, Render&& render)
    {
        if (key.width <= 0 || key.height <= 0)
            return;
        const auto scale = juce::jlimit (1.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto tenths = juce::roundToInt (scale * 10.0f);
        // Every sprite reads theme colours, so the theme is part of what it looks like.
        key.kind = (key.kind * 100 + tenths) * 4 + corvane::tokens::currentTheme();
        auto found = images.find (key);
        if (found == images.end())
        {
            // Distinct looks are few; a theme switch or odd sizes must not grow the map for ever.
            if (images.size() >= 512)
                images.clear();
            juce::Image image (juce::Image::ARGB,
                               juce::roundToInt ((float) key.width * (float) tenths / 10.0f),
                               juce::roundToInt ((float) key.height * (float) tenths / 10.0f), true);
            {
                juce::Graphics ig (image);
                ig.addTransform (juce::AffineTransform::scale ((float) tenths / 10.0f));
                render (ig, juce::Rectangle<int> (0, 0, key.width, key.height));
            }
            found = images.emplace (key, image).first;
        }
        if (tenths == 10)
            g.drawImageAt (found->second, at.x, at.y);
        else
            g.drawImage (found->second, juce::Rectangle<int> (at.x, at.y, key.width, key.height).toFloat());
    }

    /** As draw, for a painter written in the view's own coordinates: the sprite covers area. */
    template <typename Render>
    void stamp (juce::Graphics& g, Key key, juce::Rectangle<int> area, Render&& render)
    {
        key.width = area.getWidth();
        key.height = area.getHeight();
        draw (g, key, area.getPosition(),
              [&] (juce::Graphics& sg, juce::Rectangle<int>)
              {
                  sg.addTransform (
                      juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
                  render (sg);
              });
    }

private:
    std::map<Key, juce::Image> images;
};
} // namespace mirelo
