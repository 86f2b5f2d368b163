/*
 * Turns key presses of the attached components into note messages for the hub. keyPressed, reached
 * directly or through forwardKeyDown, files each key it takes as a sounding note, a range key or a
 * swallowed key. The release of an ordinary key is found by asking keyHeld about the listed codes,
 * on keyStateChanged and on a timer that runs only while a list has entries; a forwarded key ends
 * in forwardKeyUp. heldNotes keeps the pitch that was sent, so a note-off matches its note-on
 * after baseNote has moved. Text input, lost focus, detaching and destruction end everything
 * through releaseAllNotes.
 */
#include "app/shell/panels/MusicalTypingController.h"

#include "app/engine/midi/MidiInputHub.h"
#include "app/shell/commands/ShiftedKeys.h"

#include <algorithm>

namespace mirelo
{
namespace
{
// The position in this array is the semitone offset above baseNote: 'a' is 0, 'k' is 12 and the
// apostrophe is 17. Adding or removing a key also changes highestBaseNote and the 17 in
// rangeLabel.
constexpr juce::juce_wchar noteKeys[] = { 'a', 'w', 's', 'e', 'd', 'f', 't', 'g', 'y',
                                          'h', 'u', 'j', 'k', 'o', 'l', 'p', ';', '\'' };
constexpr int highestBaseNote = 110; // the last key then plays 127
constexpr int shiftFlag = 1, ctrlFlag = 2, altFlag = 4;

// Packs the modifiers into one number so that keyPressed can compare exact combinations: Shift
// with Ctrl gives 3, and Alt on top gives 7, which matches neither range combination.
int modifierFlags (const juce::ModifierKeys& mods)
{
    return (mods.isShiftDown() ? shiftFlag : 0) | (mods.isCtrlDown() ? ctrlFlag : 0) |
           (mods.isAltDown() ? altFlag : 0);
}

// Both '=' and '+' count as up because a shifted key may be reported by its own code or by the
// symbol it types.
int rangeDelta (int keyCode)
{
    if (keyCode == '=' || keyCode == '+' || keyCode == juce::KeyPress::numberPadAdd)
        return 1;
    if (keyCode == '-' || keyCode == juce::KeyPress::numberPadSubtract)
        return -1;
    return 0;
}

bool contains (const std::vector<int>& codes, int code)
{
    return std::find (codes.begin(), codes.end(), code) != codes.end();
}

void addOnce (std::vector<int>& codes, int code)
{
    if (!contains (codes, code))
        codes.push_back (code);
}

void removeAll (std::vector<int>& codes, int code)
{
    codes.erase (std::remove (codes.begin(), codes.end(), code), codes.end());
}

bool isSpaceOrArrow (int keyCode)
{
    return keyCode == juce::KeyPress::spaceKey || keyCode == juce::KeyPress::leftKey ||
           keyCode == juce::KeyPress::rightKey || keyCode == juce::KeyPress::upKey ||
           keyCode == juce::KeyPress::downKey;
}
} // namespace

// Climbs from the focused component to its parents, since the focus can sit in a child of the text
// target. A read-only text editor does not count as active input.
bool isTextInputFocused()
{
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* target = dynamic_cast<juce::TextInputTarget*> (c))
            if (target->isTextInputActive())
                return true;
    return false;
}

MusicalTypingController::MusicalTypingController (MidiInputHub& inputHub,
                                                  juce::ApplicationCommandManager& commandManager)
    : isKeyDown ([] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); })
    , hub (inputHub)
    , commands (commandManager)
{
    // The desktop reports focus changes of the whole application, not only of attached components,
    // so globalFocusChanged has to sort them out.
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

MusicalTypingController::~MusicalTypingController()
{
    // Timer and focus callbacks are cut off before the last note-offs go out. The hub must still
    // exist here.
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    releaseAllNotes();
    for (auto& component : attached)
        if (component != nullptr)
            component->removeKeyListener (this);
}

void MusicalTypingController::attachTo (juce::Component& component)
{
    if (isAttachedTo (component))
        return;
    attached.emplace_back (&component);
    component.addKeyListener (this);
}

void MusicalTypingController::detachFrom (juce::Component& component)
{
    // Ends the notes of all attached components, because the lists do not record which component a
    // key came from.
    releaseAllNotes();
    component.removeKeyListener (this);
    // Entries whose component has already been deleted are dropped on the same pass.
    attached.erase (std::remove_if (attached.begin(), attached.end(),
                                    [&] (const auto& c)
                                    { return c == nullptr || c.getComponent() == &component; }),
                    attached.end());
    if (lastFocusOwner.getComponent() == &component)
        lastFocusOwner = nullptr;
}

bool MusicalTypingController::isAttachedTo (const juce::Component& component) const
{
    return std::any_of (attached.begin(), attached.end(),
                        [&] (const auto& c) { return c.getComponent() == &component; });
}

int MusicalTypingController::noteForKey (juce::juce_wchar character)
{
    const auto lower = juce::CharacterFunctions::toLowerCase (character);
    const auto* found = std::find (std::begin (noteKeys), std::end (noteKeys), lower);
    return found == std::end (noteKeys) ? -1 : (int) (found - std::begin (noteKeys));
}

// Only builds the message; the caller sends it. A character already in heldNotes gives nothing,
// which is what stops auto-repeat from retriggering. With baseNote 60, 'd' stores and returns note
// 64.
std::optional<juce::MidiMessage> MusicalTypingController::noteOnForKey (juce::juce_wchar character)
{
    const auto lower = juce::CharacterFunctions::toLowerCase (character);
    const int offset = noteForKey (lower);
    if (offset < 0 || heldNotes.count (lower) != 0)
        return std::nullopt;
    const int note = baseNote + offset;
    heldNotes[lower] = note;
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100);
}

