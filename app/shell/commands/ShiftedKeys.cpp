/*
 * Turns a Shift press whose key code the layout changed into the bound press it stands for, and
 * runs that command. The listener passes on presses without Shift or already bound as reported;
 * for the rest it searches the bindings of all registered commands and hands the match back to the
 * key mappings.
 */
#include "app/shell/commands/ShiftedKeys.h"

namespace mirelo
{
namespace
{
/** The key the standard layout puts a shifted symbol on, or the code itself. */
int standardUnshiftedKeyCode (int keyCode)
{
    // The two strings pair up by position and must stay the same length: '@' is at 1 in the first,
    // '2' at 1 in the second.
    static const juce::String shifted ("!@#$%^&*()_+{}|:\"<>?~");
    static const juce::String plain ("1234567890-=[]\\;',./`");
    const int index = keyCode > 0 && keyCode < 128 ? shifted.indexOfChar ((juce::juce_wchar) keyCode) : -1;
    return index >= 0 ? (int) plain[index] : keyCode;
}

bool sameKey (int a, int b)
{
    // KeyPress equality ignores the case of letter codes, which a plain integer comparison would
    // not.
    return juce::KeyPress (a) == juce::KeyPress (b);
}
} // namespace

std::optional<juce::KeyPress> boundKeyForShifted (const juce::KeyPress& press, juce::ModifierKeys modifiers,
                                                  juce::ApplicationCommandManager& commands,
                                                  const std::function<bool (int keyCode)>& isKeyDown)
{
    // A mouse button held during the press must not spoil the exact comparison of modifiers.
    const auto flags = modifiers.withoutMouseButtons().getRawFlags();
    const int guess = standardUnshiftedKeyCode (press.getKeyCode());
    auto* mappings = commands.getKeyMappings();
    std::optional<juce::KeyPress> held, guessed;
    for (int i = 0; i < commands.getNumCommands(); ++i)
        for (const auto& bound :
             mappings->getKeyPressesAssignedToCommand (commands.getCommandForIndex (i)->commandID))
        {
            if (bound.getModifiers().withoutMouseButtons().getRawFlags() != flags)
                continue;
            const bool isGuess = sameKey (bound.getKeyCode(), guess);
            if (isGuess)
                guessed = bound;
            // The first held key found is kept, unless a later held one is also the standard
            // layout's guess.
            if (isKeyDown != nullptr && isKeyDown (bound.getKeyCode()) && (!held.has_value() || isGuess))
                held = bound;
        }
    return held.has_value() ? held : guessed;
}

ShiftedCommandKeys::ShiftedCommandKeys (juce::ApplicationCommandManager& commandManager)
    : isKeyDown ([] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); })
    , commands (commandManager)
{
}

bool ShiftedCommandKeys::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    auto* mappings = commands.getKeyMappings();
    // Returning false leaves the press to the key mappings, which run directly bound presses
    // themselves.
    if (!key.getModifiers().isShiftDown() || mappings->findCommandForKeyPress (key) != 0)
        return false;
    const auto bound = boundKeyForShifted (key, key.getModifiers(), commands, isKeyDown);
    return bound.has_value() && mappings->keyPressed (*bound, originatingComponent);
}
} // namespace mirelo
