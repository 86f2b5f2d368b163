#include "instruments/perk/editor/PatternCells.h"

#include "instruments/perk/tests/PerkFixtures.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::perk
{
namespace
{
namespace testing = corvane::testing;

/** The face's 4 x 16 grid at 160 x 40 pixels (cells 10 x 10) over a processor without a pack. */
struct Grid
{
    Grid()
        : grid (Processor::sequencerRows, dsp::StepSequencer::steps)
    {
        grid.setSize (160, 40);
        bindPatternCells (grid, *rig.perk);
    }

    void stroke (std::vector<juce::Point<float>> points)
    {
        testing::mouseDown (grid, points.front());
        for (const auto& p : points)
            testing::mouseDrag (grid, points.front(), p);
        testing::mouseUp (grid, points.front(), points.back());
    }

    fixtures::LoadedPerk rig { false };
    shell::StepGridControl grid;
};
} // namespace

TEST (PerkPatternCells, ClicksWriteTheSequencerAndTheSavedPattern)
{
    Grid g;
    g.stroke ({ { 5, 5 } });
    g.stroke ({ { 25, 35 }, { 35, 35 }, { 45, 35 } });
    EXPECT_EQ (g.rig.perk->stepVelocity (0, 0), drawnCellLevel);
    for (int step = 2; step <= 4; ++step)
        EXPECT_EQ (g.rig.perk->stepVelocity (3, step), drawnCellLevel) << step;
    EXPECT_EQ (g.rig.perk->stepVelocity (0, 1), 0);
    EXPECT_EQ (g.rig.perk->patternText(),
               "d..............." + juce::String::repeatedString (".", 32) + "..ddd...........");

    // A press on a set cell clears it, and the drag after it clears what it crosses.
    g.stroke ({ { 35, 35 }, { 45, 35 } });
    EXPECT_EQ (g.rig.perk->stepVelocity (3, 2), drawnCellLevel);
    EXPECT_EQ (g.rig.perk->stepVelocity (3, 3), 0);
    EXPECT_EQ (g.rig.perk->stepVelocity (3, 4), 0);

    // The grid reads the processor, not a copy: a pattern set elsewhere shows at once.
    g.rig.perk->clearPattern();
    EXPECT_FALSE (g.grid.isOn (0, 0));
    g.rig.perk->setStep (1, 7, 40);
    EXPECT_TRUE (g.grid.isOn (1, 7));
}

TEST (PerkPatternCells, ADrawnPatternComesBackUnchangedFromTheProject)
{
    Grid g;
    g.stroke ({ { 5, 15 }, { 15, 15 }, { 25, 15 } });
    juce::MemoryBlock saved;
    g.rig.perk->getStateInformation (saved);

    fixtures::LoadedPerk reopened { false };
    reopened.perk->setStateInformation (saved.getData(), (int) saved.getSize());
    for (int row = 0; row < Processor::sequencerRows; ++row)
        for (int step = 0; step < dsp::StepSequencer::steps; ++step)
            EXPECT_EQ (reopened.perk->stepVelocity (row, step), g.rig.perk->stepVelocity (row, step))
                << row << ", " << step;
    EXPECT_EQ (reopened.perk->stepVelocity (1, 2), drawnCellLevel);
    EXPECT_EQ (reopened.perk->patternText(), g.rig.perk->patternText());
}
} // namespace corvane::perk
