/*
 * Draws single lines of text with fallback faces, and reads coverage and em size from the embedded
 * role fonts. Everything rests on tracing a font back to its role row by the address of its
 * typeface; the row then leads to the font file's data. Results are worked out on first use and
 * kept in function statics that are filled without a lock, so calls must stay on one thread.
 */
#include "design/kit/KitText.h"

#include "design/tokens/FontRoles.h"
#include "platform/FontFallback.h"

#include <array>
#include <optional>
#include <vector>

namespace corvane::kit
{
namespace
{
/** The glyph coverage of each role row's embedded file, read once per module. */
const platform::GlyphCoverage& coverageOfRow (std::size_t row)
{
    static std::array<std::optional<platform::GlyphCoverage>, tokens::fontRoleCount> coverages;
    auto& slot = coverages[row];
    if (!slot)
    {
        int size = 0;
        const auto* data = tokens::bundledFontData (row, size);
        // A negative size would turn into a huge std::size_t, so it is raised to 0 first. The
        // array never moves its slots, so pointers to a coverage stay valid for later callers.
        slot.emplace (data, (std::size_t) std::max (0, size));
    }
    return *slot;
}

/** The role row whose typeface the font was made from, if any. Role typefaces live as long as
    the module, so their addresses are read once. */
std::optional<std::size_t> rowOfFont (const juce::Font& font)
{
    static const auto rowTypefaces = []
    {
        std::array<const juce::Typeface*, tokens::fontRoleCount> typefaces {};
        // The height of 10 has no bearing on the result, as only typeface addresses are kept.
        for (std::size_t row = 0; row < typefaces.size(); ++row)
            typefaces[row] = tokens::font (tokens::fontRoles[row].role, 10.0f).getTypefacePtr().get();
        return typefaces;
    }();
    const auto* typeface = font.getTypefacePtr().get();
    // If two rows share a typeface, the first one is returned.
    for (std::size_t row = 0; row < rowTypefaces.size(); ++row)
        if (rowTypefaces[row] == typeface)
            return row;
    return std::nullopt;
}

} // namespace

const platform::GlyphCoverage* embeddedCoverage (const juce::Font& font)
{
    const auto row = rowOfFont (font);
    return row ? &coverageOfRow (*row) : nullptr;
}

float emPerHeightOf (const juce::Font& font)
{
    static std::array<std::optional<float>, tokens::fontRoleCount> shares;
    const auto row = rowOfFont (font);
    if (!row)
        return 0.0f;
    auto& slot = shares[*row];
    if (!slot)
    {
        int size = 0;
        const auto* data = tokens::bundledFontData (*row, size);
        slot = platform::emPerFontHeight (data, (std::size_t) std::max (0, size));
    }
    return *slot;
}

juce::Font symbolFontAtEm (std::string_view role, float em)
{
    auto font = tokens::font (role, em);
    // Solves height times share = em: for em 16 and share 0.8 the height becomes 20. A share of 0
    // means no role row was found; the font then stays as looked up and nothing is divided by
    // zero.
    if (const auto share = emPerHeightOf (font); share > 0.0f)
        font.setHeight (em / share);
    return font;
}

namespace
{
std::vector<platform::FallbackFace> fallbackFaces (const Font& font)
{
    std::vector<platform::FallbackFace> faces;
    // The font itself must stay at index 0, because drawTextLine takes any other index as a sign
    // that fallback is needed. Its coverage is null when it is not a role font.
    faces.push_back ({ font.getFont(), embeddedCoverage (font.getFont()) });
    for (auto& family : font.getPreferredFallbackFamilies())
    {
        // The first row with this family is used, and a family without a row adds no face. Height
        // and horizontal scale are carried over so that the borrowed glyphs match the main font.
        for (std::size_t row = 0; row < tokens::fontRoles.size(); ++row)
        {
            if (family !=
                juce::String (tokens::fontRoles[row].family.data(), tokens::fontRoles[row].family.size()))
                continue;
            auto face = tokens::font (tokens::fontRoles[row].role, font.getHeight());
            face.setHorizontalScale (font.getHorizontalScale());
            faces.push_back ({ face, &coverageOfRow (row) });
            break;
        }
    }
    return faces;
}
} // namespace

const platform::GlyphCoverage* coverageOf (const juce::Font& font)
{
    const auto row = rowOfFont (font);
    return row ? &coverageOfRow (*row) : nullptr;
}

void drawTextLine (juce::Graphics& g, const Font& font, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification)
{
    if (!font.getPreferredFallbackFamilies().isEmpty())
    {
        const auto faces = fallbackFaces (font);
        const auto runs = platform::splitIntoFallbackRuns (text, faces);
        // One run on face 0, or no run at all, goes on to the plain drawing below.
        const bool needsFallback = runs.size() > 1 || (runs.size() == 1 && runs.front().face != 0);
        if (needsFallback)
        {
            platform::drawTextWithFallback (g, text, faces, area, justification);
            return;
        }
    }
    g.setFont (font.getFont());
    g.drawText (text, area, justification, true);
}
} // namespace corvane::kit
