/*
 * Runs the hub against simulated inputs and a settings file in a fresh temporary folder. Most
 * tests change the devices or the hub's state, then compare three views of the result: the rows of
 * deviceList, the ports started at the source, and the messages drained from the collector.
 * Draining before the step under test matters, because a refresh that closes inputs leaves a panic
 * in the queue.
 */
#include "app/engine/midi/MidiInputHub.h"
#include "app/engine/midi/tests/InProcessMidiSource.h"

#include <gtest/gtest.h>

#include <thread>

namespace mirelo
{
namespace
{
using testing::InProcessMidiSource;

// The temporary name is used for a folder. The file inside it does not exist until something
// saves, which lets a test prove that nothing was written.
juce::File freshSettingsFile()
{
    auto folder = juce::File::createTempFile ("midi-settings");
    folder.createDirectory();
    return folder.getChildFile ("Corvane-MIDI.settings");
}

// Reads the file through a separate object, so it sees what was saved and not what the hub holds
// in memory. The fallback text tells a missing key from a stored empty list.
juce::String storedList (const juce::File& file)
{
    juce::PropertiesFile stored (file, MidiInputHub::fileOptions());
    return stored.getValue ("disabledDeviceIdentifiers", "<absent>");
}

/** Everything queued in the collector so far, in order. */
std::vector<juce::MidiMessage> drain (MidiInputHub& hub)
{
    // This takes one block, so the hand-over budget applies: at most 113 three-byte messages come
    // back and the rest are dropped. The tests stay below that with 32 or 101.
    juce::MidiBuffer buffer;
    hub.collector.removeNextBlockOfMessages (buffer, 4096);
    std::vector<juce::MidiMessage> messages;
    for (const auto metadata : buffer)
        messages.push_back (metadata.getMessage());
    return messages;
}

// The pointer leads into rows and is valid only as long as that vector. A temporary list lasts to
// the end of the full expression, enough for reading one field directly.
const MidiInputHub::DeviceEntry* row (const std::vector<MidiInputHub::DeviceEntry>& rows,
                                      const juce::String& id)
{
    for (const auto& r : rows)
        if (r.identifier == id)
            return &r;
    return nullptr;
}

struct MidiInputHubTest : ::testing::Test
{
    std::shared_ptr<InProcessMidiSource> source = std::make_shared<InProcessMidiSource>();
    juce::File file = freshSettingsFile();
    int refreshes = 0;

    std::unique_ptr<MidiInputHub> makeHub (bool persist = true)
    {
        auto hub = std::make_unique<MidiInputHub> (persist, file, source->makeDevices());
        // Set after construction, so the refresh made by the constructor is not counted.
        hub->onDevicesChanged = [this] { ++refreshes; };
        return hub;
    }
};

TEST_F (MidiInputHubTest, OpensEnabledInputsOnlyWhileActive)
{
    source->addDevice ("Keys", "usb-keys");
    source->addDevice ("Pads", "usb-pads");
    source->addDevice ("Broken", "usb-broken", false);
    auto hub = makeHub();
    EXPECT_EQ (source->startedCount ("usb-keys"), 0);
    // Inputs are listed before the hub is active; only opening waits for setActive.
    ASSERT_EQ (hub->deviceList().size(), 3u);

    hub->setActive (true);
    const auto rows = hub->deviceList();
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].name, "Keys");
    EXPECT_TRUE (rows[0].enabled && rows[0].open);
    EXPECT_TRUE (rows[1].enabled && rows[1].open);
    // A device that cannot be opened is skipped quietly and listed as enabled but closed.
    EXPECT_TRUE (rows[2].enabled);
    EXPECT_FALSE (rows[2].open);
    EXPECT_EQ (source->startedCount ("usb-keys"), 1);
    EXPECT_EQ (refreshes, 1);

    // Asking for the current state returns early, without closing and reopening the inputs.
    hub->setActive (true);
    EXPECT_EQ (refreshes, 1);
    drain (*hub);
    hub->setActive (false);
    EXPECT_EQ (source->startedCount ("usb-keys"), 0);
    // One panic is 2 messages on each of 16 channels, however many inputs were open.
    EXPECT_EQ (drain (*hub).size(), 32u);
}

