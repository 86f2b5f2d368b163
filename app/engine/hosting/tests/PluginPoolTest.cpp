/*
 * Tests how the device pool makes, keeps and rebuilds hosted plug-ins as the project tree changes,
 * and how their states are saved into that tree. Tests add inserts or plug-in channels to the
 * tree, sync the pool with it and then ask for devices by node. The document number given to sync
 * decides what survives: the same number treats the tree as edited, a new one starts every device
 * afresh. The later tests put a factory of interruptible devices in the host's place, to check
 * that a failed capture sweep leaves the document as it was.
 */
#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/hosting/KnownPluginLookup.h"
#include "app/engine/hosting/tests/HostingFixtures.h"
#include "app/engine/pool/DevicePool.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/document/ProjectTree.h"
#include "effects/gain/tests/HostedGain.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
namespace gain = corvane::gain::testing;

class PluginPoolTest : public ::testing::Test
{
protected:
    // Declared before the pool, which is given its address in SetUp(), so that it is destroyed
    // after the pool.
    PluginHost host;
    DevicePool pool;
    juce::ValueTree project = makeDefaultProjectTree ("Plug-ins");
    juce::String gainUid, instrumentUid;

    void SetUp() override
    {
        testing::addKnown (host, testing::gainBundle);
        testing::addKnown (host, testing::instrumentBundle);
        gainUid = testing::describe (testing::gainBundle).createIdentifierString();
        instrumentUid = testing::describe (testing::instrumentBundle).createIdentifierString();
        pool.setHost (&host);
        pool.prepare (48000.0, 256);
        // The log capture is one shared instance, so it is emptied last, and tests that count log
        // lines see just their own.
        corvane::testing::LogCapture::instance().clear();
    }

    void sync (juce::int64 document = 1) { pool.syncWithProject (document, project, {}); }

    juce::ValueTree strip (int index) { return project.getChildWithName (ids::MIXER).getChild (index); }

