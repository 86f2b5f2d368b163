#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace mirelo
{
/** The bound key press that a press with Shift stands for. X11 reports a key pressed with Shift
    as the symbol the keyboard layout puts on it ('@' for the 2 key on one layout, '"' on
    another), where the bindings name the key itself. The answer is the press bound with the
    given modifiers whose key is physically down; when several are, the one the standard layout
    would give; when none is (a key whose state the framework did not see), the standard layout's
    unshifted key if it is bound. Message thread. */
std::optional<juce::KeyPress> boundKeyForShifted (const juce::KeyPress& press, juce::ModifierKeys modifiers,
                                                  juce::ApplicationCommandManager& commands,
                                                  const std::function<bool (int keyCode)>& isKeyDown);

/** Runs the command bound to a key pressed with Shift when the layout changed its key code, so
    Ctrl+Shift+2 works whatever symbol Shift puts on the 2 key. Listens ahead of the command
    manager's key mappings. */
class ShiftedCommandKeys : public juce::KeyListener
{
public:
    explicit ShiftedCommandKeys (juce::ApplicationCommandManager& commandManager);

    /** Whether a key is physically down; the framework's answer unless a test replaces it. */
    std::function<bool (int keyCode)> isKeyDown;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    juce::ApplicationCommandManager& commands;
};
} // namespace mirelo
