#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <map>

/** What a plug-in editor window's message hook decides about a key message: whether the key
    reaches the computer keyboard's notes, and as which key press. The decisions read the native
    windows and keyboard only through the queries handed in, so they run anywhere. Message
    thread. */
namespace mirelo::key_forwarding
{
/** A native window handle; 0 for none. */
using WindowHandle = std::uintptr_t;

/** The virtual-key codes the decisions name. */
enum VirtualKey : int
{
    vkShift = 0x10,
    vkControl = 0x11,
    vkMenu = 0x12,
    vkNumpad0 = 0x60,
    vkAdd = 0x6B,
    vkSubtract = 0x6D,
    vkDivide = 0x6F
};

/** A key message as taken from the queue. */
struct KeyMessage
{
    WindowHandle window = 0;
    bool keyUp = false;       ///< key up or system key up; otherwise key down or system key down
    std::uint64_t wParam = 0; ///< the virtual-key code
    std::uint64_t lParam = 0; ///< repeat bit 30, scan code in bits 16..23
    std::uint32_t time = 0;   ///< milliseconds
};

struct WindowQueries
{
    std::function<bool (WindowHandle ancestor, WindowHandle window)> isDescendant;
    std::function<WindowHandle (WindowHandle)> parentOf;
    std::function<WindowHandle()> focusWindow;
    std::function<WindowHandle()> caretWindow;               ///< the thread's caret window, 0 for none
    std::function<bool (WindowHandle)> hasTextInputProperty; ///< a non-null "_CORVANE_TEXT_INPUT"
};

struct KeyboardQueries
{
    std::function<bool (int virtualKey)> isDown;
    /** The one character the key makes with the current keyboard state, 0 for none or several. */
    std::function<juce::juce_wchar (int virtualKey, int scanCode)> textFor;
    /** The key's unshifted character; the high bit marks a dead key. */
    std::function<std::uint32_t (int virtualKey)> characterFor;
};

/** The key press for a virtual key: Shift, Ctrl and Alt from the key state, the text character,
    and the lower-case character as key code. Only printable keys, Space and the numeric-pad plus
    and minus have one; anything else gives a key press without a key code. */
juce::KeyPress keyPressFor (int virtualKey, int scanCode, const KeyboardQueries& keyboard);

/** Why a key message was passed on, or that it was forwarded. */
enum class Outcome
{
    notInEditor,
    released,
    autoRepeat,
    alreadyHeld,
    duplicate,
    caretInEditor,
    textInputProperty,
    noKey,
    forwarded
};

/** One watched editor window's keys: those reported down, and the last key-down seen. */
class ForwardedKeys
{
public:
    std::function<void (const juce::KeyPress&)> onKeyDown, onKeyUp;

    /** Decides about a message for the editor window (0 when it has none): keys sent to the window
        itself reach the application on their own; auto-repeats, held keys, the same message seen
        twice within 40 ms and keys while the plug-in edits text are left alone. */
    Outcome handleMessage (const KeyMessage& message, WindowHandle editorWindow, const WindowQueries& windows,
                           const KeyboardQueries& keyboard);

    /** Reports the release of a held key once. */
    void releaseKey (int virtualKey);

    /** Releases, in ascending order, the held keys that are up now (their key-up went elsewhere). */
    void pollHeldKeys (const std::function<bool (int virtualKey)>& isDownNow);

    const std::map<int, juce::KeyPress>& heldKeys() const noexcept { return held; }

private:
    std::map<int, juce::KeyPress> held;
    std::uint64_t lastWParam = 0, lastLParam = 0;
    std::uint32_t lastTime = 0;
    bool seenKeyDown = false;
};
} // namespace mirelo::key_forwarding