std::optional<juce::MidiMessage> MusicalTypingController::noteOffForKey (juce::juce_wchar character)
{
    const auto found = heldNotes.find (juce::CharacterFunctions::toLowerCase (character));
    if (found == heldNotes.end())
        return std::nullopt;
    // The stored pitch is used, not baseNote plus offset: 'a' pressed at 60 still ends 60 when the
    // range has since moved to 72.
    const int note = found->second;
    heldNotes.erase (found);
    return juce::MidiMessage::noteOff (1, note, (juce::uint8) 0);
}

bool MusicalTypingController::shiftBaseNote (int delta)
{
    // A move past the end is shortened, not refused: 100 plus 12 gives 110, and a further 12
    // changes nothing and returns false.
    const int next = juce::jlimit (0, highestBaseNote, baseNote + delta);
    const bool changed = next != baseNote;
    baseNote = next;
    return changed;
}

juce::String MusicalTypingController::rangeLabel() const
{
    // The 3 is the octave number given to middle C, so base 60 reads "C3-F4", with 77 as the top
    // note.
    return juce::MidiMessage::getMidiNoteName (baseNote, true, true, 3) + "-" +
           juce::MidiMessage::getMidiNoteName (baseNote + 17, true, true, 3);
}

void MusicalTypingController::send (const std::optional<juce::MidiMessage>& message)
{
    if (message.has_value())
        hub.addMessage (*message);
}

bool MusicalTypingController::handleRangeKey (int keyCode, int delta)
{
    // Auto-repeat of a held range key is taken without moving again.
    if (!contains (rangeKeys, keyCode))
    {
        // The key is listed even while inactive, so holding it until the controller becomes active
        // does not move the range late.
        rangeKeys.push_back (keyCode);
        if (active())
            shiftBaseNote (delta);
    }
    restartTimer();
    return true;
}

// Returning true takes the key; false leaves it to later handlers such as the command mappings.
// Modifiers are settled before characters are looked at, so Ctrl or Alt with a note key never
// plays.
bool MusicalTypingController::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    // An unset isEnabled means off, whereas an unset isActive means on.
    if (isEnabled == nullptr || !isEnabled())
        return false;
    if (isTextInputFocused())
    {
        releaseAllNotes();
        return false;
    }

    const int mods = modifierFlags (key.getModifiers());
    const int code = key.getKeyCode();
    const auto c = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());

    if (mods == shiftFlag || mods == (shiftFlag | ctrlFlag))
    {
        // Shift alone moves by 1 and Shift with Ctrl by 12, so Ctrl+Shift+minus takes 60 to 48.
        if (const int sign = rangeDelta (code); sign != 0)
            return handleRangeKey (code, sign * (mods == shiftFlag ? 1 : 12));
        if (mods != shiftFlag || isSpaceOrArrow (code))
            return false;
        // Shift with a plain command key runs that key's command.
        const auto bound = boundKeyForShifted (key, {}, commands, [this] (int k) { return keyHeld (k); });
        // The mappings get the unshifted key press, because that is what the command is bound to.
        // Without such a key, or if no command takes it, the press is passed on.
        return bound.has_value() && commands.getKeyMappings()->keyPressed (*bound, originatingComponent);
    }
    if (mods != 0)
        return false;

    // Note keys are recognised first, so a command bound to a plain note key does not run from it.
    if (noteForKey (c) < 0)
    {
        if (c == 'z' || c == 'x')
            return handleRangeKey (code, c == 'z' ? -12 : 12);
        if (c < 32 || code == juce::KeyPress::spaceKey)
            return false;
        // Swallowed while typing is enabled; Shift with the key runs its command.
        return commands.getKeyMappings()->findCommandForKeyPress (juce::KeyPress (code, {}, c)) != 0;
    }

    if (active())
    {
        // A key first pressed while inactive is still listed here, and its repeats must not start
        // a note once the controller is active.
        if (!contains (swallowedKeys, code))
            if (const auto on = noteOnForKey (c))
            {
                hub.addMessage (*on);
                // Both halves are needed for the release: the code can be polled, and the
                // character finds the pitch in heldNotes.
                heldNoteKeys.emplace_back (c, code);
            }
    }
    else
    {
        // Its repeats stay swallowed until it is released.
        addOnce (swallowedKeys, code);
    }
    restartTimer();
    return true;
}

