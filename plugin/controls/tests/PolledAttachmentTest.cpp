/*
 * Checks the path between parameters and sliders through the polled attachments and the hub they
 * share. A parameter change, from whichever thread, is only noted by the attachment's listener;
 * the next poll hands the latest value to the control. In the other direction a slider change
 * writes the parameter at once, with drags wrapped in one gesture and one undo transaction. The
 * hub exists while attachments do, and pollNow() stands in for its timer. Tests create their
 * watches after the attachment wherever its initial value must not be counted.
 */
#include "plugin/controls/ControlSlider.h"
#include "plugin/controls/PolledSliderAttachment.h"
#include "plugin/controls/tests/ControlProduct.h"
#include "plugin/controls/tests/MouseDrag.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace corvane::kit
{
namespace
{
using testing::ControlProduct;
using testing::HostWatch;
using testing::ParameterWatch;

// Records the slider's value at each change notification. The slider must outlive the watch, which
// removes itself from it on destruction.
struct SliderWatch : juce::Slider::Listener
{
    explicit SliderWatch (juce::Slider& watched)
        : slider (watched)
    {
        slider.addListener (this);
    }
    ~SliderWatch() override { slider.removeListener (this); }
    void sliderValueChanged (juce::Slider*) override { values.push_back (slider.getValue()); }

    juce::Slider& slider;
    std::vector<double> values;
};

void pollNow()
{
    // The hub exists only once an attachment has been made, so a null here means the test has none
    // alive.
    ASSERT_NE (PolledAttachmentHub::instance(), nullptr);
    PolledAttachmentHub::instance()->timerCallback();
}

class PolledAttachments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        // Without a text box the whole slider width takes mouse drags, which the drag tests rely
        // on.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setBounds (0, 0, 210, 20);
    }

    /** The plain value a normalised one stands for. */
    float plain (const char* id, float normalised)
    {
        return processor.parameter (id).convertFrom0to1 (normalised);
    }

    // Attachments are locals of the tests, so they are destroyed before both the slider and the
    // processor they refer to.
    ControlProduct processor;
    ControlSlider slider;
};

TEST_F (PolledAttachments, ABurstFromAnotherThreadIsOneUpdateWithTheLastValue)
{
    auto& parameter = processor.parameter ("wide");
    PolledSliderAttachment attachment (parameter, slider);
    EXPECT_DOUBLE_EQ (slider.getValue(), 100.0) << "the slider starts at the parameter's value";
    SliderWatch watch (slider);

    std::thread automation (
        [&parameter]
        {
            for (int i = 1; i <= 1000; ++i)
                parameter.setValueNotifyingHost ((float) i / 1000.0f * 0.8f);
        });
    // Joining first guarantees that the thousand changes are complete before the poll, which makes
    // the last value certain: 0.8 × 200 = 160.
    automation.join();
    EXPECT_TRUE (watch.values.empty()) << "nothing reaches the slider off the message thread";

    pollNow();
    ASSERT_EQ (watch.values.size(), 1u);
    EXPECT_NEAR (watch.values.front(), 160.0, 1e-3);
    pollNow();
    EXPECT_EQ (watch.values.size(), 1u) << "no change, no update";
}

TEST_F (PolledAttachments, TheListenerAllocatesNothing)
{
    auto& parameter = processor.parameter ("free");
    int applied = 0;
    PolledParameterAttachment attachment (
        parameter, [&applied] (float) { ++applied; }, nullptr);

    corvane::testing::Counts counts;
    {
        corvane::testing::CountingScope scope;
        // Calls the listener directly, so that the parameter's own notification work stays out of
        // the counts.
        for (int i = 0; i < 100; ++i)
            attachment.parameterValueChanged (parameter.getParameterIndex(), (float) i / 100.0f);
        // Read inside the scope, before anything later in the test can allocate.
        counts = scope.counts();
    }
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
    EXPECT_EQ (applied, 0) << "the owner applies the first value, not the constructor";
    pollNow();
    // A hundred reports between two polls collapse into a single call.
    EXPECT_EQ (applied, 1);
}

