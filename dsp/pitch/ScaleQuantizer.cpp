/*
 * Maps a frequency to an allowed note by turning it into a fractional MIDI note, testing the
 * semitones around it against a twelve-bit mask and turning the winner back into a frequency.
 * configure checks and stores the settings that later calls read. quantize carries its chosen note
 * into the next call as hysteresis, while snap decides each frequency on its own.
 */
#include "dsp/pitch/ScaleQuantizer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace corvane::dsp
{
namespace
{
constexpr std::uint16_t allDegrees = 0x0FFF;

// Degrees 0, 4 and 7 give 1 + 16 + 128 = 0x91.
constexpr std::uint16_t degrees (std::initializer_list<int> semitones)
{
    std::uint16_t mask = 0;
    for (const int d : semitones)
        mask = (std::uint16_t) (mask | (1u << d));
    return mask;
}

struct ScaleRow
{
    std::string_view name;
    std::uint16_t mask;
};

// A row's position is its public index: scaleMask and customScale rely on this order, with Custom
// at 14.
constexpr std::array<ScaleRow, 15> scales { {
    { "Chromatic", allDegrees },
    { "Major", degrees ({ 0, 2, 4, 5, 7, 9, 11 }) },
    { "Natural Minor", degrees ({ 0, 2, 3, 5, 7, 8, 10 }) },
    { "Harmonic Minor", degrees ({ 0, 2, 3, 5, 7, 8, 11 }) },
    { "Melodic Minor", degrees ({ 0, 2, 3, 5, 7, 9, 11 }) },
    { "Dorian", degrees ({ 0, 2, 3, 5, 7, 9, 10 }) },
    { "Phrygian", degrees ({ 0, 1, 3, 5, 7, 8, 10 }) },
    { "Lydian", degrees ({ 0, 2, 4, 6, 7, 9, 11 }) },
    { "Mixolydian", degrees ({ 0, 2, 4, 5, 7, 9, 10 }) },
    { "Locrian", degrees ({ 0, 1, 3, 5, 6, 8, 10 }) },
    { "Major Pentatonic", degrees ({ 0, 2, 4, 7, 9 }) },
    { "Minor Pentatonic", degrees ({ 0, 3, 5, 7, 10 }) },
    { "Blues", degrees ({ 0, 3, 5, 6, 7, 10 }) },
    { "Whole Tone", degrees ({ 0, 2, 4, 6, 8, 10 }) },
    // The custom degrees are the quantiser's, so the table offers all twelve.
    { "Custom", allDegrees },
} };

constexpr std::array<std::string_view, 12> pitchClasses { "C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B" };

// The % operator keeps the dividend's sign, so -14 gives -2 first and then 10. The wide argument
// lets a key be subtracted from a note near the limits of int.
int reduced (long long value)
{
    return (int) (((value % 12) + 12) % 12);
}

/** The degrees a configuration allows; only the twelve semitones of an octave count. */
std::uint16_t effectiveMask (const ScaleQuantizer::Config& config)
{
    const auto mask =
        config.scale == ScaleQuantizer::customScale ? config.customMask : scaleMask (config.scale);
    return (std::uint16_t) (mask & allDegrees);
}
} // namespace

std::uint16_t scaleMask (int index)
{
    return index >= 1 && index <= 13 ? scales[(std::size_t) index].mask : allDegrees;
}

std::string_view scaleName (int index)
{
    return index >= 0 && index < (int) scales.size() ? scales[(std::size_t) index].name : scales[0].name;
}

std::string_view pitchClassName (int pitchClass)
{
    return pitchClasses[(std::size_t) reduced (pitchClass)];
}

void ScaleQuantizer::prepare (const Config& config)
{
    // Runs first, so that a refusal throws before the note memory is cleared.
    configure (config);
    previous = -1;
}

void ScaleQuantizer::configure (const Config& config)
{
    // Negated so that NaN is refused as well.
    if (!(config.referenceHz > 0.0))
        throw std::invalid_argument ("ScaleQuantizer: the reference pitch must be positive");
    // Bits above the octave would pass a check of the whole mask and then match no degree.
    if (effectiveMask (config) == 0)
        throw std::invalid_argument ("ScaleQuantizer: a scale needs at least one degree");
    stored = config;
    stored.key = reduced (config.key);
    // NaN and negative values both become 0, which turns the hysteresis off.
    stored.hysteresisCents = config.hysteresisCents > 0.0 ? config.hysteresisCents : 0.0;
}

int ScaleQuantizer::nearestNote (double midiNote, int previousNote) const
{
    // Far enough inside int that the search of six semitones either side cannot overflow.
    const double rounded = std::round (midiNote);
    if (!(rounded >= (double) INT_MIN + 6.0 && rounded <= (double) INT_MAX - 6.0))
        return 0;
    const int r = (int) rounded;

    const auto mask = effectiveMask (stored);
    const double bonus = stored.hysteresisCents / 100.0;
    int best = r;
    double bestDistance = std::numeric_limits<double>::infinity();
    // These thirteen neighbours cover every pitch class, so a mask with at least one degree always
    // yields a match.
    for (int h = -6; h <= 6; ++h)
    {
        const int n = r + h;
        if ((mask & (1u << reduced ((long long) n - stored.key))) == 0)
            continue;
        double distance = std::abs (midiNote - (double) n);
        // The other notes pay the bonus. At 25 cents with 60 held, a pitch of 60.6 costs 0.6
        // against 0.4 + 0.25 for 61 and stays; 60.7 costs 0.7 against 0.55 and moves.
        if (previousNote >= 0 && n != previousNote)
            distance += bonus;
        // Strict, so the lower of two equally near notes wins: 60.5 in the chromatic scale with no
        // previous note gives 60.
        if (distance < bestDistance)
        {
            best = n;
            bestDistance = distance;
        }
    }
    return best;
}

int ScaleQuantizer::chooseNote (double hz, int previousNote) const
{
    // Fixed-note mode ignores the frequency, the scale and the hysteresis.
    return stored.mode == 1 ? stored.note : nearestNote (hzToNote (hz), previousNote);
}

double ScaleQuantizer::quantize (double hz)
{
    // Returned before the memory is touched, so after an unvoiced gap the last note still has its
    // advantage.
    if (hz <= 0.0)
        return hz;
    previous = chooseNote (hz, previous);
    return noteToHz (previous);
}

double ScaleQuantizer::snap (double hz) const
{
    return hz <= 0.0 ? hz : noteToHz (chooseNote (hz, -1));
}

double ScaleQuantizer::hzToNote (double hz) const
{
    // With a reference of 440, 220 Hz gives 12 * -1 + 69 = 57.
    return 12.0 * std::log2 (hz / stored.referenceHz) + 69.0;
}

double ScaleQuantizer::noteToHz (double note) const
{
    return stored.referenceHz * std::exp2 ((note - 69.0) / 12.0);
}
} // namespace corvane::dsp
