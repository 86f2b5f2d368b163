#include "plugin/drawing/Logo.h"

#include "design/app/BrandImages.h"
#include "design/tokens/Theme.h"

#include <memory>

namespace corvane::shell
{
namespace
{
std::unique_ptr<juce::Drawable> parseWordmark (const char* resourceName)
{
    int size = 0;
    const auto* data = mirelo::findBundledResourceAlt (resourceName, size);
    if (data == nullptr)
        return nullptr;
    const auto xml = juce::parseXML (juce::String::fromUTF8 (data, size));
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

// Each variant is parsed on its first use and kept for the process.
const juce::Drawable* lightWordmark()
{
    static const auto art = parseWordmark ("corvanelogo_svg");
    return art.get();
}

const juce::Drawable* darkWordmark()
{
    static const auto art = parseWordmark ("corvanelogodark_svg");
    return art.get();
}
} // namespace

void paintLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.isEmpty())
        return;
    const auto* art = tokens::isDarkTheme() ? darkWordmark() : lightWordmark();
    if (art == nullptr)
        return;
    // Placed by the fixed 614 × 164 frame, not the drawn bounds, so every caller sees the
    // same margins whatever the artwork's ink covers.
    const juce::Rectangle<float> frame (0.0f, 0.0f, 614.0f, 164.0f);
    const auto placed =
        juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (frame, area);
    art->draw (g, 1.0f, placed);
}
} // namespace corvane::shell
