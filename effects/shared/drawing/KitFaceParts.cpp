/*
 * Turns a parsed face description into the values and drawing calls an editor needs, and hashes
 * the state that tells it when a face is out of date. The functions share no state: each works
 * from the description, lookup or processor passed to it. A description without a "knobs" or
 * "toggles" array draws none of them.
 */
#include "effects/shared/drawing/KitFaceParts.h"

#include "design/kit/KitText.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "effects/face/FacePainting.h"
#include "effects/face/FaceValue.h"
#include "plugin/drawing/Knob.h"
#include "plugin/drawing/PaintMask.h"

#include <cstring>

namespace corvane::drawing
{
Scene kitLayoutScene (const Scene::ResourceLookup& lookup)
{
    int size = 0;
    // A null lookup, null data or a size of zero falls back to "{}", so the wrapped text stays
    // valid JSON with an empty "themes".
    const auto* data = lookup != nullptr ? lookup ("scene_json", size) : nullptr;
    const auto text = data != nullptr && size > 0 ? juce::String::fromUTF8 (data, size) : juce::String ("{}");
    return Scene ("{\"themes\": " + text + "}", lookup, false);
}

juce::String sceneParameterId (const juce::String& sceneId)
{
    if (!sceneId.contains (".parameter."))
        return {};
    // "kit.parameter.mode.control" gives "mode"; an id without ".control" gives everything after
    // the marker.
    return sceneId.fromFirstOccurrenceOf (".parameter.", false, false)
        .upToFirstOccurrenceOf (".control", false, false);
}

juce::Font kitFontFromSpec (const juce::var& text)
{
    const auto family = text["font"].toString().upToFirstOccurrenceOf (",", false, false).trim();
    const auto size = std::max (readFloat (text["size"]), 0.0f);
    const auto weight = text["weight"].toString().trim().getIntValue();
    const bool symbols = family.contains ("Symbols");
    // The order of these tests matters: "Symbols2" also contains "Symbols", so it has to be tried
    // first.
    juce::Font font = family.contains ("Math")       ? kit::symbolFontAtEm ("app-math-symbol-font", size)
                      : family.contains ("Symbols2") ? kit::symbolFontAtEm ("app-symbol2-font", size)
                      : symbols                      ? kit::symbolFontAtEm ("app-symbol-font", size)
                      : family.contains ("Serif")    ? tokens::font ("plugin-title-font", size)
                      : weight >= 700                ? tokens::font ("app-ui-bold-font", size)
                                                     : kit::pluginUiFont (size, weight >= 500).getFont();
    if (family.contains ("Serif"))
        font = fontFromSpec (text);
    // Symbol and math fonts keep the height symbolFontAtEm gave them, because setHeight would
    // overwrite it.
    if (!symbols && !family.contains ("Math"))
        font.setHeight (size);
    // JUCE takes kerning as a share of the font height, so a spacing of 0.9 at size 18 becomes
    // 0.05. The test for zero avoids a division by zero.
    font.setExtraKerningFactor (size > 0.0f ? readFloat (text["spacing"]) / size : 0.0f);
    return font;
}

void paintKitStaticKnobs (juce::Graphics& g, const juce::var& paint)
{
    if (const auto* knobs = paint["knobs"].getArray())
        for (const auto& knob : *knobs)
            if ((bool) knob["disabled"] && needsPainting (g, readRect (knob["ringBounds"]).expanded (40.0f)))
            {
                // From -12 to 12, position 6 gives 18 / 24 = 0.75; an empty range gives 0 instead
                // of dividing by zero.
                const auto minimum = readFloat (knob["minimum"]);
                const auto range = readFloat (knob["maximum"]) - minimum;
                paintKnobFace (g, knob,
                               range != 0.0f ? (readFloat (knob["position"]) - minimum) / range : 0.0f);
            }
}

void paintKitToggles (juce::Graphics& g, const juce::var& paint,
                      const std::function<bool (const juce::var&)>& isOn)
{
    if (const auto* toggles = paint["toggles"].getArray())
        for (const auto& toggle : *toggles)
        {
            // Each style holds its own track and thumb bounds, so picking the style also moves the
            // thumb.
            const auto style = toggle[isOn (toggle) ? "on" : "off"];
            const auto track = readRect (style["track"]["bounds"]);
            if (!needsPainting (g, track.expanded (40.0f)))
                continue;
            paintBoxDecoration (g, track, style["track"], false);
            paintBoxDecoration (g, readRect (style["thumb"]["bounds"]), style["thumb"], false);
        }
}

std::uint64_t kitStateHash (juce::AudioProcessor& processor, const juce::String& presetName, int category,
                            const juce::String& searchText)
{
    // The words go in by a fixed order and each value by its exact bits, so even the smallest
    // change of a parameter enters the hash.
    auto hash = fingerprintStart;
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof bits);
        hash = fingerprintStep (hash, bits);
    }
    hash = fingerprintStep (hash, (std::uint64_t) presetName.hashCode64());
    hash = fingerprintStep (hash, (std::uint64_t) category);
    return fingerprintStep (hash, (std::uint64_t) searchText.hashCode64());
}
} // namespace corvane::drawing
