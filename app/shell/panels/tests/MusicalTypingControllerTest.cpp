/*
 * Feeds made-up key presses to the controller and checks the notes that reach a MidiInputHub, the
 * commands performed and whether the poll runs. The fixture's down set replaces the physical
 * keyboard: press and release change it and then call the controller directly. drain empties the
 * hub's collector, so each call reports only what came since the one before. Only the last test
 * needs a real window with keyboard focus.
 */
#include "app/shell/panels/MusicalTypingController.h"
#include "app/shell/panels/TypingAttachment.h"

#include "app/engine/midi/MidiInputHub.h"
#include "app/engine/midi/tests/InProcessMidiSource.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace mirelo::testing
{
void ignoreXErrors();
}

namespace mirelo
{
namespace
{
constexpr juce::CommandID playCommand = 0x2000, saveCommand = 0x2001, firstViewCommand = 0x2010;

/** A few commands bound as the application binds them; the view commands call the hook. */
struct Commands : juce::ApplicationCommandTarget
{
    std::function<void (int view)> onViewSwitch;
    juce::Array<juce::CommandID> performed;

    ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override
    {
        ids.addArray ({ playCommand, saveCommand, firstViewCommand, firstViewCommand + 1 });
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("command", {}, "Test", 0);
        // The bindings are Space, the command modifier with S, and the plain digits '1' and '2'
        // for the two view commands.
        if (id == playCommand)
            info.addDefaultKeypress (juce::KeyPress::spaceKey, {});
        else if (id == saveCommand)
            info.addDefaultKeypress ('s', juce::ModifierKeys::commandModifier);
        else
            info.addDefaultKeypress ('1' + (id - firstViewCommand), {});
    }
    bool perform (const InvocationInfo& invocation) override
    {
        performed.add (invocation.commandID);
        // The view is the distance from the first view command, so 0x2011 reports view 1.
        if (invocation.commandID >= firstViewCommand && onViewSwitch != nullptr)
            onViewSwitch (invocation.commandID - firstViewCommand);
        return true;
    }
};

// Code and text are the same number here, so 'A' has another key code than 'a' although both name
// the same note.
juce::KeyPress plain (juce::juce_wchar c)
{
    return juce::KeyPress ((int) c, {}, c);
}

// Code and text are given separately because platforms differ in the code they report for a
// shifted key; extra adds further modifiers such as Ctrl.
juce::KeyPress shifted (int keyCode, juce::juce_wchar text, int extra = 0)
{
    return juce::KeyPress (keyCode, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | extra), text);
}

struct MusicalTypingTest : ::testing::Test
{
    std::shared_ptr<testing::InProcessMidiSource> source = std::make_shared<testing::InProcessMidiSource>();
    MidiInputHub hub { false, {}, source->makeDevices() };
    juce::ApplicationCommandManager commandManager;
    Commands commands;
    juce::Array<int> viewSwitches;
    std::set<int> down; // keys physically down
    // The answers of isEnabled and isActive, which a test can change between two key presses.
    bool enabled = true, settled = true;
    // Declared last and so destroyed first, while the hub its destructor may send note-offs to and
    // the command manager still exist.
    std::unique_ptr<MusicalTypingController> typing;

    void SetUp() override
    {
        commands.onViewSwitch = [this] (int view) { viewSwitches.add (view); };
        commandManager.registerAllCommandsForTarget (&commands);
        commandManager.setFirstCommandTarget (&commands);
        typing = std::make_unique<MusicalTypingController> (hub, commandManager);
        typing->isEnabled = [this] { return enabled; };
        typing->isActive = [this] { return settled; };
        typing->isKeyDown = [this] (int code) { return down.count (code) != 0; };
        drain();
    }

    // The commands are destroyed before the manager, which must not be left pointing at them.
    void TearDown() override { commandManager.setFirstCommandTarget (nullptr); }

    /** What reached the hub since the last call, as "on 60" and "off 60". */
    juce::StringArray drain()
    {
        juce::MidiBuffer buffer;
        hub.collector.removeNextBlockOfMessages (buffer, 4096);
        juce::StringArray out;
        for (const auto metadata : buffer)
        {
            const auto m = metadata.getMessage();
            // Each drained message is checked for channel and velocity here, so the tests need to
            // compare only kind and pitch.
            EXPECT_EQ (m.getChannel(), 1);
            EXPECT_EQ (m.getVelocity(), m.isNoteOn() ? 100 : 0);
            out.add ((m.isNoteOn() ? "on " : "off ") + juce::String (m.getNoteNumber()));
        }
        return out;
    }

