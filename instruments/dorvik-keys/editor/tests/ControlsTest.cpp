/*
 * Plays the keyboard, macro dials, wheels and editor buttons through synthetic input and checks
 * what reaches the callbacks or the processor. The keyboard tests use a bare Keyboard whose
 * callbacks append to a list of strings, so order and count are compared together. The other tests
 * work against a real Processor and, where an editor is involved, find its controls by component
 * ID. Results that arrive through messages are awaited with dispatchUntil, while tick is called
 * directly where a test must control when the editor compares its state with the processor's.
 */
#include "instruments/dorvik-keys/editor/tests/EditorFixtures.h"
#include "testing/ParameterGestures.h"

#include <map>

namespace corvane::keys
{
namespace
{
using namespace fixtures;

/** A keyboard that records what it plays. */
struct PlayedKeyboard
{
    pilot::Keyboard keyboard;
    std::vector<std::string> events;

    PlayedKeyboard()
    {
        // Two decimals keep the expected strings free of float noise: 100 / 123 is recorded as
        // 0.81.
        keyboard.onNoteOn = [this] (int note, float velocity) {
            events.push_back ("on " + std::to_string (note) + " " + juce::String (velocity, 2).toStdString());
        };
        keyboard.onNoteOff = [this] (int note) { events.push_back ("off " + std::to_string (note)); };
        // The height is the divisor for every velocity expected from a mouse position, so changing
        // 123 changes those strings.
        keyboard.setSize (1105, 123);
    }

