/*
 * Checks the slider, the step board and the fretboard against a real FaceTestGuitar, one widget at
 * a time. Widgets supplies the prepared processor; a test builds a component on it, sends
 * synthetic mouse or key events, and compares parameter values, gesture counts, picture pixels or
 * the notes that play returns. Queued notes and pattern steps move on when play processes blocks,
 * so the point at which a test calls it decides which events land in which list. The expected
 * positions follow from the component sizes, above all the fret slot q = 1265 / 24.5 and the
 * 23-pixel step pitch.
 */
#include "instruments/guitar/editor/FretboardView.h"
#include "instruments/guitar/editor/HorizontalSlider.h"
#include "instruments/guitar/editor/StepBoard.h"
#include "instruments/guitar/editor/tests/TestGuitarProduct.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace corvane::guitar
{
namespace
{
using Heard = std::vector<std::pair<int, int>>;

// Components built on guitar must be declared after this object, so that they are destroyed while
// the processor still exists.
struct Widgets
{
    facetest::FaceTestGuitar guitar;

    Widgets() { guitar.prepareToPlay (48000.0, 512); }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *guitar.parameterState().getParameter (id);
    }
};

FretboardView::Config evenNeck()
{
    FretboardView::Config config;
    config.frets = 24;
    config.stringSpacing = 24.0f;
    // Half of a fret slot at the tests' width of 1265: 1265 / 24.5 / 2 = 25.816.
    config.nutWidth = 25.816326f;
    config.inlayFrets = { 3, 5, 7, 9, 12, 15, 17, 19, 21, 24 };
    config.background = juce::Colour (0xff2b2523);
    config.fretWire = juce::Colour (0xff8c8a84);
    config.nut = juce::Colour (0xffd4b886);
    config.stringLight = juce::Colour (0xffd9d9d2);
    config.stringDark = juce::Colour (0xff8e8e88);
    config.inlay = juce::Colour (0xff8a8d8b);
    config.label = juce::Colour (0xffcfc7bb);
    return config;
}

FretboardView::Config proportionalNeck()
{
    auto config = evenNeck();
    config.frets = 17;
    config.proportional = true;
    config.stringSpacing = 30.0f;
    config.top = 2.0f;
    config.nutWidth = 34.0f;
    return config;
}

/** The centre of a string row at x. */
juce::Point<float> onRow (const FretboardView::Config& config, int row, float x)
{
    return { x, config.top + ((float) row + 0.5f) * config.stringSpacing };
}

TEST (HorizontalSlider, PressDragAndReleaseAreOneGesture)
{
    Widgets w;
    HorizontalSlider slider (w.guitar.parameterState(), "level", juce::Colours::red, juce::Colours::grey,
                             juce::Colours::white);
    slider.setSize (212, 20);
    EXPECT_EQ (slider.getComponentID(), "slider.level");
    EXPECT_EQ (slider.getTooltip(), "Level");
    testing::ParameterGestures gestures (w.guitar);
    // The value fits a travel of 200 pixels that starts 6 in from the left edge: (56 − 6) / 200 =
    // 0.25. The drags to 500 and −40 run past the ends and are held at 1 and 0.
    testing::mouseDown (slider, { 56.0f, 10.0f });
    EXPECT_FLOAT_EQ (w.parameter ("level").getValue(), 0.25f);
    testing::mouseDrag (slider, { 56.0f, 10.0f }, { 500.0f, 10.0f });
    EXPECT_FLOAT_EQ (w.parameter ("level").getValue(), 1.0f);
    testing::mouseDrag (slider, { 56.0f, 10.0f }, { -40.0f, 10.0f });
    EXPECT_FLOAT_EQ (w.parameter ("level").getValue(), 0.0f);
    testing::mouseUp (slider, { 56.0f, 10.0f }, { -40.0f, 10.0f });
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);

    testing::doubleClick (slider, { 150.0f, 10.0f });
    EXPECT_FLOAT_EQ (w.parameter ("level").convertFrom0to1 (w.parameter ("level").getValue()), 5.0f);
}

