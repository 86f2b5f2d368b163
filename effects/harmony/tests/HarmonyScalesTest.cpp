/*
 * Pins down the chord labels and degree tables that the harmony code derives from a key and a
 * scale number. Both tests compare calls to chordLabel and scaleDegrees with values written out by
 * hand.
 */
#include "effects/harmony/HarmonyScales.h"

#include <gtest/gtest.h>

namespace corvane::harmony
{
namespace
{
TEST (HarmonyScales, ChordLabelsNameEachDegreesTriad)
{
    struct Case
    {
        int key, scale, degree;
        const char *numeral, *name;
    };
    // Roots are spelled with sharps, even where a flat is usual: the third degree of row { 0, 2, 2
    // } reads D#aug. In the last row key 7 is G and scale 6 starts 0, 1, so degree 1 lands on G#.
    const Case cases[] = {
        { 0, 0, 0, "I", "C" },
        { 0, 0, 1, "ii", "Dm" },
        { 0, 0, 2, "iii", "Em" },
        { 0, 0, 3, "IV", "F" },
        { 0, 0, 4, "V", "G" },
        { 0, 0, 5, "vi", "Am" },
        { 0, 0, 6, "vii\xc2\xb0", "Bdim" },
        { 0, 2, 2, "III+", "D#aug" },
        { 9, 1, 0, "i", "Am" },
        { 2, 3, 3, "IV", "G" },
        { 7, 6, 1, "II", "G#" },
    };
    for (const auto& c : cases)
    {
        const auto label = chordLabel (c.key, c.scale, c.degree);
        EXPECT_EQ (label.numeral, c.numeral) << c.key << " " << c.scale << " " << c.degree;
        EXPECT_EQ (label.name, c.name) << c.key << " " << c.scale << " " << c.degree;
    }
}

TEST (HarmonyScales, DegreesComeFromTheQuantizersScales)
{
    // Seven degrees fill the front of twelve slots and the rest are zero; comparing whole arrays
    // requires the unused slots to be zero too.
    const std::array<int, 12> lydian { 0, 2, 4, 6, 7, 9, 11 };
    const std::array<int, 12> phrygian { 0, 1, 3, 5, 7, 8, 10 };
    EXPECT_EQ (scaleDegrees (5).values, lydian);
    EXPECT_EQ (scaleDegrees (6).values, phrygian);
    // A scale number past the end gives the last scale, and a negative one the first.
    EXPECT_EQ (scaleDegrees (60).values, phrygian);
    EXPECT_EQ (scaleDegrees (-1).values, scaleDegrees (0).values);
    EXPECT_EQ (scaleDegrees (3).count, 7);
}
} // namespace
} // namespace corvane::harmony
