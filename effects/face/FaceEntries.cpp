/*
 * Turns typed text into values and puts the editor for it on screen. enterTempo builds on
 * enterText, which launches the call-out box, and passes the returned text through typedTempo, so
 * a rejected text never reaches apply. Separately, hook stores a callable object on a component,
 * so that a menu choice can be made through its properties.
 */
#include "effects/face/FaceEntries.h"

#include "effects/face/FaceTextHelpers.h"

#include <cmath>

namespace corvane::drawing
{
juce::var menuChoiceObject (std::function<void (int)> choose)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setMethod ("choose",
                       [choose = std::move (choose)] (const juce::var::NativeFunctionArgs& call)
                       {
                           if (call.numArguments >= 1 && choose)
                               choose ((int) call.arguments[0]);
                           return juce::var();
                       });
    return juce::var (object.release());
}

void hook (juce::Component& target, std::function<void (int)> choice)
{
    target.getProperties().set ("menuChoice", menuChoiceObject (std::move (choice)));
}

std::optional<float> typedNumber (const juce::String& text, float minimum, float maximum)
{
    // Without this test an empty text would read as 0 and be clamped to minimum. typedTempo gives
    // nothing for "." and 300 for "999".
    if (!text.containsAnyOf ("0123456789"))
        return std::nullopt;
    return juce::jlimit (minimum, maximum, text.getFloatValue());
}

std::optional<float> typedTempo (const juce::String& text)
{
    return typedNumber (text, 30.0f, 300.0f);
}

std::optional<float> typedFrequency (const juce::String& text)
{
    // "1.5k" gives 1.5 × 1000 = 1500. The negated comparison below also turns away NaN.
    const auto value = text.trimStart().getFloatValue() * (text.containsAnyOf ("kK") ? 1000.0f : 1.0f);
    if (!(value > 0.0f) || !std::isfinite (value))
        return std::nullopt;
    return value;
}

void enterText (juce::Component& owner, juce::Component& target, const TextEntry& entrySpec,
                std::function<void (const juce::String&)> apply)
{
    auto entry = std::make_unique<juce::TextEditor>();
    entry->setSize (entrySpec.width, 32);
    entry->setInputRestrictions (entrySpec.maximumLength, entrySpec.allowed);
    entry->setText (entrySpec.initial, false);
    entry->selectAll();
    // Taken before the move below empties entry; the callback that holds it belongs to the editor
    // itself.
    auto* editor = entry.get();
    // Becomes null when the owner is deleted while the box is open; Return then only closes the
    // box.
    juce::Component::SafePointer<juce::Component> alive (&owner);
    editor->onReturnKey = [editor, alive, apply = std::move (apply)]
    {
        if (alive != nullptr && apply)
            apply (editor->getText());
        if (auto* box = editor->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    // With no parent component the box goes on the desktop, hence the screen bounds.
    juce::CallOutBox::launchAsynchronously (std::move (entry), target.getScreenBounds(), nullptr);
}

void enterTempo (juce::Component& owner, juce::Component& target, double tempo,
                 std::function<void (float)> apply)
{
    enterText (owner, target, { 100, 8, "0123456789.", formatNumber (tempo, 1) },
               [apply = std::move (apply)] (const juce::String& text)
               {
                   if (const auto value = typedTempo (text))
                       apply (*value);
               });
}
} // namespace corvane::drawing
