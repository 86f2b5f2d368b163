/*
 * Checks how polled attachments tie a button and a combo box to a parameter in both directions. A
 * host change reaches the control only when the hub's timer callback runs, which pollNow() calls
 * by hand. A click or a selection writes the parameter at once inside one begin/end gesture, and
 * writes nothing when the value is already held. HostWatch is created after the attachment and
 * after any preparatory change, so its counts cover just the step under test.
 */
#include "plugin/controls/PolledButtonAttachment.h"
#include "plugin/controls/PolledComboBoxAttachment.h"
#include "plugin/controls/tests/ControlProduct.h"

#include <gtest/gtest.h>

namespace corvane::kit
{
namespace
{
using testing::ControlProduct;
using testing::HostWatch;

// Needs a living attachment, since the hub's instance is null without one. A failed ASSERT leaves
// only this helper; the calling test runs on.
void pollNow()
{
    ASSERT_NE (PolledAttachmentHub::instance(), nullptr);
    PolledAttachmentHub::instance()->timerCallback();
}

/** Clicks as the user would (asynchronously) and waits until the button's listeners heard it. */
void clickOn (juce::Button& button)
{
    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++count; }
        int count = 0;
    } clicks;
    button.addListener (&clicks);
    button.triggerClick();
    // triggerClick() merely posts a message, so the loop below has to dispatch messages until the
    // click arrives. The ten-second limit ends the wait if it never does.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    while (clicks.count == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    button.removeListener (&clicks);
    ASSERT_EQ (clicks.count, 1);
}

struct ButtonAttachmentFixture : ::testing::Test
{
    ButtonAttachmentFixture() { button.setBounds (0, 0, 40, 20); }

    ControlProduct processor;
    // Binds to a parameter owned by processor, so processor has to be declared first.
    juce::RangedAudioParameter& power = processor.parameter ("power");
    juce::ToggleButton button;
};

TEST_F (ButtonAttachmentFixture, ShowsTheValueAtCreation)
{
    // Set before attaching, so the toggle state must come from the attachment's creation; no poll
    // runs here.
    power.setValueNotifyingHost (1.0f);
    auto attachment = PolledButtonAttachment::attach (processor.parameterState(), "power", button);
    ASSERT_NE (attachment, nullptr);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (PolledButtonAttachment::attach (processor.parameterState(), "missing", button), nullptr);
}

TEST_F (ButtonAttachmentFixture, AClickWritesOneWholeGesture)
{
    auto attachment = PolledButtonAttachment::attach (processor.parameterState(), "power", button);
    HostWatch host (processor);
    clickOn (button);
    ASSERT_TRUE (button.getToggleState());
    EXPECT_EQ (host.values, std::vector<float> { 1.0f });
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);

    // HostWatch accumulates, so the lists and counts below are totals over both clicks.
    clickOn (button);
    EXPECT_EQ (host.values, (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_EQ (host.begins, 2);
    EXPECT_EQ (host.ends, 2);
}

TEST_F (ButtonAttachmentFixture, AHostChangeMovesTheButtonWithoutWritingBack)
{
    auto attachment = PolledButtonAttachment::attach (processor.parameterState(), "power", button);
    power.setValueNotifyingHost (1.0f);
    EXPECT_FALSE (button.getToggleState()) << "only the poll moves the button";
    HostWatch host (processor);
    pollNow();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (host.values.empty());
    EXPECT_EQ (host.begins, 0);
}

TEST_F (ButtonAttachmentFixture, AnUnchangedValueWritesNothing)
{
    // A plain button keeps its toggle state on click, so the click asks for the value held.
    juce::TextButton plain;
    plain.setBounds (0, 0, 40, 20);
    auto attachment = PolledButtonAttachment::attach (processor.parameterState(), "power", plain);
    HostWatch host (processor);
    // "power" is off and the button stays off, so the click asks for 0 where 0 is held. Not even
    // an empty gesture may reach the host.
    clickOn (plain);
    EXPECT_TRUE (host.values.empty());
    EXPECT_EQ (host.begins, 0);
}

struct ComboAttachmentFixture : ::testing::Test
{
    ComboAttachmentFixture()
    {
        // Item ids run from 1 to 4 for indices 0 to 3, because a combo box keeps id 0 for "nothing
        // selected".
        box.addItemList ({ "Booth", "Room", "Plate", "Hall" }, 1);
        box.setBounds (0, 0, 100, 20);
    }

    ControlProduct processor;
    int choiceIndex() const { return (int) room.convertFrom0to1 (room.getValue()); }

    juce::RangedAudioParameter& room = processor.parameter ("room");
    juce::ComboBox box;
};

TEST_F (ComboAttachmentFixture, ShowsTheValueAtCreationAndTwoThirdsIsIndexTwo)
{
    auto attachment = PolledComboBoxAttachment::attach (processor.parameterState(), "room", box);
    ASSERT_NE (attachment, nullptr);
    EXPECT_EQ (box.getSelectedItemIndex(), 1);

    // Four choices divide 0 to 1 into thirds, so 2/3 is index 2, "Plate".
    room.setValueNotifyingHost (2.0f / 3.0f);
    pollNow();
    EXPECT_EQ (box.getSelectedItemIndex(), 2);
    EXPECT_EQ (PolledComboBoxAttachment::attach (processor.parameterState(), "missing", box), nullptr);
}

TEST_F (ComboAttachmentFixture, AHostChangeMovesTheBoxWithoutWritingBack)
{
    auto attachment = PolledComboBoxAttachment::attach (processor.parameterState(), "room", box);
    room.setValueNotifyingHost (1.0f);
    HostWatch host (processor);
    pollNow();
    EXPECT_EQ (box.getSelectedItemIndex(), 3);
    EXPECT_TRUE (host.values.empty());
    EXPECT_EQ (host.begins, 0);
}

TEST_F (ComboAttachmentFixture, AChoiceIsOneGestureAndAnUnchangedChoiceWritesNothing)
{
    auto attachment = PolledComboBoxAttachment::attach (processor.parameterState(), "room", box);
    HostWatch host (processor);
    // The default is index 1, so this is a real change; index 3 of 0 to 3 is reported as 3/3 = 1.
    box.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (choiceIndex(), 3);
    EXPECT_EQ (host.values, std::vector<float> { 1.0f });
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);

    box.setSelectedItemIndex (3, juce::sendNotificationSync);
    box.setSelectedId (0, juce::sendNotificationSync); // a cleared box is no choice
    EXPECT_EQ (host.values.size(), 1u);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (choiceIndex(), 3);
}

TEST_F (ComboAttachmentFixture, AOneItemBoxWritesTheMinimum)
{
    juce::ComboBox single;
    single.addItem ("Only", 1);
    // Starts from the maximum, so that writing the minimum is a change the host gets to see.
    room.setValueNotifyingHost (1.0f);
    auto attachment = PolledComboBoxAttachment::attach (processor.parameterState(), "room", single);
    EXPECT_EQ (single.getSelectedItemIndex(), 0) << "one item shows every value";
    // Clears the box without telling the attachment. Index 0 was already selected, and choosing it
    // again would be no change for the box to notify.
    single.setSelectedId (0, juce::dontSendNotification);
    HostWatch host (processor);
    single.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (choiceIndex(), 0);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
}
} // namespace
} // namespace corvane::kit
