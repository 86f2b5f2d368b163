/*
 * Holds the module's face description and hands out the section for the current theme, with the
 * fonts, glyph coverage and graph transform that go with it. setFaceSource only stores the lookup
 * and the names; parsing waits until faceValue or descriptionValue first needs it. Both keep a
 * section per theme and choose among them at each call, so a change of theme needs no new parse.
 * The state lives in function statics without a lock, so calls must stay on one thread.
 */
#include "effects/face/FaceValue.h"

#include "design/kit/KitText.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/NamedResources.h"
#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <array>
#include <map>
#include <optional>

namespace corvane::drawing
{
namespace
{
// Once themes is set it stays set even if its values are void, so a missing or malformed
// description is not parsed again at each paint.
struct FaceSource
{
    Scene::ResourceLookup lookup;
    std::vector<juce::String> names;
    // One merged section per theme index, made on first use.
    std::optional<std::array<juce::var, 3>> themes;
    // Each description read alone, by name, made on first use.
    std::map<juce::String, std::array<juce::var, 3>> alone;
};

FaceSource& source()
{
    static FaceSource made;
    return made;
}

juce::var parseDescription (const juce::String& name)
{
    int size = 0;
    const auto* data = faceResource (name.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    // The size is passed on, so the resource needs no terminating zero. Text that does not parse
    // gives void, as a missing resource does.
    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (data, size), parsed).failed())
        return {};
    return parsed;
}

// Merges top-level keys only: if the first description has "sliders" and the second has "sliders"
// and "meters", the result takes the first's sliders whole and the second's meters. A description
// that is not an object is left out without affecting the others.
std::array<juce::var, 3> parseThemes()
{
    std::array<juce::var, 3> themes;
    std::vector<juce::var> descriptions;
    for (const auto& name : source().names)
        if (auto parsed = parseDescription (name); parsed.isObject())
            descriptions.push_back (parsed);
    for (int index = 0; index < 3; ++index)
    {
        const juce::Identifier id (tokens::themeId (index));
        juce::DynamicObject::Ptr merged;
        for (const auto& description : descriptions)
        {
            const auto section = description[id];
            auto* object = section.getDynamicObject();
            if (object == nullptr)
                continue;
            if (merged == nullptr)
                merged = new juce::DynamicObject();
            for (const auto& property : object->getProperties())
                if (!merged->hasProperty (property.name))
                    merged->setProperty (property.name, property.value);
        }
        // A theme that no description has stays void. The var takes its own reference, which keeps
        // the object alive after merged goes.
        if (merged != nullptr)
            themes[(std::size_t) index] = juce::var (merged.get());
    }
    return themes;
}

/** An embedded face with the coverage of its bytes, made once. */
struct EmbeddedFace
{
    // Without the resource, typeface stays null and fontOr returns the caller's font, so a missing
    // face changes the look but stops nothing.
    explicit EmbeddedFace (const char* resourceName)
    {
        int size = 0;
        const auto* data = resources::getNamedResource (resourceName, size);
        if (data == nullptr || size <= 0)
            return;
        typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
        coverage = platform::GlyphCoverage (data, (std::size_t) size);
    }

    juce::Font fontOr (const juce::Font& otherwise) const
    {
        return typeface != nullptr ? juce::Font (typeface) : otherwise;
    }

    juce::Typeface::Ptr typeface;
    platform::GlyphCoverage coverage;
};

const EmbeddedFace& displayFace()
{
    static const EmbeddedFace face ("InterBold_ttf");
    return face;
}

const EmbeddedFace& serifFace()
{
    static const EmbeddedFace face ("NotoSerifSemiBold_ttf");
    return face;
}
} // namespace

void setFaceSource (Scene::ResourceLookup lookup, std::vector<juce::String> descriptionNames)
{
    auto& face = source();
    face.lookup = std::move (lookup);
    face.names = std::move (descriptionNames);
    // Sections parsed from the earlier source must go, or faceValue and descriptionValue would
    // keep returning them.
    face.themes.reset();
    face.alone.clear();
}

const char* faceResource (const char* name, int& size)
{
    size = 0;
    const auto& lookup = source().lookup;
    if (!lookup)
        return nullptr;
    const auto* data = lookup (name, size);
    // Data without a positive size counts as not found, so callers get either data with its size
    // or null with 0.
    if (data == nullptr || size <= 0)
        size = 0;
    return size > 0 ? data : nullptr;
}

