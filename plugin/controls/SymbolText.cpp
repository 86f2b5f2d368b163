/*
 * Lays out and draws one line of text whose characters may need different typefaces.
 * layoutSymbolText picks a font for each character, joins neighbours of one typeface into runs,
 * measures the runs and places them from left to right; resolveSymbolFonts draws the result run by
 * run.
 */
#include "plugin/controls/SymbolText.h"

#include "design/kit/KitText.h"
#include "design/tokens/FontRoles.h"

namespace corvane::kit
{
namespace
{
bool holds (const juce::Font& font, juce::juce_wchar character)
{
    // A typeface we did not embed has no coverage to ask; it keeps its characters.
    const auto* coverage = embeddedCoverage (font);
    return coverage == nullptr || coverage->contains (character);
}

juce::Font fontFor (juce::juce_wchar character, const juce::Font& font)
{
    if (holds (font, character))
        return font;
    // The text's height is the em its scene was measured with; the symbol stands in at that em.
    for (auto role : symbolRoleNames)
    {
        auto symbol = symbolFontAtEm (role, font.getHeight());
        if (holds (symbol, character))
            return symbol;
    }
    // No symbol font holds it either, so the character stays in the text's own font and is not
    // dropped from the runs.
    return font;
}

float measure (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const int count = glyphs.getNumGlyphs();
    // Without glyphs there is no first or last one to measure between.
    if (count == 0)
        return 0.0f;
    return glyphs.getGlyph (count - 1).getRight() - glyphs.getGlyph (0).getLeft();
}
} // namespace

std::vector<SymbolTextRun> layoutSymbolText (const juce::String& text, juce::Rectangle<float> area,
                                             const juce::Font& font, juce::Justification justification,
                                             float fitWidth)
{
    std::vector<SymbolTextRun> runs;
    for (auto cursor = text.getCharPointer(); !cursor.isEmpty();)
    {
        const auto character = cursor.getAndAdvance();
        const auto chosen = fontFor (character, font);
        // Only the last run is compared, which keeps the text in order: a letter, a fallback
        // symbol and another letter make three runs.
        if (runs.empty() || runs.back().font.getTypefacePtr() != chosen.getTypefacePtr())
            runs.push_back ({ {}, chosen, 0.0f, 0.0f });
        runs.back().text += juce::String::charToString (character);
    }

    float total = 0.0f;
    for (auto& run : runs)
    {
        run.width = measure (run.text, run.font);
        total += run.width;
    }

    // With fitWidth 10, a lone fallback symbol 16 wide exceeds 12.5 and has its height scaled by
    // 10 / 16; one 12 wide stays as it is. A character in the caller's own typeface is never
    // shrunk.
    if (fitWidth > 0.0f && text.length() == 1 && runs.size() == 1 &&
        runs.front().font.getTypefacePtr() != font.getTypefacePtr() && runs.front().width > 1.25f * fitWidth)
    {
        auto& lone = runs.front();
        lone.font.setHeight (lone.font.getHeight() * fitWidth / lone.width);
        lone.width = fitWidth;
        total = fitWidth;
    }

    // For a total of 40 in an area 100 wide, centred text starts 30 from the left edge and
    // right-aligned text 60. A total wider than the area makes the offset negative, so the line
    // starts left of it.
    float x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x += (area.getWidth() - total) * 0.5f;
    else if (justification.testFlags (juce::Justification::right))
        x += area.getWidth() - total;
    for (auto& run : runs)
    {
        run.x = x;
        x += run.width;
    }
    return runs;
}

void resolveSymbolFonts (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                         const juce::Font& font, juce::Justification justification, float fitWidth)
{
    for (const auto& run : layoutSymbolText (text, area, font, justification, fitWidth))
    {
        g.setFont (run.font);
        // The 2 extra units keep a small rounding difference from cutting off the last glyph.
        // Since x already includes the justification, each run is simply left-aligned in its own
        // box.
        g.drawText (run.text, juce::Rectangle<float> (run.x, area.getY(), run.width + 2.0f, area.getHeight()),
                    juce::Justification::centredLeft, false);
    }
}
} // namespace corvane::kit
