/*
 * Reads font tables straight from a file's bytes to learn which characters have glyphs and how the
 * em relates to the font's height, then sets a line of text across several fonts. Building a
 * GlyphCoverage turns the cmap into sorted ranges; splitIntoFallbackRuns queries those for each
 * character, and drawTextWithFallback lays the resulting runs end to end. Table reads go through
 * FontBytes, which gives 0 outside the data, so an offset of 0 doubles as the sign of a missing
 * table.
 */
#include "platform/FontFallback.h"

#include <algorithm>

namespace corvane::platform
{
namespace
{
/** Bounds-checked big-endian reads over a font file. */
struct FontBytes
{
    const std::uint8_t* data;
    std::size_t size;

    bool has (std::size_t offset, std::size_t length) const
    {
        // Comparing with size - offset avoids the wraparound that offset + length could have: for
        // size 10, offset 8 and length 4, the test 4 <= 2 fails.
        return offset <= size && length <= size - offset;
    }
    std::uint32_t u16 (std::size_t at) const
    {
        return has (at, 2) ? (std::uint32_t) (data[at] << 8 | data[at + 1]) : 0;
    }
    std::uint32_t u32 (std::size_t at) const { return has (at, 4) ? u16 (at) << 16 | u16 (at + 2) : 0; }
};

/** Offset of the table with the tag (four characters as a big-endian number), 0 when absent. */
std::size_t findTable (const FontBytes& font, std::uint32_t tag)
{
    const auto tableCount = font.u16 (4);
    for (std::uint32_t i = 0; i < tableCount; ++i)
    {
        // Records of 16 bytes follow a 12-byte header; each holds its tag at byte 0 and its
        // table's offset at byte 8.
        const std::size_t record = 12 + 16 * (std::size_t) i;
        if (!font.has (record, 16))
            return 0;
        if (font.u32 (record) == tag)
            return font.u32 (record + 8);
    }
    return 0;
}

std::size_t findCmap (const FontBytes& font)
{
    return findTable (font, 0x636d6170); // 'cmap'
}

std::int32_t s16 (const FontBytes& font, std::size_t at)
{
    // Narrowing to 16 bits before the sign is applied makes 0xff38 read as -200 instead of 65336.
    return (std::int16_t) (std::uint16_t) font.u16 (at);
}

/** Offset of the best Unicode subtable: a full-range format 12 first, else a format 4. */
std::size_t findSubtable (const FontBytes& font, std::size_t cmap, std::uint32_t wantedFormat)
{
    const auto count = font.u16 (cmap + 2);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto record = cmap + 4 + 8 * (std::size_t) i;
        if (!font.has (record, 8))
            return 0;
        const auto platform = font.u16 (record);
        const auto encoding = font.u16 (record + 2);
        const auto offset = cmap + font.u32 (record + 4);
        // Platform 0 is Unicode in every encoding; platform 3 is so only for encoding 1 (the
        // 16-bit range) and 10 (the full range).
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (unicode && font.has (offset, 2) && font.u16 (offset) == wantedFormat)
            return offset;
    }
    return 0;
}
} // namespace

GlyphCoverage::GlyphCoverage (const void* fontData, std::size_t sizeInBytes)
{
    if (fontData == nullptr)
        return;
    const FontBytes font { static_cast<const std::uint8_t*> (fontData), sizeInBytes };
    const auto cmap = findCmap (font);
    if (cmap == 0 || !font.has (cmap, 4))
        return;

    if (const auto table = findSubtable (font, cmap, 12))
    {
        const auto groups = font.u32 (table + 12);
        // The count comes from the file, so the bounds test also ends the loop when it promises
        // more groups than the data holds.
        for (std::uint32_t i = 0; i < groups && font.has (table + 16 + 12 * (std::size_t) i, 12); ++i)
        {
            const auto group = table + 16 + 12 * (std::size_t) i;
            auto first = font.u32 (group);
            const auto last = font.u32 (group + 4);
            if (font.u32 (group + 8) == 0) // a group starting at glyph 0 maps its first character to nothing
                ++first;
            // After the step above, a one-character group at glyph 0 has first past last and is
            // dropped here.
            if (first <= last && last <= 0x10ffff)
                add (first, last);
        }
    }
    else if (const auto table4 = findSubtable (font, cmap, 4))
    {
        // The file stores twice the segment count. Four parallel arrays follow, with two padding
        // bytes after the first: 3 segments put ends at 14, starts at 22, deltas at 28 and range
        // offsets at 34, for 40 bytes in all.
        const auto segments = font.u16 (table4 + 6) / 2;
        const auto ends = table4 + 14;
        const auto starts = ends + 2 * segments + 2;
        const auto deltas = starts + 2 * segments;
        const auto rangeOffsets = deltas + 2 * segments;
        if (!font.has (table4, 16 + 8 * (std::size_t) segments))
            return;
        std::uint32_t previousEnd = 0;
        for (std::uint32_t s = 0; s < segments; ++s)
        {
            const auto start = font.u16 (starts + 2 * s);
            const auto end = font.u16 (ends + 2 * s);
            // Segments ascend without overlap; anything else is malformed, and stopping keeps
            // the walk within one pass over the 16-bit range.
            if (start > end || (s > 0 && start <= previousEnd))
                break;
            previousEnd = end;
            const auto delta = font.u16 (deltas + 2 * s);
            const auto rangeOffset = font.u16 (rangeOffsets + 2 * s);
            // 0xffff is left out because the closing segment of a format 4 table uses it as a
            // terminator. The counter is 32 bits wide, so it cannot wrap at that value.
            for (auto c = start; c <= end && c != 0xffff; ++c)
            {
                std::uint32_t glyph = 0;
                if (rangeOffset == 0)
                {
                    // The delta works modulo 65536: character 65 with delta 65504 gives glyph 33.
                    glyph = (c + delta) & 0xffff;
                }
                else
                {
                    // A range offset counts bytes from its own slot in the array, hence the slot's
                    // address in the sum.
                    const auto at = rangeOffsets + 2 * s + rangeOffset + 2 * (c - start);
                    glyph = font.u16 (at);
                    if (glyph != 0)
                        glyph = (glyph + delta) & 0xffff;
                }
                if (glyph != 0)
                    add (c, c);
            }
        }
    }
    // contains does a binary search, and nothing above checks that format 12 groups ascend.
    std::sort (ranges.begin(), ranges.end());
}

