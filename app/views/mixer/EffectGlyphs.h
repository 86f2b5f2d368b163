#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace mirelo
{
/** The glyph kinds of mixer inserts, in the order of their keyword groups' table. */
enum class EffectGlyph
{
    eq,
    transient,
    compressor,
    chorus,
    reverb,
    drive,
    delay,
    flanger
};

/** The glyph a lower-cased name asks for, by the first keyword group it contains; false with none. */
bool glyphForName (const juce::String& lowerName, EffectGlyph& glyph);

/** The glyph's 101 y values (0 at the top, within 0..30) for x = 0..100. */
const std::array<float, 101>& glyphSamples (EffectGlyph glyph);
} // namespace mirelo