    // The reference lasts until the next setRange, which destroys and rebuilds all keys. A missing
    // note throws, so the test fails instead of using a null key.
    pilot::Keyboard::Key& key (int note)
    {
        for (auto& k : keyboard.keys)
            if (k->note == note)
                return *k;
        throw std::runtime_error ("no key");
    }
};

TEST (KeysKeyboard, PressesPickTheBlackKeyAndTheVelocityFromTheHeight)
{
    PlayedKeyboard played;
    const auto& cSharp = played.key (49);
    // The velocity is y / 123 clamped to 0.05..1: 10 gives 0.081, 0 is raised to 0.05, 61.5 gives
    // exactly 0.50 and 122.9 gives 0.999, which rounds to 1.00.
    const struct
    {
        juce::Point<float> at;
        const char* expected;
    } cases[] = {
        { { (float) cSharp.getX() + 2.0f, 10.0f }, "on 49 0.08" }, // over C and C sharp: the black key
        { { 5.0f, 0.0f }, "on 48 0.05" },
        { { 5.0f, 61.5f }, "on 48 0.50" },
        { { 5.0f, 122.9f }, "on 48 1.00" },
    };
    for (const auto& c : cases)
    {
        played.events.clear();
        played.keyboard.pressAt (c.at);
        ASSERT_FALSE (played.events.empty());
        EXPECT_EQ (played.events.back(), c.expected);
        // Three cases in a row play note 48; without the release, pressKey would ignore the
        // repeated note and the list would stay empty. The note-off this records is cleared at the
        // start of the next case.
        played.keyboard.release();
    }
}

TEST (KeysKeyboard, AGlissandoReleasesTheOldNoteOnceAndIgnoresMovesWithinAKey)
{
    PlayedKeyboard played;
    auto& c3 = played.key (48);
    testing::mouseDown (c3, { 5.0f, 100.0f });
    // This point is in the keyboard's coordinates but is passed as a position on c3, which works
    // while the lowest key starts at the keyboard's left edge.
    const auto d3 = played.key (50).getBounds().getCentre().toFloat();
    testing::mouseDrag (c3, { 5.0f, 100.0f }, { 8.0f, 100.0f });
    testing::mouseDrag (c3, { 5.0f, 100.0f }, { d3.x, 100.0f });
    // A new press at this height would record 110 / 123 = 0.89. The single note-on for 50 at 0.81
    // shows that moving within the key plays nothing, and the old note's off comes before the new
    // note's on.
    testing::mouseDrag (c3, { 5.0f, 100.0f }, { d3.x + 3.0f, 110.0f });
    testing::mouseDrag (c3, { 5.0f, 100.0f }, { d3.x - 3.0f, 100.0f });
    testing::mouseUp (c3, { 5.0f, 100.0f }, { d3.x, 100.0f });
    EXPECT_EQ (played.events, (std::vector<std::string> { "on 48 0.81", "off 48", "on 50 0.81", "off 50" }));
}

TEST (KeysKeyboard, AKeyTriggeredWithoutTheMousePlaysAtFullVelocity)
{
    PlayedKeyboard played;
    auto& e3 = played.key (52);
    // setState reaches buttonStateChanged without any mouse position, the same path a key press on
    // a focused key takes, so the velocity is the fixed 1.0.
    e3.setState (juce::Button::buttonDown);
    e3.setState (juce::Button::buttonNormal);
    EXPECT_EQ (played.events, (std::vector<std::string> { "on 52 1.00", "off 52" }));
}

TEST (KeysKeyboard, ARangeChangeOrTheEndOfTheKeyboardReleasesTheHeldNote)
{
    PlayedKeyboard played;
    played.keyboard.pressKey (60, 0.5f);
    // Both ends must be white or setRange refuses: 21 is an A and 108 a C. Note 60 is inside the
    // new range as well, so the release comes from the rebuild itself, not from the note falling
    // outside.
    ASSERT_TRUE (played.keyboard.setRange (21, 108));
    EXPECT_EQ (played.events.back(), "off 60");
    std::vector<std::string> events;
    {
        // The inner scope runs the keyboard's destructor before the check. events is declared
        // outside it because that destructor still calls onNoteOff. onNoteOn stays unset, which
        // pressKey allows.
        pilot::Keyboard keyboard;
        keyboard.onNoteOff = [&] (int note) { events.push_back ("off " + std::to_string (note)); };
        keyboard.pressKey (64, 1.0f);
    }
    EXPECT_EQ (events, (std::vector<std::string> { "off 64" }));
}

TEST (KeysMacro, UnattachedItIsDisabledAndAttachedItFollowsItsParameter)
{
    CleanLibrary clean;
    Processor processor;
    // Declared after the processor so that it is destroyed first: its attachment is built on one
    // of the processor's parameters.
    pilot::Macro macro ("wood", "Wood");
    EXPECT_FALSE (macro.dial.isEnabled());
    EXPECT_EQ (macro.getTooltip(), "Not connected yet");
    EXPECT_EQ (macro.getComponentID(), "keys.macro.wood");
    EXPECT_EQ (macro.dial.getComponentID(), "keys.macro.wood.control");
    macro.attach (processor.parameterState(), "wood");
    EXPECT_TRUE (macro.dial.isEnabled());
    const auto* wood = processor.parameterState().getParameter ("wood");
    // The macro builds its tooltip from the dial's value, so this holds only if attaching has
    // already moved the dial from its initial 50 to the parameter's value.
    EXPECT_EQ (macro.getTooltip(), "Wood: " + wood->getText (wood->getValue(), 64));
    EXPECT_EQ (macro.dial.getTooltip(), macro.getTooltip());
}

TEST (KeysControls, IdsTitlesAndTooltipsAsTabled)
{
    EditorRig rig;
    const struct
    {
        const char* id;
        const char* title;
        const char* tooltip;
    } cases[] = {
        { "keys.action.browser", "Choose preset", "Choose a preset" },
        { "keys.action.previous", "Previous preset", "" },
        { "keys.action.favourite", "Favourite preset", "Favourite preset" },
        { "keys.action.compare", "Compare A/B", "Compare A and B" },
        { "keys.preset.category.textures", "Textures keyboard packs", "" },
        { "keys.blend", "Pure/Dream blend", "Pure/Dream layer balance" },
        { "keys.mode.hybrid", "Hybrid", "Hybrid voicing" },
        { "keys.layer.1.enabled", "Enable layer B", "" },
        { "keys.layer.0.gain", "Layer A level", "Layer level in decibels" },
        { "keys.layer.1.previous", "Previous layer B source", "Source choice is not connected yet" },
        { "keys.wheel.pitch", "Pitch wheel", "Pitch bend: two semitones" },
        { "keys.wheel.mod", "Modulation wheel", "Motion modulation" },
        { "keys.preset.search", "Search keyboard packs", "" },
        { "keys.pack.favourite", "Favourite pack", "Add the loaded pack to your favourites" },
        { "keys.category.orchestral", "Orchestral keyboard packs", "" },
        { "keys.output", "Output level", "Output level in decibels" },
        { "keys.setting.keyboard-span", "Keyboard range", "" },
        { "keys.help.close", "Close help", "" },
    };
    for (const auto& c : cases)
    {
        auto* component = find (*rig.editor, c.id);
        ASSERT_NE (component, nullptr) << c.id;
        EXPECT_EQ (component->getTitle(), c.title) << c.id;
        // The tooltip is compared where the component can hold one; for any other component the
        // table's empty string is not checked.
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (component))
        {
            EXPECT_EQ (tip->getTooltip(), c.tooltip) << c.id;
        }
    }
    EXPECT_EQ (rig.editor->getComponentID(), "keys.editor");
    EXPECT_FALSE (rig.button ("keys.layer.0.next").isEnabled());
    EXPECT_EQ (rig.get<juce::Slider> ("keys.layer.0.gain").getProperties()["corvaneIdentity"], juce::var (2));
}

TEST (KeysControls, AStoredModeShowsOnItsButtonAndAClickSetsItAsOneGesture)
{
    CleanLibrary clean;
    Processor processor;
    // Set before the editor is built, so the toggle states below come from reading the stored
    // value, not from reacting to a change.
    setPlain (processor, "mode", 0.0f);
    Editor editor (processor);
    auto& acoustic = get<pilot::Button> (editor, "keys.mode.acoustic");
    auto& hybrid = get<pilot::Button> (editor, "keys.mode.hybrid");
    EXPECT_TRUE (acoustic.getToggleState());
    EXPECT_FALSE (get<pilot::Button> (editor, "keys.mode.electric").getToggleState());

    // Created after the setup, so the counts cover the click alone.
    testing::ParameterGestures gestures (processor);
    // triggerClick posts a message instead of clicking at once, so the parameter changes only
    // while messages are dispatched. Hybrid is mode 2, acoustic mode 0.
    hybrid.triggerClick();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return plain (processor, "mode") == 2.0f; }));
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
    EXPECT_TRUE (hybrid.getToggleState());
    EXPECT_FALSE (acoustic.getToggleState());
}