    bool press (const juce::KeyPress& key)
    {
        // The key goes down before the controller hears of it, as on a real keyboard. Calling
        // press again without release acts as auto-repeat.
        down.insert (key.getKeyCode());
        return typing->keyPressed (key, nullptr);
    }

    void release (const juce::KeyPress& key)
    {
        // Removed first, because keyStateChanged polls this set to find out what was released.
        down.erase (key.getKeyCode());
        typing->keyStateChanged (false, nullptr);
    }
};

TEST_F (MusicalTypingTest, NoteKeysPlayFromTheBaseNoteAndAreCountedAtTheHub)
{
    const struct
    {
        juce::juce_wchar key;
        int note;
    } cases[] = { { 'a', 60 }, { 'w', 61 }, { 'k', 72 }, { ';', 76 }, { '\'', 77 }, { 'A', 60 } };
    // The cases take in both ends of the key row, 'a' at offset 0 and the apostrophe at 17, and a
    // capital that must play like its small letter.
    for (const auto& c : cases)
    {
        const auto before = hub.messageCount.load();
        EXPECT_TRUE (press (plain (c.key))) << (char) c.key;
        release (plain (c.key));
        const juce::String note (c.note);
        EXPECT_EQ (drain().joinIntoString ("|"), "on " + note + "|off " + note) << (char) c.key;
        // One note-on and one note-off.
        EXPECT_EQ (hub.messageCount.load(), before + 2);
    }
    EXPECT_FALSE (typing->isPolling());
}

TEST_F (MusicalTypingTest, AHeldNoteEndsAtItsOwnPitchAfterTheRangeMoves)
{
    EXPECT_EQ (typing->rangeLabel(), "C3-F4");
    press (plain ('a'));
    // Moves the base from 60 to 72 while note 60 is still sounding.
    press (plain ('x'));
    EXPECT_EQ (typing->rangeLabel(), "C4-F5");
    // The note-off must carry the old pitch 60; only the next press of 'a' uses the new base.
    release (plain ('a'));
    release (plain ('x'));
    press (plain ('a'));
    EXPECT_EQ (drain(), juce::StringArray ({ "on 60", "off 60", "on 72" }));
}

TEST_F (MusicalTypingTest, AutoRepeatAndASecondPressDoNotRetrigger)
{
    // One press and four repeats: all five are taken, but only the first sends a note.
    for (int repeat = 0; repeat < 5; ++repeat)
        EXPECT_TRUE (press (plain ('a')));
    EXPECT_TRUE (typing->isPolling());
    release (plain ('a'));
    EXPECT_EQ (drain(), juce::StringArray ({ "on 60", "off 60" }));
    EXPECT_FALSE (typing->isPolling());
}

TEST_F (MusicalTypingTest, PlainCommandKeysAreSwallowedAndShiftRunsThem)
{
    // The key is bound to a view command, so it is taken without playing or running anything.
    EXPECT_TRUE (press (plain ('1')));
    release (plain ('1'));
    EXPECT_TRUE (viewSwitches.isEmpty());
    // Windows reports Shift+1 with the key's own code, X11 with the symbol the layout puts there.
    const struct
    {
        const char* name;
        juce::KeyPress key;
        int physicalKey; // 0: a key whose state the framework did not see
        int view;
    } shiftedKeys[] = {
        { "Windows", shifted ('1', '!'), '1', 0 },
        { "X11, standard layout", shifted ('!', '!'), '1', 0 },
        { "X11, standard layout", shifted ('@', '@'), '2', 1 },
        { "X11, '\"' on the 2 key", shifted ('"', '"'), '2', 1 },
        { "X11, a symbol off the standard layout on the 1 key", shifted (0xa7, 0xa7), '1', 0 },
        { "X11, '@' on the 1 key", shifted ('@', '@'), '1', 0 },
        { "a forwarded key", shifted ('@', '@'), 0, 1 },
    };
    for (const auto& c : shiftedKeys)
    {
        viewSwitches.clear();
        // The same '@' gives view 1 with the 2 key down or with no key known to be down, but view
        // 0 with the 1 key down: the physical key decides before the standard layout does.
        if (c.physicalKey != 0)
            down.insert (c.physicalKey);
        EXPECT_TRUE (typing->keyPressed (c.key, nullptr)) << c.name;
        EXPECT_EQ (viewSwitches, juce::Array<int> ({ c.view })) << c.name;
        // Lets go of the key so that it cannot influence the next case.
        down.clear();
        typing->keyStateChanged (false, nullptr);
    }

    const juce::KeyPress passedOn[] = {
        juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 's'),
        juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '),
        shifted (juce::KeyPress::spaceKey, ' '),
        shifted (juce::KeyPress::leftKey, 0),
        juce::KeyPress (juce::KeyPress::returnKey, {}, '\r'),
        plain ('9'), // bound to nothing
        juce::KeyPress ('a', juce::ModifierKeys::altModifier, 'a'),
    };
    // Between them these presses cover other modifiers, the space key, Shift with space or an
    // arrow, a control character and an unbound key.
    for (const auto& key : passedOn)
        EXPECT_FALSE (press (key)) << key.getTextDescription();
    EXPECT_TRUE (drain().isEmpty());
    // One for each entry of shiftedKeys; neither the swallowed '1' nor the keys passed on ran a
    // command through the controller.
    EXPECT_EQ (commands.performed.size(), 7);
}

