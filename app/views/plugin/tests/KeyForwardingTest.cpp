#include "app/views/plugin/KeyForwarding.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace mirelo::key_forwarding
{
namespace
{
constexpr WindowHandle editor = 1, pluginRoot = 2, textField = 3, knob = 4, outside = 9;
constexpr int vkA = 0x41, vkNumpad5 = 0x65;
constexpr std::uint64_t repeatBit = std::uint64_t { 1 } << 30;

/** An editor window holding a plug-in's root window with a text field and a knob, the keys held
    down, and what the keyboard layout makes of them. */
struct KeyForwardingTest : ::testing::Test
{
    std::map<WindowHandle, WindowHandle> parents {
        { pluginRoot, editor }, { textField, pluginRoot }, { knob, pluginRoot }, { editor, 0 }, { outside, 0 }
    };
    std::set<WindowHandle> marked; // carry the text-input property
    WindowHandle caret = 0, focus = knob;
    std::set<int> down;
    WindowQueries windows;
    KeyboardQueries keyboard;
    ForwardedKeys keys;
    juce::StringArray calls;

    void SetUp() override
    {
        windows.parentOf = [this] (WindowHandle w) { return parents.count (w) != 0 ? parents[w] : 0; };
        windows.isDescendant = [this] (WindowHandle ancestor, WindowHandle w)
        {
            for (auto p = windows.parentOf (w); p != 0; p = windows.parentOf (p))
                if (p == ancestor)
                    return true;
            return false;
        };
        windows.focusWindow = [this] { return focus; };
        windows.caretWindow = [this] { return caret; };
        windows.hasTextInputProperty = [this] (WindowHandle w) { return marked.count (w) != 0; };
        keyboard.isDown = [this] (int vk) { return down.count (vk) != 0; };
        keyboard.characterFor = [] (int vk) -> std::uint32_t
        {
            if (vk >= 'A' && vk <= 'Z')
                return (std::uint32_t) vk; // the layout answers upper case
            if (vk == 0x20)
                return ' ';
            if (vk == 0xBA)
                return 0x80000000u | '^'; // a dead key
            if (vk == 0x25)
                return 0; // an arrow
            return (std::uint32_t) vk;
        };
        keyboard.textFor = [this] (int vk, int) -> juce::juce_wchar
        {
            if (vk >= 'A' && vk <= 'Z')
                return down.count (vkShift) != 0 ? (juce::juce_wchar) vk : (juce::juce_wchar) (vk + 32);
            return vk == vkAdd ? '+' : 0;
        };
        keys.onKeyDown = [this] (const juce::KeyPress& k) { calls.add ("down " + describe (k)); };
        keys.onKeyUp = [this] (const juce::KeyPress& k) { calls.add ("up " + describe (k)); };
    }

    static juce::String describe (const juce::KeyPress& k)
    {
        return juce::String::toHexString (k.getKeyCode()) + (k.getModifiers().isShiftDown() ? "+shift" : "") +
               (k.getTextCharacter() != 0
                    ? juce::String (" '") + juce::String::charToString (k.getTextCharacter()) + "'"
                    : juce::String());
    }

    Outcome send (int vk, bool keyUp = false, std::uint32_t time = 1000, WindowHandle to = knob,
                  std::uint64_t extraBits = 0)
    {
        const std::uint64_t scan = 0x1e;
        return keys.handleMessage ({ to, keyUp, (std::uint64_t) vk, (scan << 16) | 1 | extraBits, time },
                                   editor, windows, keyboard);
    }
};

TEST_F (KeyForwardingTest, AHeldKeyIsReportedOnceDownAndOnceUp)
{
    EXPECT_EQ (send (vkA, false, 1000), Outcome::forwarded);
    EXPECT_EQ (send (vkA, false, 1030, knob, repeatBit), Outcome::autoRepeat);
    EXPECT_EQ (send (vkA, false, 1500), Outcome::alreadyHeld); // a repeat without its bit
    EXPECT_EQ (send (vkA, true, 1600), Outcome::released);
    EXPECT_EQ (send (vkA, true, 1610), Outcome::released); // nothing held any more
    EXPECT_EQ (calls, juce::StringArray ({ "down 61 'a'", "up 61 'a'" }));
}

TEST_F (KeyForwardingTest, TheSameMessageTwiceWithin40MsIsOnePress)
{
    const struct
    {
        std::uint32_t first, second;
        Outcome expected;
    } cases[] = {
        { 1000, 1000, Outcome::duplicate },
        { 1000, 1039, Outcome::duplicate },
        { 1000, 1040, Outcome::forwarded },
        { 0xFFFFFFF0u, 5, Outcome::duplicate }, // the tick counter wrapped
        { 1000, 900, Outcome::forwarded },      // older: unsigned difference is large
    };
    for (const auto& c : cases)
    {
        keys = ForwardedKeys();
        EXPECT_EQ (send (vkA, false, c.first), Outcome::forwarded);
        keys.releaseKey (vkA); // up went elsewhere, so the held key does not hide the duplicate
        EXPECT_EQ (send (vkA, false, c.second), c.expected) << c.first << " " << c.second;
    }
}

TEST_F (KeyForwardingTest, KeysAreLeftToThePluginWhileItEditsText)
{
    const struct
    {
        const char* name;
        WindowHandle caretAt, focusAt, sentTo;
        std::set<WindowHandle> property;
        Outcome expected;
    } cases[] = {
        { "caret in a child", textField, textField, textField, {}, Outcome::caretInEditor },
        { "caret on the editor window", editor, knob, knob, {}, Outcome::caretInEditor },
        { "caret in another window", outside, knob, knob, {}, Outcome::forwarded },
        { "property on the field", 0, textField, textField, { textField }, Outcome::textInputProperty },
        { "property on an ancestor", 0, textField, textField, { pluginRoot }, Outcome::textInputProperty },
        { "property on the focused window only",
          0,
          textField,
          knob,
          { textField },
          Outcome::textInputProperty },
        { "property on the editor window itself", 0, knob, knob, { editor }, Outcome::forwarded },
        { "property elsewhere", 0, outside, knob, { outside }, Outcome::forwarded },
        { "the same key outside the field", 0, knob, knob, {}, Outcome::forwarded },
    };
    std::uint32_t time = 1000;
    for (const auto& c : cases)
    {
        keys.releaseKey (vkA);
        calls.clear();
        caret = c.caretAt;
        focus = c.focusAt;
        marked = c.property;
        EXPECT_EQ (send (vkA, false, time += 100, c.sentTo), c.expected) << c.name;
        EXPECT_EQ (calls.size(), c.expected == Outcome::forwarded ? 1 : 0) << c.name;
    }
}

TEST_F (KeyForwardingTest, KeysForTheEditorWindowItselfOrOtherWindowsAreNotForwarded)
{
    EXPECT_EQ (send (vkA, false, 1000, editor), Outcome::notInEditor);
    EXPECT_EQ (send (vkA, false, 1100, outside), Outcome::notInEditor);
    EXPECT_EQ (keys.handleMessage ({ knob, false, vkA, 0, 1200 }, 0, windows, keyboard),
               Outcome::notInEditor);
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (KeyForwardingTest, KeyPressesCarryTheLowerCaseKeyModifiersAndText)
{
    const struct
    {
        const char* name;
        int vk;
        std::set<int> held;
        int keyCode;
        bool shift;
        juce::juce_wchar text;
    } cases[] = {
        { "Shift+A", vkA, { vkShift }, 'a', true, 'A' },
        { "A", vkA, {}, 'a', false, 'a' },
        { "space", 0x20, {}, juce::KeyPress::spaceKey, false, 0 },
        { "numeric-pad plus", vkAdd, {}, juce::KeyPress::numberPadAdd, false, '+' },
        { "numeric-pad minus", vkSubtract, {}, juce::KeyPress::numberPadSubtract, false, 0 },
        { "numeric-pad 5", vkNumpad5, {}, 0, false, 0 },
        { "numeric-pad divide", vkDivide, {}, 0, false, 0 },
        { "dead key", 0xBA, {}, 0, false, 0 },
        { "arrow", 0x25, {}, 0, false, 0 },
        { "non-ASCII", 0xE9, {}, 0, false, 0 },
    };
    for (const auto& c : cases)
    {
        down = c.held;
        const auto key = keyPressFor (c.vk, 0x1e, keyboard);
        EXPECT_EQ (key.getKeyCode(), c.keyCode) << c.name;
        EXPECT_EQ (key.getModifiers().isShiftDown(), c.shift) << c.name;
        EXPECT_EQ (key.getTextCharacter(), c.text) << c.name;
    }
    down = { vkControl, vkMenu };
    const auto mods = keyPressFor (vkA, 0x1e, keyboard).getModifiers();
    EXPECT_TRUE (mods.isCtrlDown() && mods.isAltDown() && !mods.isShiftDown());
}

TEST_F (KeyForwardingTest, NumericPadPlusIsForwardedAndFiveIsDropped)
{
    EXPECT_EQ (send (vkAdd, false, 1000), Outcome::forwarded);
    EXPECT_EQ (send (vkNumpad5, false, 1100), Outcome::noKey);
    EXPECT_EQ (keys.heldKeys().size(), 1u);
    EXPECT_EQ (send (vkNumpad5, true, 1200), Outcome::released);
    EXPECT_EQ (calls, juce::StringArray (
                          { "down " + juce::String::toHexString (juce::KeyPress::numberPadAdd) + " '+'" }));
}

TEST_F (KeyForwardingTest, ThePollReleasesKeysWhoseKeyUpWentElsewhereInAscendingOrder)
{
    send ('S', false, 1000);
    send (vkA, false, 1100);
    send ('D', false, 1200);
    calls.clear();
    down = { 'D' };
    keys.pollHeldKeys (keyboard.isDown);
    EXPECT_EQ (calls, juce::StringArray ({ "up 61 'a'", "up 73 's'" }));
    down.clear();
    keys.pollHeldKeys (keyboard.isDown);
    keys.pollHeldKeys (keyboard.isDown);
    EXPECT_EQ (calls.size(), 3);
    EXPECT_TRUE (keys.heldKeys().empty());
}
} // namespace
} // namespace mirelo::key_forwarding
