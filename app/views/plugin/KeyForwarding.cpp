/*
 * Decides whether a key message seen by a plug-in editor's hook becomes a key press for the
 * application. handleMessage runs its tests in a fixed order, and a key-down that passes them all
 * is stored in held and reported through onKeyDown. The stored press is handed back through
 * onKeyUp when the key-up arrives or when pollHeldKeys finds the key up, whichever comes first.
 */
#include "app/views/plugin/KeyForwarding.h"

#include <vector>

namespace mirelo::key_forwarding
{
namespace
{
constexpr std::uint64_t repeatBit = std::uint64_t { 1 } << 30;
constexpr std::uint32_t deadKeyBit = 0x80000000u;
// The limit is exclusive. With the last tick at 0xFFFFFFF0 and the new one at 0x10, the unsigned
// difference is 32, so the message still counts as a duplicate.
constexpr std::uint32_t duplicateWindowMs = 40;

int keyCodeFor (int virtualKey, const KeyboardQueries& keyboard)
{
    if (virtualKey == vkAdd)
        return juce::KeyPress::numberPadAdd;
    if (virtualKey == vkSubtract)
        return juce::KeyPress::numberPadSubtract;
    // Plus and minus lie inside this range, so they have to be picked out before it; the rest of
    // the pad gives 0, meaning no key.
    if (virtualKey >= vkNumpad0 && virtualKey <= vkDivide)
        return 0;
    const auto c = keyboard.characterFor != nullptr ? keyboard.characterFor (virtualKey) : 0u;
    if (c == ' ')
        return juce::KeyPress::spaceKey;
    // Leaves the printable characters 33 to 126; an upper-case A is then returned as a lower-case
    // one, whatever Shift is doing.
    if (c <= 32 || c > 126 || (c & deadKeyBit) != 0)
        return 0;
    return (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c);
}

/** From start up through its parents while inside the editor window. */
bool anyAncestorHasProperty (WindowHandle start, WindowHandle editorWindow, const WindowQueries& windows)
{
    // The editor window itself is not asked for the property, and a start of 0 or outside the
    // editor gives false at once.
    for (auto w = start; w != 0 && w != editorWindow && windows.isDescendant (editorWindow, w);
         w = windows.parentOf (w))
        if (windows.hasTextInputProperty (w))
            return true;
    return false;
}
} // namespace

juce::KeyPress keyPressFor (int virtualKey, int scanCode, const KeyboardQueries& keyboard)
{
    const auto down = [&] (int vk) { return keyboard.isDown != nullptr && keyboard.isDown (vk); };
    int flags = 0;
    if (down (vkShift))
        flags |= juce::ModifierKeys::shiftModifier;
    if (down (vkControl))
        flags |= juce::ModifierKeys::ctrlModifier;
    if (down (vkMenu))
        flags |= juce::ModifierKeys::altModifier;
    const auto text = keyboard.textFor != nullptr ? keyboard.textFor (virtualKey, scanCode) : 0;
    return juce::KeyPress (keyCodeFor (virtualKey, keyboard), juce::ModifierKeys (flags), text);
}

Outcome ForwardedKeys::handleMessage (const KeyMessage& message, WindowHandle editorWindow,
                                      const WindowQueries& windows, const KeyboardQueries& keyboard)
{
    if (editorWindow == 0 || message.window == editorWindow ||
        !windows.isDescendant (editorWindow, message.window))
        return Outcome::notInEditor;

    const int vk = (int) message.wParam;
    if (message.keyUp)
    {
        // Comes before the text-editing tests, so a held key is still released when a text field
        // has taken the focus since it went down.
        releaseKey (vk);
        return Outcome::released;
    }
    if ((message.lParam & repeatBit) != 0)
        return Outcome::autoRepeat;
    if (held.count (vk) != 0)
        return Outcome::alreadyHeld;
    // Unsigned, so a wrapped tick counter still compares right.
    if (seenKeyDown && message.wParam == lastWParam && message.lParam == lastLParam &&
        (std::uint32_t) (message.time - lastTime) < duplicateWindowMs)
        return Outcome::duplicate;
    // Remembered before the text tests, so the second copy of a key-down refused there is answered
    // as a duplicate.
    seenKeyDown = true;
    lastWParam = message.wParam;
    lastLParam = message.lParam;
    lastTime = message.time;

    // The plug-in is editing text.
    const auto caret = windows.caretWindow();
    if (caret != 0 && (caret == editorWindow || windows.isDescendant (editorWindow, caret)))
        return Outcome::caretInEditor;
    if (anyAncestorHasProperty (message.window, editorWindow, windows) ||
        anyAncestorHasProperty (windows.focusWindow(), editorWindow, windows))
        return Outcome::textInputProperty;

    // Bits 16 to 23 hold the scan code: an lParam of 0x001E0001 gives 0x1E.
    const auto key = keyPressFor (vk, (int) ((message.lParam >> 16) & 0xff), keyboard);
    if (key.getKeyCode() == 0)
        return Outcome::noKey;
    // Stored before the callback runs, so a message handled from inside it already finds the key
    // held. The release later reports this same press, even if the modifiers have changed.
    held[vk] = key;
    if (onKeyDown != nullptr)
        onKeyDown (key);
    return Outcome::forwarded;
}

void ForwardedKeys::releaseKey (int virtualKey)
{
    const auto found = held.find (virtualKey);
    if (found == held.end())
        return;
    // Copied and erased before the callback, which may come back here and change held; a second
    // release then finds nothing.
    const auto key = found->second;
    held.erase (found);
    if (onKeyUp != nullptr)
        onKeyUp (key);
}

void ForwardedKeys::pollHeldKeys (const std::function<bool (int virtualKey)>& isDownNow)
{
    // The codes are copied first because releaseKey erases from held during the walk. Without a
    // query, every held key is released.
    std::vector<int> codes;
    for (const auto& entry : held)
        codes.push_back (entry.first);
    for (const int vk : codes)
        if (isDownNow == nullptr || !isDownNow (vk))
            releaseKey (vk);
}
} // namespace mirelo::key_forwarding