    juce::ValueTree insert (const juce::String& uid, const juce::String& id, int stripIndex = 0)
    {
        juce::ValueTree node (ids::INSERT, { { ids::uid, uid }, { ids::name, "Insert " + id } });
        // Without an id the property is left off altogether, which makes the pool tell the insert
        // by its position.
        if (id.isNotEmpty())
            node.setProperty (ids::id, id, nullptr);
        strip (stripIndex).appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree pluginChannel (const juce::String& id, const juce::String& uid)
    {
        juce::ValueTree channel (ids::CHANNEL, { { ids::id, id }, { ids::name, "Synth " + id } });
        // The INSTRUMENT node is the channel's sole child, which is why the sweep tests can reach
        // it, and the state saved on it, with getChild (0).
        channel.appendChild (
            juce::ValueTree (ids::INSTRUMENT, { { ids::kind, "plugin" }, { ids::uid, uid } }), nullptr);
        project.getChildWithName (ids::CHANNELS).appendChild (channel, nullptr);
        return channel;
    }

    static HostedDevice& hosted (const std::shared_ptr<Device>& device)
    {
        auto* result = dynamic_cast<HostedDevice*> (device.get());
        EXPECT_NE (result, nullptr);
        return *result;
    }

    /** Sets a named parameter and lets the plug-in take it in one block. */
    static void setNamed (const std::shared_ptr<Device>& device, const juce::String& name, float normalised)
    {
        auto& plugin = hosted (device).getPlugin();
        // The value is normalised over the parameter's range: for "Latency", which runs from 0 to
        // 4096, 512 is passed as 512/4096 = 0.125. Setting it is not enough, since the test
        // instrument applies its latency inside processBlock(), so a block of silence is run after
        // it.
        device->setParameter (testing::parameterIndex (plugin, name), normalised);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        device->process (buffer, midi);
    }

    /** The "State size" value that gives a hosted state of about that many KiB: JUCE's VST3
        hosting keeps the plug-in's state as base64 text, a third larger. */
    static float hostedStateKiB (int kib) { return (float) (kib * 3 / 4) / 131072.0f; }

    /** The output once parameter ramps have settled. */
    static gain::Stereo rendered (const std::shared_ptr<Device>& device)
    {
        // These 8192 samples are rendered and thrown away. Both calls in a test use the same
        // signals, so two devices with equal settings can be compared sample by sample.
        auto warmUp = gain::noise (8192, 2);
        gain::render (hosted (device).getPlugin(), warmUp, 256);
        auto signal = gain::noise (2048, 3);
        gain::render (hosted (device).getPlugin(), signal, 256);
        return signal;
    }
};

TEST_F (PluginPoolTest, AStateSavedThroughThePoolRestoresTheSameOutput)
{
    auto node = insert (gainUid, "ins-gain");
    sync();
    auto device = pool.makeInsert (node);
    ASSERT_NE (device, nullptr);
    gain::setPlain (hosted (device).getPlugin(), "gain", -9.0f);
    gain::setPlain (hosted (device).getPlugin(), "width", 40.0f);
    const auto before = rendered (device);

    const auto result = pool.captureStates();
    EXPECT_EQ (result.failures, 0) << result.message;
    EXPECT_EQ (result.captured, 1);
    EXPECT_EQ (result.applied, 1);
    ASSERT_TRUE (node.hasProperty (ids::state));

    sync (2); // another document: every device is made afresh
    auto restored = pool.makeInsert (node);
    ASSERT_NE (restored, nullptr);
    // The old device is still held here, so a new one cannot share its address and the comparison
    // does prove that it was remade.
    ASSERT_NE (restored, device);
    EXPECT_TRUE (pool.warnings().isEmpty()) << pool.warnings().joinIntoString ("; ");
    const auto after = rendered (restored);
    EXPECT_EQ (after.left, before.left);
    EXPECT_EQ (after.right, before.right);
}

TEST_F (PluginPoolTest, AStateThatIsNotBase64WarnsAndKeepsTheDefaults)
{
    struct Case
    {
        const char* label;
        const char* state;
    };
    // JUCE's base64 text starts with a byte count and a dot. "abc" has neither, while
    // "99999999.abc" promises far more bytes than its three characters can hold.
    const Case cases[] = { { "plain text", "abc" }, { "a count the text cannot fill", "99999999.abc" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        project.getChildWithName (ids::MIXER).getChild (0).removeAllChildren (nullptr);
        auto node = insert (gainUid, "ins-bad");
        node.setProperty (ids::state, c.state, nullptr);
        // The tick count serves as a new document number for each case. Both use the id "ins-bad",
        // so with an unchanged number the device of the first case could be handed out again.
        sync (juce::Time::getHighResolutionTicks());
        auto device = pool.makeInsert (node);
        ASSERT_NE (device, nullptr);
        EXPECT_TRUE (pool.warnings().contains ("Insert ins-bad: saved plugin state is not valid base64"))
            << pool.warnings().joinIntoString ("; ");
        auto* parameter = gain::findParameter (hosted (device).getPlugin(), "gain");
        ASSERT_NE (parameter, nullptr);
        // The expected value is the plain gain 0 converted to the 0 to 1 scale, as getValue()
        // returns normalised values.
        EXPECT_FLOAT_EQ (parameter->getValue(),
                         gain::gainProduct().parameter ("gain").range().convertTo0to1 (0.0f));
    }
}

TEST_F (PluginPoolTest, LayoutsThePluginCannotTakeAreRefusedAndAnInstrumentPlays)
{
    // A channel asks for no input and stereo output, which the gain effect refuses. An insert asks
    // for stereo in and out, which the test instrument refuses because it supports no input bus at
    // all.
    auto refused = pluginChannel ("ch-gain", gainUid);
    auto synth = pluginChannel ("ch-synth", instrumentUid);
    sync();
    EXPECT_EQ (pool.makeInstrument (refused), nullptr);
    EXPECT_TRUE (pool.warnings().contains ("Synth ch-gain: unsupported 0-in/2-out plugin layout"));
    EXPECT_EQ (corvane::testing::LogCapture::instance().countStartingWith (
                   "instrument plugin rejected: unsupported 0-in/2-out layout"),
               1);

    auto device = pool.makeInstrument (synth);
    ASSERT_NE (device, nullptr);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    device->process (buffer, midi);
    // The buffer was cleared to 0, so the constant 0.25 can only come from the instrument. Sample
    // 255 is the last of the block, showing that it was filled to the end.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 100), 0.25f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 255), 0.25f);

    const auto parameters = device->parameters();
    ASSERT_GE (parameters.size(), 3u);
    EXPECT_EQ (parameters[2].index, 2);
    // The fallback name counts from one, so index 2 reads "Parameter 3".
    EXPECT_EQ (parameters[2].name, "Parameter 3"); // the plug-in gave it no name
    EXPECT_FLOAT_EQ (parameters[2].value, 0.5f);

    auto refusedInsert = insert (instrumentUid, "ins-synth");
    EXPECT_EQ (pool.makeInsert (refusedInsert), nullptr);
    EXPECT_TRUE (pool.warnings().contains ("Insert ins-synth: unsupported 2-in/2-out plugin layout"));

    // Refused plug-ins are kept as failed entries until a scan lets them be tried again.
    EXPECT_EQ (pool.makeInstrument (refused), nullptr);
    pool.dropFailedPlugins();
    EXPECT_EQ (pool.makeInstrument (refused), nullptr);
    // One line comes from the first refusal, none from the repeated request, which is answered
    // from the failed entry, and one from the attempt after dropFailedPlugins(): 2 in all.
    EXPECT_EQ (corvane::testing::LogCapture::instance().countStartingWith ("instrument plugin rejected"), 2);
}

TEST_F (PluginPoolTest, ALatencyChangeIsReportedOnce)
{
    auto synth = pluginChannel ("ch-synth", instrumentUid);
    sync();
    auto device = pool.makeInstrument (synth);
    ASSERT_NE (device, nullptr);
    // Lets callbacks posted while the plug-in was made arrive, then discards the change they may
    // have flagged. Otherwise the check below could succeed without the new latency.
    testing::pumpMessages (50);
    pool.anyLatencyChanged();

    setNamed (device, "Latency", 512.0f / 4096.0f);
    // The new latency reaches the device through the message loop, not within the process call, so
    // the test has to pump until it shows.
    EXPECT_TRUE (testing::pumpMessagesUntil ([&] { return device->latencySamples() == 512; }));
    EXPECT_TRUE (pool.anyLatencyChanged());
    // Asking clears the flag, so the second call must answer no.
    EXPECT_FALSE (pool.anyLatencyChanged());
}

TEST_F (PluginPoolTest, ProcessingModeReachesPluginsMadeBeforeAndAfter)
{
    auto first = pluginChannel ("ch-1", instrumentUid);
    sync();
    auto before = pool.makeInstrument (first);
    pool.setProcessingMode (1);
    // This channel is added after the mode was set and without another sync, so the device must
    // pick the mode up when it is made.
    auto after = pool.makeInstrument (pluginChannel ("ch-2", instrumentUid));
    ASSERT_NE (before, nullptr);
    ASSERT_NE (after, nullptr);
    EXPECT_TRUE (hosted (before).getPlugin().isNonRealtime());
    EXPECT_TRUE (hosted (after).getPlugin().isNonRealtime());
    pool.setProcessingMode (0);
    EXPECT_FALSE (hosted (before).getPlugin().isNonRealtime());
}

// An insert keeps its device, and the edits not yet saved into the document, while the mixer is
// rearranged around it.
TEST_F (PluginPoolTest, RearrangingTheMixerKeepsAnInsertWithAnIdAndItsUnsavedEdits)
{
    struct Case
    {
        const char* label;
        std::function<void (juce::ValueTree& stripNode, juce::ValueTree& insertNode)> change;
    };
    const Case cases[] = {
        { "moved behind another insert", [] (juce::ValueTree& stripNode, juce::ValueTree& node)
          { stripNode.moveChild (stripNode.indexOf (node), stripNode.getNumChildren() - 1, nullptr); } },
        { "a send added before it",
          [] (juce::ValueTree& stripNode, juce::ValueTree&) {
              stripNode.addChild (juce::ValueTree (ids::SEND, { { ids::target, "mix-master" } }), 0, nullptr);
          } },
    };
    juce::int64 document = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto stripNode = strip (0);
        stripNode.removeAllChildren (nullptr);
        auto node = insert (gainUid, "ins-kept");
        insert ("builtin:gain", "ins-other");
        // A new number for each case gives it a fresh device. The second sync below reuses the
        // number, so the rearrangement counts as an edit of the same document.
        sync (++document);
        auto device = pool.makeInsert (node);
        ASSERT_NE (device, nullptr);
        gain::setPlain (hosted (device).getPlugin(), "gain", -12.0f);
        const auto edited = gain::findParameter (hosted (device).getPlugin(), "gain")->getValue();

        // Either change moves the insert from index 0 to index 1, so a pool that went by position
        // would lose its device here.
        c.change (stripNode, node);
        sync (document);
        EXPECT_EQ (pool.makeInsert (node), device);
        EXPECT_FLOAT_EQ (gain::findParameter (hosted (device).getPlugin(), "gain")->getValue(), edited);
        EXPECT_EQ (pool.captureStates().applied, 1); // the edit is still there to be saved
    }
}

TEST_F (PluginPoolTest, InsertsWithoutAnIdAreKnownByPosition)
{
    auto stripNode = strip (0);
    auto first = insert ("builtin:gain", {});
    auto second = insert ("builtin:gain", {});
    sync();
    auto device = pool.makeInsert (second);
    EXPECT_NE (pool.makeInsert (first), device);
    // Relies on the default strip starting out empty, so that child 1 is the second insert. It
    // moves to position 0, and the device made for position 1 must not follow it.
    stripNode.moveChild (1, 0, nullptr);
    sync();
    EXPECT_NE (pool.makeInsert (second), device);
}

TEST_F (PluginPoolTest, ASweepsOwnWriteRebuildsNothing)
{
    auto synth = pluginChannel ("ch-synth", instrumentUid);
    auto node = insert (gainUid, "ins-gain");
    sync();
    auto instrument = pool.makeInstrument (synth);
    auto effect = pool.makeInsert (node);
    ASSERT_NE (instrument, nullptr);
    setNamed (instrument, "Latency", 64.0f / 4096.0f);
    gain::setPlain (hosted (effect).getPlugin(), "gain", -3.0f);

    const auto result = pool.captureStates();
    EXPECT_EQ (result.captured, 2);
    EXPECT_EQ (result.applied, 2);
    EXPECT_FALSE (pool.anyStateChanged());
    // The sweep has just written new state properties into the tree. Syncing must recognise them
    // as the pool's own, or each save would rebuild the plug-ins it saved.
    sync();
    EXPECT_EQ (pool.makeInstrument (synth), instrument);
    EXPECT_EQ (pool.makeInsert (node), effect);

    // The same state written again is no change.
    EXPECT_EQ (pool.captureStates().applied, 0);

    // A state written from outside is a new instrument.
    synth.getChildWithName (ids::INSTRUMENT)
        .setProperty (ids::state, juce::MemoryBlock (8, true).toBase64Encoding(), nullptr);
    sync();
    EXPECT_NE (pool.makeInstrument (synth), instrument);
}

/** A device that runs a hook once it has read its state, as if the document changed while the
    sweep waited for a plug-in. */
class InterruptedDevice : public HostedDevice
{
public:
    using HostedDevice::HostedDevice;
    std::function<void()> afterSave;

