#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo
{
/** The one in-place rename editor, moved over whatever is being named. An empty name is never
    committed: the outline turns red and the editor stays open. Every rename ends in
    finishEditing, which closes the editor before the callback runs, so a callback may start
    another rename. Message thread. */
class InlineNameEditor : public juce::TextEditor
{
public:
    using CommitCallback = std::function<void (const juce::String&)>;

    InlineNameEditor();

    /** Settles an open rename, then opens over the bounds of host with the text selected. */
    void beginEditing (juce::Component& host, const juce::String& initialText, juce::Rectangle<int> bounds,
                       CommitCallback onCommit);

    /** True when nothing is open or the rename closed; false when the text was empty. */
    bool commitIfEditing();

    /** Commits, or cancels when the commit was refused. */
    void commitOrCancel();

    /** Closes without applying. */
    void cancel();

    /** The single exit of every rename. */
    void finishEditing (bool apply, const juce::String& text);

    bool isEditing() const { return isVisible(); }
    juce::Component* getHost() const { return host.getComponent(); }

    /** Where the keyboard focus went when the editor lost it: another component commits
        (cancelling an empty name), nothing (the window was deactivated) cancels. */
    void keyboardFocusMoved (bool toAnotherComponent);

    /** Re-reads the colours from the current theme. */
    void applyTheme();

    void focusLost (FocusChangeType cause) override;
    void returnPressed() override;
    void escapePressed() override;
    /** F2 selects the whole name, as it does where a rename starts. */
    bool keyPressed (const juce::KeyPress& key) override;
    void lookAndFeelChanged() override;

private:
    void setOutline (juce::Colour colour);

    juce::Component::SafePointer<juce::Component> host;
    juce::String startText;
    CommitCallback commitCallback;
    bool finishing = false;
};
} // namespace mirelo
