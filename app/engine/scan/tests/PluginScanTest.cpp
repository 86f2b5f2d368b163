/*
 * Runs whole scans end to end: bundles are installed in a fresh folder, the coordinator starts
 * this test executable again as its worker, and the tests pump the message loop until the callback
 * delivers the list. What then counts is the pair of results, the list as XML and the entries in
 * the health store. Crashing, hanging, slow and unreachable workers are provoked on purpose, to
 * show which faults are charged to a plug-in. Some tests go on to the host, which creates devices
 * from a scanned or hand-filled list.
 */
#include "app/engine/hosting/tests/HostingFixtures.h"
#include "app/engine/scan/PluginDenylist.h"
#include "app/engine/scan/PluginScanCoordinator.h"
#include "app/engine/scan/tests/PluginFolderUnderTest.h"
#include "app/engine/scan/tests/ScanWorkerHook.h"
#include "effects/gain/tests/HostedGain.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace mirelo
{
namespace
{
/** A coordinator whose first sends fail as if the worker had not taken them. */
class FailingSendCoordinator : public PluginScanCoordinator
{
public:
    // failures is the number of sends to refuse, counted over the coordinator's whole life and not
    // per request: 1 lets the retry through, the largest int lets none through.
    FailingSendCoordinator (juce::AudioPluginFormatManager& formatManager, PluginHealthStore& store,
                            PluginSearchPath folders, int failures)
        : PluginScanCoordinator (formatManager, store, std::move (folders))
        , failuresLeft (failures)
    {
    }

    int failedSends = 0;

private:
    bool sendRequest (const juce::MemoryBlock& request) override
    {
        if (failuresLeft > 0)
        {
            --failuresLeft;
            ++failedSends;
            return false;
        }
        return PluginScanCoordinator::sendRequest (request);
    }

    int failuresLeft;
};

/** Scan workers started while it lives wait before they connect: the first one `first`
    milliseconds, every later one `later`. */
class SlowWorkerStart
{
public:
    SlowWorkerStart (int first, int later)
    {
        // The marker must not exist at the start: the worker that manages to create it takes the
        // first delay, and those that find it there take the later one.
        marker.deleteFile();
        // Worker processes inherit the environment, so the value reaches them without a change to
        // their command line. With 9000 and 1500 it reads "9000,1500," followed by the marker's
        // path.
        setenv (
            corvane::testing::workerStartDelayVariable,
            (juce::String (first) + "," + juce::String (later) + "," + marker.getFullPathName()).toRawUTF8(),
            1);
    }
    ~SlowWorkerStart()
    {
        // Without this, workers of later tests in the same process would be delayed too.
        unsetenv (corvane::testing::workerStartDelayVariable);
        marker.deleteFile();
    }

private:
    juce::File marker = juce::File::createTempFile ("first-worker");
};

class PluginScanTest : public ::testing::Test
{
protected:
    juce::File folder = testing::freshPluginFolder();
    juce::File healthFile = juce::File::createTempFile ("plugin-health.xml");
    // Held by pointer so that a test can replace it with a new store on the same file, as a
    // restart would.
    std::unique_ptr<PluginHealthStore> health = std::make_unique<PluginHealthStore> (healthFile);
    PluginHost host;

    void TearDown() override { healthFile.deleteFile(); }

    /** Runs one scan to its end and returns the list it produced. */
    juce::String scan (PluginScanCoordinator& coordinator, const juce::String& known = {})
    {
        bool done = false;
        juce::String result;
        coordinator.startScan (known,
                               [&] (const juce::String& xml)
                               {
                                   result = xml;
                                   done = true;
                               });
        // The coordinator does its work on the message thread, so this thread has to pump messages
        // while it waits; blocking here would stall the scan. An EXPECT, since the fatal form
        // cannot be used in a function that returns a value.
        EXPECT_TRUE (testing::pumpMessagesUntil ([&] { return done; })) << "the scan did not finish";
        expectScannedOnlyTheFolder();
        return result;
    }

    /** Long enough for a healthy plug-in on a loaded machine, short enough to wait out a hang. */
    static constexpr int hangTimeoutMs = 10000;

    juce::String scan (const juce::String& known = {})
    {
        // A coordinator of its own for each call; only the health store and the host carry over
        // from one scan to the next.
        PluginScanCoordinator coordinator (host.getFormats(), *health, testing::onlyIn (folder));
        coordinator.timeoutMs = hangTimeoutMs;
        return scan (coordinator, known);
    }

    /** Whatever the user's or the machine's plug-in folders hold, the scan looked only where it
        was told. */
    void expectScannedOnlyTheFolder() const
    {
        for (const auto& entry : health->getEntries())
            EXPECT_TRUE (juce::File (entry.path).isAChildOf (folder)) << "scanned " << entry.path;
    }

    static juce::Array<juce::PluginDescription> listed (const juce::String& xml)
    {
        juce::KnownPluginList list;
        if (const auto element = juce::parseXML (xml))
            list.recreateFromXml (*element);
        return list.getTypes();
    }

    static bool lists (const juce::String& xml, const juce::File& bundle)
    {
        for (const auto& type : listed (xml))
            if (type.fileOrIdentifier == bundle.getFullPathName())
                return true;
        return false;
    }

    // The pointer leads into the store's own entries: copy the entry before a new scan changes
    // them. Null when the path has no entry.
    const PluginHealthStore::Entry* entryFor (const juce::File& bundle) const
    {
        for (const auto& entry : health->getEntries())
            if (entry.path == bundle.getFullPathName())
                return &entry;
        return nullptr;
    }

    void expectHealth (const juce::File& bundle, PluginHealthState state, const juce::String& reason)
    {
        // The assertion leaves only this helper; it keeps the lines below from following a null
        // pointer, and the calling test goes on.
        const auto* entry = entryFor (bundle);
        ASSERT_NE (entry, nullptr) << bundle.getFullPathName();
        EXPECT_EQ (entry->state, state) << bundle.getFullPathName();
        EXPECT_EQ (entry->reason, reason) << bundle.getFullPathName();
    }
};

TEST_F (PluginScanTest, GainScannedByTheWorkerIsCreatedByUidAndProcessesAsWhenLoadedDirectly)
{
    const auto installed = testing::installBundle (testing::gainBundle, folder);
    // A bundle with an empty Contents folder: the scan meets it, records it as ok and lists
    // nothing for it.
    const auto empty = folder.getChildFile ("Empty.vst3");
    ASSERT_TRUE (empty.getChildFile ("Contents").createDirectory());
    const auto xml = scan();
    ASSERT_TRUE (lists (xml, installed)) << xml;
    EXPECT_EQ (listed (xml).size(), 1);
    expectHealth (installed, PluginHealthState::ok, {});
    expectHealth (empty, PluginHealthState::ok, {}); // nothing to load is no fault
    EXPECT_TRUE (health->getInProgress().isEmpty());

    // The host knows the plug-in only from the scanned list, so creating it by identifier proves
    // that the description made in the worker is enough to load it.
    host.restoreKnownPlugins (*juce::parseXML (xml));
    juce::String error;
    auto device = host.create (listed (xml)[0].createIdentifierString(), 48000.0, 256, 1, error);
    ASSERT_NE (device, nullptr) << error;
    device->prepare (48000.0, 256);
    corvane::gain::testing::setPlain (device->getPlugin(), "gain", -6.0f);

    auto direct = corvane::gain::testing::loadGain (48000.0, 256);
    ASSERT_NE (direct, nullptr);
    corvane::gain::testing::setPlain (*direct, "gain", -6.0f);
    // Both plug-ins get a copy of the same noise and the same -6 gain, so the outputs must be
    // equal sample for sample, with no tolerance.
    auto expected = corvane::gain::testing::noise (2048, 5);
    auto actual = expected;
    corvane::gain::testing::render (*direct, expected, 256);
    corvane::gain::testing::render (device->getPlugin(), actual, 256);
    EXPECT_EQ (actual.left, expected.left);
    EXPECT_EQ (actual.right, expected.right);

    // The list survives a round trip through "plugins.xml".
    host.saveKnownPlugins (knownPluginsFile());
    PluginHost reloaded;
    ASSERT_TRUE (reloaded.loadKnownPlugins (knownPluginsFile()));
    EXPECT_EQ (reloaded.getKnownPlugins().getNumTypes(), 1);
    EXPECT_FALSE (reloaded.loadKnownPlugins (folder.getChildFile ("missing.xml")));
}

// Two bundles that crash the worker: the second can only be charged if a new worker was started
// for it, and the plug-in after them is still described.
TEST_F (PluginScanTest, ACrashIsChargedToItsPluginAndTheNextFileGetsANewWorker)
{
    const auto first = testing::installBundle (testing::crashingBundle, folder, "Crash A");
    const auto second = testing::installBundle (testing::crashingBundle, folder, "Crash B");
    const auto gain = testing::installBundle (testing::gainBundle, folder);
    const auto xml = scan();
    expectHealth (first, PluginHealthState::denylisted, "crashed during scan");
    expectHealth (second, PluginHealthState::denylisted, "crashed during scan");
    expectHealth (gain, PluginHealthState::ok, {});
    EXPECT_TRUE (lists (xml, gain));
    EXPECT_EQ (listed (xml).size(), 1);
    EXPECT_TRUE (health->getInProgress().isEmpty());
}

TEST_F (PluginScanTest, AHangIsChargedToItsPluginAndTheWorkerIsReplaced)
{
    const auto hanging = testing::installBundle (testing::hangingBundle, folder);
    const auto gain = testing::installBundle (testing::gainBundle, folder, "Z Gain");
    const auto xml = scan();
    expectHealth (hanging, PluginHealthState::denylisted, "hung during scan");
    EXPECT_TRUE (lists (xml, gain));
}

// Workers slow to start, as on a loaded machine: the first one even beyond the connection's
// time-out, so that it never takes a request. Only what the plug-ins did is charged to them.
TEST_F (PluginScanTest, ACrashAndAHangKeepTheirReasonsWhenTheWorkerStartsSlowly)
{
    // The delays apply while slow lives, hence its declaration before the scan. The first worker
    // sleeps 9000 ms, each replacement 1500 ms.
    const SlowWorkerStart slow (9000, 1500);
    const auto crashing = testing::installBundle (testing::crashingBundle, folder, "A Crash");
    const auto hanging = testing::installBundle (testing::hangingBundle, folder, "B Hang");
    const auto gain = testing::installBundle (testing::gainBundle, folder, "C Gain");
    const auto xml = scan();
    expectHealth (crashing, PluginHealthState::denylisted, "crashed during scan");
    expectHealth (hanging, PluginHealthState::denylisted, "hung during scan");
    expectHealth (gain, PluginHealthState::ok, {});
    EXPECT_TRUE (lists (xml, gain)) << xml;
    EXPECT_TRUE (health->getInProgress().isEmpty());
}

// The worker that did not take a request is replaced; what it reports on its way out is charged
// to neither that request nor the next.
TEST_F (PluginScanTest, ARequestThatCouldNotBeSentGoesToANewWorker)
{
    const auto first = testing::installBundle (testing::gainBundle, folder, "A Gain");
    const auto second = testing::installBundle (testing::gainBundle, folder, "B Gain");
    // One refusal: the first request is sent again to a new worker, so failedSends stays 1 and
    // both bundles end as ok.
    FailingSendCoordinator coordinator (host.getFormats(), *health, testing::onlyIn (folder), 1);
    coordinator.timeoutMs = hangTimeoutMs;
    const auto xml = scan (coordinator);
    EXPECT_EQ (coordinator.failedSends, 1);
    expectHealth (first, PluginHealthState::ok, {});
    expectHealth (second, PluginHealthState::ok, {});
    EXPECT_TRUE (lists (xml, first)) << xml;
    EXPECT_TRUE (lists (xml, second)) << xml;
    EXPECT_TRUE (health->getInProgress().isEmpty());
}

TEST_F (PluginScanTest, AWorkerThatCannotBeReachedDenylistsNothingAndTheNextScanRetries)
{
    const auto gain = testing::installBundle (testing::gainBundle, folder);
    {
        FailingSendCoordinator coordinator (host.getFormats(), *health, testing::onlyIn (folder),
                                            std::numeric_limits<int>::max());
        coordinator.timeoutMs = hangTimeoutMs;
        const auto xml = scan (coordinator);
        EXPECT_EQ (coordinator.failedSends, 2); // the request, then once more to a fresh worker
        EXPECT_FALSE (lists (xml, gain));
        // The entry is failed and not denylisted, which is what lets the next scan try the bundle
        // again.
        expectHealth (gain, PluginHealthState::failed, "scanner connection lost");
        EXPECT_FALSE (health->isDenylisted (gain.getFullPathName()));
        EXPECT_TRUE (health->getInProgress().isEmpty());
    }

    const auto xml = scan();
    EXPECT_TRUE (lists (xml, gain)) << xml;
    expectHealth (gain, PluginHealthState::ok, {});
}

TEST_F (PluginScanTest, APluginLeftInProgressByACrashedApplicationIsDenylistedAtTheNextScan)
{
    const auto gain = testing::installBundle (testing::gainBundle, folder);
    // beginScan with no mark after it leaves the path in the file as in progress, the trace of an
    // application that died during the scan.
    health->beginScan (gain.getFullPathName());
    health = std::make_unique<PluginHealthStore> (healthFile); // as after a restart
    ASSERT_EQ (health->getInProgress(), gain.getFullPathName());

    const auto xml = scan();
    // The bundle itself is healthy, so this verdict can only come from the leftover path and not
    // from a worker's crash.
    expectHealth (gain, PluginHealthState::denylisted, "crashed during scan (recovered at launch)");
    EXPECT_FALSE (lists (xml, gain));
    EXPECT_TRUE (health->getInProgress().isEmpty());
}

TEST_F (PluginScanTest, ADenylistedBundleStaysOutUntilItIsRebuilt)
{
    const auto bundle = testing::installBundle (testing::crashingBundle, folder, "Replaced");
    scan();
    expectHealth (bundle, PluginHealthState::denylisted, "crashed during scan");

    // Untouched: skipped, so no worker ever sees it again.
    const auto before = *entryFor (bundle);
    const auto untouched = scan();
    EXPECT_FALSE (lists (untouched, bundle));
    EXPECT_EQ (entryFor (bundle)->mtime, before.mtime);
    EXPECT_EQ (entryFor (bundle)->state, PluginHealthState::denylisted);

    // A new build at the same path is scanned again.
    ASSERT_TRUE (bundle.deleteRecursively());
    // Another plug-in under the same bundle name, so the path is unchanged and only the contents
    // differ from what was denylisted.
    testing::installBundle (testing::gainBundle, folder, "Replaced");
    const auto rebuilt = scan();
    EXPECT_TRUE (lists (rebuilt, bundle)) << rebuilt;
    expectHealth (bundle, PluginHealthState::ok, {});
}

TEST_F (PluginScanTest, ASecondScanWhileOneRunsIsIgnored)
{
    testing::installBundle (testing::gainBundle, folder);
    PluginScanCoordinator coordinator (host.getFormats(), *health, testing::onlyIn (folder));
    bool secondCalled = false;
    int firstCalls = 0;
    // Calls are counted rather than flagged, so that a second call of the first callback would
    // show.
    coordinator.startScan ({}, [&] (const juce::String&) { ++firstCalls; });
    // The scan counts as running as soon as startScan returns, before any message is pumped; the
    // second start below relies on it.
    ASSERT_TRUE (coordinator.isScanning());
    coordinator.startScan ({}, [&] (const juce::String&) { secondCalled = true; });
    // A finished scan has called back: the second callback was dropped, never kept for later.
    EXPECT_TRUE (testing::pumpMessagesUntil ([&] { return firstCalls > 0; }));
    EXPECT_FALSE (coordinator.isScanning());
    EXPECT_EQ (firstCalls, 1);
    EXPECT_FALSE (secondCalled);

    // Once finished, the same coordinator scans again, now skipping what it already knows.
    EXPECT_EQ (listed (scan (coordinator)).size(), 1);
}

TEST_F (PluginScanTest, ADenylistedPluginIsRefusedWithTheReason)
{
    const auto gain = testing::installBundle (testing::gainBundle, folder);
    // Put on the host's list by hand, so no scan runs and the health store has no verdict on it
    // yet.
    testing::addKnown (host, gain);
    installDenylistCheck (host, *health);
    const auto uid = host.getKnownPlugins().getTypes()[0].createIdentifierString();
    juce::String error;
    // Loads while unmarked, which shows that the refusal below comes from the mark alone.
    ASSERT_NE (host.create (uid, 48000.0, 256, 1, error), nullptr) << error;

    // The check was installed before this mark, so it has to consult the store at each creation
    // and not keep an earlier answer.
    health->markDenylisted (gain.getFullPathName(), "crashed during scan");
    EXPECT_EQ (host.create (uid, 48000.0, 256, 1, error), nullptr);
    EXPECT_EQ (error, "Corvane Gain was not loaded: the plugin scanner denylisted it (crashed during scan). "
                      "Replace the plugin and rescan to try it again.");

    EXPECT_EQ (host.create ("VST3-Nothing-1-2", 48000.0, 256, 1, error), nullptr);
    EXPECT_EQ (error, "unknown plugin: VST3-Nothing-1-2");
}
TEST_F (PluginScanTest, AUidSavedElsewhereLoadsTheFirstMatchByPathWithANote)
{
    const auto first = testing::installBundle (testing::gainBundle, folder.getChildFile ("a"));
    const auto second = testing::installBundle (testing::gainBundle, folder.getChildFile ("b"));
    // Added in reverse order: picking by list order would give b, picking by path gives a.
    testing::addKnown (host, second);
    testing::addKnown (host, first);
    auto elsewhere = testing::describe (first);
    // A changed path changes the identifier string, so no entry matches it exactly and the host
    // has to fall back to the plug-in's other data.
    elsewhere.fileOrIdentifier = "/elsewhere/Corvane Gain.vst3";
    const auto uid = elsewhere.createIdentifierString();

    // Earlier tests may have logged the same line; after clearing, the count of 1 belongs to this
    // creation.
    corvane::testing::LogCapture::instance().clear();
    juce::String error;
    auto device = host.create (uid, 48000.0, 256, 1, error);
    ASSERT_NE (device, nullptr) << error;
    EXPECT_EQ (corvane::testing::LogCapture::instance().countStartingWith (
                   "plugin " + uid + " was saved on another system or path; using " +
                   first.getFullPathName() + " (2 scanned plugins match; the first by path)"),
               1);
}
} // namespace
} // namespace mirelo