TEST_F (MidiInputHubTest, DisablingTheOnlyOpenInputClosesItPanicsAndSaves)
{
    source->addDevice ("Keys", "usb-keys");
    auto hub = makeHub();
    hub->setActive (true);
    drain (*hub);

    hub->setDeviceEnabled ("usb-keys", false);
    EXPECT_EQ (source->startedCount ("usb-keys"), 0);
    const auto rows = hub->deviceList();
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_FALSE (rows[0].enabled);
    EXPECT_FALSE (rows[0].open);
    EXPECT_EQ (storedList (file), "usb-keys");

    const auto panic = drain (*hub);
    ASSERT_EQ (panic.size(), 32u);
    for (int i = 0; i < 32; ++i)
    {
        const auto& m = panic[(size_t) i];
        EXPECT_TRUE (m.isController()) << i;
        // The messages come in pairs per channel: i = 0 and 1 are channel 1, i = 30 and 31 are
        // channel 16.
        EXPECT_EQ (m.getChannel(), 1 + i / 2) << i;
        // Controller 120 is All Sound Off and 123 is All Notes Off. Both carry the same stamp, so
        // this also checks that the collector keeps their order.
        EXPECT_EQ (m.getControllerNumber(), i % 2 == 0 ? 120 : 123) << i;
        EXPECT_EQ (m.getControllerValue(), 0) << i;
    }

    // No input open, so switching it back on queues no panic.
    hub->setDeviceEnabled ("usb-keys", true);
    EXPECT_EQ (source->startedCount ("usb-keys"), 1);
    EXPECT_EQ (storedList (file), "");
    EXPECT_TRUE (drain (*hub).empty());
}

TEST_F (MidiInputHubTest, ARequestThatChangesNothingWritesNothing)
{
    source->addDevice ("Keys", "usb-keys");
    auto hub = makeHub();
    hub->setActive (true);
    const int before = refreshes;
    hub->setDeviceEnabled ("usb-keys", true);
    hub->setDeviceEnabled ("", false);
    EXPECT_EQ (refreshes, before);
    // The file was never created, so neither request reached the save.
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (source->startedCount ("usb-keys"), 1);
}

TEST_F (MidiInputHubTest, LoadsTheStoredListClean)
{
    {
        // The scope matters: the properties file saves its change when destroyed, before the hub
        // reads it.
        juce::PropertiesFile stored (file, MidiInputHub::fileOptions());
        stored.setValue ("disabledDeviceIdentifiers", "  usb-a \r\n\r\nusb-b\r\n usb-a\rusb-c\n\n \nusb-b  ");
    }
    source->addDevice ("A", "usb-a");
    source->addDevice ("D", "usb-d");
    auto hub = makeHub();
    // The text mixes CR LF, CR and LF with padded and blank lines. Three names remain, in the
    // order of their first appearance, and "usb-b" and "usb-c" are kept although no such device is
    // present.
    EXPECT_EQ (hub->disabledDeviceIdentifiers(), juce::StringArray ({ "usb-a", "usb-b", "usb-c" }));
    hub->setActive (true);
    const auto rows = hub->deviceList();
    EXPECT_FALSE (row (rows, "usb-a")->open);
    EXPECT_TRUE (row (rows, "usb-d")->open);

    // Without persistence the file is neither read nor written.
    auto transient = makeHub (false);
    EXPECT_TRUE (transient->disabledDeviceIdentifiers().isEmpty());
    transient->setDeviceEnabled ("usb-d", false);
    // The transient hub did switch the input off, but only in memory; the stored list does not
    // have it.
    EXPECT_EQ (storedList (file).indexOf ("usb-d"), -1);
}

TEST_F (MidiInputHubTest, IdentifiersDifferingInCaseAreDistinct)
{
    source->addDevice ("Upper", "Port");
    source->addDevice ("Lower", "port");
    auto hub = makeHub();
    hub->setActive (true);
    hub->setDeviceEnabled ("Port", false);
    const auto rows = hub->deviceList();
    EXPECT_FALSE (row (rows, "Port")->enabled);
    EXPECT_TRUE (row (rows, "port")->enabled);
    EXPECT_TRUE (row (rows, "port")->open);
    EXPECT_EQ (source->startedCount ("port"), 1);

    hub->setDeviceEnabled ("port", true); // already on
    // An identifier missing from the switched-off list counts as enabled, so this is no change. A
    // comparison ignoring case would have removed "Port" here.
    hub->setDeviceEnabled ("PORT", true); // never switched off
    EXPECT_EQ (hub->disabledDeviceIdentifiers(), juce::StringArray ({ "Port" }));
}

