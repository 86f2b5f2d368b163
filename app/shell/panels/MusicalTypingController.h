#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace mirelo
{
class MidiInputHub;

/** Whether the component with the keyboard focus, or one of its parents, is a text input target
    that takes text now. */
bool isTextInputFocused();

/** The computer keyboard as a small MIDI keyboard: two rows of keys play an octave and a half
    from baseNote into the hub, "z" and "x" move the range by octaves, Shift (+ Ctrl) with plus or
    minus by semitones (octaves). It listens to the keys of the components it is attached to,
    ahead of their command key mappings, keeps plain keys bound to commands for itself and lets
    Shift with such a key run the command. A 30 Hz poll, focus changes and text fields end notes
    whose key-up never arrives. Message thread. */
class MusicalTypingController : public juce::KeyListener,
                                private juce::Timer,
                                private juce::FocusChangeListener
{
public:
    MusicalTypingController (MidiInputHub& hub, juce::ApplicationCommandManager& commandManager);
    ~MusicalTypingController() override;

    /** Keys are taken only while this is set and answers true. */
    std::function<bool()> isEnabled;
    /** Notes sound and the range moves only while this answers true; unset counts as true. */
    std::function<bool()> isActive;
    /** Whether a key is physically down; the framework's answer unless a test replaces it. */
    std::function<bool (int keyCode)> isKeyDown;

    void attachTo (juce::Component& component);
    void detachFrom (juce::Component& component);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    /** Polls the held keys; never consumes the change. */
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    /** A key caught inside a plug-in editor: handled as a press, then held until forwardKeyUp. */
    bool forwardKeyDown (const juce::KeyPress& key, juce::Component* originatingComponent);
    void forwardKeyUp (const juce::KeyPress& key);

    /** Note-off for every held note; every key list emptied; the poll stopped. */
    void releaseAllNotes();

    /** The lowest and highest playable note, as "C3-F4". */
    juce::String rangeLabel() const;
    int getBaseNote() const noexcept { return baseNote; }

    /** Semitones above baseNote for a key character (either case), or -1. */
    static int noteForKey (juce::juce_wchar character);

    std::optional<juce::MidiMessage> noteOnForKey (juce::juce_wchar character);
    std::optional<juce::MidiMessage> noteOffForKey (juce::juce_wchar character);
    /** Moves baseNote within 0..110; whether it changed. */
    bool shiftBaseNote (int delta);
    /** Ends the held notes whose keys are up and forgets released range and swallowed keys. */
    void pollKeys();

    bool isAttachedTo (const juce::Component& component) const;
    bool isPolling() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focused) override;

    bool handleRangeKey (int keyCode, int delta);
    void restartTimer();
    bool keyHeld (int keyCode) const;
    bool active() const { return isActive == nullptr || isActive(); }
    juce::Component* attachedOwnerOf (juce::Component* focused) const;
    void send (const std::optional<juce::MidiMessage>& message);

    MidiInputHub& hub;
    juce::ApplicationCommandManager& commands;
    int baseNote = 60;
    std::map<juce::juce_wchar, int> heldNotes;
    std::vector<juce::Component::SafePointer<juce::Component>> attached;
    std::vector<std::pair<juce::juce_wchar, int>> heldNoteKeys;
    std::vector<int> swallowedKeys, rangeKeys, externallyHeld;
    juce::Component::SafePointer<juce::Component> lastFocusOwner;

    JUCE_DECLARE_NON_COPYABLE (MusicalTypingController)
};
} // namespace mirelo