    void getState (juce::MemoryBlock& destination) override
    {
        HostedDevice::getState (destination);
        // The hook is emptied before it is called, so it runs once even if it leads to another
        // getState(). The state has been read by then, so the hook's change comes between reading
        // and writing to the document.
        if (afterSave)
            std::exchange (afterSave, nullptr)();
    }
};

/** Makes InterruptedDevices through the real host's formats and list. */
class InterruptingFactory : public HostedPluginFactory
{
public:
    explicit InterruptingFactory (PluginHost& realHost)
        : host (realHost)
    {
    }
    // Pointers in order of creation that own nothing: each is valid just as long as someone holds
    // the device. After the sweep fixture's SetUp(), made[0] is the device of ch-saved and made[1]
    // that of ch-fresh.
    std::vector<InterruptedDevice*> made;

    std::unique_ptr<HostedDevice> create (const juce::String& uid, double sampleRate, int blockSize,
                                          int isInsert, juce::String& error) override
    {
        const auto description = findKnownPlugin (host.getKnownPlugins().getTypes(), uid);
        auto instance = host.getFormats().createPluginInstance (*description, sampleRate, blockSize, error);
        auto device = std::make_unique<InterruptedDevice> (std::move (instance), isInsert);
        made.push_back (device.get());
        return device;
    }

private:
    PluginHost& host;
};

// Starts each sweep with one channel that already has a state in the document and one that has
// none. A failed sweep must therefore both keep an old value and avoid leaving a new property
// behind.
class PluginStateSweepTest : public PluginPoolTest
{
protected:
    InterruptingFactory factory { host };
    juce::ValueTree saved, fresh;
    std::shared_ptr<Device> savedDevice, freshDevice;
    juce::String savedState;

