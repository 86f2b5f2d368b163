/*
 * Checks how a ScaleQuantizer turns a pitch into a note of a scale, with notes as MIDI numbers
 * where 69 is the reference pitch and fractions are parts of a semitone. nearestNote is told the
 * previous note by its caller, quantize remembers it between calls and snap goes without one.
 * Settings come in through prepare, which forgets the remembered note, or configure, which keeps
 * it; when either refuses, settings and note must stay as they were.
 */
#include "dsp/pitch/ScaleQuantizer.h"

#include "dsp/pitch/tests/Refusal.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::dsp
{
namespace
{
// Scale 1 is Major; the key stays at its default, which the expected notes take to be C.
ScaleQuantizer::Config cMajor (double hysteresisCents)
{
    ScaleQuantizer::Config config;
    config.scale = 1;
    config.hysteresisCents = hysteresisCents;
    return config;
}

TEST (ScaleQuantizer, NearestNoteFollowsTheScaleAndTheHysteresis)
{
    struct Case
    {
        const char* name;
        double hysteresisCents;
        double midiNote;
        int previous;
        int expected;
    };
    // A previous note of -1 means none. In cents, 61.2 is 120 from C and 80 from D: D wins on its
    // own, but with 50 cents of hysteresis a previous C holds. At 61.9 C is 190 away and D 10, too
    // clear a lead to hold against.
    const Case cases[] = {
        { "61.5 is nearer D", 0.0, 61.5, -1, 62 },
        { "C and D tie at 61, the lower wins", 0.0, 61.0, -1, 60 },
        { "the previous note keeps 61.2", 50.0, 61.2, 60, 60 },
        { "without a previous note 61.2 goes to D", 50.0, 61.2, -1, 62 },
        { "a clear move leaves the previous note", 50.0, 61.9, 60, 62 },
        { "B below the next C", 0.0, 70.6, -1, 71 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScaleQuantizer quantizer;
        quantizer.prepare (cMajor (c.hysteresisCents));
        EXPECT_EQ (quantizer.nearestNote (c.midiNote, c.previous), c.expected);
    }
}

TEST (ScaleQuantizer, KeysAreStoredWithinOneOctave)
{
    // Negative keys need care: in C++ -25 % 12 is -1, and adding 12 gives the 11 expected here.
    for (const auto& [key, stored] : { std::pair { -1, 11 }, { 11, 11 }, { 14, 2 }, { -25, 11 }, { 0, 0 } })
    {
        SCOPED_TRACE (key);
        ScaleQuantizer quantizer;
        auto config = cMajor (0.0);
        config.key = key;
        quantizer.prepare (config);
        EXPECT_EQ (quantizer.config().key, stored);
    }
    ScaleQuantizer quantizer;
    // A negative hysteresis is not refused but stored as zero.
    auto config = cMajor (-30.0);
    quantizer.prepare (config);
    EXPECT_EQ (quantizer.config().hysteresisCents, 0.0);
}

TEST (ScaleQuantizer, QuantizeRemembersTheNoteAndIgnoresNonPositiveFrequencies)
{
    ScaleQuantizer quantizer;
    quantizer.prepare (cMajor (50.0));
    EXPECT_NEAR (quantizer.quantize (quantizer.noteToHz (60.3)), 261.6255653, 1e-6);
    EXPECT_EQ (quantizer.previousNote(), 60);
    // A frequency of zero or below comes back as it is and leaves the remembered note alone, so
    // the hysteresis survives a gap without pitch.
    for (const double hz : { 0.0, -5.0 })
    {
        EXPECT_EQ (quantizer.quantize (hz), hz);
        EXPECT_EQ (quantizer.previousNote(), 60);
    }
    // 61.2 stays on the remembered C, which snap, having no memory, does not.
    const double hz = quantizer.noteToHz (61.2);
    EXPECT_NEAR (quantizer.snap (hz), quantizer.noteToHz (62), 1e-9);
    EXPECT_EQ (quantizer.previousNote(), 60);
    EXPECT_NEAR (quantizer.quantize (hz), quantizer.noteToHz (60), 1e-9);

    quantizer.configure (cMajor (50.0));
    EXPECT_EQ (quantizer.previousNote(), 60);
    quantizer.reset();
    EXPECT_EQ (quantizer.previousNote(), -1);
    // Stores a note again; without it prepare would have nothing to clear and the last check would
    // prove nothing.
    quantizer.quantize (hz);
    quantizer.prepare (cMajor (50.0));
    EXPECT_EQ (quantizer.previousNote(), -1);
}

TEST (ScaleQuantizer, FixedNoteModeAlwaysGivesTheNote)
{
    ScaleQuantizer quantizer;
    ScaleQuantizer::Config config;
    config.mode = 1;
    config.note = 57;
    config.referenceHz = 432.0;
    quantizer.prepare (config);
    for (const double hz : { 1.0, 220.0, 9000.0 })
    {
        EXPECT_DOUBLE_EQ (quantizer.quantize (hz), quantizer.noteToHz (57));
        EXPECT_EQ (quantizer.previousNote(), 57);
    }
    // Note 57 is an octave below 69, so a reference of 432 Hz puts it at 432 / 2 = 216.
    EXPECT_DOUBLE_EQ (quantizer.noteToHz (57), 216.0);
    EXPECT_DOUBLE_EQ (quantizer.hzToNote (432.0), 69.0);
}

TEST (ScaleQuantizer, TheTablesHoldEveryScaleAndPitchClass)
{
    struct Row
    {
        int index;
        const char* name;
        std::uint16_t mask;
    };
    // Bit n stands for the degree n semitones above the key: 0x0AB5 has bits 0, 2, 4, 5, 7, 9 and
    // 11, the major scale. Custom has all twelve in this table, as a caller's own mask comes from
    // the configuration. Indices outside the table, 99 and -1, fall back to Chromatic.
    const Row rows[] = {
        { 0, "Chromatic", 0x0FFF },
        { 1, "Major", 0x0AB5 },
        { 2, "Natural Minor", 0x05AD },
        { 3, "Harmonic Minor", 0x09AD },
        { 4, "Melodic Minor", 0x0AAD },
        { 5, "Dorian", 0x06AD },
        { 6, "Phrygian", 0x05AB },
        { 7, "Lydian", 0x0AD5 },
        { 8, "Mixolydian", 0x06B5 },
        { 9, "Locrian", 0x056B },
        { 10, "Major Pentatonic", 0x0295 },
        { 11, "Minor Pentatonic", 0x04A9 },
        { 12, "Blues", 0x04E9 },
        { 13, "Whole Tone", 0x0555 },
        { 14, "Custom", 0x0FFF },
        { 99, "Chromatic", 0x0FFF },
        { -1, "Chromatic", 0x0FFF },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.index);
        EXPECT_EQ (scaleName (row.index), row.name);
        EXPECT_EQ (scaleMask (row.index), row.mask);
    }
    const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Adding 12 makes a negative remainder usable as an index: n = -1 becomes 11, B.
    for (int n = -12; n < 24; ++n)
        EXPECT_EQ (pitchClassName (n), names[((n % 12) + 12) % 12]) << n;
}

TEST (ScaleQuantizer, ACustomMaskAppliesRelativeToTheKey)
{
    ScaleQuantizer quantizer;
    ScaleQuantizer::Config config;
    config.scale = ScaleQuantizer::customScale;
    config.key = 2;
    config.customMask = 0x0081; // the key and its fifth: D and A
    config.hysteresisCents = 0.0;
    quantizer.prepare (config);
    // Bits 0 and 7 moved up by the key of 2 give pitch classes 2 and 9. From 64, D at 62 is 2 away
    // and A at 69 is 5. From 72 the nearest is D in the next octave, 74, 2 away against 3 for A.
    EXPECT_EQ (quantizer.nearestNote (64.0, -1), 62);
    EXPECT_EQ (quantizer.nearestNote (67.0, -1), 69);
    EXPECT_EQ (quantizer.nearestNote (72.0, -1), 74);
}

TEST (ScaleQuantizer, RefusalsKeepTheStoredConfiguration)
{
    struct Case
    {
        const char* name;
        ScaleQuantizer::Config config;
        const char* text;
    };
    auto withReference = [] (double hz)
    {
        ScaleQuantizer::Config config;
        config.referenceHz = hz;
        return config;
    };
    auto withCustomMask = [] (std::uint16_t mask)
    {
        ScaleQuantizer::Config config;
        config.scale = ScaleQuantizer::customScale;
        config.customMask = mask;
        return config;
    };
    const Case cases[] = {
        { "reference 0", withReference (0.0), "ScaleQuantizer: the reference pitch must be positive" },
        { "negative reference", withReference (-440.0),
          "ScaleQuantizer: the reference pitch must be positive" },
        { "empty mask", withCustomMask (0), "ScaleQuantizer: a scale needs at least one degree" },
        // Bits above the octave match no degree, so such a mask is as empty as 0.
        { "only bits 12 to 15", withCustomMask (0xF000),
          "ScaleQuantizer: a scale needs at least one degree" },
        { "only bit 12", withCustomMask (0x1000), "ScaleQuantizer: a scale needs at least one degree" },
    };
    ScaleQuantizer quantizer;
    auto kept = cMajor (40.0);
    kept.key = 7;
    quantizer.prepare (kept);
    // 392 Hz is close to G, note 67, so there is a remembered note to lose. An accepted prepare
    // would clear it; the refused ones below must not.
    quantizer.quantize (392.0);
    for (const auto& c : cases)
        for (const bool prepare : { true, false })
        {
            SCOPED_TRACE (std::string (c.name) + (prepare ? " in prepare" : " in configure"));
            EXPECT_EQ (pitch_test::refusal (
                           [&] { prepare ? quantizer.prepare (c.config) : quantizer.configure (c.config); }),
                       c.text);
            EXPECT_EQ (quantizer.config().scale, 1);
            EXPECT_EQ (quantizer.config().key, 7);
            EXPECT_EQ (quantizer.config().hysteresisCents, 40.0);
            EXPECT_EQ (quantizer.config().referenceHz, 440.0);
            EXPECT_EQ (quantizer.previousNote(), 67);
        }
    // A mask with a degree inside the octave passes, whatever its upper bits.
    EXPECT_NO_THROW (quantizer.configure (withCustomMask (0xF001)));
    // Only degree 0 is left, so the choices around 61.4 are the Cs at 60 and 72.
    EXPECT_EQ (quantizer.nearestNote (61.4, -1), 60);
}

TEST (ScaleQuantizer, QuantizeAllocatesNothing)
{
    ScaleQuantizer quantizer;
    quantizer.prepare (cMajor (25.0));
    testing::CountingScope scope;
    double sum = 0.0;
    // A factor of 1.01 is about 17 cents, so the sweep lands on notes and between them. Summing
    // the results keeps the calls from being dropped as unused.
    for (double hz = 80.0; hz < 1000.0; hz *= 1.01)
        sum += quantizer.quantize (hz);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
    EXPECT_GT (sum, 0.0);
}
} // namespace
} // namespace corvane::dsp