namespace
{
const juce::var& currentOf (const std::array<juce::var, 3>& themes)
{
    // A theme index outside 0 to 2 falls back to section 1, which keeps the array access in range.
    const auto theme = tokens::currentTheme();
    return themes[theme < 0 || theme > 2 ? 1 : (std::size_t) theme];
}
} // namespace

juce::var faceValue()
{
    auto& face = source();
    if (!face.themes)
        face.themes = parseThemes();
    return currentOf (*face.themes);
}

juce::var descriptionValue (const juce::String& name)
{
    auto& face = source();
    auto found = face.alone.find (name);
    if (found == face.alone.end())
    {
        std::array<juce::var, 3> themes;
        const auto parsed = parseDescription (name);
        for (int index = 0; index < 3; ++index)
            if (const auto section = parsed[juce::Identifier (tokens::themeId (index))]; section.isObject())
                themes[(std::size_t) index] = section;
        // An unknown name is stored as well, with void sections, and is not looked up again until
        // setFaceSource clears the map.
        found = face.alone.emplace (name, std::move (themes)).first;
    }
    return currentOf (found->second);
}

namespace
{
// The weight picks the base font, then the family may replace it; "Serif" is tested last and so
// wins over "Display". A weight of 600 gives the medium interface font, and a missing weight reads
// as 0, the regular one. Height and kerning are set last because a font made from an embedded
// typeface does not yet have the style's size.
juce::Font fontFromStyle (const juce::var& style, bool displayFamily)
{
    const auto size = std::max (readFloat (style["size"]), 0.0f);
    const auto weight = style["weight"].toString().trim().getIntValue();
    juce::Font font = weight >= 700 ? tokens::font ("app-ui-bold-font", size, 0)
                                    : kit::pluginUiFont (size, weight >= 500).getFont();
    const auto family = style["font"].toString();
    if (displayFamily && family.contains ("Display"))
        font = displayFace().fontOr (font);
    if (family.contains ("Serif"))
        font = serifFace().fontOr (font);
    font.setHeight (size);
    // JUCE takes kerning as a share of the font height: a spacing of 0.5 at size 20 becomes 0.025.
    // Size 0 would divide by zero, so it gets none.
    font.setExtraKerningFactor (size > 0.0f ? readFloat (style["spacing"]) / size : 0.0f);
    return font;
}
} // namespace

juce::Font fontFromSpec (const juce::var& style)
{
    return fontFromStyle (style, true);
}

juce::Font fontFromSpecCached (const juce::var& style)
{
    // A face has a few dozen styles; the bound only guards against a runaway description.
    static std::map<juce::String, juce::Font> fonts;
    // The key must name each style field that fontFromStyle reads; a field read there but absent
    // here would let different styles share one font.
    const auto key = style["font"].toString() + "|" + style["size"].toString() + "|" +
                     style["weight"].toString() + "|" + style["spacing"].toString();
    if (const auto found = fonts.find (key); found != fonts.end())
        return found->second;
    if (fonts.size() > 256)
        fonts.clear();
    return fonts.emplace (key, fontFromStyle (style, false)).first->second;
}

const platform::GlyphCoverage* faceCoverage (const juce::Font& font)
{
    const auto* typeface = font.getTypefacePtr().get();
    // Faces are matched by typeface object, not by name. This works because displayFace and
    // serifFace each make theirs once and fonts built from it keep pointing to it.
    for (const auto* face : { &displayFace(), &serifFace() })
        if (face->typeface != nullptr && face->typeface.get() == typeface)
            return &face->coverage;
    return kit::embeddedCoverage (font);
}

juce::AffineTransform graphTransformOf (const juce::var& graph)
{
    // The second row maps y to b x + d y + f: [2, 0, 0, 3, 10, 20] takes (1, 1) to (12, 23).
    const auto t = graph["transform"];
    const auto v = [&t] (int i) { return readFloat (at (t, i)); };
    // SVG's (a b c d e f) maps x to a x + c y + e.
    return { v (0), v (2), v (4), v (1), v (3), v (5) };
}

juce::AffineTransform graphTransform()
{
    return graphTransformOf (faceValue()["graph"]);
}
} // namespace corvane::drawing
