/*
 * Checks the layer headings and knobs of the face: the sound name, the category tiles, the notice
 * for a missing sound, the knob colours and the gesture a drag makes. Headings are painted to an
 * image and judged by pixel, or asked for the texts they show. Layer 0 is A and layer 1 is B, and
 * tiles are numbered from the left in the order of their categories.
 */
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/editor/tests/EditorFixture.h"
#include "instruments/qkeys/tests/QKeysPacks.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;
using QKeysLayerPanelTest = fixtures::EditorTest;

/** Whether the heading's tile i is drawn lit: its centre washed in the layer colour. */
bool tileLit (juce::Component& head, int layer, int tile)
{
    const auto image = testing::paintInTheme (head, 1);
    // Taken out after the painting so that the colours compared below come from the same theme as
    // the image.
    testing::ScopedTheme theme (1);
    const auto lit = Face::layerColour (layer).withAlpha (0.3f);
    // Tiles start 80 pixels apart, and the sample lies 4 pixels inside the edge: tile 1 is read at
    // x 418.
    const auto ground = image.getPixelAt (334 + 80 * tile + 4, 4);
    // Two conditions: the pixel differs from the bare surface, and its hue is near the layer's.
    // Brightness isn't compared, because the wash is blended with what lies under it.
    return ground != Face::colourFor ("--surface") && std::abs (ground.getHue() - lit.getHue()) < 0.08f;
}

TEST_F (QKeysLayerPanelTest, EmptyLayersShowTheirDefaultSoundsAndTiles)
{
    Face face (*processor);
    auto& headA = part (face, "qkeys.sidebar.layerA-head");
    auto& headB = part (face, "qkeys.sidebar.layerB-head");
    EXPECT_EQ (
        testing::textsNotShown (headA, { "LAYER A", "Acoustic Grand", "Grand", "Upright", "EP", "Hybrid" }),
        juce::String());
    EXPECT_EQ (testing::textsNotShown (
                   headB, { "LAYER B", "Cinematic Strings", "Pad", "Strings", "Brass", "Choir" }),
               juce::String());
    EXPECT_TRUE (tileLit (headA, 0, 0));
    EXPECT_FALSE (tileLit (headA, 0, 1));
    // The default sound of B is a strings sound, and Strings is the second tile, number 1.
    EXPECT_TRUE (tileLit (headB, 1, 1));
    EXPECT_FALSE (tileLit (headB, 1, 0));
}

TEST_F (QKeysLayerPanelTest, ACategoryWithoutASoundShowsTheMessageSmallAndLoadsNothing)
{
    Face face (*processor);
    press (face, "qkeys.category.A.Hybrid");
    EXPECT_EQ (face.layerMessage[0], "No installed sound for Hybrid");
    // Nothing may be on its way either, as a load that started would finish only later.
    EXPECT_FALSE (processor->layerStatus (0).pending);
    EXPECT_EQ (testing::textsNotShown (part (face, "qkeys.sidebar.layerA-head"),
                                       { "No installed sound for Hybrid" }),
               juce::String());
}

TEST_F (QKeysLayerPanelTest, ACategoryClickLoadsItsFirstSoundAndTheHeadingFollows)
{
    // The processor is released before the bank is written, and a new one is then made over the
    // filled folder.
    processor.reset();
    fixtures::writeBank (folder.getChildFile ("bank").getFullPathName().toStdString(),
                         fixtures::standardSounds());
    processor = make();
    Face face (*processor);
    // Planted so that the clearing by a successful choice can be seen.
    face.layerMessage[1] = "an old notice";
    press (face, "qkeys.category.B.Brass");
    EXPECT_EQ (face.layerMessage[1], "") << "success clears the notice";
    // A new instance may load the bank's first sound first; the brass follows it.
    ASSERT_TRUE (testing::runMessagesUntil (
        [&]
        {
            // All three conditions are needed: another sound may be loaded first, and its name
            // alone wouldn't show that the brass is still pending.
            const auto status = processor->layerStatus (1);
            return status.loaded && !status.pending && status.name == "Brass";
        }))
        << processor->layerStatus (1).name;
    // The heading takes over the finished load on a tick.
    face.tick();
    auto& head = part (face, "qkeys.sidebar.layerB-head");
    EXPECT_EQ (testing::textsNotShown (head, { "Brass", "Brass" }), juce::String())
        << "the name and its tile";
    // Pad, Strings, Brass and Choir are tiles 0 to 3.
    EXPECT_TRUE (tileLit (head, 1, 2));
    EXPECT_FALSE (tileLit (head, 1, 1));
}

TEST_F (QKeysLayerPanelTest, KnobColoursFollowTheLayerAndTheme)
{
    for (const auto theme : testing::allThemes)
    {
        // Colours are looked up for the theme in force, so both sides of each comparison must be
        // read inside this scope.
        testing::ScopedTheme scoped (theme);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ (Face::layerKnobColour (0, j), Face::colourFor ("--plugin-band-low"));
        // Theme 0 has a violet of its own for these knobs, while the others share the theme's
        // colour.
        const auto violet = theme == 0 ? juce::Colour (0xff56447c) : Face::colourFor ("--violet");
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ (Face::layerKnobColour (1, j), violet) << theme;
        EXPECT_EQ (Face::layerKnobColour (1, 3), Face::colourFor ("--value-arc-gold")) << "Shine";
    }
}

TEST_F (QKeysLayerPanelTest, DraggingALayerKnobIsOneGesture)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& knob = part (face, "qkeys.parameter.layerB.shine");
    // Must be listening before the mouse goes down, or it would miss the start of the gesture.
    testing::ParameterGestures gestures (*processor);
    testing::mouseDown (knob, { 40.0f, 60.0f });
    testing::mouseDrag (knob, { 40.0f, 60.0f }, { 40.0f, 20.0f });
    testing::mouseUp (knob, { 40.0f, 60.0f }, { 40.0f, 20.0f });
    EXPECT_GT (plain ("layerB.shine"), 0.0f);
    // A host treats what lies between begin and end as one edit, so a drag with several moves must
    // still give a single pair.
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
}
} // namespace
} // namespace corvane::qkeys
