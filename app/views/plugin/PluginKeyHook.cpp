/*
 * Watches the key messages of the thread that registers windows, through one Windows hook shared
 * by all registrations. The first registration installs the hook and the last one to leave removes
 * it. Each key message is copied into a KeyMessage and offered to every live registration, whose
 * ForwardedKeys decides with the help of the native queries here. Registering and unregistering
 * belong on the same thread, since the hook is bound to the calling one and the shared state has
 * no lock.
 */
#include "app/views/plugin/PluginKeyHook.h"

#if JUCE_WINDOWS

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <vector>

namespace mirelo::key_forwarding
{
namespace
{
// The registrations are not owned and must be unregistered before they are destroyed. The hook is
// null whenever the list is empty, and also if installing it failed.
struct HookState
{
    std::vector<Registration*> registrations;
    HHOOK hook = nullptr;
};

HookState& hookState()
{
    static HookState state;
    return state;
}

WindowHandle handleOf (HWND window)
{
    return reinterpret_cast<WindowHandle> (window);
}

HWND hwndOf (WindowHandle window)
{
    return reinterpret_cast<HWND> (window);
}

WindowHandle caretWindowOfThisThread()
{
    GUITHREADINFO info {};
    // Windows requires the structure's size to be filled in, or the call fails.
    info.cbSize = sizeof (info);
    return GetGUIThreadInfo (GetCurrentThreadId(), &info) ? handleOf (info.hwndCaret) : WindowHandle {};
}

juce::juce_wchar textFor (int virtualKey, int scanCode)
{
    BYTE state[256] {};
    if (!GetKeyboardState (state))
        return 0;
    WCHAR buffer[8] {};
    // Flag 4 leaves the keyboard state, and so a pending dead key, as it was.
    const int count = ToUnicode ((UINT) virtualKey, (UINT) scanCode, state, buffer, 8, 4);
    // A dead key gives a negative count and a key that makes several characters gives more than 1;
    // both count as no text.
    return count == 1 ? (juce::juce_wchar) buffer[0] : 0;
}

const WindowQueries& nativeWindows()
{
    // The entries follow the order of the members in WindowQueries. IsChild is false for the
    // window itself, which is why callers compare the editor window separately.
    static const WindowQueries queries {
        [] (WindowHandle ancestor, WindowHandle window)
        { return IsChild (hwndOf (ancestor), hwndOf (window)) != FALSE; },
        [] (WindowHandle window) { return handleOf (GetParent (hwndOf (window))); },
        [] { return handleOf (GetFocus()); },
        caretWindowOfThisThread,
        [] (WindowHandle window) { return GetPropW (hwndOf (window), L"_CORVANE_TEXT_INPUT") != nullptr; },
    };
    return queries;
}

const KeyboardQueries& nativeKeyboard()
{
    // The high bit means down. GetKeyState matches the point the thread has reached in its message
    // queue, so the modifiers are those that belong to the message being handled.
    static const KeyboardQueries queries {
        [] (int virtualKey) { return (GetKeyState (virtualKey) & 0x8000) != 0; },
        textFor,
        [] (int virtualKey) { return (std::uint32_t) MapVirtualKeyW ((UINT) virtualKey, MAPVK_VK_TO_CHAR); },
    };
    return queries;
}

LRESULT CALLBACK hookProcedure (int code, WPARAM wParam, LPARAM lParam)
{
    // A message that is only peeked at stays in the queue and would be seen again on removal, so
    // only removed ones count.
    if (code == HC_ACTION && wParam == PM_REMOVE)
    {
        const auto* msg = reinterpret_cast<const MSG*> (lParam);
        const bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
        const bool up = msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
        if (down || up)
        {
            const KeyMessage message { handleOf (msg->hwnd), up, (std::uint64_t) msg->wParam,
                                       (std::uint64_t) msg->lParam, (std::uint32_t) msg->time };
            // A callback may close windows and so drop registrations.
            const auto registrations = hookState().registrations;
            for (auto* registration : registrations)
            {
                // Read afresh on each turn, because the callback of an earlier registration may
                // have removed this one. The pointer is only compared until it is found, never
                // followed.
                const auto& live = hookState().registrations;
                if (std::find (live.begin(), live.end(), registration) == live.end())
                    continue;
                auto* window = registration->window.getComponent();
                // A window that is gone or has no native handle gives 0, which handleMessage
                // answers with notInEditor.
                const auto editor =
                    window != nullptr ? handleOf ((HWND) window->getWindowHandle()) : WindowHandle {};
                registration->keys.handleMessage (message, editor, nativeWindows(), nativeKeyboard());
            }
        }
    }
    // The hook only watches: every message goes on unchanged.
    return CallNextHookEx (nullptr, code, wParam, lParam);
}
} // namespace

void registerWindow (Registration& registration)
{
    auto& state = hookState();
    // No module handle is needed for a hook on a thread of this process with its procedure in the
    // process's own code.
    if (state.registrations.empty())
        state.hook = SetWindowsHookExW (WH_GETMESSAGE, hookProcedure, nullptr, GetCurrentThreadId());
    state.registrations.push_back (&registration);
}

void unregisterWindow (Registration& registration)
{
    auto& state = hookState();
    state.registrations.erase (
        std::remove (state.registrations.begin(), state.registrations.end(), &registration),
        state.registrations.end());
    if (state.registrations.empty() && state.hook != nullptr)
    {
        UnhookWindowsHookEx (state.hook);
        state.hook = nullptr;
    }
}

bool isHookInstalled()
{
    return hookState().hook != nullptr;
}

void pollHeldKeys (Registration& registration)
{
    // Asks for the key's state at this moment: a key-up delivered to another program never enters
    // this thread's queue, so GetKeyState could go on reporting the key as down.
    registration.keys.pollHeldKeys ([] (int virtualKey)
                                    { return (GetAsyncKeyState (virtualKey) & 0x8000) != 0; });
}
} // namespace mirelo::key_forwarding

#endif
