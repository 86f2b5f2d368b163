/*
 * Lays out single lines of face text and draws them, keeping the finished glyphs so that a repaint
 * with the same text, font and place does no layout. paintSymbolGlyph asks the shared cache for an
 * entry, which holds either glyphs ready to draw or the mark that the font lacks a character.
 * Marked texts go through the symbol fonts at each paint, and measureTextWidth splits its work by
 * the same test.
 */
#include "effects/face/FaceText.h"

#include "effects/face/FaceValue.h"
#include "plugin/controls/SymbolText.h"

#include <cmath>

namespace corvane::drawing
{
namespace
{
// Rounding lets positions that differ by float noise share a key: 10.01 and 10.03 both give 160.
// The glyphs keep the position of the first caller.
int sixteenths (float v)
{
    return (int) std::lrint (v * 16.0f);
}

// Font values need the finer step: a kerning of 0.01 gives 10 here but would be 0 in sixteenths.
int fine (float v)
{
    return (int) std::lrint (v * 1024.0f);
}

bool coveredBy (const juce::Font& font, const juce::String& text)
{
    // A typeface we did not embed has no coverage to ask; it keeps its characters.
    const auto* coverage = faceCoverage (font);
    if (coverage == nullptr)
        return true;
    for (auto cursor = text.getCharPointer(); !cursor.isEmpty();)
        if (!coverage->contains (cursor.getAndAdvance()))
            return false;
    return true;
}
} // namespace

float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    if (coveredBy (font, text))
        return font.getStringWidthFloat (text);
    // Characters the font lacks are drawn from a symbol font, and measured in it.
    float width = 0.0f;
    for (const auto& run : kit::layoutSymbolText (text, {}, font, juce::Justification::left, 0.0f))
        width += run.font.getStringWidthFloat (run.text);
    return width;
}

// The reference holds until a later call empties the map, so draw from it before asking for
// another text. A text the font cannot cover gets an entry too, which saves testing its characters
// again.
const FaceTextCache::Entry& FaceTextCache::find (const juce::String& text, juce::Rectangle<float> area,
                                                 const juce::Font& font, juce::Justification justification,
                                                 float fitWidth)
{
    const Key key { text,
                    font.getTypefaceName() + "/" + font.getTypefaceStyle(),
                    font.getStyleFlags(),
                    fine (font.getHeight()),
                    fine (font.getAscent()),
                    fine (font.getHorizontalScale()),
                    fine (font.getExtraKerningFactor()),
                    sixteenths (area.getX()),
                    sixteenths (area.getY()),
                    sixteenths (area.getWidth()),
                    sixteenths (area.getHeight()),
                    sixteenths (fitWidth),
                    justification.getFlags() };
    if (auto found = entries.find (key); found != entries.end())
        return found->second;
    if (entries.size() > capacity)
        entries.clear();

    Entry entry;
    entry.covered = coveredBy (font, text);
    if (entry.covered && text.isNotEmpty())
    {
        auto layoutWidth = area.getWidth();
        const auto natural = measureTextWidth (font, text);
        // A natural width of 110 against a fit width of 100 is 10 % off and is scaled by 0.91
        // about the area's left edge; 105 is left as it is.
        if (fitWidth > 0.0f && natural > 0.0f && std::abs (natural - fitWidth) / fitWidth > 0.08f)
        {
            entry.fitted = true;
            entry.transform =
                juce::AffineTransform::scale (fitWidth / natural, 1.0f, area.getX(), area.getY());
            // The scale is applied only when drawing, so the line is justified here in its
            // unscaled width plus 16, not in the area's width.
            layoutWidth = std::max (natural + 16.0f, 0.0f);
        }
        entry.glyphs.addLineOfText (font, text, area.getX(), area.getY());
        entry.glyphs.justifyGlyphs (0, entry.glyphs.getNumGlyphs(), area.getX(), area.getY(), layoutWidth,
                                    area.getHeight(), justification);
    }
    ++layouts;
    return entries.insert_or_assign (key, std::move (entry)).first->second;
}

FaceTextCache& faceTextCache()
{
    static FaceTextCache cache;
    return cache;
}

void paintSymbolGlyph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& font, juce::Justification justification, float fitWidth)
{
    const auto& entry = faceTextCache().find (text, area, font, justification, fitWidth);
    if (!entry.covered)
    {
        kit::resolveSymbolFonts (g, text, area, font, justification, 0.0f);
        return;
    }
    if (text.isEmpty())
        return;
    entry.glyphs.draw (g, entry.fitted ? entry.transform : juce::AffineTransform());
}
} // namespace corvane::drawing
