/*
 * Checks how an editor's size is limited, scaled and stored. The first test gives
 * clampScalePercent plain numbers; the others open a TestEditor on a TestProduct and compare its
 * bounds, the percentages returned and the size kept in the parameter tree. Unless a test passes
 * its own limits, the default is 1280 × 800, between 1024 × 680 and 2560 × 1600.
 */
#include "plugin/editor/tests/TestEditor.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace
{
using testing::TestEditor;

// Registered while the namespace's variables are initialised, so it is in place before any test
// runs. GoogleTest owns the environment.
const auto* const xErrors = ::testing::AddGlobalTestEnvironment (new testing::XErrorsIgnored());

const juce::Rectangle<int> fullHd { 0, 0, 1920, 1080 };
const juce::Rectangle<int> tiny { 0, 0, 640, 480 };

TEST (ClampScalePercent, FitsLimitsAndDisplay)
{
    struct Case
    {
        int requested, defaultWidth, defaultHeight, minimumWidth, minimumHeight, maximumWidth, maximumHeight;
        juce::Rectangle<int> display;
        int expected;
    };
    // With a margin of 24 on every side, full HD leaves 1872 × 1032: the width allows 146 %, the
    // height 1032 × 100 / 800 = 129 %, and the smaller wins. The tiny display leaves 592 × 432,
    // which allows 46 % and is raised to the floor of 50 %. A default width or height of zero
    // gives 100 % whatever is asked.
    const Case cases[] {
        { 1000, 1280, 800, 1024, 680, 2560, 1600, fullHd, 129 }, // the display is the limit
        { 50, 1280, 800, 1024, 680, 2560, 1600, fullHd, 85 },    // the minimum height, rounded up
        { 100, 1280, 800, 1024, 680, 2560, 1600, fullHd, 100 },
        { 120, 1280, 800, 1024, 680, 2560, 1600, fullHd, 120 },
        { 200, 1280, 800, 1024, 680, 2560, 1600, { 0, 0, 4000, 4000 }, 200 }, // the maximum
        { 300, 1280, 800, 1024, 680, 2560, 1600, { 0, 0, 4000, 4000 }, 200 },
        { 50, 1280, 800, 1024, 680, 2560, 1600, tiny, 50 }, // the fit floor wins over the minimum
        { 100, 1280, 800, 1024, 680, 2560, 1600, tiny, 50 },
        { 200, 1280, 800, 1024, 680, 2560, 1600, { 0, 0, 20, 20 }, 50 }, // no room at all
        { 75, 0, 800, 1024, 680, 2560, 1600, fullHd, 100 },
        { 75, 1280, 0, 1024, 680, 2560, 1600, fullHd, 100 },
        { 90, 933, 700, 600, 450, 1866, 1400, fullHd, 90 },
        { 10, 933, 700, 600, 450, 1866, 1400, fullHd, 65 }, // 600 × 100 / 933 = 64.3, rounded up
    };
    for (const auto& c : cases)
        EXPECT_EQ (clampScalePercent (c.requested, c.defaultWidth, c.defaultHeight, c.minimumWidth,
                                      c.minimumHeight, c.maximumWidth, c.maximumHeight, c.display, 24),
                   c.expected)
            << c.requested << "% of " << c.defaultWidth << " x " << c.defaultHeight << " on "
            << c.display.toString();
}

class EditorSizing : public ::testing::Test
{
protected:
    testing::TestProduct processor;
};

TEST_F (EditorSizing, OpensAtTheStoredSizeWithinTheLimits)
{
    struct Case
    {
        juce::var width, height;
        int expectedWidth, expectedHeight;
    };
    // Width and height are limited separately: a stored 4000 × 900 opens at 2560 × 900, its height
    // unchanged.
    const Case cases[] {
        { {}, {}, 1280, 800 },
        { 1500, 900, 1500, 900 },
        { 4000, 900, 2560, 900 },
        { 100, 100, 1024, 680 },
    };
    for (const auto& c : cases)
    {
        auto& tree = processor.parameterState().state;
        // The cases share one product, so the size left by the case before is removed first; the
        // case without values then opens at the default.
        tree.removeProperty ("editorWidth", nullptr);
        tree.removeProperty ("editorHeight", nullptr);
        if (!c.width.isVoid())
        {
            tree.setProperty ("editorWidth", c.width, nullptr);
            tree.setProperty ("editorHeight", c.height, nullptr);
        }
        TestEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.width.toString();
        EXPECT_EQ (editor.getHeight(), c.expectedHeight) << c.height.toString();
        EXPECT_TRUE (editor.isResizable());
        EXPECT_EQ (editor.getConstrainer(), &editor.size.getConstrainer());
    }
}

TEST_F (EditorSizing, ScalesWithinWhatTheDisplayHolds)
{
    TestEditor editor (processor);
    editor.addToDesktop (0);
    editor.setVisible (true);
    testing::runMessageLoop (100);
    // The percentages below are worked out for this screen, so another width stops the test here.
    ASSERT_EQ (displayAreaFor (editor).getWidth(), 1920) << "the tests run on a 1920 x 1080 screen";

    EXPECT_EQ (editor.size.largestScalePercent(), 129);
    // The minimum height decides: 680 / 800 is 85 %, more than the 80 % the minimum width needs,
    // and 85 % of 1280 is 1088.
    EXPECT_EQ (editor.size.setScalePercent (50), 85);
    EXPECT_EQ (editor.getWidth(), 1088);
    EXPECT_EQ (editor.getHeight(), 680);
    // 120 % is 1536 × 960, inside both the limits and the display, so the request is met exactly
    // and written to the tree.
    EXPECT_EQ (editor.size.setScalePercent (120), 120);
    EXPECT_EQ (editor.getBounds().getWidth(), 1536);
    EXPECT_FLOAT_EQ (editor.size.scaleFactor(), 1.2f);
    EXPECT_EQ ((int) processor.parameterState().state["editorWidth"], 1536);
    EXPECT_EQ ((int) processor.parameterState().state["editorHeight"], 960);
}

TEST_F (EditorSizing, ATinyDisplayReportsTheScaleThatShows)
{
    TestEditor editor (processor);
    editor.size.setDisplayAreaSource ([] (const juce::Component&) { return tiny; });
    EXPECT_EQ (editor.size.largestScalePercent(), 50);
    for (int requested : { 50, 85, 100, 200 })
    {
        // 50 % is 640 × 400, which the minimum raises to 1024 × 680: 80 % of the default.
        EXPECT_EQ (editor.size.setScalePercent (requested), 80) << requested;
        EXPECT_EQ (editor.getWidth(), 1024);
        EXPECT_EQ (editor.getHeight(), 680);
    }
}

TEST_F (EditorSizing, WithoutDefaultsEveryScaleIsWhole)
{
    // With no default size there is nothing to take a percentage of, so every request reports 100
    // % and the content is not scaled.
    TestEditor editor (processor, { 0, 0, 0, 0, 800, 600 });
    EXPECT_EQ (editor.size.setScalePercent (150), 100);
    EXPECT_EQ (editor.size.largestScalePercent(), 100);
    EXPECT_FLOAT_EQ (editor.size.scaleFactor(), 1.0f);
}

TEST_F (EditorSizing, AHostResizeIsStoredAndTravelsWithTheState)
{
    juce::MemoryBlock saved;
    {
        TestEditor editor (processor);
        // What a host's window frame does to the editor.
        editor.setBounds (0, 0, 1400, 900);
        EXPECT_EQ ((int) processor.parameterState().state["editorWidth"], 1400);
        EXPECT_EQ ((int) processor.parameterState().state["editorHeight"], 900);
        processor.getStateInformation (saved);
    }

    // The saved block is all the second product gets from the first, so a matching size shows that
    // the state carried it.
    testing::TestProduct fresh;
    fresh.setStateInformation (saved.getData(), (int) saved.getSize());
    TestEditor reopened (fresh);
    EXPECT_EQ (reopened.getWidth(), 1400);
    EXPECT_EQ (reopened.getHeight(), 900);
}

} // namespace
} // namespace corvane::plugin
