/*
 * Turns a scale choice into semitone degrees and names the triad on one of them. chordLabel stacks
 * every other degree of the scale and picks numeral and suffix from the resulting intervals.
 */
#include "effects/harmony/HarmonyScales.h"

#include "dsp/pitch/ScaleQuantizer.h"

#include <algorithm>

namespace corvane::harmony
{
namespace
{
// Rounds down where C++ division truncates towards zero: -1 / 7 gives -1, and floorMod then gives
// 6.
int floorDiv (int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int floorMod (int a, int b)
{
    return a - b * floorDiv (a, b);
}
} // namespace

int quantizerScale (int scale)
{
    static constexpr int table[] = { 1, 2, 3, 5, 8, 7, 6 };
    return table[std::clamp (scale, 0, 6)];
}

Degrees scaleDegrees (int scale)
{
    const auto mask = dsp::scaleMask (quantizerScale (scale));
    Degrees degrees;
    // Bit d set means semitone d belongs to the scale, so the degrees come out ascending.
    for (int d = 0; d < 12; ++d)
        if ((mask >> d) & 1)
            degrees.values[(size_t) degrees.count++] = d;
    return degrees;
}

ChordLabel chordLabel (int key, int scale, int degree)
{
    static constexpr const char* lower[] = { "i", "ii", "iii", "iv", "v", "vi", "vii" };
    static constexpr const char* upper[] = { "I", "II", "III", "IV", "V", "VI", "VII" };
    const auto deg = scaleDegrees (scale);
    const int n = deg.count;
    // Degrees past the end continue an octave up: with seven degrees, tone (8) is degree 1 plus
    // 12.
    auto tone = [&] (int i) { return deg.values[(size_t) floorMod (i, n)] + 12 * floorDiv (i, n); };
    const int root = tone (degree);
    const int third = tone (degree + 2) - root;
    const int fifth = tone (degree + 4) - root;
    const int numeral = std::clamp (degree, 0, 6);

    ChordLabel label;
    label.numeral = third == 3 ? lower[numeral] : upper[numeral];
    label.name = std::string (dsp::pitchClassName (floorMod (key + root, 12)));
    // For degrees 0 2 4 5 7 9 11, degree 6 has root 11, third 14 - 11 = 3 and fifth 17 - 11 = 6:
    // diminished.
    if (third == 3 && fifth == 6)
    {
        label.numeral += "\xc2\xb0";
        label.name += "dim";
    }
    else if (third == 3)
        label.name += "m";
    else if (fifth == 8)
    {
        label.numeral += "+";
        label.name += "aug";
    }
    return label;
}
} // namespace corvane::harmony
