/*
 * Tests the arpeggiator controls of the editor through presses, drags and painted output. Each
 * test builds a Face on the fixture's processor, then checks parameter values, step levels, shown
 * texts or pixels. The levels helper collects all sixteen steps so that a whole pattern can be
 * compared at once. An empty string from textsNotShown means that the expected texts were found.
 */
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/editor/tests/EditorFixture.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;
using QKeysArpTest = fixtures::EditorTest;

std::vector<int> levels (Processor& p)
{
    std::vector<int> all;
    for (int s = 0; s < 16; ++s)
        all.push_back (p.arpStep (s));
    return all;
}

TEST_F (QKeysArpTest, PatternsStepWrapAndLeaveRateSwingAndOnAlone)
{
    Face face (*processor);
    auto& row = part (face, "qkeys.sidebar.arp-pattern");
    EXPECT_EQ (testing::textsNotShown (row, { "Evolving Piano" }), juce::String());
    // On, rate and swing are set before the first press so that the checks after it can tell
    // whether choosing a pattern overwrote them.
    set (*processor, "arp.on", 1.0f);
    set (*processor, "arp.rate", 2.0f);
    set (*processor, "arp.swing", 30.0f);

    press (face, "qkeys.arp.pattern-next");
    EXPECT_EQ (face.arpPatternName(), "Rising Pulse");
    EXPECT_EQ (plain ("arp.direction"), 0.0f);
    EXPECT_EQ (plain ("arp.octaves"), 2.0f);
    EXPECT_EQ (plain ("arp.gate"), 60.0f);
    const auto& rising = Face::arpPatterns[1].levels;
    EXPECT_EQ (levels (*processor), std::vector<int> (rising.begin(), rising.end()));
    EXPECT_EQ (testing::textsNotShown (row, { "Rising Pulse" }), juce::String());
    EXPECT_EQ (plain ("arp.on"), 1.0f);
    EXPECT_EQ (plain ("arp.rate"), 2.0f);
    EXPECT_EQ (plain ("arp.swing"), 30.0f);

    press (face, "qkeys.arp.pattern-previous");
    // The first press goes from row 1 back to row 0, the second wraps to the last row, Steady
    // Eighths. Next from there wraps forward to the first.
    press (face, "qkeys.arp.pattern-previous");
    EXPECT_EQ (face.arpPatternName(), "Steady Eighths");
    EXPECT_EQ (levels (*processor), std::vector<int> (16, 100));
    press (face, "qkeys.arp.pattern");
    EXPECT_EQ (face.arpPatternName(), "Evolving Piano") << "the name box acts as Next";

    // A name of no row steps as the first.
    processor->parameterState().state.setProperty ("arpPattern", "Something else", nullptr);
    press (face, "qkeys.arp.pattern-next");
    EXPECT_EQ (face.arpPatternName(), "Rising Pulse");
}

TEST_F (QKeysArpTest, TransportSetsOnAndTheRateWraps)
{
    Face face (*processor);
    press (face, "qkeys.arp.play");
    EXPECT_EQ (plain ("arp.on"), 1.0f);
    press (face, "qkeys.arp.stop");
    EXPECT_EQ (plain ("arp.on"), 0.0f);
    // Rate 3, shown as 1/32, is the last choice, so one more press has to wrap to 0, shown as 1/4.
    set (*processor, "arp.rate", 3.0f);
    auto& transport = part (face, "qkeys.sidebar.arp-transport");
    EXPECT_EQ (testing::textsNotShown (transport, { "1/32" }), juce::String());
    press (face, "qkeys.arp.rate");
    EXPECT_EQ (plain ("arp.rate"), 0.0f);
    EXPECT_EQ (testing::textsNotShown (transport, { "1/4" }), juce::String());
}

