/*
 * Builds a fixed, heavy face that can be painted repeatedly. The constructor parses the box
 * descriptions and the font once, so painting spends no time on JSON; it draws the boxes first and
 * the texts over them, placing both through the same cell rectangles. The blank target image is
 * sized in scaled pixels, while painting works in unscaled coordinates, so the caller adds the
 * matching scale transform to its Graphics.
 */
#pragma once

#include "effects/face/FacePainting.h"
#include "effects/face/FaceText.h"
#include "effects/face/FaceValue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace corvane::drawing::facetest
{
/** A full-size face of 300 shadowed boxes in a 20 × 15 grid and 200 texts on them. */
class BusyFace
{
public:
    static constexpr int columns = 20, rows = 15, texts = 200;
    // The scale turns 1536 × 1024 into exactly 1050 × 700 pixels.
    static constexpr float width = 1536.0f, height = 1024.0f, scale = 0.68359375f;

    BusyFace()
    {
        for (int i = 0; i < columns * rows; ++i)
        {
            const auto colour = juce::Colour::fromHSV ((float) i / (columns * rows), 0.4f, 0.8f, 1.0f);
            const auto ink = "{\"rgba\": [" + std::to_string (colour.getRed()) + ", " +
                             std::to_string (colour.getGreen()) + ", " + std::to_string (colour.getBlue()) +
                             ", 255]}";
            // Every third box, 100 of the 300, also gets an inset shadow.
            const auto inset =
                i % 3 == 0 ? ", {\"ink\": {\"rgba\": [0, 0, 0, 90]}, \"inset\": true, \"blur\": 6, \"y\": 2}"
                           : std::string();
            boxes.push_back (juce::JSON::parse (juce::String (
                "{\"radius\": 10, \"background\": " + ink +
                ", \"shadows\": [{\"ink\": {\"rgba\": [0, 0, 0, 120]}, \"y\": 4, \"blur\": 12}" + inset +
                "]}")));
        }
        font = fontFromSpec (juce::JSON::parse ("{\"size\": 15, \"weight\": 500, \"spacing\": 0.3}"));
    }

    juce::Rectangle<float> cell (int index) const
    {
        const auto w = width / columns, h = height / rows;
        // Index 21 is column 1, row 1: cells are 76.8 wide, so its box starts at x 84.8 and is
        // 60.8 wide, which leaves 16 units between neighbours.
        return { (float) (index % columns) * w + 8.0f, (float) (index / columns) * h + 8.0f, w - 16.0f,
                 h - 16.0f };
    }

    void paint (juce::Graphics& g) const
    {
        for (int i = 0; i < (int) boxes.size(); ++i)
            paintBoxDecoration (g, cell (i), boxes[(std::size_t) i], false);
        g.setColour (juce::Colours::black);
        // The 200 texts cover the first ten rows; even ones pass 40 as the last argument and odd
        // ones 0.
        for (int i = 0; i < texts; ++i)
            paintSymbolGlyph (g, "Band " + juce::String (i), cell (i).reduced (4.0f), font,
                              juce::Justification::centred, i % 2 == 0 ? 40.0f : 0.0f);
    }

    juce::Image target() const
    {
        return { juce::Image::ARGB, (int) (width * scale), (int) (height * scale), true };
    }

    std::vector<juce::var> boxes;
    juce::Font font;
};
} // namespace corvane::drawing::facetest
