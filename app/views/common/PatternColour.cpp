/*
 * Reads a colour from hexadecimal text, with or without a leading hash.
 */
#include "app/views/common/PatternColour.h"

namespace mirelo
{
juce::Colour parsePatternColour (const juce::String& text)
{
    auto digits = text.trim();
    if (digits.startsWithChar ('#'))
        digits = digits.substring (1);
    // Six digits carry no alpha, so full alpha is added: "#ff8000" becomes 0xffff8000.
    if (digits.length() == 6 && digits.containsOnly ("0123456789abcdefABCDEF"))
        return juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) digits.getHexValue32()));
    return juce::Colour ((juce::uint32) digits.getHexValue32());
}
} // namespace mirelo
