#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <tuple>

namespace corvane::drawing
{
/** The width of text on one line in font, trailing white space included. */
float measureTextWidth (const juce::Font& font, const juce::String& text);

/** The module's laid-out face texts, reused across repaints and editors. Message thread;
    unlocked because every editor paints on that thread. */
class FaceTextCache
{
public:
    /** text, font name and style, style flags, height, ascent and scale and kerning (× 1024),
        x, y, width, height and fit width (× 16), justification */
    using Key = std::tuple<juce::String, juce::String, int, int, int, int, int, int, int, int, int, int, int>;

    struct Entry
    {
        bool covered = true;
        bool fitted = false;
        juce::GlyphArrangement glyphs;
        juce::AffineTransform transform;
    };

    /** Past this many entries the cache is emptied before the next one is added. */
    static constexpr std::size_t capacity = 2500;

    const Entry& find (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                       juce::Justification justification, float fitWidth);

    std::map<Key, Entry> entries;
    std::int64_t layouts = 0; ///< entries laid out since the process started
};

/** The module's cache, made on first use. */
FaceTextCache& faceTextCache();

/** Draws a face text in the current colour: from the cache, compressed or stretched to fitWidth
    when it is above 0 and the natural width is more than 8 % off it; a text the font cannot
    cover is drawn uncached in runs, each missing character from the first symbol font holding it. */
void paintSymbolGlyph (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       const juce::Font& font, juce::Justification justification, float fitWidth);
} // namespace corvane::drawing
