/*
 * Checks a FretboardStrip from outside, through its geometry, the notes it plays and the pixels it
 * paints. Most tests share PlayedBoard, which writes the strip's note callbacks into one list, so
 * that a test can compare both the notes and their order. Mouse positions are given in the strip's
 * own pixels and follow from the cell size of 38 × 52 and the fret area's corner at (40, 10).
 */
#include "instrument/shell/FretboardStrip.h"

#include "instrument/shell/ShellDrawing.h"
#include "instrument/shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvane::shell
{
namespace
{
namespace palette = mirelo::palette;
using testing::pixelIs;
using Played = std::vector<std::string>;
using Positions = std::vector<FretboardStrip::Position>;

/** Two strings, 40 and 45, 12 frets, 560 × 140: the fret area is (40, 10, 506, 104), cells
    38 × 52, the top row the string of 45. */
struct PlayedBoard
{
    PlayedBoard()
        : board (std::make_unique<FretboardStrip> (false, std::vector<int> { 40, 45 }, 12))
    {
        // Each string has 13 cells, the open string and 12 frets, so 506 / 13 gives 38 whole
        // pixels and 104 / 2 gives 52.
        board->setSize (560, 140);
        board->noteOn = [this] (int note, float velocity) {
            // One decimal keeps the float velocity comparable as text, such as "on 40 0.8".
            played.push_back ("on " + std::to_string (note) + " " + juce::String (velocity, 1).toStdString());
        };
        board->noteOff = [this] (int note) { played.push_back ("off " + std::to_string (note)); };
    }

    // Declared first so that it outlives the strip, whose destructor may still play into it.
    Played played;
    std::unique_ptr<FretboardStrip> board;
};

TEST (FretboardStrip, RefusesTuningsThatLeaveTheMidiNotesAndFallsBackToTheBass)
{
    struct Case
    {
        std::vector<int> tuning;
        int frets;
    };
    // In turn: a note below 0, a top string whose last fret would be 116 + 12 = 128, no strings,
    // and no frets.
    const Case refused[] { { { -1, 40 }, 12 }, { { 40, 116 }, 12 }, { {}, 12 }, { { 40, 45 }, 0 } };
    for (const auto& c : refused)
    {
        FretboardStrip board (false, c.tuning, c.frets);
        EXPECT_EQ (board.getTuning(), (std::vector<int> { 28, 33, 38, 43 }));
        EXPECT_EQ (board.getFretCount(), 24);
        // A refused tuning must leave the present one in place, here the 24-fret fallback.
        EXPECT_FALSE (board.setTuning (c.tuning, c.frets));
        EXPECT_EQ (board.getFretCount(), 24);
    }
    FretboardStrip edge (false, { 40, 115 }, 12); // 115 + 12 = 127 still fits
    EXPECT_EQ (edge.getTuning(), (std::vector<int> { 40, 115 }));
}

TEST (FretboardStrip, CellsRunStringByStringWithTheLowestAtTheBottom)
{
    PlayedBoard p;
    const auto cells = p.board->cells();
    ASSERT_EQ (cells.size(), 26u);
    EXPECT_EQ (cells[0].bounds(), juce::Rectangle<int> (40, 62, 38, 52));
    EXPECT_EQ (cells[0].note, 40);
    // String 1 starts at index 13, so this is its fret 2: 45 + 2 = 47.
    EXPECT_EQ (cells[13 + 2].note, 47);
    EXPECT_EQ (cells[13 + 2].bounds(), juce::Rectangle<int> (40 + 76, 10, 38, 52));

    corvane::testing::mouseDown (*p.board, { 60.0f, 100.0f }); // bottom left
    corvane::testing::mouseUp (*p.board, { 60.0f, 100.0f }, { 60.0f, 100.0f });
    corvane::testing::mouseDown (*p.board, { 40.0f + 76.0f + 5.0f, 20.0f }); // top row, fret 2
    corvane::testing::mouseDown (*p.board, { 20.0f, 20.0f });                // the label column: nothing
    // The list ends with 47 still sounding: the press in the label column neither plays nor
    // releases a note.
    EXPECT_EQ (p.played, (Played { "on 40 0.8", "off 40", "on 47 0.8" }));
    // 50 is 40 + 10 and 45 + 5, while 39 lies below both open strings.
    EXPECT_EQ (p.board->positionsOf (50), (Positions { { 0, 10 }, { 1, 5 } }));
    EXPECT_EQ (p.board->positionsOf (39), Positions {});
}

TEST (FretboardStrip, TheMouseNoteIsReleasedOnMouseUpFocusLossRetuningAndDestruction)
{
    PlayedBoard p;
    // This point lies in the open cell of the bottom string, so it plays 40 now and 28 after the
    // retuning.
    const juce::Point<float> open (60.0f, 100.0f);
    corvane::testing::mouseDown (*p.board, open);
    p.board->focusLost (juce::Component::focusChangedDirectly);
    corvane::testing::mouseDown (*p.board, open);
    p.board->setTuning ({ 28, 33 }, 12);
    p.board->velocity = 0.5f;
    corvane::testing::mouseDown (*p.board, open);
    // 60 pixels past the fret area's left edge is cell 60 / 38 = 1, so fret 1 of string 28 sounds
    // 29.
    corvane::testing::mouseDown (*p.board, { 100.0f, 100.0f }); // the next cell lets the first go
    // Destroying the strip has to release the 29 still held.
    p.board.reset();
    EXPECT_EQ (p.played, (Played { "on 40 0.8", "off 40", "on 40 0.8", "off 40", "on 28 0.5", "off 28",
                                   "on 29 0.5", "off 29" }));
}

TEST (FretboardStrip, AHeldNoteThatIsAlsoLitShowsItsDotsOnce)
{
    PlayedBoard p;
    p.board->setKeyActive (50, true);
    p.board->setKeyActive (30, true); // below the lowest string: no dot
    corvane::testing::mouseDown (*p.board, { 40.0f + 380.0f + 5.0f, 100.0f }); // string 0, fret 10: 50
    EXPECT_EQ (p.board->getHeldNote(), 50);
    EXPECT_EQ (p.board->litPositions(), (std::set<FretboardStrip::Position> { { 0, 10 }, { 1, 5 } }));
    // An installed provider replaces the strip's own search, which would also have found string 0,
    // fret 10.
    p.board->positionsProvider = [] (int) { return Positions { { 1, 5 } }; };
    EXPECT_EQ (p.board->litPositions(), (std::set<FretboardStrip::Position> { { 1, 5 } }));
}

TEST (FretboardStrip, PaintsTheBoardDotsInlaysAndNumbers)
{
    PlayedBoard p;
    p.board->setKeyActive (47, true); // string 1 fret 2, string 0 fret 7
    const auto centreOf = [&] (int string, int fret)
    {
        for (const auto& cell : p.board->cells())
            if (cell.string == string && cell.fret == fret)
                return cell.bounds().getCentre();
        return juce::Point<int>();
    };
    testing::checkInEveryTheme (
        *p.board, "shell-fretboard-strip",
        [&] (const juce::Image& image)
        {
            EXPECT_TRUE (pixelIs (image, { 5, 5 }, palette::surface));
            EXPECT_TRUE (pixelIs (image, centreOf (1, 2), palette::accent));
            EXPECT_TRUE (pixelIs (image, centreOf (0, 7), palette::accent));
            EXPECT_TRUE (pixelIs (image, { 41, 40 }, palette::text));          // the nut
            EXPECT_TRUE (pixelIs (image, { 40 + 38 * 4, 40 }, palette::edge)); // fret line 4
            EXPECT_TRUE (pixelIs (image, { 40 + 38 * 4 + 10, 45 }, palette::panel));
        });
    // Inlays 3 .. 12 and the numbers 0 .. 12; nothing from 15 up with 12 frets.
    EXPECT_EQ (corvane::testing::textsNotShown (*p.board, { "E2", "A2", "0", "3", "5", "7", "9", "12" }), "");
    // textsNotShown gives an empty string when every text was found, so a non-empty one shows that
    // 15 is missing.
    EXPECT_NE (corvane::testing::textsNotShown (*p.board, { "15" }), "");
    {
        corvane::testing::ScopedTheme scoped (1);
        const auto image = corvane::testing::paintInTheme (*p.board, 1);
        const juce::Point<int> inlay (40 + 38 * 3 - 19, 62);
        EXPECT_TRUE (
            pixelIs (image, inlay, palette::panel.overlaidWith (palette::faint.withAlpha (0.8f)), 3));
    }

    // 40 and 45 are E2 and A2; F2 and A#2 are their first frets, so names now appear beyond the
    // open strings.
    p.board->labelMode = 2;
    EXPECT_EQ (corvane::testing::textsNotShown (*p.board, { "E2", "F2", "A2", "A#2" }), "");
    corvane::testing::ScopedTheme scoped (1);
    const auto image = corvane::testing::paintInTheme (*p.board, 1);
    corvane::faces::testing::saveArtifact (image, "shell-fretboard-strip-names-dark");
    EXPECT_FALSE (pixelIs (image, { 40 + 38 * 3 - 19, 62 },
                           palette::panel.overlaidWith (palette::faint.withAlpha (0.8f)), 3));

    FretboardStrip empty (true, { 40 }, 12);
    empty.setSize (100, 140); // the logo column leaves the frets no width
    const auto blank = corvane::testing::paintInTheme (empty, 1);
    // Tolerance 0 over the whole image: not one pixel may differ from the surface colour.
    EXPECT_EQ (corvane::testing::pixelsNear (blank, blank.getBounds(), palette::surface, 0),
               blank.getWidth() * blank.getHeight());
}
} // namespace
} // namespace corvane::shell