float emPerFontHeight (const void* fontData, std::size_t sizeInBytes)
{
    if (fontData == nullptr)
        return 0.0f;
    const FontBytes font { static_cast<const std::uint8_t*> (fontData), sizeInBytes };
    const auto head = findTable (font, 0x68656164); // 'head'
    const auto hhea = findTable (font, 0x68686561); // 'hhea'
    if (head == 0 || hhea == 0 || !font.has (head, 20) || !font.has (hhea, 8))
        return 0.0f;
    const auto unitsPerEm = font.u16 (head + 18);
    // A descender below the baseline is negative, so subtracting it adds its depth: 1000 units per
    // em with 900 and -300 give 1000 / 1200, about 0.83.
    const auto span = s16 (font, hhea + 4) - s16 (font, hhea + 6);
    return unitsPerEm > 0 && span > 0 ? (float) unitsPerEm / (float) span : 0.0f;
}

void GlyphCoverage::add (std::uint32_t first, std::uint32_t last)
{
    // Joins only onto the latest range, which is enough for the ascending format 4 walk: 65, 66
    // and 67 added singly end up as one range, 65 to 67.
    if (!ranges.empty() && ranges.back().second + 1 == first)
        ranges.back().second = last;
    else
        ranges.emplace_back (first, last);
}

bool GlyphCoverage::contains (juce::juce_wchar character) const
{
    const auto c = (std::uint32_t) character;
    // Finds the first range starting beyond c, so the one before it is the candidate. With 65–90
    // and 97–122, character 95 is checked against 90 and fails.
    auto after =
        std::upper_bound (ranges.begin(), ranges.end(), c,
                          [] (std::uint32_t value, const auto& range) { return value < range.first; });
    return after != ranges.begin() && c <= std::prev (after)->second;
}

std::vector<FallbackRun> splitIntoFallbackRuns (const juce::String& text,
                                                const std::vector<FallbackFace>& faces)
{
    std::vector<FallbackRun> runs;
    int index = 0;
    for (auto t = text.getCharPointer(); !t.isEmpty(); ++index)
    {
        const auto character = t.getAndAdvance();
        // Face 0 stands when no coverage claims the character, even if faces is empty, so a caller
        // must check for that before indexing with it.
        std::size_t face = 0;
        for (std::size_t f = 0; f < faces.size(); ++f)
        {
            if (faces[f].coverage != nullptr && faces[f].coverage->contains (character))
            {
                face = f;
                break;
            }
        }
        // Start and length count characters, not bytes, which is what substring expects when the
        // runs are drawn.
        if (!runs.empty() && runs.back().face == face)
            ++runs.back().length;
        else
            runs.push_back ({ index, 1, face });
    }
    return runs;
}

void drawTextWithFallback (juce::Graphics& g, const juce::String& text,
                           const std::vector<FallbackFace>& faces, juce::Rectangle<float> area,
                           juce::Justification justification)
{
    if (faces.empty() || text.isEmpty())
        return;

    juce::GlyphArrangement glyphs;
    float x = 0.0f;
    // All runs share the first face's baseline, so faces of different ascent still line up.
    const float baseline = faces.front().font.getAscent();
    for (auto& run : splitIntoFallbackRuns (text, faces))
    {
        const auto& font = faces[run.face].font;
        const auto part = text.substring (run.start, run.start + run.length);
        glyphs.addLineOfText (font, part, x, baseline);
        x += font.getStringWidthFloat (part);
    }
    // The line was laid out from x = 0; justifying every glyph in one call moves the runs
    // together.
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(),
                          area.getHeight(), justification);
    glyphs.draw (g);
}
} // namespace corvane::platform
