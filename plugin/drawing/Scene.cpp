/*
 * Reads a face description from JSON and turns its nodes into colours, rectangles, fonts and
 * conditions for the painters. The small readers at and readFloat accept missing or mistyped nodes
 * and give a void value or 0, so the functions built on them need no checks of their own.
 * Theme-dependent lookups ask for the current theme on each call, so a theme change shows at the
 * next paint.
 */
#include "plugin/drawing/Scene.h"

#include "design/kit/KitText.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <cmath>

namespace corvane::drawing
{
Scene::Scene (const juce::String& faceText, ResourceLookup lookup, bool fitPlainTexts)
    : resource (std::move (lookup))
    , fitTexts (fitPlainTexts)
{
    juce::var parsed;
    // Text that does not parse leaves root untouched, and lookups then fall back to their
    // defaults.
    if (juce::JSON::parse (faceText, parsed).wasOk())
        root = parsed;
}

Scene sceneFromResource (Scene::ResourceLookup lookup, bool fitPlainTexts)
{
    int size = 0;
    // The lookup must be called before it is moved into the Scene on return.
    const auto* data = lookup ? lookup ("scene_json", size) : nullptr;
    const auto text = data != nullptr && size > 0 ? juce::String::fromUTF8 (data, size) : juce::String();
    return Scene (text, std::move (lookup), fitPlainTexts);
}

juce::Colour Scene::themeRole (const juce::var& root, const juce::String& name)
{
    // An unknown theme or role gives four zero channels, which is transparent black.
    const auto rgba = themeOf (root)["roles"][juce::Identifier (name)];
    auto channel = [&] (int i)
    { return (juce::uint8) juce::jlimit (0, 255, (int) readFloat (at (rgba, i))); };
    return juce::Colour (channel (0), channel (1), channel (2), channel (3));
}

juce::Point<float> Scene::designSize (const juce::var& root)
{
    const auto design = root["design"];
    return { readFloat (at (design, 0)), readFloat (at (design, 1)) };
}

juce::var themeOf (const juce::var& root)
{
    const auto id = tokens::themeId (tokens::currentTheme());
    return root["themes"][juce::Identifier (juce::String (id))];
}

juce::var at (const juce::var& node, int i)
{
    const auto* array = node.getArray();
    return array != nullptr && juce::isPositiveAndBelow (i, array->size()) ? array->getReference (i)
                                                                           : juce::var();
}

float readFloat (const juce::var& node)
{
    // Strings read as 0 even when they spell a number; true reads as 1.
    if (node.isDouble() || node.isInt() || node.isInt64() || node.isBool())
        return (float) (double) node;
    return 0.0f;
}

juce::Rectangle<float> readRect (const juce::var& node)
{
    return { readFloat (at (node, 0)), readFloat (at (node, 1)), readFloat (at (node, 2)),
             readFloat (at (node, 3)) };
}

juce::Colour readInk (const juce::var& ink)
{
    const auto rgba = ink["rgba"];
    auto channel = [&] (int i)
    { return (juce::uint8) juce::jlimit (0, 255, (int) readFloat (at (rgba, i))); };
    return juce::Colour (channel (0), channel (1), channel (2), channel (3));
}

juce::Colour colourFromSpec (const juce::var& ink)
{
    const auto role = ink["role"].toString();
    // A named role wins over "rgba", which is the fallback for inks without one.
    if (role.isNotEmpty())
        return tokens::colour (role.toStdString(), kit::themeIsDorvik());
    const auto channel = [&ink] (int i)
    { return (juce::uint8) juce::jlimit (0, 255, (int) at (ink["rgba"], i)); };
    return juce::Colour (channel (0), channel (1), channel (2), channel (3));
}

// Takes the functional form: "rgba(255, 0, 0, 0.5)" gives red with alpha 127.5, rounded to 128.
// Text without a parenthesis, such as a hex colour, or with fewer than three numbers gives
// transparent black.
juce::Colour parseCssColour (const juce::String& text)
{
    const auto open = text.indexOfChar ('(');
    const auto inner =
        open < 0 ? juce::String() : text.substring (open + 1).upToFirstOccurrenceOf (")", false, false);
    juce::StringArray tokens;
    tokens.addTokens (inner, ", ", "");
    tokens.removeEmptyStrings();
    if (tokens.size() < 3)
        return juce::Colours::transparentBlack;

    auto channel = [&] (int i) { return (juce::uint8) juce::jlimit (0, 255, tokens[i].getIntValue()); };
    float alpha = tokens.size() > 3 ? juce::jlimit (0.0f, 1.0f, tokens[3].getFloatValue()) : 1.0f;
    return juce::Colour (channel (0), channel (1), channel (2), (juce::uint8) std::lround (alpha * 255.0f));
}

// Judges by the first family in the list. The order matters: "Symbols2" also contains "Symbols",
// so it must be tested first. Other families go by weight: below 500 regular, 500 to 699 medium,
// from 700 bold.
std::string_view fontRoleFor (const juce::String& fontFamilies, int weight)
{
    const auto family = fontFamilies.upToFirstOccurrenceOf (",", false, false).trim();
    if (family.contains ("Math"))
        return "app-math-symbol-font";
    if (family.contains ("Symbols2"))
        return "app-symbol2-font";
    if (family.contains ("Symbols"))
        return "app-symbol-font";
    if (family.contains ("Mono"))
        return "app-mono-font";
    if (family.contains ("Serif"))
        return weight >= 600 ? "plugin-title-font" : "app-serif-font";
    if (weight >= 700)
        return "app-ui-bold-font";
    return weight < 500 ? "app-ui-font" : "app-ui-medium-font";
}

platform::FontRecord cssFontFor (const juce::var& textItem)
{
    const auto size = readFloat (textItem["size"]);
    const auto weight = textItem["weight"].toString().getIntValue();
    const auto role = fontRoleFor (textItem["font"].toString(), weight);
    const auto em = juce::jlimit (0.1f, 10000.0f, size);
    auto font = tokens::font (role, em);
    // The three symbol roles take their font from symbolFontAtEm, which replaces the one fetched
    // above, so kerning has to be set after this branch.
    if (role.find ("symbol") != std::string_view::npos)
        font = kit::symbolFontAtEm (role, em);
    else
        font.setHeight (em);
    // JUCE takes kerning as a proportion of the font height, so spacing 1 at size 20 becomes 0.05.
    // The test avoids dividing by zero.
    if (size > 0.0f)
        font.setExtraKerningFactor (readFloat (textItem["spacing"]) / size);
    platform::FontRecord record (font);
    record.setFallbackEnabled (false);
    return record;
}

// Returns the segment after the marker up to the next dot: "x.parameter.gain.option.2" gives
// "gain". An id without the marker gives an empty string.
juce::String parameterIdOf (const juce::String& controlId)
{
    static const juce::String marker (".parameter.");
    const auto at = controlId.indexOf (marker);
    if (at < 0)
        return {};
    return controlId.substring (at + marker.length()).upToFirstOccurrenceOf (".", false, false);
}

int optionIndexOf (const juce::String& controlId)
{
    if (controlId.endsWith (".control"))
        return 0;
    // Parsing stops at the first non-digit, so "x.option.3.label" gives 3; text that does not
    // start with a number gives 0.
    return controlId.fromLastOccurrenceOf (".option.", false, false).getIntValue();
}

// An item without a "when" object always holds. Otherwise the parameter's value must equal one
// entry of "values", so a missing or empty list fails. Without a source the value counts as 0.
bool conditionHolds (const juce::var& item, const ValueSource& values)
{
    const auto when = item["when"];
    if (!when.isObject())
        return true;
    const auto current = values ? values (when["param"].toString()) : 0;
    if (const auto* list = when["values"].getArray())
        for (const auto& value : *list)
            if ((int) readFloat (value) == current)
                return true;
    return false;
}
} // namespace corvane::drawing
