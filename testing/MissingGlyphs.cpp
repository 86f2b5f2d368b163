/*
 * Finds characters a typeface was asked to set but its font file doesn't hold. charactersSetBy
 * reads them out of the typeface's serialised form, and missingGlyphs compares them with the
 * coverage of each role font and of the caller's typefaces.
 */
#include "testing/MissingGlyphs.h"

#include "design/kit/KitText.h"
#include "design/tokens/FontRoles.h"

#include <set>

namespace corvane::testing
{
namespace
{
juce::juce_wchar readCharacter (juce::InputStream& in)
{
    // As the custom typeface writes it: UTF-16, a surrogate pair above the basic plane.
    auto n = (juce::uint32) (juce::uint16) in.readShort();
    // U+1F600 is stored as d83d de00: 0x3d shifted left by 10 is 0xf400, the low half adds 0x200,
    // and 0x10000 on top gives 0x1f600.
    if (n >= 0xd800 && n <= 0xdfff)
    {
        const auto low = (juce::uint32) (juce::uint16) in.readShort();
        n = 0x10000 + (((n - 0xd800) << 10) | (low - 0xdc00));
    }
    return (juce::juce_wchar) n;
}

/** The characters the typeface has set so far: those it keeps a glyph for. */
std::set<juce::juce_wchar> charactersSetBy (juce::Typeface& typeface)
{
    std::set<juce::juce_wchar> characters;
    auto* custom = dynamic_cast<juce::CustomTypeface*> (&typeface);
    if (custom == nullptr)
        return characters;
    juce::MemoryOutputStream stored;
    if (!custom->writeToStream (stored))
        return characters;
    juce::MemoryInputStream packed (stored.getData(), stored.getDataSize(), false);
    juce::GZIPDecompressorInputStream in (packed);
    // Name, bold, italic, ascent and default character are read only to get past them; skipping
    // one would shift every later read.
    in.readString();
    in.readBool();
    in.readBool();
    in.readFloat();
    readCharacter (in);
    const auto count = in.readInt();
    for (int i = 0; i < count && !in.isExhausted(); ++i)
    {
        characters.insert (readCharacter (in));
        // The width and the outline have to be consumed to reach the next character.
        in.readFloat();
        juce::Path path;
        path.loadPathFromStream (in);
    }
    return characters;
}
} // namespace

juce::String
missingGlyphs (const std::vector<std::pair<juce::Typeface::Ptr, const platform::GlyphCoverage*>>& more)
{
    auto checked = more;
    for (const auto& row : tokens::fontRoles)
    {
        const auto font = tokens::font (row.role, 12.0f);
        checked.emplace_back (font.getTypefacePtr(), kit::embeddedCoverage (font));
    }
    juce::StringArray faults;
    for (const auto& [typeface, coverage] : checked)
    {
        if (coverage == nullptr || typeface == nullptr)
            continue;
        // Several roles may share a typeface, so a fault already listed isn't added again.
        for (const auto c : charactersSetBy (*typeface))
            if (c > 0x7f && !juce::CharacterFunctions::isWhitespace (c) && !coverage->contains (c))
                faults.addIfNotAlreadyThere ("U+" + juce::String::toHexString ((int) c).toUpperCase() +
                                             " in " + typeface->getName());
    }
    return faults.joinIntoString (", ");
}
} // namespace corvane::testing
