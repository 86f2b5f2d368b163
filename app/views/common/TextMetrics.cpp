/*
 * Measures one line of text as the right edge of its glyphs laid out from x 0, whitespace
 * included.
 */
#include "app/views/common/TextMetrics.h"

namespace mirelo
{
float measureTextWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getRight();
}
} // namespace mirelo