    void SetUp() override
    {
        PluginPoolTest::SetUp();
        // Must come before the first makeInstrument(), so that the pool's devices are
        // InterruptedDevices recorded in the factory.
        pool.setHost (&factory);
        saved = pluginChannel ("ch-saved", instrumentUid);
        fresh = pluginChannel ("ch-fresh", instrumentUid);
        sync();
        savedDevice = pool.makeInstrument (saved);
        ASSERT_NE (savedDevice, nullptr);
        ASSERT_EQ (pool.captureStates().applied, 1); // ch-fresh has no device yet
        // Kept as text, as the baseline that expectNothingWritten() compares with after a failure.
        savedState = saved.getChild (0)[ids::state].toString();
        freshDevice = pool.makeInstrument (fresh);
        ASSERT_NE (freshDevice, nullptr);
        pool.anyStateChanged();
    }

    void expectNothingWritten()
    {
        EXPECT_EQ (saved.getChild (0)[ids::state].toString(), savedState);
        EXPECT_FALSE (fresh.getChild (0).hasProperty (ids::state));
        // Both devices must still report a changed state, even where the test edited just one of
        // them, so that the next sweep tries them again.
        EXPECT_TRUE (hosted (savedDevice).takeStateChanged());
        EXPECT_TRUE (hosted (freshDevice).takeStateChanged());
    }
};

TEST_F (PluginStateSweepTest, AStateOverThePerPluginLimitFailsTheWholeSweep)
{
    // 65 MiB of hosted state is just over the limit of 64, and one such plug-in is enough to stop
    // the other from being saved too.
    setNamed (savedDevice, "State size", hostedStateKiB (65 * 1024));
    const auto result = pool.captureStates();
    EXPECT_EQ (result.failures, 1);
    EXPECT_EQ (result.applied, 0);
    EXPECT_EQ (result.message, "Synth ch-saved: state exceeds the 64 MB per-plugin limit");
    expectNothingWritten();
}

TEST_F (PluginStateSweepTest, StatesThatWouldMakeProjectJsonTooLargeAreTakenBack)
{
    // The hosted state is encoded as base64 once more for project.json, so 13 MiB grows to about
    // 17.3 and passes the limit of 16, though it is far below the per-plugin one. Both states
    // count as captured because this limit is met only after reading them.
    setNamed (savedDevice, "State size", hostedStateKiB (13 * 1024));
    setNamed (freshDevice, "Latency", 32.0f / 4096.0f);
    const auto result = pool.captureStates();
    EXPECT_EQ (result.failures, 1);
    EXPECT_EQ (result.applied, 0);
    EXPECT_EQ (result.captured, 2);
    EXPECT_EQ (result.message, "Captured plugin state would exceed project.json's 16 MB limit.");
    expectNothingWritten();

    // About 15 MiB of project.json fits.
    setNamed (savedDevice, "State size", hostedStateKiB (11 * 1024));
    // 11 MiB grows to about 14.7. Both states are applied, including the latency edit of ch-fresh
    // that the failed sweep took back.
    const auto smaller = pool.captureStates();
    EXPECT_EQ (smaller.failures, 0) << smaller.message;
    EXPECT_EQ (smaller.applied, 2);
}

TEST_F (PluginStateSweepTest, ATargetChangedDuringTheCaptureFailsTheWholeSweep)
{
    // Guards the index used below: made[1] is ch-fresh.
    ASSERT_EQ (factory.made.size(), 2u);
    setNamed (freshDevice, "Latency", 16.0f / 4096.0f);
    // The hook fires while ch-fresh is being read but alters ch-saved, and the error names
    // ch-saved. The check thus has to cover targets other than the one being read.
    factory.made[1]->afterSave = [this]
    { saved.getChild (0).setProperty (ids::uid, "VST3-Other-1-2", nullptr); };
    const auto result = pool.captureStates();
    EXPECT_EQ (result.failures, 1);
    EXPECT_EQ (result.applied, 0);
    EXPECT_EQ (result.message, "Synth ch-saved: plugin target changed during capture");
    expectNothingWritten();
}
TEST_F (PluginStateSweepTest, StatesOverTheSweepLimitFailTheWholeSweep)
{
    std::vector<std::shared_ptr<Device>> devices { savedDevice, freshDevice };
    // With the two from SetUp() this makes five devices of 60 MiB, each under the per-plugin
    // limit. Four come to 240 MiB and fit, the fifth would bring the sum to 300, so the sweep
    // stops with 4 captured.
    for (int i = 0; i < 3; ++i)
        devices.push_back (pool.makeInstrument (pluginChannel ("ch-big-" + juce::String (i), instrumentUid)));
    for (const auto& device : devices)
    {
        ASSERT_NE (device, nullptr);
        setNamed (device, "State size", hostedStateKiB (60 * 1024));
    }
    const auto result = pool.captureStates();
    EXPECT_EQ (result.captured, 4);
    EXPECT_EQ (result.failures, 1);
    EXPECT_EQ (result.message, "Plugin state capture exceeds the 256 MB sweep limit");
    expectNothingWritten();
}
} // namespace
} // namespace mirelo