TEST_F (MidiInputHubTest, CountsAndQueuesEveryMessage)
{
    source->addDevice ("Keys", "usb-keys");
    source->addDevice ("Pads", "usb-pads");
    auto hub = makeHub();
    hub->setActive (true);
    drain (*hub);

    // Sends from a second thread, as a driver would. The join makes its relaxed counter updates
    // visible to the checks below.
    std::thread driver (
        [&]
        {
            for (int i = 0; i < 100; ++i)
                source->send ("usb-keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        });
    driver.join();
    hub->addMessage (juce::MidiMessage::noteOff (2, 61));

    const auto rows = hub->deviceList();
    EXPECT_EQ (row (rows, "usb-keys")->activityCount, 100);
    EXPECT_EQ (row (rows, "usb-pads")->activityCount, 0);
    // 100 from the input and 1 from addMessage, which raises the total but no device's own count.
    EXPECT_EQ (hub->messageCount.load(), 101);
    const auto queued = drain (*hub);
    // 101 notes cost 909 bytes and so fit one hand-over of 1024.
    ASSERT_EQ (queued.size(), 101u);
    // The note-off was stamped last. Even if its position equals that of an earlier message, the
    // buffer keeps the order of adding.
    EXPECT_TRUE (queued.back().isNoteOff());
}

TEST (MidiInputHubStamp, AMessageWithoutATimeStampGetsTheArrivalTime)
{
    struct Case
    {
        double stamp, expected;
    };
    // Zero and negative stamps both count as missing, while 12.5 is kept although it is far from
    // the arrival time.
    for (const auto& c : { Case { 0.0, 5000.25 }, Case { -1.0, 5000.25 }, Case { 12.5, 12.5 } })
    {
        auto message = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90);
        message.setTimeStamp (c.stamp);
        const auto queued = withArrivalTime (message, 5000.25);
        // Exact comparison works because the values are only copied, never calculated.
        EXPECT_EQ (queued.getTimeStamp(), c.expected) << c.stamp;
        EXPECT_TRUE (queued.isNoteOn()) << c.stamp;
    }
}

TEST_F (MidiInputHubTest, FollowsTheSystemListWithinOnePoll)
{
    source->addDevice ("Keys", "usb-keys");
    auto hub = makeHub();
    hub->setActive (true);
    const int before = refreshes;

    source->addDevice ("New", "usb-new");
    // The system list is followed on the message thread, so its loop has to run; one and a half
    // intervals leave time for a poll.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (
        corvane::platform::MidiDeviceListConnection::pollIntervalMs * 3 / 2);
    EXPECT_EQ (refreshes, before + 1);
    EXPECT_EQ (source->startedCount ("usb-new"), 1);
    ASSERT_NE (row (hub->deviceList(), "usb-new"), nullptr);
    EXPECT_TRUE (row (hub->deviceList(), "usb-new")->open);

    // Unchanged lists do not refresh.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (
        corvane::platform::MidiDeviceListConnection::pollIntervalMs * 3 / 2);
    EXPECT_EQ (refreshes, before + 1);

    source->removeDevice ("usb-keys");
    // The refresh for the new input closed "usb-keys" and queued a panic. Without this drain,
    // those messages would be counted with the panic checked at the end.
    drain (*hub);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (
        corvane::platform::MidiDeviceListConnection::pollIntervalMs * 3 / 2);
    EXPECT_EQ (row (hub->deviceList(), "usb-keys"), nullptr);
    // Two inputs were open by now, yet closing them together gives a single panic.
    EXPECT_EQ (drain (*hub).size(), 32u);
}

TEST_F (MidiInputHubTest, DestructionClosesInputsWithoutReportingIt)
{
    source->addDevice ("Keys", "usb-keys");
    auto hub = makeHub();
    hub->setActive (true);
    const int before = refreshes;
    // The destructor clears onDevicesChanged before it closes anything, so the counter in the
    // fixture stays as it was.
    hub.reset();
    EXPECT_EQ (refreshes, before);
    EXPECT_EQ (source->startedCount ("usb-keys"), 0);
}

TEST (MidiInputHubFile, TheDefaultFileIsInTheUserDataFolder)
{
    auto source = std::make_shared<InProcessMidiSource>();
    source->addDevice ("Keys", "usb-keys");
    {
        // An empty file selects the default location. The hub is never activated here: switching
        // an input off is stored even when nothing is open.
        MidiInputHub hub (true, {}, source->makeDevices());
        hub.setDeviceEnabled ("usb-keys", false);
    }
    const auto expected = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                              .getChildFile (".config/Corvane/Corvane-MIDI.settings");
    EXPECT_EQ (storedList (expected), "usb-keys");
    // A second hub on the same file shows that the choice survives the first one.
    MidiInputHub reopened (true, {}, source->makeDevices());
    EXPECT_EQ (reopened.disabledDeviceIdentifiers(), juce::StringArray ({ "usb-keys" }));
}
} // namespace
} // namespace mirelo
