/*
 * Reads colours from the face's style data: graphStyle fetches a named style, strokeColour and
 * fillColour turn a style into colours through inkColour, and the other two functions work on
 * colour texts. Absent opacities count as 1, so a style needs to name just those it changes.
 */
#include "effects/face/FaceGraphStyle.h"

#include "effects/face/FaceLayers.h"
#include "effects/face/FaceValue.h"

namespace corvane::drawing
{
juce::var graphStyle (const juce::String& name)
{
    return faceValue()["graph"]["styles"][juce::Identifier (name)];
}

juce::Colour inkColour (const juce::var& ink, float opacity)
{
    const float alpha = ink.hasProperty ("alpha") ? (float) ink["alpha"] : 1.0f;
    return colourFromSpec (ink).withMultipliedAlpha (alpha * opacity);
}

juce::Colour strokeColour (const juce::var& style)
{
    // With "opacity" 0.5 and "strokeOpacity" 0.4 the ink's alpha is scaled by 0.2.
    const auto opacity = [&style] (const char* key)
    { return style.hasProperty (key) ? (float) style[juce::Identifier (key)] : 1.0f; };
    return inkColour (style["stroke"], opacity ("opacity") * opacity ("strokeOpacity"));
}

juce::Colour fillColour (const juce::var& style)
{
    return inkColour (style["fill"]);
}

juce::Colour opaqueColour (const juce::String& text)
{
    const auto inside =
        text.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false);
    juce::StringArray pieces;
    pieces.addTokens (inside, ", ", "");
    pieces.removeEmptyStrings();
    // An index past the last piece reads as an empty text, hence 0: "rgb(300, 20)" gives 255, 20,
    // 0. A fourth piece, the alpha, is not read.
    const auto channel = [&pieces] (int i)
    { return (juce::uint8) juce::jlimit (0, 255, pieces[i].getIntValue()); };
    return juce::Colour (channel (0), channel (1), channel (2));
}

juce::String variantTextColour (const juce::var& variants, const std::vector<VariantKey>& keys, int index,
                                const juce::String& fallback)
{
    for (const auto& key : keys)
    {
        // For a key { "mode", 2 } and index 5 this fetches variants.mode.2, which is then searched
        // for "5".
        const auto v = variants[juce::Identifier (key.name)][juce::Identifier (juce::String (key.value))];
        if (auto* object = v.getDynamicObject();
            object != nullptr && object->hasProperty (juce::String (index)))
            return object->getProperty (juce::String (index)).toString();
    }
    return fallback;
}
} // namespace corvane::drawing
