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
    std::int64_t counted() { return main->getEngine().midiInput.messageCount.load(); }

    /** A keys channel in the default pattern, selected in the patterns view. */
    bool selectSomeInstrument()
    {
        const auto pattern = tree().getChildWithName (ids::PATTERNS).getChild (0);
        doc().addChannel ("ch-keys", "Keys", {}, 60, ProjectDocument::findMasterStripId (tree()));
        doc().findOrAddPart (pattern, "ch-keys");
        main->getPatternsView()->refreshFromProject();
        return main->getPatternsView()->selectPatternInstrument (pattern[ids::id].toString(), "ch-keys");
    }
};

TEST_F (MainTyping, TheMainWindowPlaysTheSelectedInstrumentUntilItIsLeft)
{
    putOnDesktop();
    std::set<int> down;
    typing().isKeyDown = [&down] (int code) { return down.count (code) != 0; };
    auto* peer = main->getPeer();
    ASSERT_NE (peer, nullptr);
    main->getPatternsView()->selectPatternInstrument ({}, {});

    const auto before = counted();
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress ('a', {}, 'a'))) << "no instrument selected";
    ASSERT_TRUE (selectSomeInstrument());
    EXPECT_EQ (counted(), before);

    down.insert ('a');
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('a', {}, 'a')));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('a', {}, 'a')));
    EXPECT_EQ (counted(), before + 1);
    main->windowActivityChanged (false);
    EXPECT_EQ (counted(), before + 2) << "leaving the window ends the note";
}

TEST_F (MainTyping, APluginEditorWindowForwardsItsKeysAndClosingItEndsTheirNotes)
{
    ignoreXErrors();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, CORVANE_GAIN_BUNDLE);
    ASSERT_EQ (found.size(), 1);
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
    typing().pollKeys(); // the plug-in holds the key, this application does not see it down
    EXPECT_EQ (counted(), before + 1);
    window->closeButtonPressed();
    EXPECT_EQ (counted(), before + 2) << "closing the window ends the note its plug-in held";
    EXPECT_FALSE (typing().isAttachedTo (*window));
    EXPECT_TRUE (runMessagesUntil ([this] { return main->getPluginEditorWindows().empty(); }));
}
} // namespace
} // namespace mirelo::testing