TEST_F (MusicalTypingTest, WithoutATypingChannelEveryKeyGoesToTheCommands)
{
    enabled = false;
    EXPECT_FALSE (press (plain ('a')));
    EXPECT_FALSE (press (plain ('1')));
    // An unset function must refuse keys just as one that answers false does.
    typing->isEnabled = nullptr;
    EXPECT_FALSE (press (plain ('s')));
    EXPECT_TRUE (drain().isEmpty());
}

TEST_F (MusicalTypingTest, WhileTheTargetSwitchesANoteKeyStaysSwallowedUntilReleased)
{
    settled = false;
    EXPECT_TRUE (press (plain ('a')));
    // The range key is taken as well, but baseNote must stay put while the controller is inactive.
    EXPECT_TRUE (press (plain ('x')));
    EXPECT_EQ (typing->getBaseNote(), 60);
    settled = true;
    EXPECT_TRUE (press (plain ('a'))); // a repeat of the swallowed key
    EXPECT_TRUE (drain().isEmpty());
    // The release takes the key off the swallowed list, so the press after it is a new one and
    // sounds.
    release (plain ('a'));
    press (plain ('a'));
    EXPECT_EQ (drain(), juce::StringArray ({ "on 60" }));
}

TEST_F (MusicalTypingTest, RangeKeysMoveOncePerPressWithinTheirBounds)
{
    const auto numpadMinus = juce::KeyPress::numberPadSubtract;
    const struct
    {
        const char* name;
        int start;
        juce::KeyPress key;
        int expected;
    } cases[] = {
        { "Shift+=", 60, shifted ('=', '='), 61 },
        { "Shift++", 60, shifted ('+', '+'), 61 },
        { "Shift+numpad plus", 60, shifted (juce::KeyPress::numberPadAdd, '+'), 61 },
        { "Shift+-", 60, shifted ('-', '-'), 59 },
        { "Ctrl+Shift+numpad minus", 60, shifted (numpadMinus, '-', juce::ModifierKeys::ctrlModifier), 48 },
        { "Ctrl+Shift+=", 100, shifted ('=', '=', juce::ModifierKeys::ctrlModifier), 110 },
        { "z at 5", 5, plain ('z'), 0 },
        { "z at 0", 0, plain ('z'), 0 },
        { "x at 100", 100, plain ('x'), 110 },
        { "Shift+- at 0", 0, shifted ('-', '-'), 0 },
    };
    for (const auto& c : cases)
    {
        // Clears the range keys left from the previous case, so that this case's first press
        // counts as new.
        typing->releaseAllNotes();
        // shiftBaseNote takes a distance, so the start value is reached from wherever the last
        // case ended.
        typing->shiftBaseNote (c.start - typing->getBaseNote());
        // Four presses without a release must move the range once: Shift+= from 60 ends at 61, not
        // 64.
        for (int repeat = 0; repeat < 4; ++repeat)
            EXPECT_TRUE (press (c.key)) << c.name;
        EXPECT_EQ (typing->getBaseNote(), c.expected) << c.name;
        release (c.key);
    }
    // The last case left the base at 0, so two separate presses must give 2.
    press (shifted ('=', '='));
    release (shifted ('=', '='));
    press (shifted ('=', '='));
    EXPECT_EQ (typing->getBaseNote(), 2);
    EXPECT_TRUE (drain().isEmpty());
}

