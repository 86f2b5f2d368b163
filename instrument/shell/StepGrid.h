#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace corvane::shell
{
/** A step pattern's levels: 16 rows of 16 steps, each 0 (rest) or 1..127, and its text form, one
    character a step: "." a rest, then "123456789abcdef" for the levels 8, 16 .. 72, 80 .. 112 and
    127. A level between those is written as the character of its group of eight, so 100 becomes
    "d" and reads back as 104. The instruments keep patterns in their state as this text. The
    editing control is StepGridControl. Any thread that owns it. */
class StepGrid
{
public:
    static constexpr int size = 16;
    static constexpr int maximumLevel = 127;
    /** The characters of the levels above 0, in order; "." is a rest. */
    static constexpr const char* levelCharacters = "123456789abcdef";

    /** The level of a row and step, or 0 when either lies outside 0..15. */
    int cell (int row, int step) const;

    /** Stores the level clamped to 0..127; a row or step outside 0..15 is ignored. */
    void setCell (int row, int step, int level);

    /** Every cell a rest. */
    void clear() { cells.fill (0); }

    /** Reads the first `rows` rows (1..16) from exactly 16 × rows characters of the text form; the
        rows after them become rests. Any other text or row count gives false and changes
        nothing. */
    bool parse (const juce::String& text, int rows);

    /** The first min(rows, 16) rows as text; empty for no rows. */
    juce::String toText (int rows) const;

    /** The level a character stands for, or -1 for a character outside the text form. */
    static int levelOf (juce::juce_wchar character);

    /** The character a level is written as. */
    static char characterOf (int level);

    bool operator== (const StepGrid& other) const { return cells == other.cells; }
    bool operator!= (const StepGrid& other) const { return cells != other.cells; }

private:
    std::array<std::int32_t, size * size> cells {}; ///< row after row
};
} // namespace corvane::shell
