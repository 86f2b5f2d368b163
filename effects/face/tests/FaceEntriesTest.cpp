/*
 * Tests the menu hook and the tempo entry box. The hook is reached through the object stored in
 * the target's properties. The entry box opens in a call-out asynchronously, so its tests run
 * messages until it appears, put text into its first child, press Return and wait for it to close.
 */
#include "effects/face/FaceEntries.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::drawing
{
namespace
{
TEST (FaceHook, TheTargetsChooseMethodHandsOnItsFirstArgument)
{
    juce::Component target;
    std::vector<int> chosen;
    hook (target, [&] (int item) { chosen.push_back (item); });
    auto* object = target.getProperties()["menuChoice"].getDynamicObject();
    ASSERT_NE (object, nullptr);
    // A call without arguments must choose nothing; the later calls add 10 and 3, the latter from
    // the text "3", and a second argument is ignored.
    object->invokeMethod ("choose", juce::var::NativeFunctionArgs ({}, nullptr, 0));
    const juce::var arguments[] = { 10, "ignored" };
    object->invokeMethod ("choose", juce::var::NativeFunctionArgs ({}, arguments, 2));
    const juce::var text[] = { "3" };
    object->invokeMethod ("choose", juce::var::NativeFunctionArgs ({}, text, 1));
    EXPECT_EQ (chosen, (std::vector<int> { 10, 3 }));
}

TEST (FaceTempoEntry, TypedTextsAreClampedAndTextsWithoutADigitAreNone)
{
    // Tempos are held to 30 to 300, so 1000 gives 300 and 10 gives 30. "120." still parses, but a
    // lone point has no digit and gives no value.
    const std::pair<const char*, std::optional<float>> cases[] = {
        { "95.5", 95.5f },  { "1000", 300.0f },    { "10", 30.0f },
        { "120.", 120.0f }, { ".", std::nullopt }, { "", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (typedTempo (text), expected) << '"' << text << '"';
}

using corvane::testing::openCallOut;

TEST (FaceTempoEntry, ReturnSetsATypedTempoAndClosesTheBoxWhateverWasTyped)
{
    const std::pair<const char*, std::optional<float>> cases[] = { { "95.5", 95.5f }, { ".", std::nullopt } };
    for (const auto& [typed, expected] : cases)
    {
        juce::Component owner, target;
        owner.setBounds (0, 0, 400, 300);
        target.setBounds (100, 100, 80, 30);
        owner.addAndMakeVisible (target);
        // Stays empty unless the callback runs, which tells a rejected "." from any applied tempo.
        std::optional<float> applied;
        enterTempo (owner, target, 120.0, [&] (float tempo) { applied = tempo; });
        ASSERT_TRUE (corvane::testing::runMessagesUntil ([] { return openCallOut() != nullptr; }));
        auto* entry = dynamic_cast<juce::TextEditor*> (openCallOut()->getChildComponent (0));
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->getText(), "120");
        EXPECT_EQ (entry->getWidth(), 100);
        // All three characters of "120" are selected, so typing replaces them.
        EXPECT_EQ (entry->getHighlightedRegion().getLength(), 3);
        entry->setText (typed);
        EXPECT_TRUE (corvane::testing::pressKey (*entry, juce::KeyPress (juce::KeyPress::returnKey)));
        ASSERT_TRUE (corvane::testing::runMessagesUntil ([] { return openCallOut() == nullptr; })) << typed;
        EXPECT_EQ (applied, expected) << typed;
    }
}

TEST (FaceTempoEntry, AnEntryOutlivingItsOwnerSetsNothing)
{
    auto owner = std::make_unique<juce::Component>();
    juce::Component target;
    target.setBounds (10, 10, 80, 30);
    bool applied = false;
    enterTempo (*owner, target, 90.0, [&] (float) { applied = true; });
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([] { return openCallOut() != nullptr; }));
    // The owner dies while the box is open and the target survives, so it is the owner's absence
    // that must keep the tempo from being applied.
    owner.reset();
    auto* entry = dynamic_cast<juce::TextEditor*> (openCallOut()->getChildComponent (0));
    ASSERT_NE (entry, nullptr);
    entry->setText ("100");
    corvane::testing::pressKey (*entry, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([] { return openCallOut() == nullptr; }));
    EXPECT_FALSE (applied);
}
} // namespace
} // namespace corvane::drawing