TEST_F (MusicalTypingTest, ForwardedKeysAreHeldUntilTheirKeyUpNotByThePoll)
{
    EXPECT_TRUE (typing->forwardKeyDown (plain ('a'), nullptr));
    EXPECT_TRUE (typing->forwardKeyDown (plain ('s'), nullptr));
    typing->pollKeys(); // neither key is down for this application
    // The down set is empty here, so only the controller's own record of forwarded keys keeps both
    // notes sounding.
    EXPECT_EQ (drain(), juce::StringArray ({ "on 60", "on 62" }));
    typing->forwardKeyUp (plain ('a'));
    EXPECT_EQ (drain(), juce::StringArray ({ "off 60" }));
    // Bound to nothing, so it is refused and not recorded as held.
    EXPECT_FALSE (typing->forwardKeyDown (plain ('9'), nullptr));
    typing->releaseAllNotes();
    // Note 60 has already ended with its key-up, so 62 is the only one left to release.
    EXPECT_EQ (drain(), juce::StringArray ({ "off 62" }));
    EXPECT_FALSE (typing->isPolling());
}

TEST_F (MusicalTypingTest, AnEditorWindowsForwarderHoldsItsKeysUntilReleasedAndTheWindowListens)
{
    auto window = std::make_unique<juce::Component>();
    ForwardedKeyCallbacks installed;
    // The installer just stores the callbacks, so the test can play the part of the window's
    // forwarder.
    attachTypingToEditorWindow (*typing, *window,
                                [&] (ForwardedKeyCallbacks callbacks) { installed = callbacks; });
    EXPECT_TRUE (typing->isAttachedTo (*window));
    ASSERT_NE (installed.keyDown, nullptr);
    ASSERT_NE (installed.keyUp, nullptr);

    EXPECT_TRUE (installed.keyDown (plain ('a')));
    // The poll must leave the note alone although no key is physically down.
    typing->pollKeys();
    EXPECT_EQ (drain(), juce::StringArray ({ "on 60" }));
    installed.keyUp (plain ('a'));
    EXPECT_EQ (drain(), juce::StringArray ({ "off 60" }));

    // A forwarder outliving its window still plays; the window is only the command's origin.
    typing->detachFrom (*window);
    window.reset();
    // The callback's window pointer is null by now, and the press still has to play.
    EXPECT_TRUE (installed.keyDown (plain ('s')));
    installed.keyUp (plain ('s'));
    EXPECT_EQ (drain(), juce::StringArray ({ "on 62", "off 62" }));
}

TEST_F (MusicalTypingTest, ReleasingAllEndsNotesInKeyOrder)
{
    // Pressed as 's', 'a', 'k', but released in character order 'a', 'k', 's', which gives 60, 72,
    // 62.
    press (plain ('s'));
    press (plain ('a'));
    press (plain ('k'));
    // Drops the three note-ons, leaving only the note-offs to compare.
    drain();
    typing->releaseAllNotes();
    EXPECT_EQ (drain(), juce::StringArray ({ "off 60", "off 72", "off 62" }));
    // Nothing is held any more, so no note-off may be sent twice.
    typing->releaseAllNotes();
    EXPECT_TRUE (drain().isEmpty());
}

TEST_F (MusicalTypingTest, AFocusedTextFieldEndsTheNoteAndTakesItsKeys)
{
    testing::ignoreXErrors();
    juce::Component window, keys;
    juce::TextEditor field;
    window.setBounds (0, 0, 300, 80);
    keys.setBounds (0, 0, 300, 40);
    field.setBounds (0, 40, 300, 40);
    keys.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (keys);
    window.addAndMakeVisible (field);
    // Gives the window the peer through which the key press below is delivered.
    window.addToDesktop (0);
    window.setVisible (true);
    typing->attachTo (window);
    // Attaching again must add no second entry: the single detachFrom at the end has to be enough.
    typing->attachTo (window);
    EXPECT_TRUE (typing->isAttachedTo (window));

    // The focus goes to a child, while the controller listens on its parent window.
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (keys));
    corvane::testing::runMessages (40);
    // Set by hand because the key arrives through the peer, not through press; otherwise a poll
    // could end the note early.
    down.insert ('a');
    ASSERT_NE (window.getPeer(), nullptr);
    EXPECT_TRUE (window.getPeer()->handleKeyPress (plain ('a')));
    EXPECT_EQ (drain(), juce::StringArray ({ "on 60" }));

    // No key is released here: the move of the focus into the text field alone has to end the
    // note.
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (field));
    corvane::testing::runMessages (40);
    EXPECT_EQ (drain(), juce::StringArray ({ "off 60" }));
    // While the field has the focus the key is refused, so that it can reach the field as text.
    EXPECT_FALSE (press (plain ('a')));
    EXPECT_TRUE (drain().isEmpty());

    // The window is a local object, so the controller lets go of it before it is destroyed.
    typing->detachFrom (window);
    EXPECT_FALSE (typing->isAttachedTo (window));
    window.removeFromDesktop();
}
} // namespace
} // namespace mirelo