TEST (HorizontalSlider, NudgesAndArrowKeysMoveAHundredthOfTheRange)
{
    Widgets w;
    HorizontalSlider slider (w.guitar.parameterState(), "level", juce::Colours::red, juce::Colours::grey,
                             juce::Colours::white);
    slider.setSize (200, 20);
    auto& level = w.parameter ("level");
    struct Case
    {
        float from, steps, to;
    };
    // The last two start within a hundredth of an end, so 1.005 and −0.006 are clamped to 1 and 0.
    for (const auto c : { Case { 0.5f, 1.0f, 0.51f }, Case { 0.5f, -1.0f, 0.49f },
                          Case { 0.995f, 1.0f, 1.0f }, Case { 0.004f, -1.0f, 0.0f } })
    {
        level.setValueNotifyingHost (c.from);
        slider.nudge (c.steps);
        EXPECT_NEAR (level.getValue(), c.to, 1.0e-6f) << c.from << " by " << c.steps;
    }

    struct Key
    {
        int code;
        float delta;
    };
    for (const auto k : { Key { juce::KeyPress::leftKey, -0.01f }, Key { juce::KeyPress::downKey, -0.01f },
                          Key { juce::KeyPress::rightKey, 0.01f }, Key { juce::KeyPress::upKey, 0.01f } })
    {
        level.setValueNotifyingHost (0.5f);
        testing::ParameterGestures gestures (w.guitar);
        EXPECT_TRUE (slider.keyPressed (juce::KeyPress (k.code)));
        EXPECT_NEAR (level.getValue(), 0.5f + k.delta, 1.0e-6f) << k.code;
        EXPECT_EQ (gestures.begun.size(), 1u);
        EXPECT_EQ (gestures.ended.size(), 1u);
    }
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress ('a')));
}

TEST (StepBoard, ADragSetsTheStepUnderThePressAndItsFootIsARest)
{
    Widgets w;
    for (const bool bars : { false, true })
    {
        StepBoard::Style style;
        style.bars = bars;
        StepBoard board (w.guitar, w.guitar.parameterState(), style);
        // Eight columns and seven gaps fill the width exactly: 8 × 20 + 7 × 3 = 181. Column i
        // starts at 23 i, so x 50 falls in the one from 46 to 66.
        board.setSize (181, 118); // columns 20 wide with 3-pixel gaps
        testing::ParameterGestures gestures (w.guitar);
        auto& third = w.parameter ("step3");
        third.setValueNotifyingHost (0.5f);

        // x 50 is step 2 (zero-based); a drag moving sideways keeps that step.
        testing::mouseDown (board, { 50.0f, 0.0f });
        EXPECT_FLOAT_EQ (third.getValue(), 1.0f) << bars;
        const float foot = 118.0f - (bars ? 12.0f : 15.0f);
        // x 170 lies in the last column, 161 to 181, which makes step8 the one that would move if
        // the drag followed the pointer.
        testing::mouseDrag (board, { 50.0f, 0.0f }, { 170.0f, foot });
        EXPECT_EQ (third.getValue(), 0.0f) << "the foot is a rest, bars " << bars;
        EXPECT_FLOAT_EQ (w.parameter ("step8").getValue(), 0.5f);
        testing::mouseUp (board, { 50.0f, 0.0f }, { 170.0f, foot });
        EXPECT_EQ (gestures.begun.size(), 1u);
        EXPECT_EQ (gestures.ended.size(), 1u);

        // Just above the 0.02 cut a level stays.
        const float top = bars ? 6.0f : 3.0f, span = 118.0f - top - (bars ? 12.0f : 15.0f);
        // With either style span is 100 (118 − 6 − 12 or 118 − 3 − 15), so a pixel is 0.01 of the
        // level: 97 down gives 0.03, which is kept, and 99 down gives 0.01, which becomes 0.
        testing::mouseDown (board, { 50.0f, top + span * 0.97f });
        EXPECT_NEAR (third.getValue(), 0.03f, 1.0e-4f);
        testing::mouseDown (board, { 50.0f, top + span * 0.99f });
        EXPECT_EQ (third.getValue(), 0.0f);
        testing::mouseUp (board, {}, {});
    }
}

