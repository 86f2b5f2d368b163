#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mirelo
{
/** What the recording and recovery flows ask of the window that owns them. Every hook may be
    unset; an unset one is skipped. Message thread. */
struct RecordingHooks
{
    /** A transient status text shown for the given milliseconds. */
    std::function<void (const juce::String& text, int milliseconds)> postStatus;
    /** Lights or darkens the Record button. */
    std::function<void (bool armed)> showArmed;
    /** Marks the record mode and allows or forbids changing it. */
    std::function<void (bool changeable)> setModeChangeable;
    /** Command states (and the settings window's recording line) may have changed. */
    std::function<void()> refreshStates;
    std::function<void (int page)> showSettings;
    std::function<void (const juce::ValueTree& clip)> selectClip;
    /** Shows a menu without blocking; the callback gets the chosen id, 0 when dismissed. */
    std::function<void (juce::PopupMenu menu, std::function<void (int)> onResult)> showMenu;
    /** The tick at which an import lands when it has no recorded position. */
    std::function<juce::int64()> snappedPlayheadTick;

    void status (const juce::String& text, int milliseconds = 2400) const
    {
        if (postStatus)
            postStatus (text, milliseconds);
    }
    void refresh() const
    {
        if (refreshStates)
            refreshStates();
    }
    void modeChangeable (bool changeable) const
    {
        if (setModeChangeable)
            setModeChangeable (changeable);
    }
};
} // namespace mirelo
