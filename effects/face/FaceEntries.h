#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace corvane::drawing
{
/** A target's "menuChoice" property: an object whose "choose" hands its first argument, as an
    integer, to choose (nothing without an argument) and returns void. */
juce::var menuChoiceObject (std::function<void (int)> choose);

/** Sets the target's "menuChoice" property to an object whose "choose" method, called with at
    least one argument, hands the first to choice as an integer: a menu item chosen through the
    target's properties without the pop-up. Message thread. */
void hook (juce::Component& target, std::function<void (int)> choice);

/** A typed number clamped to minimum .. maximum; nothing when the text holds no digit, so a slip
    of the keyboard keeps the value it would have replaced. */
std::optional<float> typedNumber (const juce::String& text, float minimum, float maximum);

/** A typed tempo: typedNumber within 30 .. 300 BPM. */
std::optional<float> typedTempo (const juce::String& text);

/** A typed frequency: the number the text starts with, in kHz when the text holds a "k" of either
    case; nothing unless it is above 0. */
std::optional<float> typedFrequency (const juce::String& text);

/** What a typed entry looks like: its width (32 high), how many of which characters it takes and
    the text it starts with, all selected. */
struct TextEntry
{
    int width = 100;
    int maximumLength = 8;
    juce::String allowed, initial;
};

/** A text editor in a call-out box launched at the target; Return hands the text to apply while
    the owner still exists, then closes the box. Message thread. */
void enterText (juce::Component& owner, juce::Component& target, const TextEntry& entry,
                std::function<void (const juce::String&)> apply);

/** The typed tempo entry: a 100 × 32 text editor taking at most 8 characters of "0123456789.",
    holding the tempo with one decimal (no trailing zeros), all selected, in a call-out box launched
    at the target. Return hands a typed tempo to apply while the owner still exists, then closes
    the box, whatever was typed. Message thread. */
void enterTempo (juce::Component& owner, juce::Component& target, double tempo,
                 std::function<void (float)> apply);
} // namespace corvane::drawing
