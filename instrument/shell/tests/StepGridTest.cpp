/*
 * Checks the 16 by 16 table of step levels and its text form, in which one character stands for
 * one step and rows follow each other without separators. Parsing replaces the whole table or,
 * when the text is refused, leaves it alone, so many tests start from a grid with no rests in it
 * and compare against a second one built the same way. Writing text is lossy, as levels are
 * grouped in eights, and the round-trip tests therefore use levels that a character can express.
 */
#include "instrument/shell/StepGrid.h"

#include <gtest/gtest.h>

namespace corvane::shell
{
namespace
{
/** A grid with a level in every cell, so a refused text that changed anything shows. */
StepGrid filledGrid()
{
    // Levels count from 1 to 127 in reading order and then wrap: row 7, step 15 has index 127,
    // which gives 1 again. None is 0, and each call builds the same grid, so a fresh one serves as
    // the untouched reference.
    StepGrid grid;
    for (int row = 0; row < StepGrid::size; ++row)
        for (int step = 0; step < StepGrid::size; ++step)
            grid.setCell (row, step, 1 + (row * 16 + step) % 127);
    return grid;
}

juce::String repeated (const char* row, int rows)
{
    return juce::String::repeatedString (row, rows);
}

TEST (StepGrid, TheDefaultBassPatternHoldsFiveStepsAt104)
{
    // Starting from a filled grid proves that the dots and the rows without text are really
    // written as rests, not merely left at zero.
    auto grid = filledGrid();
    ASSERT_TRUE (grid.parse ("d..d..d....d..d.", 1));
    for (int step = 0; step < 16; ++step)
    {
        const bool on = step == 0 || step == 3 || step == 6 || step == 11 || step == 14;
        EXPECT_EQ (grid.cell (0, step), on ? 104 : 0) << step;
    }
    // Rows beyond the text become rests.
    for (int row = 1; row < 16; ++row)
        for (int step = 0; step < 16; ++step)
            ASSERT_EQ (grid.cell (row, step), 0) << row << ", " << step;
    EXPECT_EQ (grid.toText (1), "d..d..d....d..d.");
}

TEST (StepGrid, EveryCharacterReadsAsItsLevel)
{
    const juce::String alphabet (".123456789abcdef");
    // Each character is worth eight times its hexadecimal digit, except that f gives the full 127
    // where 15 * 8 would be 120.
    const int levels[] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 127 };
    StepGrid grid;
    ASSERT_TRUE (grid.parse (alphabet, 1));
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ (grid.cell (0, step), levels[step]) << alphabet[step];
    EXPECT_EQ (grid.toText (1), alphabet);
}

TEST (StepGrid, LevelsAreWrittenAsTheCharacterOfTheirGroupOfEight)
{
    const struct
    {
        int level;
        char character;
        int readBack;
    } cases[] = { { 0, '.', 0 },     { 1, '1', 8 },     { 8, '1', 8 },     { 9, '2', 16 },
                  { 100, 'd', 104 }, { 104, 'd', 104 }, { 113, 'f', 127 }, { 120, 'f', 127 },
                  { 127, 'f', 127 }, { -5, '.', 0 },    { 200, 'f', 127 } };
    // Levels are rounded up to the next multiple of eight: 9 becomes 2 and reads back as 16, 100
    // becomes d and reads back as 104. Any level above zero keeps at least the character 1, so a
    // quiet step never turns into a rest.
    for (const auto& c : cases)
    {
        StepGrid grid;
        grid.setCell (0, 5, c.level);
        const auto text = grid.toText (1);
        EXPECT_EQ (text[5], (juce::juce_wchar) c.character) << c.level;
        StepGrid back;
        ASSERT_TRUE (back.parse (text, 1)) << text;
        EXPECT_EQ (back.cell (0, 5), c.readBack) << c.level;
    }
}

TEST (StepGrid, AFullTableRoundTripsThroughItsText)
{
    // The levels come from levelOf, so each is one the text can express exactly; others would come
    // back rounded and the grids would differ.
    StepGrid grid;
    for (int row = 0; row < 16; ++row)
        for (int step = 0; step < 16; ++step)
            grid.setCell (row, step,
                          (row * 37 + step * 11) % 17 == 0
                              ? 0
                              : StepGrid::levelOf (".123456789abcdef"[(row + step) % 16]));
    const auto text = grid.toText (16);
    EXPECT_EQ (text.length(), 256);
    StepGrid back = filledGrid();
    ASSERT_TRUE (back.parse (text, 16));
    EXPECT_TRUE (back == grid);

    // Eight rows of a drum pattern: the other eight become rests.
    ASSERT_TRUE (back.parse (grid.toText (8), 8));
    for (int row = 0; row < 16; ++row)
        for (int step = 0; step < 16; ++step)
            ASSERT_EQ (back.cell (row, step), row < 8 ? grid.cell (row, step) : 0) << row << ", " << step;
    // Row counts above 16 are cut to the table's size, and zero or negative ones give an empty
    // text.
    EXPECT_EQ (grid.toText (40), text);
    EXPECT_EQ (grid.toText (0), juce::String());
    EXPECT_EQ (grid.toText (-3), juce::String());
}

TEST (StepGrid, MalformedTextsAreRefusedAndKeepTheTable)
{
    // A text needs exactly 16 characters per row and a row count from 1 to 16. The empty text with
    // 0 rows and the 17 full rows match in length, so the count must be refused by itself. The
    // accented letter is two bytes but one character, which keeps that text at 16 characters and
    // leaves the letter as the reason.
    const struct
    {
        const char* name;
        juce::String text;
        int rows;
    } cases[] = {
        { "17 characters", "d..d..d....d..d..", 1 },
        { "15 characters", "d..d..d....d..d", 1 },
        { "empty", "", 1 },
        { "a hyphen", "d..d..d-...d..d.", 1 },
        { "an upper-case letter", "d..D..d....d..d.", 1 },
        { "a g", "g...............", 1 },
        { "a zero", "0...............", 1 },
        { "a space", "d..d..d ...d..d.", 1 },
        { "a character outside ASCII", juce::String::fromUTF8 ("d..d..d\xc3\xa9...d..d."), 1 },
        { "rows 0", "", 0 },
        { "rows 0 with a row's text", "d..d..d....d..d.", 0 },
        { "rows 17", repeated ("d..d..d....d..d.", 17), 17 },
        { "rows -1", "d..d..d....d..d.", -1 },
        { "one row short of the rows", repeated ("d..d..d....d..d.", 7), 8 },
    };
    for (const auto& c : cases)
    {
        auto grid = filledGrid();
        EXPECT_FALSE (grid.parse (c.text, c.rows)) << c.name;
        // A parse that stored steps before meeting the bad character would fail here.
        EXPECT_TRUE (grid == filledGrid()) << c.name;
    }
}

TEST (StepGrid, CellsOutsideTheTableReadAsRestsAndTakeNoWrites)
{
    auto grid = filledGrid();
    // Row and step have to be checked separately: with a plain row * 16 + step, the pair 0, 16
    // would reach row 1, step 0, and 3, -1 would reach row 2, step 15.
    for (const auto& [row, step] : { std::pair { 16, 0 }, { 0, 16 }, { -1, 3 }, { 3, -1 }, { 100, 100 } })
    {
        EXPECT_EQ (grid.cell (row, step), 0) << row << ", " << step;
        grid.setCell (row, step, 50);
        EXPECT_TRUE (grid == filledGrid()) << row << ", " << step;
    }
    // Inside the table a level out of range is clamped to 0..127 rather than refused.
    grid.setCell (15, 15, 200);
    EXPECT_EQ (grid.cell (15, 15), 127);
    grid.setCell (15, 15, -9);
    EXPECT_EQ (grid.cell (15, 15), 0);
}

TEST (StepGrid, ClearRestsAllCells)
{
    auto grid = filledGrid();
    grid.clear();
    EXPECT_TRUE (grid == StepGrid());
    EXPECT_EQ (grid.toText (16), juce::String::repeatedString (".", 256));
}
} // namespace
} // namespace corvane::shell