TEST (StepBoard, ARestPaintsInTheRestColourAndTheFootlessTrackEmpty)
{
    Widgets w;
    StepBoard::Style style;
    style.bars = true;
    style.cell = juce::Colours::black;
    style.rest = juce::Colours::white;
    style.dot = juce::Colours::blue;
    style.accent = juce::Colours::red;
    w.parameter ("step1").setValueNotifyingHost (0.0f);
    w.parameter ("step2").setValueNotifyingHost (0.5f);
    w.parameter ("step3").setValueNotifyingHost (0.9f);
    StepBoard board (w.guitar, w.guitar.parameterState(), style);
    board.setSize (181, 118);
    // −2 marks a board that has not been painted yet, as distinct from the −1 of a painted board
    // with no step playing.
    EXPECT_EQ (board.paintedStep(), -2);
    const auto image = board.createComponentSnapshot (board.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (board.paintedStep(), -1) << "no pattern plays";

    // The dot of a rest sits low at 0.92 × 0.8 × h + 6, half transparent over the cell.
    const auto restY = (int) std::lround ((1.0f - 0.08f) * 0.8f * 118.0f + 6.0f + 11.0f);
    EXPECT_TRUE (testing::pixelMatches (
        image, 10, restY, juce::Colours::black.interpolatedWith (juce::Colours::white, 0.55f), 3));
    // Level 0.5 gives 0.4 × 118 + 17 = 64.2, so row 64. The rest above is placed as if its level
    // were 0.08 and comes to row 104, and 0.9 below comes to row 26. The x values 10, 33 and 56
    // are the middles of the first three columns.
    const auto midY = (int) std::lround (0.5f * 0.8f * 118.0f + 6.0f + 11.0f);
    EXPECT_TRUE (testing::pixelMatches (image, 33, midY, juce::Colours::blue));
    const auto highY = (int) std::lround (0.1f * 0.8f * 118.0f + 6.0f + 11.0f);
    EXPECT_TRUE (testing::pixelMatches (image, 56, highY, juce::Colours::red));

    // Without bars a rest leaves the fill and knob at the foot of its track.
    StepBoard::Style plain;
    plain.track = juce::Colours::grey;
    plain.fill = juce::Colours::green;
    plain.knob = juce::Colours::yellow;
    StepBoard tracks (w.guitar, w.guitar.parameterState(), plain);
    tracks.setSize (181, 118);
    const auto drawn = tracks.createComponentSnapshot (tracks.getLocalBounds(), true, 1.0f);
    // Step 1 is a rest, so near mid-height the bare track shows. Step 2 at 0.5 is filled from
    // about the middle down, which takes in y 80.
    EXPECT_TRUE (testing::pixelMatches (drawn, 10, 50, juce::Colours::grey));
    EXPECT_TRUE (testing::pixelMatches (drawn, 33, 80, juce::Colours::green));
}

TEST (StepBoard, MarksThePlayingStep)
{
    Widgets w;
    StepBoard::Style style;
    style.playhead = juce::Colours::red;
    StepBoard board (w.guitar, w.guitar.parameterState(), style);
    board.setSize (181, 118); // columns 20 wide, column i from x = 23 i
    // Takes a fresh picture on each call, which also brings paintedStep up to date. The sample
    // lies 3 pixels into the column and 2 above the board's bottom edge.
    const auto marked = [&board] (int column)
    {
        const auto image = board.createComponentSnapshot (board.getLocalBounds(), true, 1.0f);
        return testing::pixelMatches (image, column * 23 + 3, 116, juce::Colours::red);
    };
    EXPECT_FALSE (marked (0)) << "no pattern plays";

    // At 120 with two steps a beat, a step lasts 12000 samples: step 10 of 16 plays after 10.5.
    w.guitar.wanted.patternPlay = true;
    w.guitar.wanted.syncToHost = false;
    w.guitar.wanted.tempo = 120.0;
    w.guitar.wanted.stepsPerBeat = 2;
    // A beat is 48000 × 60 / 120 = 24000 samples and holds two steps. 125952 / 12000 is about
    // 10.5, the middle of a step, where a small shift in timing does not change the answer.
    w.guitar.play (246); // 125952 samples
    ASSERT_EQ (w.guitar.currentPatternStep(), 10);
    // The board shows eight columns, so pattern step 10 wraps to 10 − 8 = 2.
    EXPECT_TRUE (marked (2));
    EXPECT_EQ (board.paintedStep(), 2);
    for (const int other : { 0, 1, 3, 7 })
        EXPECT_FALSE (marked (other)) << other;
}

TEST (FretboardView, ProductMarksAndLabelsShowOnAllowedCells)
{
    Widgets w;
    auto config = evenNeck();
    config.label = juce::Colour (0xff00ff00); // unlike any colour of the board
    FretboardView view (w.guitar, config);
    view.setSize (1265, 190);
    // With an open zone of half a slot, fret n is centred on q × n and reaches half a slot to
    // either side.
    const float q = 1265.0f / 24.5f;
    int mode = 0;
    view.labelMode = [&mode] { return mode; };
    // The checks below tell the two styles apart: 2 fills the cell's centre with its colour, while
    // 3 leaves the centre clear and shows 9 pixels out.
    view.markFor = [] (int row, int fret, int)
    {
        FretboardView::Mark mark;
        if (row == 0 && fret == 3)
            mark = { 2, juce::Colours::yellow, {} };
        if (row == 2 && fret == 7)
            mark = { 3, juce::Colours::orange, {} };
        return mark;
    };
    const auto cellCentre = [&] (int row, int fret)
    { return juce::Point<int> ((int) std::lround (q * (float) fret), 12 + 24 * row); };
    const auto labelInk = [&] (int row, int fret)
    {
        // Painted anew on each call, so a changed mode or fretAllowed shows. The 40 × 20 box fits
        // inside a cell of 51.6 × 24, which keeps neighbouring labels out.
        const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        const auto c = cellCentre (row, fret);
        return testing::pixelsNear (image, { c.x - 20, c.y - 10, 40, 20 }, config.label, 60);
    };

    auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (
        testing::pixelMatches (image, cellCentre (0, 3).x, cellCentre (0, 3).y, juce::Colours::yellow));
    // A ring leaves its centre to the board and draws at the marker's radius.
    EXPECT_FALSE (
        testing::pixelMatches (image, cellCentre (2, 7).x, cellCentre (2, 7).y, juce::Colours::orange));
    EXPECT_TRUE (testing::pixelMatches (image, cellCentre (2, 7).x + 9, cellCentre (2, 7).y,
                                        juce::Colours::orange, 40));

    EXPECT_EQ (labelInk (1, 5), 0) << "no labels in mode 0";
    mode = 1;
    EXPECT_GT (labelInk (1, 5), 0);
    view.fretAllowed = [] (int fret) { return fret != 5; };
    EXPECT_EQ (labelInk (1, 5), 0) << "a refused fret is dimmed, not labelled";
}

TEST (FretboardView, PressesPlayTheCellsNote)
{
    Widgets w;
    struct Case
    {
        const char* what;
        FretboardView::Config config;
        float x;
        int row, note;
    };
    const auto even = evenNeck();
    const auto proportional = proportionalNeck();
    // Even, 1265 wide: fret slots q = 1265 / 24.5, the open zone half a slot.
    const float q = 1265.0f / 24.5f;
    // A note is the string's open note plus the fret: row 2 opens on 55, so fret 12 gives 67. The
    // second and third cases stand half a pixel either side of the edge between the open zone and
    // fret 1, at 25.8.
    const Case cases[] = {
        { "even open zone", even, 3.0f, 0, 64 },
        { "even last of the open zone", even, q * 0.5f - 0.5f, 5, 40 },
        { "even first fret", even, q * 0.5f + 0.5f, 5, 41 },
        { "even fret 12", even, q * 12.0f, 2, 67 },
        { "proportional far left is fret 1", proportional, 0.0f, 0, 65 },
        { "proportional last fret", proportional, 1264.0f, 5, 57 },
    };
    for (const auto& c : cases)
    {
        FretboardView view (w.guitar, c.config);
        view.setSize (1265, 190);
        testing::mouseDown (view, onRow (c.config, c.row, c.x));
        EXPECT_EQ (view.soundingNote(), c.note) << c.what;
        // Playing between press and release takes the note-on out first, so the later list holds
        // the note-off alone.
        const auto on = w.guitar.play();
        ASSERT_FALSE (on.empty()) << c.what;
        EXPECT_EQ (on.front(), std::make_pair (c.note, 99)) << c.what;
        testing::mouseUp (view, {}, {});
        EXPECT_EQ (view.soundingNote(), -1);
        EXPECT_EQ (w.guitar.play(), (Heard { { c.note, 0 } })) << c.what;
    }
}

TEST (FretboardView, RefusedFretsHighNotesAndMissesPlayNothing)
{
    Widgets w;
    auto config = evenNeck();
    // Row 0 opens on 120, so fret 7 is 127, the highest MIDI note, and fret 8 would be 128.
    config.openNotes = { 120, 59, 55, 50, 45, 40 };
    FretboardView view (w.guitar, config);
    view.setSize (1265, 190);
    view.fretAllowed = [] (int fret) { return fret != 3; };
    const float q = 1265.0f / 24.5f;
    // In turn: the refused fret 3, note 128, a point below the six strings, which end at 6 × 24 =
    // 144, and one above them.
    for (const auto at : { onRow (config, 1, q * 3.0f), onRow (config, 0, q * 8.0f),
                           juce::Point<float> (20.0f, 160.0f), juce::Point<float> (20.0f, -1.0f) })
    {
        testing::mouseDown (view, at);
        EXPECT_EQ (view.soundingNote(), -1) << at.toString();
        testing::mouseUp (view, at, at);
    }
    EXPECT_TRUE (w.guitar.play().empty());
    // Note 127 is still played.
    testing::mouseDown (view, onRow (config, 0, q * 7.0f));
    EXPECT_EQ (view.soundingNote(), 127);
    testing::mouseUp (view, {}, {});

    // The refused fret's cells are dimmed, the allowed ones keep the board's colour.
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const auto dimmed = config.background.interpolatedWith (juce::Colours::black, 0.45f);
    EXPECT_TRUE (testing::pixelMatches (image, (int) (q * 3.0f), 24 * 3 + 4, dimmed, 3));
    EXPECT_TRUE (testing::pixelMatches (image, (int) (q * 4.0f), 24 * 3 + 4, config.background, 3));
}

TEST (FretboardView, DraggingWithinACellKeepsTheNoteAndAcrossCellsMovesIt)
{
    Widgets w;
    const auto config = evenNeck();
    FretboardView view (w.guitar, config);
    view.setSize (1265, 190);
    const float q = 1265.0f / 24.5f;
    const auto start = onRow (config, 2, q * 5.2f);
    testing::mouseDown (view, start);
    EXPECT_EQ (w.guitar.play(), (Heard { { 60, 99 } }));
    // Both moves stay inside the cell: fret 5 spans 4.5 q to 5.5 q, and row 2 spans y 48 to 72
    // while the pointer goes from 60 to 68.
    testing::mouseDrag (view, start, onRow (config, 2, q * 5.4f));
    testing::mouseDrag (view, start, start.translated (0.0f, 8.0f));
    EXPECT_TRUE (w.guitar.play().empty());
    testing::mouseDrag (view, start, onRow (config, 1, q * 5.4f));
    EXPECT_EQ (view.soundingNote(), 64);
    // The old note ends before the new one starts, so a single press sounds one note at a time.
    EXPECT_EQ (w.guitar.play(), (Heard { { 60, 0 }, { 64, 99 } }));
    testing::mouseUp (view, start, onRow (config, 1, q * 5.4f));
    EXPECT_EQ (w.guitar.play(), (Heard { { 64, 0 } }));
}

TEST (FretboardView, LosingFocusOrTheViewMidPressLetsTheNoteGo)
{
    Widgets w;
    const auto config = evenNeck();
    {
        FretboardView view (w.guitar, config);
        view.setSize (1265, 190);
        testing::mouseDown (view, onRow (config, 0, 3.0f));
        view.focusLost (juce::Component::focusChangedDirectly);
        EXPECT_EQ (view.soundingNote(), -1);
        EXPECT_EQ (w.guitar.play(), (Heard { { 64, 99 }, { 64, 0 } }));
        // No release follows: the view is destroyed at the end of this scope with the note down,
        // and its destruction has to queue the note-off. guitar outlives it and plays both events.
        testing::mouseDown (view, onRow (config, 1, 3.0f));
    }
    EXPECT_EQ (w.guitar.play(), (Heard { { 59, 99 }, { 59, 0 } }));
    for (int key = 0; key < 128; ++key)
        EXPECT_FALSE (w.guitar.isHeldKey (key)) << key;
}

TEST (FretboardView, HeldNotesLightTheirCellsAndChangeTheHash)
{
    Widgets w;
    const auto config = evenNeck();
    FretboardView view (w.guitar, config);
    view.setSize (1265, 190);
    view.activeColour = [] { return juce::Colours::magenta; };
    const auto idle = view.heldNotesHash();
    EXPECT_EQ (idle, view.heldNotesHash());
    // The note is merely queued here; it counts as held once a block has been processed. 69 is
    // found on row 0 as 64 + 5 and on row 1 as 59 + 10.
    w.guitar.queueUiNote (69, 0.8f, false); // row 0 fret 5, row 1 fret 10, ...
    w.guitar.play (1);
    EXPECT_NE (view.heldNotesHash(), idle);
    const float q = 1265.0f / 24.5f;
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (testing::pixelMatches (image, (int) std::lround (q * 5.0f), 12, juce::Colours::magenta));
    EXPECT_TRUE (testing::pixelMatches (image, (int) std::lround (q * 10.0f), 36, juce::Colours::magenta));
    EXPECT_FALSE (testing::pixelMatches (image, (int) std::lround (q * 6.0f), 12, juce::Colours::magenta));
    w.guitar.queueUiNote (69, 0.0f, true);
    w.guitar.play (8);
    // Back at the idle value: the hash reflects what is held now, not that something was played.
    EXPECT_EQ (view.heldNotesHash(), idle);
}
} // namespace
} // namespace corvane::guitar