TEST (KeysControls, ADragOnTheWoodDialIsOneGestureAndItsTooltipFollows)
{
    EditorRig rig;
    auto& dial = rig.get<juce::Slider> ("keys.macro.wood.control");
    testing::ParameterGestures gestures (*rig.processor);
    const float before = rig.value ("wood");
    testing::mouseDown (dial, { 75.0f, 75.0f });
    // Two moves within one press still count as one gesture, which begins on mouse down and ends
    // on mouse up. The pointer goes up from 75 to 10, which raises a vertical-drag dial.
    testing::mouseDrag (dial, { 75.0f, 75.0f }, { 75.0f, 40.0f });
    testing::mouseDrag (dial, { 75.0f, 75.0f }, { 75.0f, 10.0f });
    testing::mouseUp (dial, { 75.0f, 75.0f }, { 75.0f, 10.0f });
    EXPECT_GT (rig.value ("wood"), before);
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
    const auto* wood = rig.processor->parameterState().getParameter ("wood");
    EXPECT_EQ (get<pilot::Macro> (*rig.editor, "keys.macro.wood").getTooltip(),
               "Wood: " + wood->getText (wood->getValue(), 64));
}

TEST (KeysWheels, ADragSpringsBackAtOnceAndAMouseWheelAfterAPause)
{
    EditorRig rig;
    auto& pitch = rig.get<juce::Slider> ("keys.wheel.pitch");
    const auto saved = juce::ModifierKeys::currentModifiers;
    // The synthetic events press no real button, so the global modifier state is set by hand for
    // the drag. It is shared by the whole process and is put back for later tests.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier;
    testing::mouseDown (pitch, { 13.0f, 44.0f });
    testing::mouseDrag (pitch, { 13.0f, 44.0f }, { 13.0f, 5.0f });
    // 8192 is the centre of the 14-bit MIDI pitch range 0..16383; an upward drag must land above
    // it.
    EXPECT_GT (rig.processor->pitchWheelValue.load(), 8192);
    testing::mouseUp (pitch, { 13.0f, 44.0f }, { 13.0f, 5.0f });
    juce::ModifierKeys::currentModifiers = saved;
    EXPECT_EQ (rig.processor->pitchWheelValue.load(), 8192) << "at once on release";

    testing::wheel (pitch, { 13.0f, 44.0f }, 0.5f);
    const int moved = rig.processor->pitchWheelValue.load();
    EXPECT_NE (moved, 8192);
    // A wheel move has no release to end it, so the spring-back waits for a pause. An immediate
    // tick must leave the value alone; dispatchUntil then lets the time pass.
    rig.editor->tick();
    EXPECT_EQ (rig.processor->pitchWheelValue.load(), moved) << "no spring-back straight after a change";
    EXPECT_TRUE (EditorRig::dispatchUntil ([&] { return rig.processor->pitchWheelValue.load() == 8192; }));
    EXPECT_EQ (pitch.getValue(), 8192.0);
}

