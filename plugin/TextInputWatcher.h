#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::plugin
{
/** Marks the native window that holds a focused text field, so that a host's computer-keyboard
    note input types into it instead of playing notes. One per module; the mark follows the focus
    and disappears when the focus leaves text input. */
class Watcher : public juce::FocusChangeListener
{
public:
    ~Watcher() override = default;

    /** Moves the mark to the focused component's window, or removes it. Message thread. */
    void globalFocusChanged (juce::Component* focusedComponent) override;

private:
    void* markedWindow = nullptr;
};

/** Asks the message thread to install the module's watcher. Any thread. */
void installTextInputWatcherAsync();

/** Installs the module's watcher on its first call; later calls do nothing. Message thread. */
void installTextInputWatcher();
} // namespace corvane::plugin
