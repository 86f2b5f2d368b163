/*
 * Drives one InlineNameEditor through whole renames and records what its callbacks receive. A
 * rename starts with beginEditing, which puts the editor into a host component, and ends by
 * commit, cancel, settling or loss of focus. A trimmed, changed name reaches the callback once, an
 * unchanged one closes silently, and a blank one is either refused or dropped, depending on how
 * the rename ends. The fixture tests call the editor directly or press keys on it, while the last
 * test moves real keyboard focus between components in a desktop window.
 */
#include "app/views/common/InlineNameEditor.h"
#include "app/views/common/ViewColours.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
struct RenameFixture : ::testing::Test
{
    juce::Component host, otherHost;
    // Declared after both hosts, so it is destroyed before the components it may still be a child
    // of.
    InlineNameEditor editor;
    juce::StringArray committed;

    RenameFixture()
    {
        host.setSize (300, 40);
        otherHost.setSize (300, 40);
    }

    // Starts a rename whose callback records "tag:name". The tag is captured by value, so it
    // outlives this call and shows which rename a commit came from.
    void begin (juce::Component& where, const juce::String& text, const juce::String& tag)
    {
        editor.beginEditing (where, text, { 5, 3, 140, 20 },
                             [this, tag] (const juce::String& name) { committed.add (tag + ":" + name); });
    }

    juce::Colour outline() const { return editor.findColour (juce::TextEditor::outlineColourId); }
};

TEST_F (RenameFixture, OpensInTheHostWithTheTextSelected)
{
    begin (host, "Song", "a");
    EXPECT_TRUE (editor.isEditing());
    EXPECT_EQ (editor.getParentComponent(), &host);
    EXPECT_EQ (editor.getHost(), &host);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (5, 3, 140, 20));
    EXPECT_EQ (editor.getHighlightedText(), "Song");
    EXPECT_FALSE (editor.isMultiLine());
    EXPECT_EQ (editor.getLeftIndent(), 6);
    EXPECT_EQ (editor.getTopIndent(), 0);
}

TEST_F (RenameFixture, F2SelectsTheWholeNameAndGoesNoFurther)
{
    begin (host, "Night drive", "a");
    // Collapses the selection to a caret after the second character, so a fully selected name
    // afterwards can only come from F2.
    editor.setHighlightedRegion ({ 2, 2 });
    ASSERT_TRUE (editor.getHighlightedText().isEmpty());
    EXPECT_TRUE (corvane::testing::pressKey (editor, juce::KeyPress (juce::KeyPress::F2Key)));
    EXPECT_EQ (editor.getHighlightedText(), "Night drive");
    EXPECT_TRUE (editor.isEditing());
    EXPECT_TRUE (committed.isEmpty());
}

TEST_F (RenameFixture, FinishingTheTypedText)
{
    struct Case
    {
        const char* typed;
        std::function<void (InlineNameEditor&)> finish;
        // Whether the editor is expected to be still editing after finish.
        bool open;
        juce::StringArray commits;
    };
    const auto commit = [] (InlineNameEditor& e) { e.commitIfEditing(); };
    const auto settle = [] (InlineNameEditor& e) { e.commitOrCancel(); };
    const auto enter = [] (InlineNameEditor& e)
    { corvane::testing::pressKey (e, juce::KeyPress (juce::KeyPress::returnKey)); };
    const auto escape = [] (InlineNameEditor& e)
    { corvane::testing::pressKey (e, juce::KeyPress (juce::KeyPress::escapeKey)); };
    // The flag decides the outcome for the same typed text: with true "Verse" is committed, with
    // false it is dropped.
    const auto focusAway = [] (InlineNameEditor& e) { e.keyboardFocusMoved (true); };
    const auto windowGone = [] (InlineNameEditor& e) { e.keyboardFocusMoved (false); };
    const Case cases[] = {
        { "  Night drive  ", commit, false, { "a:Night drive" } },
        { "Song", commit, false, {} }, // unchanged: closes silently
        { "   ", commit, true, {} },   // blank: stays open in red
        { "   ", settle, false, {} },
        { "Verse", enter, false, { "a:Verse" } },
        { "Verse", escape, false, {} },
        { "Verse", focusAway, false, { "a:Verse" } },
        { "", focusAway, false, {} },
        { "Verse", windowGone, false, {} },
    };
    for (const auto& c : cases)
    {
        committed.clear();
        begin (host, "Song", "a");
        editor.setText (c.typed, juce::dontSendNotification);
        c.finish (editor);
        EXPECT_EQ (editor.isEditing(), c.open) << c.typed;
        EXPECT_EQ (committed, c.commits) << c.typed;
        if (c.open)
        {
            EXPECT_EQ (outline(), tokenColour ("--red")) << c.typed;
        }
        // The refused blank name leaves the editor open; without this the next begin would first
        // have to settle that rename.
        editor.cancel();
    }
}