TEST (KeysWheels, TheProcessorsWheelValuesMoveTheWheelsAndCancelTheSpringBack)
{
    EditorRig rig;
    auto& pitch = rig.get<juce::Slider> ("keys.wheel.pitch");
    testing::wheel (pitch, { 13.0f, 44.0f }, 0.5f);
    rig.processor->pitchWheelValue.store (12000); // a MIDI bend written by the audio thread
    rig.processor->modWheelValue.store (90);
    rig.editor->tick();
    EXPECT_EQ (pitch.getValue(), 12000.0);
    EXPECT_EQ (rig.get<juce::Slider> ("keys.wheel.mod").getValue(), 90.0);
    // These ticks give a spring-back left over from the wheel move time to fire. The check proves
    // something only while the pause before it is shorter than 200 ms.
    const auto end = juce::Time::getMillisecondCounter() + 200;
    while (juce::Time::getMillisecondCounter() < end)
        rig.editor->tick();
    EXPECT_EQ (rig.processor->pitchWheelValue.load(), 12000) << "the bend cancelled the spring-back";
}

TEST (KeysWheels, ClosingTheEditorReleasesItsHeldKeyAndCentresThePitchWheel)
{
    EditorRig rig;
    const auto pack = writePack (userLibrary().getChildFile ("keys-a"), "test.keys.a");
    rig.processor->prepareToPlay (48000.0, 256);
    ASSERT_TRUE (rig.editor->loadPack (pack.getFullPathName()));
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    EditorAccess::keyboard (*rig.editor).pressKey (60, 0.8f);
    rig.processor->setPitchWheel (3000);
    // The first block lets the processor take in the note from the on-screen key; the second,
    // after the editor is gone, lets it take in the note-off.
    rig.processor->processBlock (buffer, midi);
    ASSERT_TRUE (rig.processor->isKeyDown (60));
    rig.editor.reset();
    rig.processor->processBlock (buffer, midi);
    EXPECT_FALSE (rig.processor->isKeyDown (60));
    EXPECT_EQ (rig.processor->pitchWheelValue.load(), 8192);
}
} // namespace
} // namespace corvane::keys

namespace corvane::keys
{
namespace
{
using namespace fixtures;

TEST (KeysWheels, ArrowKeysSendEachValueAndTheKeyReleaseCentresTheWheel)
{
    EditorRig rig;
    // A component gets keyboard focus only when it is showing in a window, so the editor goes on
    // the desktop first. The focus can arrive later, hence the wait.
    rig.editor->addToDesktop (0);
    rig.editor->setVisible (true);
    auto& pitch = rig.get<kit::ControlSlider> ("keys.wheel.pitch");
    pitch.grabKeyboardFocus();
    ASSERT_TRUE (EditorRig::dispatchUntil ([&] { return pitch.hasKeyboardFocus (false); }));
    std::vector<int> sent;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE (pitch.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        // Read after each press, so a wheel that sent only its final value would fail the
        // comparison of the two steps.
        sent.push_back (rig.processor->pitchWheelValue.load());
    }
    EXPECT_GT (sent[0], 8192);
    EXPECT_GT (sent[1], sent[0]) << "each step reaches the processor";
    // No real key is held, so calling this directly looks to the editor like the arrow key coming
    // up; true means it handled the change.
    EXPECT_TRUE (rig.editor->keyStateChanged (false));
    EXPECT_EQ (rig.processor->pitchWheelValue.load(), 8192);
    rig.editor->removeFromDesktop();
}
} // namespace
} // namespace corvane::keys
