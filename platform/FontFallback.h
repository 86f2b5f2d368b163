#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace corvane::platform
{
/** Which characters a font file maps to a glyph, read from its own cmap table. Stands in for
    the missing-glyph query that JUCE 7 lacks. Malformed or truncated data gives an empty
    coverage, never a read outside the bytes. */
class GlyphCoverage
{
public:
    GlyphCoverage() = default;
    GlyphCoverage (const void* fontData, std::size_t sizeInBytes);

    bool contains (juce::juce_wchar character) const;
    bool isEmpty() const { return ranges.empty(); }

private:
    void add (std::uint32_t first, std::uint32_t last);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges; // sorted, inclusive
};

/** The share of a font's height that is its em, as the framework sizes a font from a file:
    units per em over the span from the hhea ascender to its descender. 0 when the file lacks
    those tables or they are malformed. */
float emPerFontHeight (const void* fontData, std::size_t sizeInBytes);

/** One font of a fallback chain, with the coverage of its file. */
struct FallbackFace
{
    juce::Font font;
    const GlyphCoverage* coverage = nullptr;
};

/** A stretch of text set in one face of the chain. */
struct FallbackRun
{
    int start = 0;
    int length = 0;
    std::size_t face = 0;
};

/** Splits text into runs, each character in the first face that holds it, or in the first
    face when none does. Stands in for JUCE 8's font fallback. */
std::vector<FallbackRun> splitIntoFallbackRuns (const juce::String& text,
                                                const std::vector<FallbackFace>& faces);

/** Draws one line of text, each run in its fallback face, justified within area. Message thread. */
void drawTextWithFallback (juce::Graphics& g, const juce::String& text,
                           const std::vector<FallbackFace>& faces, juce::Rectangle<float> area,
                           juce::Justification justification);
} // namespace corvane::platform
