/*
 * Covers the side column of the face: the FX stage tabs with their knobs, caption and art, the
 * ensemble rows, and the panel that covers part of the column. Most tests press a control by its
 * id and then read back the parameter, the visible components or the painted texts. The selected
 * FX stage is state of the face and not a parameter that these tests set, so it changes by
 * pressing a tab. Several checks first put a parameter into the state opposite to the expected
 * one, so that a press that does nothing would fail.
 */
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/editor/tests/EditorFixture.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

class QKeysSidebarTest : public fixtures::EditorTest
{
public:
    // Collects ids stage by stage, in the order the knobs are stored, so the tests can compare
    // order as well as content. It reads each knob's own visible flag, which does not require the
    // face to be on screen.
    static juce::StringArray shownKnobs (Face& face)
    {
        juce::StringArray shown;
        for (auto& stage : face.fxStageKnobs)
            for (auto* knob : stage)
                if (knob->isVisible())
                    shown.add (knob->getComponentID());
        return shown;
    }
};

TEST_F (QKeysSidebarTest, EachFxTabShowsItsOwnKnobsAndCaption)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    EXPECT_EQ (
        shownKnobs (face).joinIntoString (" "),
        "qkeys.parameter.fx.space.preDelay qkeys.parameter.fx.space.size qkeys.parameter.fx.space.damping "
        "qkeys.parameter.fx.space.mix");
    auto& caption = part (face, "qkeys.sidebar.fx-caption");
    EXPECT_EQ (testing::textsNotShown (caption, { "Cinematic Hall" }), juce::String());
    // The Space caption carries chevrons at either end; Delay's does not.
    const auto chevronInk = [&]
    {
        // Only the left end of the caption is sampled, in a box 12 pixels wide and 14 high. The
        // caption is painted afresh on each call, so the same lambda serves before and after the
        // tab changes.
        const auto image = testing::paintInTheme (caption, 1);
        testing::ScopedTheme theme (1);
        return testing::pixelsNear (image, { 6, 6, 12, 14 }, Face::colourFor ("--text"), 40);
    };
    EXPECT_GT (chevronInk(), 3);

    press (face, "qkeys.fx.tab.Delay");
    EXPECT_EQ (
        shownKnobs (face).joinIntoString (" "),
        "qkeys.parameter.fx.delay.time qkeys.parameter.fx.delay.feedback qkeys.parameter.fx.delay.mix");
    EXPECT_EQ (testing::textsNotShown (caption, { "Stereo Echo" }), juce::String());
    EXPECT_EQ (chevronInk(), 0);
    // A hidden component finds nothing at any point, itself included, so the face must be visible
    // before it is asked.
    face.setVisible (true);
    // The point, (1358, 558), lies in the fourth knob's place. Getting the face itself back means
    // that no child, not even an invisible leftover, takes the mouse there.
    EXPECT_EQ (face.getComponentAt (juce::Point<int> (1058 + 274 + 26, 532 + 26))->getComponentID(),
               "qkeys.face")
        << "nothing takes input where Delay has no fourth knob";
}

TEST_F (QKeysSidebarTest, TheFxArtIsLightOnlyInTheLightTheme)
{
    Face face (*processor);
    for (const auto& image : face.fxArt)
    {
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (720, 114));
    }
    for (const auto& image : face.layerArt)
    {
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (456, 178));
    }
    for (const auto theme : testing::allThemes)
    {
        testing::ScopedTheme scoped (theme);
        // The art is stored as four images for theme 0 followed by four shared by the other
        // themes, so stage 2 is entry 2 in theme 0 and entry 6 in themes 1 and 2. Addresses are
        // compared, so the face must hand out the stored image and not a copy.
        for (int stage = 0; stage < 4; ++stage)
            EXPECT_EQ (&face.fxImage (stage), &face.fxArt[(std::size_t) (stage + (theme == 0 ? 0 : 4))])
                << theme << " " << stage;
    }
}

TEST_F (QKeysSidebarTest, RegionStatusFollowsTheSelectedStageAndAnyEnsemble)
{
    Face face (*processor);
    // Delay is switched on while Space is still selected, so a title that reported any active
    // stage would wrongly read On here.
    set (*processor, "fx.delay.enabled", 1.0f);
    auto& fx = part (face, "qkeys.sidebar.fx-title");
    EXPECT_EQ (testing::textsNotShown (fx, { "FX RACK", "Off" }), juce::String()) << "Space is off";
    press (face, "qkeys.fx.tab.Delay");
    EXPECT_EQ (testing::textsNotShown (fx, { "On" }), juce::String());

    // The stage switch acts on the selected stage only.
    press (face, "qkeys.fx.enabled");
    // Delay was on, so the press turns it off. Space staying at 0 shows that the switch did not
    // toggle the first stage instead.
    EXPECT_EQ (plain ("fx.delay.enabled"), 0.0f);
    EXPECT_EQ (plain ("fx.space.enabled"), 0.0f);

    auto& ensembles = part (face, "qkeys.sidebar.ensemble-title");
    EXPECT_EQ (testing::textsNotShown (ensembles, { "Off" }), juce::String());
    // A single active ensemble is enough for the region to read On.
    set (*processor, "ens.hits.on", 1.0f);
    EXPECT_EQ (testing::textsNotShown (ensembles, { "On" }), juce::String());
}

