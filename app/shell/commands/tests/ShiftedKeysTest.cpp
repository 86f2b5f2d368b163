/*
 * Checks the handling of Shift presses against a real command manager with three Ctrl+Shift
 * bindings and a simulated keyboard. Each case puts one physical key in a set, sends a press to
 * the listener, and looks at the return value and at the commands the target recorded.
 */
#include "app/shell/commands/ShiftedKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace mirelo
{
namespace
{
constexpr juce::CommandID floatPatterns = 0x200A, floatMix = 0x200B, redo = 0x2017;
constexpr int ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;

/** Three commands bound as the application binds them. */
struct Commands : juce::ApplicationCommandTarget
{
    // Commands in the order they ran, so a test can tell both which one ran and that it ran once.
    juce::Array<juce::CommandID> performed;

    ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override
    {
        ids.addArray ({ floatPatterns, floatMix, redo });
    }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("command", {}, "Test", 0);
        const int key = id == floatPatterns ? '2' : id == floatMix ? '3' : 'Z';
        info.addDefaultKeypress (key, juce::ModifierKeys (ctrlShift));
    }
    bool perform (const InvocationInfo& invocation) override
    {
        performed.add (invocation.commandID);
        return true;
    }
};

// The manager is declared first because the listener keeps a reference to it.
struct ShiftedKeysTest : ::testing::Test
{
    juce::ApplicationCommandManager manager;
    Commands commands;
    std::set<int> down;
    ShiftedCommandKeys keys { manager };

    void SetUp() override
    {
        manager.registerAllCommandsForTarget (&commands);
        manager.setFirstCommandTarget (&commands);
        // Default mappings are taken from the registered commands, so registration has to come
        // before this.
        manager.getKeyMappings()->resetToDefaultMappings();
        // Replaces the query of the real keyboard, so the results depend only on the set.
        keys.isKeyDown = [this] (int code) { return down.count (code) != 0; };
    }
    void TearDown() override { manager.setFirstCommandTarget (nullptr); }
};

TEST_F (ShiftedKeysTest, CtrlShiftWithTheSymbolALayoutPutsOnADigitRunsTheDigitsCommand)
{
    // The row with '#' on the 2 key shows that the held key beats the guess: the standard layout
    // would give 3, but 2 is down, so floatPatterns runs.
    const struct
    {
        const char* name;
        int keyCode;
        int physicalKey; // 0: a key whose state the framework did not see
        juce::CommandID command;
    } cases[] = {
        { "standard layout, 2", '@', '2', floatPatterns },
        { "standard layout, 3", '#', '3', floatMix },
        { "'\"' on the 2 key", '"', '2', floatPatterns },
        { "a symbol off the standard layout on the 3 key", 0xa7, '3', floatMix },
        { "'#' on the 2 key", '#', '2', floatPatterns },
        { "unseen key state, standard layout", '@', 0, floatPatterns },
    };
    for (const auto& c : cases)
    {
        commands.performed.clear();
        // A physicalKey of 0 matches no binding, so nothing counts as held and the guess decides:
        // '@' gives '2'.
        down = { c.physicalKey };
        EXPECT_TRUE (keys.keyPressed (juce::KeyPress (c.keyCode, juce::ModifierKeys (ctrlShift), 0), nullptr))
            << c.name;
        EXPECT_EQ (commands.performed, juce::Array<juce::CommandID> ({ c.command })) << c.name;
    }
}

TEST_F (ShiftedKeysTest, BoundPressesAndKeysWithoutABindingArePassedOn)
{
    // The '%' row fails both ways, since neither the held 5 nor the guessed 5 is bound. The last
    // row holds the bound 2 key, but Shift alone differs from the bound Ctrl+Shift.
    const struct
    {
        const char* name;
        juce::KeyPress key;
        int physicalKey;
    } cases[] = {
        { "bound as reported", juce::KeyPress ('Z', juce::ModifierKeys (ctrlShift), 0), 'Z' },
        { "bound as reported, digit", juce::KeyPress ('2', juce::ModifierKeys (ctrlShift), 0), '2' },
        { "no binding held or guessed", juce::KeyPress ('%', juce::ModifierKeys (ctrlShift), 0), '5' },
        { "without Shift", juce::KeyPress ('@', juce::ModifierKeys::ctrlModifier, 0), '2' },
        { "other modifiers", juce::KeyPress ('@', juce::ModifierKeys::shiftModifier, '@'), '2' },
    };
    for (const auto& c : cases)
    {
        down = { c.physicalKey };
        EXPECT_FALSE (keys.keyPressed (c.key, nullptr)) << c.name;
    }
    // Checked once after the loop, as no case may run a command.
    EXPECT_TRUE (commands.performed.isEmpty());
}
} // namespace
} // namespace mirelo
