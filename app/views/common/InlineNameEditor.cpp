/*
 * Runs one rename at a time in a text editor that is shown while a rename is open and hidden
 * otherwise, so visibility is the editing state. beginEditing places it in a host and stores the
 * callback; Return, Escape and loss of focus then lead through commitIfEditing or cancel to
 * finishEditing. The finishing flag stops that last step from being entered again while it hides
 * the editor and runs the callback.
 */
#include "app/views/common/InlineNameEditor.h"

#include "app/views/common/ViewColours.h"

namespace mirelo
{
InlineNameEditor::InlineNameEditor()
{
    setMultiLine (false);
    setScrollbarsShown (false);
    setIndents (6, 0);
    setVisible (false);
    applyTheme();
    // Typing takes back the red outline left by a refused empty name.
    onTextChange = [this] { setOutline (tokenColour ("--teal-light")); };
}

void InlineNameEditor::applyTheme()
{
    setColour (juce::TextEditor::textColourId, tokenColour ("--text"));
    setColour (juce::TextEditor::backgroundColourId, tokenColour ("--raised"));
    setColour (juce::TextEditor::highlightColourId, tokenColour ("--teal-light").withAlpha (0.45f));
    setColour (juce::TextEditor::highlightedTextColourId, tokenColour ("--text"));
    setOutline (tokenColour ("--teal-light"));
}

void InlineNameEditor::setOutline (juce::Colour colour)
{
    setColour (juce::TextEditor::outlineColourId, colour);
    setColour (juce::TextEditor::focusedOutlineColourId, colour);
    repaint();
}

void InlineNameEditor::beginEditing (juce::Component& newHost, const juce::String& initialText,
                                     juce::Rectangle<int> bounds, CommitCallback onCommit)
{
    // The earlier rename must settle before its callback and start text are overwritten below;
    // otherwise its result would be lost.
    if (isEditing())
        commitOrCancel();

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    setVisible (false);
    newHost.addChildComponent (this);
    host = &newHost;

    commitCallback = std::move (onCommit);
    startText = initialText;
    setText (initialText, juce::dontSendNotification);
    setOutline (tokenColour ("--teal-light"));

    setBounds (bounds);
    setVisible (true);
    toFront (false);
    // JUCE expects a component to be on screen before it asks for keyboard focus.
    if (isShowing())
        grabKeyboardFocus();
    selectAll();
}

bool InlineNameEditor::commitIfEditing()
{
    if (!isEditing() || finishing)
        return true;
    const auto text = getText().trim();
    if (text.isEmpty())
    {
        setOutline (tokenColour ("--red"));
        return false;
    }
    // An unchanged name closes the editor without running the callback.
    finishEditing (text != startText, text);
    return true;
}

void InlineNameEditor::commitOrCancel()
{
    if (!isEditing())
        return;
    if (!commitIfEditing() && isEditing() && !finishing)
        finishEditing (false, {});
}

void InlineNameEditor::cancel()
{
    if (isEditing() && !finishing)
        finishEditing (false, {});
}

void InlineNameEditor::finishEditing (bool apply, const juce::String& text)
{
    if (finishing || !isEditing())
        return;

    // Hiding a focused editor can trigger focusLost, which would try to commit again. The guard
    // resets the flag on every way out, even if the callback throws.
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard { finishing = true };

    // Running a local copy lets the callback store a new commitCallback without destroying the
    // function being executed.
    auto callback = std::move (commitCallback);
    commitCallback = nullptr;
    setVisible (false);
    host = nullptr;
    if (apply && callback)
        callback (text);
}

void InlineNameEditor::keyboardFocusMoved (bool toAnotherComponent)
{
    if (toAnotherComponent)
        commitOrCancel();
    else
        cancel();
}

void InlineNameEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    if (!isEditing() || finishing)
        return;
    // Focus that still reads as this editor counts as not having moved, so it cancels as well.
    auto* now = juce::Component::getCurrentlyFocusedComponent();
    keyboardFocusMoved (now != nullptr && now != this);
}

void InlineNameEditor::returnPressed()
{
    commitIfEditing();
}

void InlineNameEditor::escapePressed()
{
    cancel();
}

bool InlineNameEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::F2Key)
    {
        selectAll();
        return true;
    }
    return juce::TextEditor::keyPressed (key);
}

void InlineNameEditor::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();
    applyTheme();
}
} // namespace mirelo
