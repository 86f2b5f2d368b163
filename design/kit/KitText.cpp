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
        for (std::size_t row = 0; row < typefaces.size(); ++row)
            typefaces[row] = tokens::font (tokens::fontRoles[row].role, 10.0f).getTypefacePtr().get();
        return typefaces;
    }();
    const auto* typeface = font.getTypefacePtr().get();
    for (std::size_t row = 0; row < rowTypefaces.size(); ++row)
        if (rowTypefaces[row] == typeface)
            return row;
    return std::nullopt;
}

std::vector<platform::FallbackFace> fallbackFaces (const Font& font)
{
    std::vector<platform::FallbackFace> faces;
    const auto primaryRow = rowOfFont (font);
    faces.push_back ({ font.getFont(), primaryRow ? &coverageOfRow (*primaryRow) : nullptr });
    for (auto& family : font.getPreferredFallbackFamilies())
    {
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

void drawTextLine (juce::Graphics& g, const Font& font, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification)
{
    if (!font.getPreferredFallbackFamilies().isEmpty())
    {
        const auto faces = fallbackFaces (font);
        const auto runs = platform::splitIntoFallbackRuns (text, faces);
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

void resolveSymbolFonts (juce::Graphics& g, const char* utf8Text, juce::Rectangle<float> area,
                         const juce::Font& font, juce::Justification justification, float fitWidth)
{
    struct Run
    {
        juce::Font font;
        juce::String text;
        float width = 0.0f;
    };

    auto hasGlyph = [] (const juce::Font& candidate, juce::juce_wchar character)
    {
        const auto row = rowOfFont (candidate);
        // A face outside the role table has no coverage to ask; it is taken as it is.
        return !row || coverageOfRow (*row).contains (character);
    };

    static const auto symbolRows = []
    {
        std::array<std::size_t, symbolRoleNames.size()> rows {};
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t row = 0; row < tokens::fontRoles.size(); ++row)
                if (tokens::fontRoles[row].role == symbolRoleNames[i])
                    rows[i] = row;
        return rows;
    }();

    const auto text = juce::String::fromUTF8 (utf8Text);
    std::vector<Run> runs;
    int characters = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++characters)
    {
        const auto character = p.getAndAdvance();
        auto chosen = font;
        if (!hasGlyph (font, character))
        {
            for (std::size_t i = 0; i < symbolRows.size(); ++i)
            {
                if (!coverageOfRow (symbolRows[i]).contains (character))
                    continue;
                chosen = tokens::font (symbolRoleNames[i], font.getHeight());
                break;
            }
        }
        if (runs.empty() || runs.back().font.getTypefacePtr() != chosen.getTypefacePtr())
            runs.push_back ({ chosen, {}, 0.0f });
        runs.back().text += juce::String::charToString (character);
    }

    float total = 0.0f;
    for (auto& run : runs)
    {
        run.width = run.font.getStringWidthFloat (run.text);
        total += run.width;
    }

    if (fitWidth > 0.0f && characters == 1 && runs.size() == 1 &&
        runs.front().font.getTypefacePtr() != font.getTypefacePtr() && runs.front().width > 1.25f * fitWidth)
    {
        auto& run = runs.front();
        run.font.setHeight (run.font.getHeight() * fitWidth / run.width);
        run.width = fitWidth;
        total = fitWidth;
    }

    auto x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (area.getWidth() - total) / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x += area.getWidth() - total;

    for (const auto& run : runs)
    {
        g.setFont (run.font);
        g.drawText (run.text, juce::Rectangle<float> (x, area.getY(), run.width + 2.0f, area.getHeight()),
                    juce::Justification::centredLeft, false);
        x += run.width;
    }
}
} // namespace corvane::kit
