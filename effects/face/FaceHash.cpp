/*
 * Folds what a face shows into one 64-bit key, step by step through add, so the order of the calls
 * counts.
 */
#include "effects/face/FaceHash.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstring>

namespace corvane::drawing
{
void FaceHash::addRounded (double v) noexcept
{
    add ((std::uint64_t) (std::isfinite (v) ? (std::int64_t) std::round (v) : 32767));
}

void FaceHash::addBits (float v) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &v, sizeof bits);
    add (bits);
}

// Hashing each text by itself marks where it ends: "ab" then "c" differs from "a" then "bc".
void FaceHash::addText (const juce::String& text) noexcept
{
    FaceHash own;
    for (auto* c = text.toRawUTF8(); *c != 0; ++c)
        own.add ((std::uint8_t) *c);
    add (own.value());
}

double meterDecibels (double level) noexcept
{
    // A level of 0.5 gives about -6.02; NaN fails the comparison and gives -120.
    return level > 0.0 ? std::max (-120.0, 20.0 * std::log10 (level)) : -120.0;
}

void FaceHash::addFaceState (const juce::String& conditions, const juce::AudioProcessor& processor,
                             const juce::String& presetName)
{
    addText (conditions);
    for (const auto* parameter : processor.getParameters())
        addBits (parameter->getValue());
    addText (presetName);
}
} // namespace corvane::drawing
