#pragma once

namespace corvane::platform
{
/** Name of the window property that marks a native window whose keyboard focus is in a text field.
    The application's computer-keyboard MIDI input leaves keys aimed at such a window alone. */
inline constexpr const char* textInputMarkName = "_CORVANE_TEXT_INPUT";

/** Sets the text-input mark (value 1) on a native window (the X11 window id that
    juce::ComponentPeer::getNativeHandle() returns). Returns false when there is no display or no
    window, in which case the window stays unmarked. Message thread. */
bool setTextInputMark (void* nativeWindow);

/** Removes the text-input mark from a native window; harmless when it carries none. Message thread. */
void clearTextInputMark (void* nativeWindow);

/** True when the native window carries the text-input mark with a value other than 0. Message thread. */
bool hasTextInputMark (void* nativeWindow);
} // namespace corvane::platform
