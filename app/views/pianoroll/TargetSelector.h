#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirelo
{
/** Where the selector strip's buttons were drawn, for hit tests: previous ("‹"), next ("›"),
    the instrument list ("⌄") and the chip's close ("×"). */
struct TargetSelectorAreas
{
    juce::Rectangle<int> previous, next, list, close;
};

/** A box with corner 4 filled in the colour and outlined in the edge colour just inside it. */
void drawFramedBox (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour fill);

/** A glyph centred in its area in the muted ink, dimmed when disabled. */
void drawGlyphButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& glyph, bool enabled);

/** The strip naming the edited instrument and pattern: step buttons either side, a chip with the
    pattern's colour dot, the label and a close mark, and the list button. Message thread. */
TargetSelectorAreas drawTargetSelector (juce::Graphics& g, juce::Rectangle<int> area,
                                        const juce::String& label, juce::Colour accent, bool enabled);
} // namespace mirelo
