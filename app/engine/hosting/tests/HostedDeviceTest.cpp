/*
 * Exercises HostedDevice with the gain plug-in, created through PluginHost as a stereo insert. The
 * tests play the user through the plug-in's notifying calls and the engine through the device's
 * own methods, then compare what the device reports. They cover gesture order, the split between
 * automation and edits, also across threads, audio equal to a directly loaded instance, the play
 * head and the parameter list.
 */
#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/hosting/tests/HostingFixtures.h"
#include "effects/gain/tests/HostedGain.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace mirelo
{
namespace
{
using Event = HostedDevice::ParameterEvent;

class HostedDeviceTest : public ::testing::Test
{
protected:
    PluginHost host;
    std::unique_ptr<HostedDevice> device;

    void SetUp() override
    {
        // create looks the uid up in the host's list, so the bundle has to be known first.
        testing::addKnown (host, testing::gainBundle);
        juce::String error;
        device = host.create (testing::describe (testing::gainBundle).createIdentifierString(), 48000.0, 256,
                              1, error);
        ASSERT_NE (device, nullptr) << error;
        device->prepare (48000.0, 256);
        ASSERT_TRUE (device->isLayoutOk());
        // Creating and preparing may already have reported changes; draining both leaves each test
        // with nothing pending.
        device->takeStateChanged();
        device->takeParameterEvents();
    }

    juce::AudioProcessorParameter& parameter (int index)
    {
        return *device->getPlugin().getParameters()[index];
    }

    // Acts as the plug-in's editor would: these calls notify listeners, so the device hears a
    // begin, the value changes and an end.
    void gesture (int index, std::initializer_list<float> values)
    {
        parameter (index).beginChangeGesture();
        for (auto value : values)
            parameter (index).setValueNotifyingHost (value);
        parameter (index).endChangeGesture();
    }
};

TEST_F (HostedDeviceTest, AGestureGivesItsEventsInOrderWithTheLatestValueAndOnlyOnce)
{
    // Two values give one value event, because changes between two takes collapse. All three
    // events carry 0.3, even the begin that came before it, since the value is read when the
    // events are taken.
    gesture (1, { 0.2f, 0.3f });
    const auto events = device->takeParameterEvents();
    ASSERT_EQ (events.size(), 3u);
    for (int kind = 0; kind < 3; ++kind)
    {
        EXPECT_EQ (events[(size_t) kind].kind, kind);
        EXPECT_EQ (events[(size_t) kind].parameterIndex, 1);
        EXPECT_NEAR (events[(size_t) kind].value, 0.3f, 1.0e-6f);
    }
    EXPECT_LT (events[0].sequence, events[1].sequence);
    EXPECT_LT (events[1].sequence, events[2].sequence);
    EXPECT_TRUE (device->takeParameterEvents().empty());
    EXPECT_TRUE (device->takeStateChanged());
}

TEST_F (HostedDeviceTest, AutomationWritesAreNeitherEditsNorGesturesWhileUserWritesAreEdits)
{
    device->setParameterFromAutomation (0, 0.25f);
    // Gives a callback that the plug-in delivers late, through the message queue, the chance to
    // arrive before the checks.
    testing::pumpMessages (100);
    EXPECT_FALSE (device->takeStateChanged());
    EXPECT_TRUE (device->takeParameterEvents().empty());

    // The edit flag comes from setParameter itself, so no messages need pumping here.
    device->setParameter (0, 0.5f);
    EXPECT_TRUE (device->takeStateChanged());
}

// Automation plays on one thread while the user drags another parameter on this one: every one
// of the user's gestures must arrive, however the two interleave.
TEST_F (HostedDeviceTest, AutomationOnAnotherThreadNeverSwallowsAGesture)
{
    std::atomic<bool> stop { false };
    std::atomic<long> writes { 0 };
    std::thread automation (
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                device->setParameterFromAutomation (0, (float) (i % 100) / 100.0f);
                writes.fetch_add (1);
            }
        });
    // Waits for the first automation write, so that the other thread is known to be running before
    // the first gesture.
    while (writes.load() == 0)
        std::this_thread::yield();

    int gestures = 0, complete = 0;
    for (const auto end = juce::Time::getMillisecondCounter() + 200;
         juce::Time::getMillisecondCounter() < end; ++gestures)
    {
        // The values cycle through 0.05, 0.15 and so on up to 0.95, so each gesture sets a
        // different value from the one before.
        gesture (3, { (float) (gestures % 10) / 10.0f + 0.05f });
        // Each kind sets one bit: begin 1, value 2, end 4. A complete gesture therefore gives 7,
        // and a lost callback leaves a smaller number.
        int kinds = 0;
        for (const auto& event : device->takeParameterEvents())
            if (event.parameterIndex == 3)
                kinds |= 1 << event.kind;
        complete += kinds == 7 ? 1 : 0;
    }
    // The automation loop ends only on this flag, so it must be set before the join.
    stop.store (true);
    automation.join();
    EXPECT_EQ (complete, gestures) << writes.load() << " automation writes ran meanwhile";
}

