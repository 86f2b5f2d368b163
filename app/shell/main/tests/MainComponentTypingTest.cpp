/*
 * Checks that the computer keyboard plays the selected instrument, from the main window and from a
 * plug-in's editor window, and that held notes end when the window is left or closed. Keys enter
 * through the window peer, through xdotool on a real display, or through the plug-in window's key
 * forwarder. The result is read from the engine's count of MIDI messages, where a note-on and a
 * note-off add one each. An instrument has to be selected before a key can play.
 */
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/views/patterns/PatternsView.h"
#include "app/views/plugin/PluginEditorWindow.h"

#include <set>

namespace mirelo::testing
{
namespace
{
struct MainTyping : public MainComponentFixture
{
    MusicalTypingController& typing() { return main->getTyping(); }
    // A running total, so the tests compare it with a value taken just before the key press.
    std::int64_t counted() { return main->getEngine().midiInput.messageCount.load(); }

    /** A keys channel in the default pattern, selected in the patterns view. */
    bool selectSomeInstrument()
    {
        const auto pattern = tree().getChildWithName (ids::PATTERNS).getChild (0);
        doc().addChannel ("ch-keys", "Keys", {}, 60, ProjectDocument::findMasterStripId (tree()));
        doc().findOrAddPart (pattern, "ch-keys");
        // The view has to take in the new channel and part before it can select them.
        main->getPatternsView()->refreshFromProject();
        return main->getPatternsView()->selectPatternInstrument (pattern[ids::id].toString(), "ch-keys");
    }
};

TEST_F (MainTyping, TheMainWindowPlaysTheSelectedInstrumentUntilItIsLeft)
{
    putOnDesktop();
    std::set<int> down;
    // Replaces the query for physical keys, since a press handed to the peer holds no real key
    // down. The set is captured by reference, so later inserts count.
    typing().isKeyDown = [&down] (int code) { return down.count (code) != 0; };
    auto* peer = main->getPeer();
    ASSERT_NE (peer, nullptr);
    // Clears the selection, so the first key press finds no instrument and is left unhandled.
    main->getPatternsView()->selectPatternInstrument ({}, {});

    const auto before = counted();
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('a', {}, 'a'))) << "no instrument selected";
    ASSERT_TRUE (selectSomeInstrument());
    EXPECT_EQ (counted(), before);

    // The key must count as down before it is pressed. The second press then acts as auto-repeat:
    // it is taken but adds no message.
    down.insert ('a');
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('a', {}, 'a')));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('a', {}, 'a')));
    EXPECT_EQ (counted(), before + 1);
    main->windowActivityChanged (false);
    EXPECT_EQ (counted(), before + 2) << "leaving the window ends the note";
}

/** Runs xdotool with the arguments to its end; whether it succeeded. */
bool xdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    // Stream flags of 0 leave the tool's output unpiped. The exit code is read only once the tool
    // has ended within 10 seconds; a tool that cannot start gives false.
    return tool.start (command, 0) && tool.waitForProcessToFinish (10000) && tool.getExitCode() == 0;
}

TEST_F (MainTyping, ARealKeyOnTheDisplayPlaysUntilItIsLetGo)
{
    putOnDesktop();
    ASSERT_TRUE (selectSomeInstrument());
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (*main));
    const auto before = counted();

    ASSERT_TRUE (xdotool ({ "keydown", "a" }));
    // The checks up to the keyup are EXPECTs, so a failure among them does not leave the key held
    // on the display.
    EXPECT_TRUE (runMessagesUntil ([&] { return counted() == before + 1; })) << "the note-on";
    corvane::testing::runMessages (100); // auto-repeat, were the display to send it, plays nothing more
    EXPECT_EQ (counted(), before + 1);
    ASSERT_TRUE (xdotool ({ "keyup", "a" }));
    EXPECT_TRUE (runMessagesUntil ([&] { return counted() == before + 2; })) << "the note-off";
    EXPECT_FALSE (typing().isPolling());
}

TEST_F (MainTyping, APluginEditorWindowForwardsItsKeysAndClosingItEndsTheirNotes)
{
    ignoreXErrors();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, CORVANE_GAIN_BUNDLE);
    ASSERT_EQ (found.size(), 1);
    // The insert names its plug-in by identifier string, so the description is added to the host's
    // list before the insert is made.
    main->getPluginHost().getKnownPlugins().addType (*found[0]);
    const auto master = tree()
                            .getChildWithName (ids::MIXER)
                            .getChildWithProperty (ids::id, ProjectDocument::findMasterStripId (tree()));
    const auto insert = doc().addInsert (master, found[0]->createIdentifierString(), {});
    ASSERT_TRUE (insert.isValid());
    ASSERT_TRUE (selectSomeInstrument());

    main->showInsertEditor (insert);
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    auto* window = main->getPluginEditorWindows().front().get();
    EXPECT_TRUE (typing().isAttachedTo (*window));
    auto* forwarder = window->getKeyForwarder();
    ASSERT_NE (forwarder, nullptr);

    const auto before = counted();
    EXPECT_TRUE (forwarder->getFirst() (juce::KeyPress ('s', {}, 's')));
    // Polling must not end a forwarded note merely because the key looks released from here.
    typing().pollKeys(); // the plug-in holds the key, this application does not see it down
    EXPECT_EQ (counted(), before + 1);
    window->closeButtonPressed();
    EXPECT_EQ (counted(), before + 2) << "closing the window ends the note its plug-in held";
    // The window object outlives closeButtonPressed and leaves the list when messages run, so this
    // pointer is used before the loop below.
    EXPECT_FALSE (typing().isAttachedTo (*window));
    EXPECT_TRUE (runMessagesUntil ([this] { return main->getPluginEditorWindows().empty(); }));
}
} // namespace
} // namespace mirelo::testing
