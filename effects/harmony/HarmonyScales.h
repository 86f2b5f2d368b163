#pragma once

#include <array>
#include <string>

namespace corvane::harmony
{
/** The degrees of a Harmony scale, semitones above the key, ascending. */
struct Degrees
{
    std::array<int, 12> values {};
    int count = 0;
};

/** Harmony scale index 0 .. 6 ("Major" .. "Phrygian"), clamped into range. */
Degrees scaleDegrees (int scale);

/** The pitch quantiser's scale index for a Harmony scale index, clamped into range. */
int quantizerScale (int scale);

struct ChordLabel
{
    std::string numeral, name;
};

/** The triad built on scale degree `degree` of a key and Harmony scale: "vii°" over "Bdim". */
ChordLabel chordLabel (int key, int scale, int degree);
} // namespace corvane::harmony
