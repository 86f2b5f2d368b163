#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::platform
{
/** A font with the fallback settings that JUCE 8 keeps on juce::Font and JUCE 7 lacks: whether
    the system may substitute fonts for missing glyphs, and the families tried first. Text drawn
    from a record takes missing glyphs from the preferred families through the run drawer of
    FontFallback.h; JUCE 7 on this platform has no system fallback, so the flag is carried for
    the callers that ask. A record made from a plain font keeps the defaults: fallback on, no
    preferred families. */
class FontRecord
{
public:
    FontRecord() = default;
    FontRecord (juce::Font fontToUse) // implicit, so a plain font is a record with the defaults
        : font (std::move (fontToUse))
    {
    }

    const juce::Font& getFont() const noexcept { return font; }
    operator const juce::Font&() const noexcept { return font; }

    float getHeight() const noexcept { return font.getHeight(); }
    void setHeight (float newHeight) { font.setHeight (newHeight); }
    void setHorizontalScale (float scale) { font.setHorizontalScale (scale); }
    float getHorizontalScale() const noexcept { return font.getHorizontalScale(); }

    bool getFallbackEnabled() const noexcept { return fallbackEnabled; }
    void setFallbackEnabled (bool enabled) noexcept { fallbackEnabled = enabled; }

    const juce::StringArray& getPreferredFallbackFamilies() const noexcept { return preferredFamilies; }
    void setPreferredFallbackFamilies (const juce::StringArray& families) { preferredFamilies = families; }

private:
    juce::Font font;
    bool fallbackEnabled = true;
    juce::StringArray preferredFamilies;
};
} // namespace corvane::platform
