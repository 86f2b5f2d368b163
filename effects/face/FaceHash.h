#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace juce
{
class AudioProcessor;
}

namespace corvane::drawing
{
/** The repaint key of a face: an FNV-1a style hash, h = (h xor v) × 1099511628211, over what the
    face shows. Equal keys paint equal faces, so a timer repaints only when its key moved. */
class FaceHash
{
public:
    static constexpr std::uint64_t start = 0x14650fb0739d0383ull;

    FaceHash() = default;
    /** A hash from another starting value, such as the FNV-1a offset basis. */
    explicit FaceHash (std::uint64_t seed) noexcept
        : h (seed)
    {
    }

    void add (std::uint64_t v) noexcept { h = (h ^ v) * 0x100000001b3ull; }
    /** The value rounded half away from zero; a non-finite value counts as 32767. */
    void addRounded (double v) noexcept;
    /** A normalised parameter value by its bits. */
    void addBits (float v) noexcept;
    /** The text's own hash, over its UTF-8 bytes. */
    void addText (const juce::String& text) noexcept;
    /** What a scene face's whole repaint follows: the description of its conditions' values, every
        parameter's normalised value in the processor's order, then the preset name. */
    void addFaceState (const juce::String& conditions, const juce::AudioProcessor& processor,
                       const juce::String& presetName);

    std::uint64_t value() const noexcept { return h; }

private:
    std::uint64_t h = start;
};

/** 20 log10 of a level, floored at -120 (-120 for 0 and below). */
double meterDecibels (double level) noexcept;
} // namespace corvane::drawing
