#include "effects/face/FaceEntries.h"

#include "effects/face/FaceTextHelpers.h"

namespace corvane::drawing
{
void hook (juce::Component& target, std::function<void (int)> choice)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setMethod ("choose",
                       [choice = std::move (choice)] (const juce::var::NativeFunctionArgs& call)
                       {
                           if (call.numArguments >= 1 && choice)
                               choice ((int) call.arguments[0]);
                           return juce::var();
                       });
    target.getProperties().set ("menuChoice", juce::var (object.release()));
}

std::optional<float> typedTempo (const juce::String& text)
{
    if (!text.containsAnyOf ("0123456789"))
        return std::nullopt;
    return juce::jlimit (30.0f, 300.0f, text.getFloatValue());
}

void enterTempo (juce::Component& owner, juce::Component& target, double tempo,
                 std::function<void (float)> apply)
{
    auto entry = std::make_unique<juce::TextEditor>();
    entry->setSize (100, 32);
    entry->setInputRestrictions (8, "0123456789.");
    entry->setText (formatNumber (tempo, 1), false);
    entry->selectAll();
    auto* editor = entry.get();
    juce::Component::SafePointer<juce::Component> alive (&owner);
    editor->onReturnKey = [editor, alive, apply = std::move (apply)]
    {
        if (alive != nullptr && apply)
            if (const auto value = typedTempo (editor->getText()))
                apply (*value);
        if (auto* box = editor->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    };
    juce::CallOutBox::launchAsynchronously (std::move (entry), target.getScreenBounds(), nullptr);
}
} // namespace corvane::drawing
