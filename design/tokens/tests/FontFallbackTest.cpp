/*
 * Checks how text is shared out among several font faces, using the bundled fonts as data.
 * GlyphCoverage reads from raw font bytes which characters a face holds; splitIntoFallbackRuns
 * uses this to cut a line into runs, and drawTextWithFallback paints with the face chosen. Each
 * FallbackFace points to its coverage, so the coverage objects must outlive the face list.
 */
#include "platform/FontFallback.h"
#include "design/tokens/FontRoles.h"

#include <gtest/gtest.h>

namespace corvane::platform
{
namespace
{
GlyphCoverage coverageOfRow (std::size_t row)
{
    int size = 0;
    const auto* data = tokens::bundledFontData (row, size);
    return GlyphCoverage (data, (std::size_t) size);
}

TEST (GlyphCoverage, SurvivesMalformedFontData)
{
    int size = 0;
    const auto* data = tokens::bundledFontData (9, size);
    // The full data does hold U+2699, as the last check shows, so a negative answer here comes
    // from the cut alone.
    for (std::size_t cut : { (std::size_t) 0, (std::size_t) 3, (std::size_t) 12, (std::size_t) 200 })
        EXPECT_FALSE (GlyphCoverage (data, cut).contains (0x2699)) << cut;
    EXPECT_TRUE (GlyphCoverage (nullptr, 100).isEmpty());

    // Bytes of 0xff make the offsets and lengths read after the header as large as their fields
    // allow, far beyond the buffer.
    std::vector<char> noise ((std::size_t) size, '\xff');
    std::copy (data, data + 12, noise.begin()); // a believable header over garbage tables
    EXPECT_FALSE (GlyphCoverage (noise.data(), noise.size()).contains ('A'));
    EXPECT_TRUE (GlyphCoverage (data, (std::size_t) size).contains (0x2699));
}

TEST (FontFallback, SplitsRunsByTheFirstFaceHoldingEachCharacter)
{
    const auto text = coverageOfRow (3);
    const auto symbols = coverageOfRow (9);
    const std::vector<FallbackFace> faces { { tokens::font ("app-ui-font", 14.0f), &text },
                                            { tokens::font ("app-symbol-font", 14.0f), &symbols } };

    // Expected runs: "Key " is 0 to 3 in face 0, the two symbols 4 and 5 in face 1, " C" 6 and 7
    // in face 0, and the last symbol 8 in face 1. Neighbours with the same face join.
    const juce::String line = juce::String ("Key ") + juce::String::charToString (0x266F) +
                              juce::String::charToString (0x2699) + " C" +
                              juce::String::charToString (0x2303);
    const auto runs = splitIntoFallbackRuns (line, faces);
    ASSERT_EQ (runs.size(), 4u);
    EXPECT_EQ (runs[0].start, 0);
    EXPECT_EQ (runs[0].length, 4);
    EXPECT_EQ (runs[0].face, 0u);
    EXPECT_EQ (runs[1].start, 4);
    EXPECT_EQ (runs[1].length, 2);
    EXPECT_EQ (runs[1].face, 1u);
    EXPECT_EQ (runs[2].face, 0u);
    EXPECT_EQ (runs[3].face, 1u);

    // A character no face holds stays with the first face.
    const auto unknown = splitIntoFallbackRuns (juce::String::charToString (0x1F600), faces);
    ASSERT_EQ (unknown.size(), 1u);
    EXPECT_EQ (unknown[0].face, 0u);
}

TEST (FontFallback, DrawsSymbolsFromTheFallbackFace)
{
    const auto text = coverageOfRow (3);
    const auto symbols = coverageOfRow (9);
    auto inkOf = [] (const std::vector<FallbackFace>& faces)
    {
        // The image starts cleared, so only drawn pixels count. The inner block ends the Graphics
        // object before the pixels are read.
        juce::Image image (juce::Image::ARGB, 64, 32, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            drawTextWithFallback (g, juce::String::charToString (0x2699), faces, { 0.0f, 0.0f, 64.0f, 32.0f },
                                  juce::Justification::centred);
        }
        int inked = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
        return inked;
    };
    const std::vector<FallbackFace> withSymbols { { tokens::font ("app-ui-font", 24.0f), &text },
                                                  { tokens::font ("app-symbol-font", 24.0f), &symbols } };
    const std::vector<FallbackFace> symbolsOnly { { tokens::font ("app-symbol-font", 24.0f), &symbols } };
    // The first check is needed because two blank images would also have equal ink. Equal counts
    // then show that the symbol face drew the glyph in both lists.
    EXPECT_GT (inkOf (withSymbols), 20);
    EXPECT_EQ (inkOf (withSymbols), inkOf (symbolsOnly));
}
} // namespace
} // namespace corvane::platform