TEST_F (QKeysSidebarTest, AMissingEnsembleNeverSwitchesOnButAlwaysOff)
{
    Face face (*processor);
    // The rest of the test depends on the ensemble being absent; with it installed, the first
    // press could rightly switch it on.
    ASSERT_FALSE (processor->ensembleStatus (0).installed) << "no factory pack in the sandbox";
    press (face, "qkeys.ensemble.strings.on");
    EXPECT_EQ (plain ("ens.strings.on"), 0.0f);
    // Set through the parameter, past the button's refusal, as a restored state or a host could
    // do. The button must still be able to switch it off.
    set (*processor, "ens.strings.on", 1.0f);
    press (face, "qkeys.ensemble.strings.on");
    EXPECT_EQ (plain ("ens.strings.on"), 0.0f);
}

TEST_F (QKeysSidebarTest, TheChoirVoiceMenuTicksItsVoiceAndSetsTheChoice)
{
    Face face (*processor);
    std::vector<plugin::MenuWithAnswer> shown;
    // Replaces the showing of the menu, so the test keeps the menu and its answer function and no
    // window opens. It must be in place before the button is pressed.
    face.menuShower = [&shown] (plugin::MenuWithAnswer menu, juce::Component&)
    { shown.push_back (std::move (menu)); };
    press (face, "qkeys.ensemble.choir.voice");
    ASSERT_EQ (shown.size(), 1u);
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (shown[0].menu); it.next();)
        items.add (it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    EXPECT_EQ (items.joinIntoString ("|"), "Ah*|Mm|Oo");
    // Answers count from 1, with 0 for a dismissed menu, while the parameter counts from 0: answer
    // 2 picks Mm and stores 1.
    shown[0].answer (2);
    EXPECT_EQ (plain ("ens.choir.variant"), 1.0f);
    shown[0].answer (0);
    EXPECT_EQ (plain ("ens.choir.variant"), 1.0f) << "a dismissed menu changes nothing";

    // The other ensembles have a single voice, and choosing it changes nothing.
    press (face, "qkeys.ensemble.hits.voice");
    ASSERT_EQ (shown.size(), 2u);
    // Taken for a choir choice, answer 1 would set the variant back to 0, so the value staying at
    // 1 shows that the two menus are kept apart.
    shown[1].answer (1);
    EXPECT_EQ (plain ("ens.choir.variant"), 1.0f);
}

TEST_F (QKeysSidebarTest, DraggingAnFxKnobIsOneGesture)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto& knob = part (face, "qkeys.parameter.fx.space.size");
    testing::ParameterGestures gestures (*processor);
    const auto before = plain ("fx.space.size");
    testing::mouseDown (knob, { 26.0f, 40.0f });
    testing::mouseDrag (knob, { 26.0f, 40.0f }, { 26.0f, 10.0f });
    // A second move within the same press: the gesture has to span the whole drag and not start
    // anew for each change.
    testing::mouseDrag (knob, { 26.0f, 40.0f }, { 26.0f, 0.0f });
    testing::mouseUp (knob, { 26.0f, 40.0f }, { 26.0f, 0.0f });
    EXPECT_GT (plain ("fx.space.size"), before);
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
}

TEST_F (QKeysSidebarTest, TheGlobalPanelHidesTheArpeggiatorRegionAndEnsembleButtons)
{
    Face face (*processor);
    face.globalButton.triggerClick();
    testing::runMessages();
    ASSERT_TRUE (face.globalPanelOpen);
    for (const auto& id : { "qkeys.sidebar.arp", "qkeys.sidebar.arp-steps", "qkeys.ensemble.choir.voice" })
        EXPECT_FALSE (part (face, id).isVisible()) << id;
    // The FX region stays visible, so the panel hides just the part of the column that it covers.
    EXPECT_TRUE (part (face, "qkeys.sidebar.fx").isVisible());
    face.closeButton.triggerClick();
    testing::runMessages();
    EXPECT_TRUE (part (face, "qkeys.sidebar.arp").isVisible());
    EXPECT_TRUE (part (face, "qkeys.ensemble.choir.voice").isVisible());
}
} // namespace
} // namespace corvane::qkeys