// The first callback destroys the second attachment and then its own while the hub is still
// walking its entries. The second must not be called any more, and the third must still get its
// value, 0.5 × 10 = 5.
TEST_F (PolledAttachments, AttachmentsDestroyedDuringAPollLeaveTheHubConsistent)
{
    auto& parameter = processor.parameter ("free");
    std::unique_ptr<PolledParameterAttachment> first, second, third;
    std::vector<float> thirdSaw;
    first = std::make_unique<PolledParameterAttachment> (
        parameter,
        [&] (float)
        {
            // This order matters: resetting first destroys the attachment whose callback is
            // running, so nothing may use the captures after that.
            second.reset();
            first.reset();
        },
        nullptr);
    second = std::make_unique<PolledParameterAttachment> (
        parameter, [] (float) { FAIL() << "destroyed"; }, nullptr);
    third = std::make_unique<PolledParameterAttachment> (
        parameter, [&] (float v) { thirdSaw.push_back (v); }, nullptr);

    parameter.setValueNotifyingHost (0.5f);
    pollNow();
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (thirdSaw, std::vector<float> { 5.0f });
    auto* hub = PolledAttachmentHub::instance();
    ASSERT_NE (hub, nullptr);
    EXPECT_EQ (hub->entryCount(), 1u);
    EXPECT_TRUE (hub->isTimerRunning());

    // The last one leaving inside its own poll stops the timer; the hub waits for a removal.
    third = std::make_unique<PolledParameterAttachment> (
        parameter, [&] (float) { third.reset(); }, nullptr);
    // The new attachment joins the hub before the assignment destroys the old one. The count goes
    // from 1 to 2 and back to 1, so the hub is never empty in between and stays the same object.
    ASSERT_EQ (hub->entryCount(), 1u) << "the old third left outside a poll";
    parameter.setValueNotifyingHost (0.25f);
    pollNow();
    EXPECT_EQ (third, nullptr);
    // The hub cannot be deleted while its own timer callback is running, so it stays behind, empty
    // and with its timer stopped.
    EXPECT_EQ (PolledAttachmentHub::instance(), hub);
    EXPECT_EQ (hub->entryCount(), 0u);
    EXPECT_FALSE (hub->isTimerRunning());

    {
        // Reuses the waiting hub and restarts its timer. Leaving outside a poll, this attachment
        // then takes the hub with it. Its empty callback is never reached, as no poll runs in this
        // block.
        PolledParameterAttachment again (parameter, {}, nullptr);
        EXPECT_TRUE (hub->isTimerRunning());
    }
    EXPECT_EQ (PolledAttachmentHub::instance(), nullptr) << "the hub goes with the last attachment";
}

TEST_F (PolledAttachments, ADragIsOneGestureAndOneUndoStep)
{
    // An action that changes nothing and always succeeds; the test counts transactions, not
    // effects.
    struct Step : juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override { return true; }
    };
    auto& parameter = processor.parameter ("steps");
    juce::UndoManager undo;
    // Each value change records an undoable step, as an edit on a document would.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        juce::UndoManager& undo;
        explicit Recorder (juce::UndoManager& u)
            : undo (u)
        {
        }
        // The undo manager takes ownership of the new step.
        void parameterValueChanged (int, float) override { undo.perform (new Step()); }
        void parameterGestureChanged (int, bool) override {}
    } recorder (undo);
    parameter.addListener (&recorder);

    {
        PolledSliderAttachment attachment (parameter, slider, &undo);
        ParameterWatch watch (parameter);
        // Leaves a transaction open before the drags. If a drag did not start one of its own, its
        // steps would join this one and the count below would fall short of three.
        undo.perform (new Step());
        testing::drag (slider, { 20.0f, 10.0f }, { { 60.0f, 10.0f }, { 120.0f, 10.0f }, { 150.0f, 10.0f } });
        testing::drag (slider, { 150.0f, 10.0f }, { { 40.0f, 10.0f } });
        EXPECT_EQ (watch.begins, 2);
        EXPECT_EQ (watch.ends, 2);
        // Three drag points in the first drag and one in the second give at least four changes, so
        // each gesture really covers its moves.
        EXPECT_GE (watch.values.size(), 4u);

        int transactions = 0;
        // undo() takes back one whole transaction and returns false when none is left.
        // Step::undo() does not touch the parameter, so no new steps are recorded meanwhile.
        while (undo.undo())
            ++transactions;
        EXPECT_EQ (transactions, 3) << "the step before the drags and one per drag";
    }
    parameter.removeListener (&recorder);
}

TEST_F (PolledAttachments, ASnapSendsOnlyWholeValues)
{
    auto& parameter = processor.parameter ("free");
    PolledSliderAttachment attachment (parameter, slider);
    // "free" has no interval, so whole numbers can come only from this function.
    attachment.setSnapFunction ([] (double value) { return std::round (value); });
    ParameterWatch watch (parameter);

    std::vector<double> shown;
    struct Shown : juce::Slider::Listener
    {
        std::vector<double>& values;
        explicit Shown (std::vector<double>& v)
            : values (v)
        {
        }
        void sliderValueChanged (juce::Slider* s) override { values.push_back (s->getValue()); }
    } shownWatch (shown);
    slider.addListener (&shownWatch);
    testing::drag (slider, { 10.0f, 10.0f }, { { 37.0f, 10.0f }, { 81.0f, 10.0f }, { 133.0f, 10.0f } });
    slider.removeListener (&shownWatch);

    ASSERT_FALSE (watch.values.empty());
    // The watch holds normalised values, which must be converted before rounding means anything:
    // 0.3 stands for 3.
    for (auto value : watch.values)
        EXPECT_FLOAT_EQ (plain ("free", value), std::round (plain ("free", value))) << value;
    EXPECT_DOUBLE_EQ (slider.getValue(), std::round (slider.getValue()));
    // Guards against a drag that never moved the slider, as its starting value of 0 is whole too.
    EXPECT_GT (slider.getValue(), 0.0);
}