bool MusicalTypingController::keyStateChanged (bool, juce::Component*)
{
    // The callback does not say which key changed, so all listed keys are checked.
    pollKeys();
    return false;
}

bool MusicalTypingController::keyHeld (int keyCode) const
{
    // A forwarded key counts as held whatever the physical state says, until forwardKeyUp or
    // releaseAllNotes removes it.
    return contains (externallyHeld, keyCode) || (isKeyDown != nullptr && isKeyDown (keyCode));
}

void MusicalTypingController::pollKeys()
{
    for (auto it = heldNoteKeys.begin(); it != heldNoteKeys.end();)
    {
        if (keyHeld (it->second))
        {
            ++it;
            continue;
        }
        send (noteOffForKey (it->first));
        it = heldNoteKeys.erase (it);
    }
    // These keys have no sounding note to end; forgetting them lets their next press act again.
    for (auto* codes : { &rangeKeys, &swallowedKeys })
        codes->erase (
            std::remove_if (codes->begin(), codes->end(), [this] (int code) { return !keyHeld (code); }),
            codes->end());
    restartTimer();
}

void MusicalTypingController::restartTimer()
{
    if (heldNoteKeys.empty() && swallowedKeys.empty() && rangeKeys.empty())
        stopTimer();
    else if (!isTimerRunning())
        startTimerHz (30);
}

void MusicalTypingController::releaseAllNotes()
{
    // The map is ordered by character, so 'a', 'k' and 's' end as 60, 72 and 62 whatever order
    // they were pressed in. A second call finds it empty and sends nothing.
    for (const auto& [character, note] : heldNotes)
        hub.addMessage (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0));
    heldNotes.clear();
    heldNoteKeys.clear();
    swallowedKeys.clear();
    rangeKeys.clear();
    externallyHeld.clear();
    stopTimer();
}

juce::Component* MusicalTypingController::attachedOwnerOf (juce::Component* focused) const
{
    if (focused == nullptr)
        return nullptr;
    for (const auto& c : attached)
        if (c != nullptr && (c.getComponent() == focused || c->isParentOf (focused)))
            return c.getComponent();
    return nullptr;
}

void MusicalTypingController::timerCallback()
{
    // Text input ends all notes. Otherwise keys are polled while a forwarded key is held or the
    // focus is in an attached component; with the focus elsewhere everything is released.
    if (isTextInputFocused())
        releaseAllNotes();
    else if (!externallyHeld.empty() ||
             attachedOwnerOf (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        pollKeys();
    else
        releaseAllNotes();
}

void MusicalTypingController::globalFocusChanged (juce::Component* focused)
{
    auto* owner = attachedOwnerOf (focused);
    // Moving between two attached components also ends the notes, unless forwarded keys are held.
    // A null lastFocusOwner means the focus came from outside, which is no such move.
    if (isTextInputFocused() || (externallyHeld.empty() && (owner == nullptr || (lastFocusOwner != nullptr &&
                                                                                 lastFocusOwner != owner))))
        releaseAllNotes();
    lastFocusOwner = owner;

    if (focused == nullptr || owner != nullptr)
        return;
    // The focus went to an attached component's window itself (a click on an empty part of
    // it): hand it back to the component, so the keyboard stays playable.
    for (const auto& c : attached)
    {
        if (c == nullptr || c.getComponent() == focused || c->getTopLevelComponent() != focused)
            continue;
        // The focus is moved on a later turn, not inside the focus callback. By then either
        // component may be gone or the focus may have moved on, so all three conditions are
        // checked again.
        juce::Component::SafePointer<juce::Component> target (c.getComponent()), window (focused);
        juce::MessageManager::callAsync (
            [target, window]
            {
                if (target != nullptr && window != nullptr && window->hasKeyboardFocus (false))
                    target->grabKeyboardFocus();
            });
        return;
    }
}

bool MusicalTypingController::forwardKeyDown (const juce::KeyPress& key,
                                              juce::Component* originatingComponent)
{
    const bool handled = keyPressed (key, originatingComponent);
    // Only keys that were taken are recorded; one that was refused leaves nothing for its key-up
    // to end.
    if (handled)
        addOnce (externallyHeld, key.getKeyCode());
    return handled;
}

void MusicalTypingController::forwardKeyUp (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // The release is acted on at once by key code, without asking for the physical state as
    // pollKeys does.
    removeAll (externallyHeld, code);
    for (auto it = heldNoteKeys.begin(); it != heldNoteKeys.end();)
    {
        if (it->second != code)
        {
            ++it;
            continue;
        }
        send (noteOffForKey (it->first));
        it = heldNoteKeys.erase (it);
    }
    removeAll (rangeKeys, code);
    removeAll (swallowedKeys, code);
    restartTimer();
}
} // namespace mirelo