TEST_F (RenameFixture, TypingAfterARefusalRestoresTheOutline)
{
    begin (host, "Song", "a");
    editor.setText ("", juce::dontSendNotification);
    EXPECT_FALSE (editor.commitIfEditing());
    EXPECT_EQ (outline(), tokenColour ("--red"));
    editor.insertTextAtCaret ("B");
    // JUCE posts the text change through the message queue, so the outline turns teal again once
    // the messages have run.
    corvane::testing::runMessages();
    EXPECT_EQ (outline(), tokenColour ("--teal-light"));
    EXPECT_TRUE (editor.commitIfEditing());
    EXPECT_EQ (committed, juce::StringArray ("a:B"));
}

TEST_F (RenameFixture, ASecondRenameSettlesTheFirst)
{
    begin (host, "Song", "a");
    editor.setText ("Chorus", juce::dontSendNotification);
    // Nothing finishes the first rename explicitly: begin itself commits "Chorus" through callback
    // a before the editor moves to otherHost.
    begin (otherHost, "Kick", "b");
    EXPECT_EQ (committed, juce::StringArray ("a:Chorus"));
    EXPECT_EQ (editor.getParentComponent(), &otherHost);
    EXPECT_EQ (host.getNumChildComponents(), 0);

    editor.setText ("  ", juce::dontSendNotification);
    begin (host, "Song", "c");
    EXPECT_EQ (committed, juce::StringArray ("a:Chorus")) << "an empty first rename is dropped";
    EXPECT_TRUE (editor.isEditing());
    EXPECT_EQ (editor.getText(), "Song");
    EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), tokenColour ("--teal-light"));
}

TEST_F (RenameFixture, ACallbackMayStartTheNextRename)
{
    bool wasClosed = false;
    editor.beginEditing (host, "One", { 0, 0, 100, 20 },
                         [&] (const juce::String& name)
                         {
                             // The rename has to be closed before its callback runs; otherwise the
                             // begin below would find "Two" still open and settle it a second
                             // time.
                             wasClosed = !editor.isEditing() && editor.getHost() == nullptr;
                             // Finishing again from inside must be harmless.
                             editor.commitOrCancel();
                             begin (otherHost, name + " copy", "b");
                         });
    editor.setText ("Two", juce::dontSendNotification);
    EXPECT_TRUE (editor.commitIfEditing());
    EXPECT_TRUE (wasClosed);
    EXPECT_TRUE (editor.isEditing());
    EXPECT_EQ (editor.getHost(), &otherHost);
    EXPECT_EQ (editor.getText(), "Two copy");

    // The open editor now belongs to the rename begun inside the callback, so this commit is
    // recorded under tag b.
    editor.setText ("Three", juce::dontSendNotification);
    editor.commitIfEditing();
    EXPECT_EQ (committed, juce::StringArray ("b:Three")) << "the first callback ran once";
}

TEST_F (RenameFixture, FinishingWhileClosedDoesNothing)
{
    // False stands for a refused name, as with the blank text above; with nothing open the result
    // is true.
    EXPECT_TRUE (editor.commitIfEditing());
    editor.commitOrCancel();
    editor.finishEditing (true, "x");
    EXPECT_TRUE (committed.isEmpty());
    EXPECT_FALSE (editor.isEditing());
}
} // namespace
} // namespace mirelo

namespace mirelo::testing
{
void ignoreXErrors();
}

namespace mirelo
{
namespace
{
TEST (InlineNameEditorFocus, MovingTheFocusToAnotherComponentCommits)
{
    testing::ignoreXErrors();
    juce::Component window, other;
    InlineNameEditor editor;
    juce::StringArray committed;
    window.setBounds (0, 0, 300, 80);
    other.setBounds (0, 40, 300, 40);
    other.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (other);
    // JUCE gives keyboard focus to components that are showing in a native window, so the window
    // goes on the desktop before focus is requested.
    window.addToDesktop (0);
    window.setVisible (true);

    // The blank name records nothing and still closes the editor: losing focus settles a rename
    // instead of refusing it.
    for (auto [typed, expected] : { std::pair { "Bass", "Bass" }, { "  ", "" } })
    {
        committed.clear();
        editor.beginEditing (window, "Lead", { 5, 5, 140, 20 },
                             [&] (const juce::String& name) { committed.add (name); });
        ASSERT_TRUE (corvane::testing::giveKeyboardFocus (editor));
        editor.setText (typed, juce::dontSendNotification);
        ASSERT_TRUE (corvane::testing::giveKeyboardFocus (other));
        EXPECT_FALSE (editor.isEditing()) << typed;
        EXPECT_EQ (committed.joinIntoString ("|"), expected) << typed;
    }
    window.removeFromDesktop();
}
} // namespace
} // namespace mirelo