TEST_F (PolledAttachments, HostAutomationMovesTheSliderWithoutAnEcho)
{
    auto& parameter = processor.parameter ("steps");
    PolledSliderAttachment attachment (parameter, slider);
    HostWatch host (processor);

    std::thread automation (
        [&parameter]
        {
            parameter.setValueNotifyingHost (0.75f);
            // setValue() does not notify listeners, so the attachment still knows 0.75 while the
            // parameter already holds 0.9.
            parameter.setValue (0.9f); // the host's next value, not yet reported when the poll runs
        });
    automation.join();
    pollNow();

    // The poll shows the last reported value, 0.75 × 10 = 7.5, and not the parameter's current
    // one.
    EXPECT_DOUBLE_EQ (slider.getValue(), 7.5);
    EXPECT_EQ (host.values, std::vector<float> { 0.75f }) << "only the host's own change";
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.9f) << "the shown value never overwrites a newer one";

    // A user change to the value the parameter already holds stays quiet too.
    parameter.setValue (0.3f);
    // 3.0 over 0 to 10 is 0.3, which the parameter already holds, so nothing is written. The 4.0
    // that follows is new and reaches the host as 0.4.
    slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (host.values.size(), 1u);
    slider.setValue (4.0, juce::sendNotificationSync);
    ASSERT_EQ (host.values.size(), 2u);
    EXPECT_FLOAT_EQ (host.values.back(), 0.4f);
}

TEST_F (PolledAttachments, TheSliderTakesTheParametersTextsRangeAndDefault)
{
    auto& parameter = processor.parameter ("steps");
    PolledSliderAttachment attachment (parameter, slider);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.5);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 10.0);
    // The slider works in plain values and the parameter in normalised ones, so 4.0 here matches
    // 0.4 there; the length 0 sets no limit on the text.
    EXPECT_EQ (slider.getTextFromValue (4.0), parameter.getText (0.4f, 0));
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("6"), 6.0);
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 2.0);
}

TEST_F (PolledAttachments, MakeSliderAttachmentFindsTheParameterById)
{
    processor.parameter ("wide").setValueNotifyingHost (0.25f);
    auto attachment = makeSliderAttachment (processor.parameterState(), "wide", slider);
    ASSERT_NE (attachment, nullptr);
    EXPECT_DOUBLE_EQ (slider.getValue(), 50.0);
    // 150 / 200 = 0.75, written during the call itself: this direction needs no poll.
    slider.setValue (150.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameter ("wide").getValue(), 0.75f);
    // An unknown id yields null instead of an attachment.
    EXPECT_EQ (makeSliderAttachment (processor.parameterState(), "missing", slider), nullptr);
}

TEST_F (PolledAttachments, RebindingASlotLeavesTheOldParameterAlone)
{
    auto slot = makeSliderAttachment (processor.parameterState(), "steps", slider);
    ASSERT_NE (slot, nullptr);
    ParameterWatch oldParameter (processor.parameter ("steps"));

    bool emptyWhileMaking = false;
    // The slot is emptied before the function runs. Were both attachments on the slider at once,
    // the old one would hear the new range and value arrive and write them to "steps".
    resetSliderAttachment (slot,
                           [&]
                           {
                               emptyWhileMaking = slot == nullptr;
                               return makeSliderAttachment (processor.parameterState(), "wide", slider);
                           });

    EXPECT_TRUE (emptyWhileMaking) << "the old attachment is gone before the new one is made";
    // The new binding's first value (100 over 0 .. 200) must not reach "steps" (0 .. 10).
    EXPECT_TRUE (oldParameter.values.empty());
    // Still the default of 2; a leaked 100 would have ended at the upper limit of 10.
    EXPECT_FLOAT_EQ (plain ("steps", processor.parameter ("steps").getValue()), 2.0f);
    EXPECT_DOUBLE_EQ (slider.getValue(), 100.0);
    slider.setValue (150.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.parameter ("wide").getValue(), 0.75f);
    EXPECT_TRUE (oldParameter.values.empty());

    // With an empty function the old attachment is removed and the slot simply stays empty.
    resetSliderAttachment (slot, {});
    EXPECT_EQ (slot, nullptr);
}
} // namespace
} // namespace corvane::kit