TEST_F (HostedDeviceTest, ProcessesLikeTheBundleLoadedDirectlyWithoutAllocating)
{
    auto direct = corvane::gain::testing::loadGain (48000.0, 256);
    ASSERT_NE (direct, nullptr);
    const int gainIndex = testing::parameterIndex (*direct, "Gain");
    direct->getParameters()[gainIndex]->setValueNotifyingHost (0.4f);
    // Both instances get the same gain, so any difference in the output comes from the hosting.
    device->setParameter (gainIndex, 0.4f);

    auto expected = corvane::gain::testing::noise (4096, 7);
    // Copied before the direct instance renders into expected, so both sides start from the same
    // noise.
    auto actual = expected;
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    block.clear();
    direct->processBlock (block, midi);
    corvane::gain::testing::render (*direct, expected, 256);

    // The hosting layer sets itself up in its first block (measured: 4 allocations there, none
    // after), so both sides get one block of silence first.
    block.clear();
    device->process (block, midi);
    corvane::testing::Counts counts;
    // 4096 samples in steps of 256 make 16 blocks, the same block size as the direct render uses.
    for (int start = 0; start < 4096; start += 256)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, (channel == 0 ? actual.left : actual.right).data() + start, 256);
        {
            // The scope surrounds process alone, so allocations made by the test's own copying are
            // not counted.
            corvane::testing::CountingScope scope;
            device->process (block, midi);
            counts.allocations += scope.counts().allocations;
            counts.locks += scope.counts().locks;
        }
        for (int i = 0; i < 256; ++i)
        {
            actual.left[(size_t) (start + i)] = block.getSample (0, i);
            actual.right[(size_t) (start + i)] = block.getSample (1, i);
        }
    }
    for (size_t i = 0; i < expected.left.size(); ++i)
    {
        ASSERT_FLOAT_EQ (actual.left[i], expected.left[i]) << i;
        ASSERT_FLOAT_EQ (actual.right[i], expected.right[i]) << i;
    }
    // Only allocations are held to zero; the lock count is printed for information.
    EXPECT_EQ (counts.allocations, 0);
    std::cout << "HostedDevice::process over 16 blocks: " << counts.allocations << " allocations, "
              << counts.locks << " mutex locks\n";
}

TEST_F (HostedDeviceTest, ThePlayHeadReportsTheTransportOfTheBlock)
{
    PlayHeadInfo info;
    info.bpm = 96.0;
    info.timeSigNumerator = 7;
    info.timeSigDenominator = 8;
    info.ppqPosition = 10.5;
    info.ppqPositionOfLastBarStart = 7.0;
    info.timeInSamples = 96000;
    info.isPlaying = true;
    device->setPlayHeadInfo (info);

    const auto position = device->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (*position->getBpm(), 96.0);
    EXPECT_EQ (position->getTimeSignature()->numerator, 7);
    EXPECT_EQ (position->getTimeSignature()->denominator, 8);
    EXPECT_EQ (*position->getPpqPosition(), 10.5);
    EXPECT_EQ (*position->getPpqPositionOfLastBarStart(), 7.0);
    EXPECT_EQ (*position->getTimeInSamples(), 96000);
    // The seconds are derived, not passed in: 96000 samples at the prepared rate of 48000 give
    // 2.0.
    EXPECT_EQ (*position->getTimeInSeconds(), 2.0);
    EXPECT_TRUE (position->getIsPlaying());
    // getPosition sets no loop points, so the optional stays empty.
    EXPECT_FALSE (position->getLoopPoints().hasValue());
    EXPECT_FALSE (device->canControlTransport());
}

TEST_F (HostedDeviceTest, ListsItsParametersByNameWithinTheRange)
{
    const auto list = device->parameters();
    ASSERT_FALSE (list.empty());
    EXPECT_EQ (list.front().name, "Gain");
    for (const auto& entry : list)
    {
        EXPECT_FALSE (entry.name.isEmpty());
        // The same limit of 80 that parameters() cuts names to.
        EXPECT_LE (entry.name.length(), 80);
        EXPECT_GE (entry.value, 0.0f);
        EXPECT_LE (entry.value, 1.0f);
    }
}
} // namespace
} // namespace mirelo
