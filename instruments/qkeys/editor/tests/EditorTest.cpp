/*
 * Tests the editor window and the playing controls of its face: size, modes, key ranges, panels,
 * octave, slots and the on-screen keyboard. Most tests work in both directions, setting a
 * parameter and refreshing the face to see the controls follow, or operating a control and reading
 * the parameter back. A triggered button click is only posted, so messages must run before its
 * effect is read, and notes are checked after a block has been rendered.
 */
#include "instruments/qkeys/editor/Face.h"
#include "instruments/qkeys/editor/tests/EditorFixture.h"
#include "instruments/qkeys/processor/Processor.h"
#include "plugin/editor/EditorSize.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::qkeys
{
namespace
{
using Face = Editor::Face;

using QKeysEditorTest = fixtures::EditorTest;

TEST_F (QKeysEditorTest, TheWindowKeepsItsProportionsAndTheVisibleAreaFillsIt)
{
    Editor editor (*processor);
    EXPECT_EQ (editor.getWidth(), 902);
    EXPECT_EQ (editor.getHeight(), 636);
    // The face keeps its fixed design size, and a transform scales it to the window.
    EXPECT_EQ (editor.getFace().getBounds(), juce::Rectangle<int> (0, 0, 1448, 1086));
    // Too large, too small, exactly 1.5 times the opening size, and two shapes of the wrong
    // proportions.
    const juce::Point<int> cases[] {
        { 3000, 3000 }, { 100, 100 }, { 1353, 954 }, { 1200, 636 }, { 700, 1100 }
    };
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 902.0 / 636.0, 1.0e-12);
    for (const auto& c : cases)
    {
        // As a host resizes: through the constrainer, dragging the bottom-right corner.
        juce::Rectangle<int> bounds (c.x, c.y);
        // The flags stand for top, left, bottom and right. The old bounds are those the previous
        // case left behind, so the cases run as one series of drags.
        constrainer->checkBounds (bounds, editor.getBounds(), {}, false, false, true, true);
        editor.setSize (bounds.getWidth(), bounds.getHeight());
        const auto w = editor.getWidth(), h = editor.getHeight();
        // The limits are about 0.7 and exactly 2 times 902 x 636.
        EXPECT_TRUE (w >= 631 && w <= 1804 && h >= 445 && h <= 1272)
            << c.toString() << " gave " << w << " x " << h;
        // Compares w / h with 902 / 636 without dividing. One pixel of height changes the
        // difference by 902, so rounding to whole pixels is allowed for; 1353 x 954 gives 0.
        EXPECT_LE (std::abs (w * 636 - h * 902), 902) << c.toString() << " gave " << w << " x " << h;
        // Maps the visible part of the face from design coordinates into the window's.
        const auto shown = Face::visibleArea().toFloat().transformedBy (editor.getFace().getTransform());
        const auto window = editor.getLocalBounds().toFloat();
        // The visible area covers the window and is centred in it.
        EXPECT_LE (shown.getX(), 0.01f);
        EXPECT_LE (shown.getY(), 0.01f);
        EXPECT_GE (shown.getRight(), window.getRight() - 0.01f);
        EXPECT_GE (shown.getBottom(), window.getBottom() - 0.01f);
        // An equal overhang on opposite sides keeps the centres together.
        EXPECT_NEAR (shown.getCentreX(), window.getCentreX(), 0.01f);
        EXPECT_NEAR (shown.getCentreY(), window.getCentreY(), 0.01f);
    }
}

TEST_F (QKeysEditorTest, AStoredSizeOfOtherProportionsOpensAtTheRatio)
{
    // Stored before the editor is built, since the size is wanted at opening. 1500 x 700 is a
    // ratio of about 2.14, where the window keeps about 1.42.
    processor->parameterState().state.setProperty ("editorWidth", 1500, nullptr);
    processor->parameterState().state.setProperty ("editorHeight", 700, nullptr);
    Editor editor (*processor);
    // The same one-pixel allowance as for a resized window.
    EXPECT_LE (std::abs (editor.getWidth() * 636 - editor.getHeight() * 902), 902)
        << editor.getWidth() << " x " << editor.getHeight();
    EXPECT_LE (editor.getHeight(), 1272);
    EXPECT_LE (editor.getWidth(), 1804);
}

TEST_F (QKeysEditorTest, ModeAndLayerButtonsFollowTheParameters)
{
    Face face (*processor);
    set (*processor, "keyboardMode", 0.0f);
    set (*processor, "singleLayer", 1.0f);
    // The parameters were set behind the face's back, so it is told to read them again.
    face.refreshControls();
    EXPECT_TRUE (face.modeButtons[0].getToggleState());
    EXPECT_TRUE (face.selectButtons[1].getToggleState());
    EXPECT_FALSE (face.selectButtons[0].getToggleState());

    // Layer A from 60 to 71 reads with an en dash.
    set (*processor, "layerA.keyLow", 60.0f);
    set (*processor, "layerA.keyHigh", 71.0f);
    face.refreshControls();
    // Key 60 is named C4, which makes 71, eleven semitones up, B4.
    EXPECT_EQ (face.rangeButtons[0].getButtonText(), juce::String::fromUTF8 ("C4 \xe2\x80\x93 B4"));

    // The other direction: the click has to write the parameter, not just light the button.
    face.selectButtons[0].triggerClick();
    testing::runMessages();
    EXPECT_EQ (plain ("singleLayer"), 0.0f);
}

TEST_F (QKeysEditorTest, SplitKeepsEachLayerItsOuterKey)
{
    Face face (*processor);
    face.modeButtons[1].triggerClick();
    testing::runMessages();
    EXPECT_EQ (plain ("keyboardMode"), 1.0f);
    // Choosing split puts the boundary at middle C: A ends at 59 and B starts at 60.
    EXPECT_EQ (plain ("layerA.keyHigh"), 59.0f);
    EXPECT_EQ (plain ("layerB.keyLow"), 60.0f);

    face.rangeButtons[0].triggerClick();
    testing::runMessages();
    ASSERT_TRUE (face.rangePanelOpen);
    EXPECT_TRUE (face.rangeSliders[0].isVisible());
    EXPECT_FALSE (face.rangeSliders[1].isVisible()) << "a split has one boundary";
    // The slider gives B's lowest key, and A ends one below it: 70 gives 69 and 70. A value of 10
    // is held up to 13 and 120 down to 108, so that each layer keeps at least its outer key.
    const struct
    {
        double slider;
        float aHigh, bLow;
    } cases[] = { { 10.0, 12.0f, 13.0f }, { 120.0, 107.0f, 108.0f }, { 70.0, 69.0f, 70.0f } };
    for (const auto& c : cases)
    {
        // The synchronous notification writes the parameters before setValue returns, so no
        // messages need to run.
        face.rangeSliders[0].setValue (c.slider, juce::sendNotificationSync);
        EXPECT_EQ (plain ("layerA.keyHigh"), c.aHigh) << c.slider;
        EXPECT_EQ (plain ("layerB.keyLow"), c.bLow) << c.slider;
    }

    // Outer ranges leaving no room: the split stays and the slider is disabled.
    set (*processor, "layerA.keyLow", 100.0f);
    // A now starts at 100 and B ends at 90, so no boundary can leave both layers a key.
    set (*processor, "layerB.keyHigh", 90.0f);
    face.refreshControls();
    EXPECT_FALSE (face.splitAllowed());
    EXPECT_FALSE (face.rangeSliders[0].isEnabled());
    // Called directly, past the disabled slider. It must refuse by itself and leave the 70 set by
    // the last case.
    face.applySplit (40);
    EXPECT_EQ (plain ("layerB.keyLow"), 70.0f);
}

TEST_F (QKeysEditorTest, ALayerRangeNeverCrossesItself)
{
    // Set before the face is built. In this mode a layer has its own low and high slider.
    set (*processor, "keyboardMode", 2.0f);
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    face.rangeButtons[0].triggerClick();
    testing::runMessages();
    ASSERT_TRUE (face.rangeSliders[1].isVisible());
    EXPECT_FALSE (face.powerButtons[0].isVisible()) << "the range panel covers the layer controls";

    // One drag of each slider: low up past the high key, high down past the low key.
    auto& low = face.rangeSliders[0];
    // Turns a key number into the x of the thumb, so the drags start on the thumb and end at a
    // known value.
    const auto xOf = [] (juce::Slider& s, double v) { return (float) s.getPositionOfValue (v); };
    testing::mouseDown (low, { xOf (low, 12.0), 16.0f });
    testing::mouseDrag (low, { xOf (low, 12.0), 16.0f }, { xOf (low, 70.0), 16.0f });
    testing::mouseUp (low, { xOf (low, 12.0), 16.0f }, { xOf (low, 70.0), 16.0f });
    // Dragged towards 70, the low key stops at the layer's high key, 59.
    EXPECT_EQ (plain ("layerA.keyLow"), 59.0f);
    // Moves the low key back down, or the high slider would have no room to travel.
    set (*processor, "layerA.keyLow", 12.0f);
    face.refreshControls();
    auto& high = face.rangeSliders[1];
    testing::mouseDown (high, { xOf (high, 59.0), 16.0f });
    testing::mouseDrag (high, { xOf (high, 59.0), 16.0f }, { xOf (high, 5.0), 16.0f });
    testing::mouseUp (high, { xOf (high, 59.0), 16.0f }, { xOf (high, 5.0), 16.0f });
    // Dragged towards 5, the high key stops at the low key, 12.
    EXPECT_EQ (plain ("layerA.keyHigh"), 12.0f);
}

TEST_F (QKeysEditorTest, HomeEndAndEscapeActOnTheOpenPanel)
{
    set (*processor, "keyboardMode", 2.0f);
    Face face (*processor);
    face.setVisible (true);
    // A component can take keyboard focus only while it is showing in a window, so the face needs
    // one of its own.
    face.addToDesktop (0);
    face.rangeButtons[1].triggerClick();
    testing::runMessages();
    ASSERT_TRUE (testing::giveKeyboardFocus (face.rangeSliders[0]));
    // Home and End go to the ends of the slider, here 0 for the low key and 127 for the high one.
    EXPECT_TRUE (testing::pressKey (face.rangeSliders[0], juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_EQ (plain ("layerB.keyLow"), 0.0f);
    ASSERT_TRUE (testing::giveKeyboardFocus (face.rangeSliders[1]));
    EXPECT_TRUE (testing::pressKey (face.rangeSliders[1], juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_EQ (plain ("layerB.keyHigh"), 127.0f);

    // The return value tells whether the key was used. With a panel open Escape closes it and
    // gives true, and with none open it gives false.
    EXPECT_TRUE (face.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (face.rangePanelOpen);
    EXPECT_FALSE (face.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "nothing left to close";

    face.globalButton.triggerClick();
    testing::runMessages();
    ASSERT_TRUE (face.globalPanelOpen);
    EXPECT_TRUE (face.outputKnob.isVisible());
    // The close button is moved to suit the panel that is open.
    EXPECT_EQ (face.closeButton.getPosition(), juce::Point<int> (1300, 115));
    auto& output = face.outputKnob.getSlider();
    ASSERT_TRUE (testing::giveKeyboardFocus (output));
    EXPECT_TRUE (testing::pressKey (output, juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_EQ (plain ("output"), -60.0f);
    EXPECT_TRUE (testing::pressKey (output, juce::KeyPress (juce::KeyPress::endKey)));
    EXPECT_EQ (plain ("output"), 12.0f);
    // Escape must work from inside the panel too, while the knob's slider has the focus.
    EXPECT_TRUE (testing::pressKey (output, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (face.globalPanelOpen);
    EXPECT_FALSE (face.outputKnob.isVisible());
    face.removeFromDesktop();
}

TEST_F (QKeysEditorTest, TheNoteSelectorCarriesItsNotConnectedHint)
{
    Face face (*processor);
    auto* hint = testing::findComponent (face, "Keyboard note selector");
    ASSERT_NE (hint, nullptr);
    EXPECT_EQ (hint->getTitle(), "Keyboard note selector, not connected yet");
    EXPECT_EQ (hint->getBounds(), juce::Rectangle<int> (591, 818, 103, 31));
    // Disabled and out of the focus order, so neither the mouse nor the Tab key can operate it.
    EXPECT_FALSE (hint->isEnabled());
    EXPECT_FALSE (hint->getWantsKeyboardFocus());
    auto* tip = dynamic_cast<juce::TooltipClient*> (hint);
    ASSERT_NE (tip, nullptr);
    EXPECT_EQ (tip->getTooltip(), "Not connected yet");
}

TEST_F (QKeysEditorTest, OctaveStaysWithinTwoEitherWay)
{
    Face face (*processor);
    for (int i = 0; i < 4; ++i)
        face.octaveUp.triggerClick();
    // The clicks were all posted and run here in a row. Four ups from the start are held at 2.
    testing::runMessages();
    EXPECT_EQ (plain ("octave"), 2.0f);
    for (int i = 0; i < 6; ++i)
        face.octaveDown.triggerClick();
    testing::runMessages();
    // Six downs from 2 would reach -4 and are held at -2.
    EXPECT_EQ (plain ("octave"), -2.0f);
}

TEST_F (QKeysEditorTest, TheFirstClickOnASlotStoresAndTheNextRestores)
{
    Face face (*processor);
    set (*processor, "drive", 20.0f);
    face.slotA.triggerClick();
    testing::runMessages();
    set (*processor, "drive", 70.0f);
    face.slotB.triggerClick();
    testing::runMessages();
    // A third value that belongs to neither slot, so a restore can be told from a click that does
    // nothing.
    set (*processor, "drive", 5.0f);
    face.slotA.triggerClick();
    testing::runMessages();
    // The second click on A brings back its 20. The 5 must not have been stored over it.
    EXPECT_EQ (plain ("drive"), 20.0f);
    face.slotB.triggerClick();
    testing::runMessages();
    EXPECT_EQ (plain ("drive"), 70.0f);
    EXPECT_TRUE (face.slotA.getToggleState());
    EXPECT_FALSE (face.slotB.getToggleState());
}

TEST_F (QKeysEditorTest, AKeyPlaysAsAVelocityOf101AndStopsOnRelease)
{
    Face face (*processor);
    face.setBounds (0, 0, Face::designWidth, Face::designHeight);
    auto* key = dynamic_cast<Face::Key*> (testing::findComponent (face, "qkeys.note.60"));
    ASSERT_NE (key, nullptr);
    EXPECT_EQ (key->getName(), "MIDI note 60");

    // A second new processor gets a real note-on at velocity 101. The two then render one block
    // from the same state, so the samples can be compared exactly.
    auto reference = make();
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 101), 0);
    const auto expected = render (*reference, on);

    testing::mouseDown (*key, { 5.0f, 50.0f });
    const auto played = render (*processor);
    EXPECT_EQ (played, expected);
    EXPECT_TRUE (processor->isKeyLit (60));
    testing::mouseUp (*key, { 5.0f, 50.0f }, { 5.0f, 50.0f });
    // The release takes effect when a block is processed, so each look at the lit key follows a
    // render.
    render (*processor);
    EXPECT_FALSE (processor->isKeyLit (60));

    // From the keyboard: Return or Space play, the key's release and the focus leaving stop.
    for (const auto code : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        EXPECT_TRUE (key->keyPressed (juce::KeyPress (code)));
        render (*processor);
        EXPECT_TRUE (processor->isKeyLit (60)) << code;
        // False means no key is held down any more, which ends the note.
        EXPECT_TRUE (key->keyStateChanged (false));
        render (*processor);
        EXPECT_FALSE (processor->isKeyLit (60)) << code;
    }
    // Keys that don't play are reported as unused. That includes Return with Shift held.
    EXPECT_FALSE (key->keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (
        key->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    // Starts a note again, so that losing the focus has something to stop.
    key->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    render (*processor);
    key->focusLost (juce::Component::focusChangedDirectly);
    render (*processor);
    EXPECT_FALSE (processor->isKeyLit (60));
}

TEST_F (QKeysEditorTest, KeysSpanTheKeyboardWithBlackKeysBetweenTheirNeighbours)
{
    Face face (*processor);
    EXPECT_EQ (face.keys.size(), 88u);
    // The lowest of the 88 keys is note 21 and the highest is 108.
    EXPECT_EQ (Face::keyBounds (21), juce::Rectangle<int> (217, 885, 20, 122));
    EXPECT_EQ (Face::keyBounds (108).getRight(), 1279);
    // Both end notes are white, so a black key in between has a neighbour on either side. The test
    // goes by the note within the octave: 61 % 12 is 1, a black key.
    for (int note = 22; note < 108; ++note)
        if (juce::Array<int> { 1, 3, 6, 8, 10 }.contains (note % 12))
        {
            const auto b = Face::keyBounds (note);
            // A black key starts 6 pixels left of the white key above it, and so overlaps the
            // white key below.
            EXPECT_EQ (b.getX() + 6, Face::keyBounds (note + 1).getX()) << note;
            EXPECT_EQ (b.getHeight(), 87);
        }
}
} // namespace
} // namespace corvane::qkeys