TEST_F (QKeysArpTest, PressesAndDragsOnTheColumnsSetLevels)
{
    Face face (*processor);
    // The editor gets its design size because the click positions below are worked out in design
    // units.
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& steps = part (face, "qkeys.arp.steps");
    // Sixteen columns, each 19 wide, span 356, so their left edges are 337 / 15, about 22.47,
    // apart. Adding 5 to a left edge lands inside the column.
    const auto pitch = (356.0f - 19.0f) / 15.0f;
    // The level falls from 127 at the top to 0 at y 70: y 35 gives 63.5, rounded to 64, and y 66.5
    // gives 6.35, so 6. At 0.961 of the height the plain result would be about 5, but such low
    // fractions snap to 0. A press at y 80, below the scale, gives 0 too.
    const struct
    {
        int step;
        float y;
        int level;
    } cases[] {
        { 0, 0.0f, 127 }, { 1, 80.0f, 0 }, { 2, 70.0f * 0.95f, 6 }, { 3, 70.0f * 0.961f, 0 }, { 4, 35.0f, 64 }
    };
    for (const auto& c : cases)
    {
        // Starting from 50, which is none of the expected levels, shows that the click itself made
        // the change.
        processor->setArpStep (c.step, 50);
        testing::click (steps, { pitch * (float) c.step + 5.0f, c.y });
        EXPECT_EQ (processor->arpStep (c.step), c.level) << "step " << c.step << " at y " << c.y;
    }
    EXPECT_EQ (Face::stepLevelAt (0.05f), 6);
    EXPECT_EQ (Face::stepLevelAt (0.039f), 0);

    // A drag across three columns sets each; once it leaves upwards it changes nothing.
    for (int s = 5; s < 9; ++s)
        processor->setArpStep (s, 50);
    // At y 10 the fraction is 60 / 70, and 127 times that is 108.9, hence the 109 expected for
    // steps 5 to 7.
    const juce::Point<float> start (pitch * 5.0f + 5.0f, 10.0f);
    testing::mouseDown (steps, start);
    testing::mouseDrag (steps, start, { pitch * 6.0f + 5.0f, 10.0f });
    testing::mouseDrag (steps, start, { pitch * 7.0f + 5.0f, 10.0f });
    testing::mouseDrag (steps, start, { pitch * 8.0f + 5.0f, -3.0f });
    testing::mouseUp (steps, start, { pitch * 8.0f + 5.0f, -3.0f });
    EXPECT_EQ (levels (*processor)[5], 109);
    EXPECT_EQ (levels (*processor)[6], 109);
    EXPECT_EQ (levels (*processor)[7], 109);
    EXPECT_EQ (levels (*processor)[8], 50) << "above the editor";
}

TEST_F (QKeysArpTest, ThePlayingStepIsOutlined)
{
    set (*processor, "arp.on", 1.0f);
    set (*processor, "arp.follow", 0.0f);
    Face face (*processor);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    render (*processor, midi);
    // Renders until a step is reported, but for 40 blocks at most, so an arpeggiator that never
    // starts fails the assertion below instead of hanging the test.
    for (int block = 0; block < 40 && processor->arpDisplayStep() < 0; ++block)
        render (*processor);
    const auto playing = processor->arpDisplayStep();
    ASSERT_GE (playing, 0) << "the arpeggiator runs";
    auto& steps = part (face, "qkeys.sidebar.arp-steps");
    const auto image = testing::paintInTheme (steps, 1);
    // colourFor must resolve in the theme the image was painted in, or the pixels would be
    // compared with another theme's accent.
    testing::ScopedTheme theme (1);
    const auto pitch = (356.0f - 19.0f) / 15.0f;
    const auto band = Face::colourFor ("--plugin-band-low");
    for (int i = 0; i < 16; ++i)
    {
        // The column's top edge, above any level bar.
        const auto x = (int) ((float) i * pitch) + 9;
        // Comparing with i == playing checks both sides: the playing column must show the accent
        // and the other fifteen must not.
        EXPECT_EQ (testing::pixelMatches (image, x, 0, band, 40), i == playing) << "step " << i;
    }
}

TEST_F (QKeysArpTest, TheSwingRingShowsOnlyOutsideTheLightTheme)
{
    Face face (*processor);
    auto& transport = part (face, "qkeys.sidebar.arp-transport");
    for (const auto theme : testing::allThemes)
    {
        const auto image = testing::paintInTheme (transport, theme);
        testing::ScopedTheme scoped (theme);
        // The ring's left edge, outside the pointer's reach.
        const auto ring =
            testing::pixelsNear (image, { 284, 14, 3, 8 }, Face::colourFor ("--plugin-band-low"), 6);
        if (theme == 0)
            EXPECT_EQ (ring, 0);
        else
            EXPECT_GT (ring, 0) << theme;
    }
}
} // namespace
} // namespace corvane::qkeys
