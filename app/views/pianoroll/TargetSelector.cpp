/*
 * Paints the strip that names the edited instrument and pattern, and returns the rectangles it
 * used so that hit tests share the painted geometry. drawTargetSelector shares the width among the
 * three buttons first and gives the label chip what remains. It draws through drawGlyphButton and
 * drawFramedBox. The rectangles follow from the given area and label, so they go stale when either
 * changes.
 */
#include "app/views/pianoroll/TargetSelector.h"

#include "app/views/common/ViewColours.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
int labelWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return (int) std::nearbyint (glyphs.getBoundingBox (0, -1, true).getWidth());
}

// The bounds of the drawn outline act as a fingerprint for comparing glyphs. A character without
// an outline gives an empty rectangle.
juce::Rectangle<float> glyphOutlineBounds (const juce::Font& font, juce::juce_wchar character)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, juce::String::charToString (character), 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}

// The interface font has no down chevron: its missing-glyph box would show instead, so the
// chevron is drawn as two strokes where the font cannot supply it.
bool fontLacks (const juce::Font& font, juce::juce_wchar character)
{
    // A private-use code point that fonts hardly ever map, so its outline is that of the
    // missing-glyph box.
    const auto missing = glyphOutlineBounds (font, 0x10fffd);
    return glyphOutlineBounds (font, character) == missing;
}

void drawDownChevron (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto c = area.toFloat().getCentre();
    juce::Path chevron;
    chevron.startNewSubPath (c.x - 4.0f, c.y - 2.0f);
    chevron.lineTo (c.x, c.y + 2.0f);
    chevron.lineTo (c.x + 4.0f, c.y - 2.0f);
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (area);
    g.strokePath (chevron,
                  juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void drawFramedBox (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour fill)
{
    g.setColour (fill);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (tokenColour ("--edge"));
    // Moving the path in by half the 1 px stroke keeps the whole line inside the box.
    g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);
}

void drawGlyphButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& glyph, bool enabled)
{
    const auto ink = tokenColour ("--muted");
    g.setColour (ink.withMultipliedAlpha (enabled ? 1.0f : 0.4f));
    const auto font = uiFont (14.0f);
    if (glyph.length() == 1 && glyph[0] == 0x2304 && fontLacks (font, glyph[0]))
        return drawDownChevron (g, area);
    g.setFont (font);
    g.drawText (glyph, area, juce::Justification::centred, true);
}

TargetSelectorAreas drawTargetSelector (juce::Graphics& g, juce::Rectangle<int> area,
                                        const juce::String& label, juce::Colour accent, bool enabled)
{
    const int x = area.getX(), w = area.getWidth();
    const int bh = std::max (area.getHeight() - 10, 0), top = area.getY() + 5, inner = std::max (w - 12, 0);
    // Each min takes from what is left, so no width goes negative: previous is served first, then
    // list, then next. A 50 px strip has inner 38, which gives a = 26, b = 12 and c = 0.
    const int a = std::min (inner, 26), b = std::min (inner - a, 26), rest = inner - a - b;
    const int c = std::min (rest, 26);

    TargetSelectorAreas out;
    out.previous = { x + 6, top, a, bh };
    out.next = { x + 6 + a + rest - c, top, c, bh };
    out.list = { x + 6 + a + rest, top, b, bh };
    drawGlyphButton (g, out.previous, juce::String::fromUTF8 ("\xe2\x80\xb9"), enabled);
    drawGlyphButton (g, out.next, juce::String::fromUTF8 ("\xe2\x80\xba"), enabled);
    drawGlyphButton (g, out.list, juce::String::fromUTF8 ("\xe2\x8c\x84"), enabled);

    // With w = 300, rest is 236 and next starts at x + 242. The chip starts at x + 36 with room
    // 206, so it ends there at most.
    const int r = rest - c, gap = std::min (r, 4), cx = x + a + gap + 6, room = r - gap;
    const auto font = uiFont (12.0f);
    // 56 covers the 24 px before the label, the 24 px close mark and 8 px spare.
    const int cw = std::max (std::min (labelWidth (font, label) + 56, room), 0);
    const juce::Rectangle<int> chip { cx, top, cw, bh };
    drawFramedBox (g, chip.toFloat(), tokenColour ("--panel"));

    // A narrow chip cannot hold its dot, label and close mark; whatever would spill out of it
    // would land on the step buttons.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (chip);
    g.setColour (accent);
    g.fillEllipse ((float) cx + 10.0f, (float) top + (float) bh / 2.0f - 3.5f, 7.0f, 7.0f);
    g.setColour (tokenColour ("--text"));
    g.setFont (font);
    g.drawText (label, juce::Rectangle<int> (cx + 24, top, std::max (std::max (cw - 24, 0) - 24, 0), bh),
                juce::Justification::centredLeft, true);
    const juce::Rectangle<int> closeArea { cx + cw - 24, top, 24, bh };
    g.setColour (tokenColour ("--muted"));
    g.drawText (juce::String::fromUTF8 ("\xc3\x97"), closeArea, juce::Justification::centred, true);

    // In a chip under 24 px wide closeArea starts left of the chip: with cw = 10 it begins at cx -
    // 14. Cutting it to the chip keeps a click on the previous button from counting as close.
    out.close = closeArea.getIntersection (chip);
    return out;
}
} // namespace mirelo
