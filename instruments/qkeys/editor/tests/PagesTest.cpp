/*
 * Presses the face's tabs to check which controls the FX rack page covers and uncovers, then
 * checks the description that fills the rack. The first test needs its order: it records what
 * shows at the start, opens the page, refreshes, presses the same tab again and goes back, so
 * later checks compare with the earlier ones. The second test works on the description alone,
 * without opening the page.
 */
#include "instrument/pages/FxRackPage.h"
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/editor/tests/EditorFixture.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;
using QKeysPagesTest = fixtures::EditorTest;

TEST_F (QKeysPagesTest, FxShowsTheRackAndLibraryBringsTheLayerControlsBack)
{
    Face face (*processor);
    auto& power = face.powerButtons[0];
    auto& knob = part (face, "qkeys.parameter.layerA.tone");
    ASSERT_TRUE (power.isVisible());
    // Starts hidden, so that the check at the end can tell restoring earlier visibility from
    // simply showing everything on return.
    ASSERT_FALSE (face.outputKnob.isVisible());
    press (face, "qkeys.tab.fx");
    EXPECT_EQ (face.pageStack.current, 4);
    auto* rack = dynamic_cast<plugin::FxRackPage*> (face.pageStack.find (4));
    ASSERT_NE (rack, nullptr);
    EXPECT_TRUE (rack->isVisible());
    EXPECT_EQ (rack->getBounds(), Face::pageArea());
    EXPECT_FALSE (power.isVisible());
    EXPECT_FALSE (knob.isVisible());
    EXPECT_TRUE (face.keys.front()->isVisible()) << "the keyboard lies outside the page area";

    // A refresh while the page shows keeps the covered controls hidden.
    face.refreshControls();
    EXPECT_FALSE (power.isVisible());

    press (face, "qkeys.tab.fx");
    EXPECT_EQ (face.pageStack.find (4), rack) << "the same rack page";
    press (face, "qkeys.tab.library");
    EXPECT_EQ (face.pageStack.current, 0);
    EXPECT_FALSE (rack->isVisible());
    EXPECT_TRUE (power.isVisible());
    EXPECT_TRUE (knob.isVisible());
    EXPECT_FALSE (face.outputKnob.isVisible()) << "hidden before, hidden after";

    // These ids must find no component at all, which is stricter than finding a hidden or disabled
    // one.
    for (const auto* unreached :
         { "qkeys.tab.engine", "qkeys.tab.layers", "qkeys.tab.arp", "qkeys.tab.settings" })
        EXPECT_EQ (testing::findComponent (face, unreached), nullptr) << unreached;
}

TEST_F (QKeysPagesTest, TheRackDescribesTheFourStagesWithTheirValueTexts)
{
    Face face (*processor);
    const auto d = face.fxRackDescription();
    juce::StringArray labels;
    for (const auto& row : d.rows)
        labels.add (row.label);
    EXPECT_EQ (labels.joinIntoString (" "), "Space Delay Motion Comp");
    // Stage 2 shows two decimals at 0.05 and one at 2.0, while the time and mix knobs round to
    // whole numbers: 20.4 gives 20 ms and 35.6 gives 36%.
    const struct
    {
        int row, knob;
        float value;
        const char* text;
    } cases[] {
        { 2, 0, 0.05f, "0.05 Hz" }, { 2, 0, 2.0f, "2.0 Hz" }, { 0, 0, 20.4f, "20 ms" }, { 0, 3, 35.6f, "36%" }
    };
    for (const auto& c : cases)
        EXPECT_EQ (d.rows[(std::size_t) c.row].knobs[(std::size_t) c.knob].formatter (c.value), c.text)
            << c.text;
    // The page accepts the description with the processor's parameters.
    EXPECT_NO_THROW (plugin::FxRackPage (processor->parameterState(), d));
}
} // namespace
} // namespace corvane::qkeys
