/*
 * Turns parameter values into the short texts under the knobs, and holds the built-in step
 * patterns. A preset takes one path: the table row is picked by a clamped index, flattened to the
 * processor's text form by patternPresetText, and handed over by loadPatternPreset.
 */
#include "instruments/perk/editor/FaceFormats.h"

#include "instruments/perk/PerkProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvane::perk
{
namespace
{
juce::String whole (double value)
{
    return juce::String ((int) std::lround (value));
}
} // namespace

juce::String knobValueText (Parameter parameter, double value)
{
    switch (parameter)
    {
        case reverb:
            return value <= 0.0 ? juce::String ("Off") : whole (value);
        case attack:
            return value <= 0.0 ? juce::String ("0 ms") : whole (value) + " ms";
        case decay:
            return whole (value) + " ms";
        case sustain:
        case resonance:
            return juce::String (value, 2);
        case release:
            // The limit is the point where rounding would reach 2000: 1999.4 reads "1999 ms" and
            // 1999.5 reads "Off". The cutoff below does the same at 20000.
            return value >= 1999.5 ? juce::String ("Off") : whole (value) + " ms";
        case cutoff:
            if (value >= 19999.5)
                return "Off";
            // 1500 reads "1.5 kHz", while 440 falls through to "440 Hz".
            if (value >= 1000.0)
                return juce::String (value / 1000.0, 1) + " kHz";
            return whole (value) + " Hz";
        default:
            return whole (value);
    }
}

const std::array<PatternPreset, 5>& patternPresets()
{
    static const std::array<PatternPreset, 5> presets { {
        { "Afro Groove 1",
          { "x..x..x...x.x...", "....x.......x...", "..x...x...x...x.", "x.....x..x......" } },
        { "Afro Groove 2",
          { "x.x...x.x.x...x.", "....x..x....x...", "..x.x...x.x.x...", "x...x...x...x..x" } },
        { "Shuffle", { "x.xx.xx.xx.xx.x.", "..x...x...x...x.", "....x.......x...", "x.......x......." } },
        { "Straight", { "x...x...x...x...", "....x.......x...", "x.x.x.x.x.x.x.x.", "x..............." } },
        { "Empty", { "................", "................", "................", "................" } },
    } };
    return presets;
}

juce::String patternPresetText (int index)
{
    // The clamp keeps the table access in range: -1 gives the first preset, 9 the last.
    const auto& preset =
        patternPresets()[(std::size_t) std::clamp (index, 0, (int) patternPresets().size() - 1)];
    juce::String text;
    // The rows are joined without a separator, so four rows of 16 steps give 64 characters, and a
    // step's place is row * 16 + column.
    for (const auto* row : preset.rows)
        for (const auto* c = row; *c != 0; ++c)
            text << (*c == 'x' ? "d" : ".");
    return text;
}

void loadPatternPreset (Processor& processor, int index)
{
    processor.setPatternText (patternPresetText (index));
}
} // namespace corvane::perk
