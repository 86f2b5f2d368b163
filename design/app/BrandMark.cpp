/*
 * Parses the embedded brand SVG into a light and a dark drawable and paints whichever suits the
 * background. The dark one comes from the same markup, with its gradient stops recoloured before
 * the drawable is made. For drawing, both are held in function-local statics, so a failed parse
 * stays cached as null and nothing is painted for it.
 */
#include "design/app/BrandMark.h"

#include "design/app/BrandImages.h"
#include "design/tokens/Theme.h"

#include <atomic>

namespace mirelo
{
namespace
{
std::atomic<bool> created { false };

juce::String markText()
{
    int size = 0;
    const auto* data = findBundledResourceAlt ("corvanemark_svg", size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

std::unique_ptr<juce::Drawable> makeLightBrandMark()
{
    const auto xml = juce::parseXML (markText());
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

const juce::Drawable* lightMark()
{
    static const auto mark = []
    {
        // Set inside the static's initialiser, so it turns true on the first draw with a non-empty
        // area, whether or not the markup parses.
        created = true;
        return makeLightBrandMark();
    }();
    return mark.get();
}

const juce::Drawable* darkMark()
{
    static const auto mark = makeDarkBrandMark();
    return mark.get();
}
} // namespace

std::unique_ptr<juce::Drawable> makeDarkBrandMark()
{
    const auto xml = juce::parseXML (markText());
    if (xml == nullptr)
        return nullptr;

    static const char* const darkStops[] = { "#70a6b7", "#507483", "#446671" };
    if (auto* defs = xml->getChildByName ("defs"))
        for (auto* gradient : defs->getChildIterator())
        {
            if (gradient->getStringAttribute ("id") != "darkGradient")
                continue;
            int index = 0;
            // Stops are recoloured in document order; a fourth would keep its own colour.
            for (auto* stop : gradient->getChildWithTagNameIterator ("stop"))
                if (index < 3)
                    stop->setAttribute ("stop-color", darkStops[index++]);
        }
    return juce::Drawable::createFromSVG (*xml);
}

bool brandMarksCreated()
{
    return created;
}

void drawBrandMark (juce::Graphics& g, juce::Rectangle<float> area, bool darkVariant)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    // Both marks are fetched before the choice, so a later theme change needs no parsing.
    const auto* light = lightMark();
    const auto* dark = darkMark();
    if (const auto* mark = darkVariant || corvane::tokens::isDarkTheme() ? dark : light)
        mark->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}
} // namespace mirelo
