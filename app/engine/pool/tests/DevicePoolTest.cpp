/*
 * Exercises DevicePool against a small document built in memory, with real audio files in a
 * temporary folder. A typical test adds nodes to the tree, synchronises, requests devices or
 * samples, then edits the tree and requests again. Comparing the returned pointers shows whether
 * the pool reused or remade something. Synchronising comes before requests because the pool looks
 * up assets in the project it was last given, and it also empties the warnings that the tests
 * count.
 */
#include "app/engine/pool/DevicePool.h"
#include "app/engine/devices/GainEffect.h"
#include "app/engine/devices/LowpassEffect.h"
#include "app/engine/devices/PolySynth.h"
#include "app/engine/devices/SamplePlayer.h"
#include "app/engine/pool/DeviceSignatures.h"
#include "app/project/document/ProjectTree.h"
#include "app/project/wav/tests/WavFixtures.h"
#include "testing/LogCapture.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// googletest builds a new fixture for each test, so pool, project and folder start fresh and no
// cached device passes from one test to the next.
class DevicePoolTest : public ::testing::Test
{
protected:
    // createTempFile only picks an unused name; SetUp turns it into a directory.
    juce::File folder = juce::File::createTempFile ("device-pool");
    juce::ValueTree project = makeDefaultProjectTree ("Pool");
    DevicePool pool;

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        // The log capture is a single shared instance, so lines from earlier tests would otherwise
        // be included in the counts of logged.
        corvane::testing::LogCapture::instance().clear();
    }
    void TearDown() override { folder.deleteRecursively(); }

    // The defaults keep the same document number between calls, so a repeated sync tests staleness
    // within one document. The empty archive leaves a local path as the only usable source of
    // audio.
    void sync (juce::int64 document = 1, const juce::File& archive = {})
    {
        pool.syncWithProject (document, project, archive);
    }

    // The INSTRUMENT is the channel's first child, and the tests rely on that when they edit it
    // through getChild (0).
    juce::ValueTree channel (const juce::String& id, const juce::String& kind)
    {
        juce::ValueTree node (ids::CHANNEL, { { ids::id, id }, { ids::name, "Ch " + id } });
        node.appendChild (juce::ValueTree (ids::INSTRUMENT, { { ids::kind, kind } }), nullptr);
        project.getChildWithName (ids::CHANNELS).appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree sampler (const juce::String& id, const juce::String& assetId)
    {
        auto node = channel (id, "sampler");
        node.getChild (0).setProperty (ids::asset, assetId, nullptr);
        return node;
    }

    // Without an id the node gets no "id" property at all, which makes insertKey fall back to the
    // positional key.
    juce::ValueTree insert (const juce::String& uid, const juce::String& id = {}, int strip = 0)
    {
        juce::ValueTree node (ids::INSERT, { { ids::uid, uid } });
        if (id.isNotEmpty())
            node.setProperty (ids::id, id, nullptr);
        project.getChildWithName (ids::MIXER).getChild (strip).appendChild (node, nullptr);
        return node;
    }

    /** An audio asset whose bytes are those of the file, found through an embedded entry and,
        when withLocalCopy, the file itself. */
    juce::ValueTree asset (const juce::String& id, const juce::File& wav, bool withLocalCopy)
    {
        juce::ValueTree node (ids::ASSET,
                              { { ids::id, id }, { ids::kind, "audio" }, { ids::hashAlgo, "sha256" } });
        // The hash is taken from the file itself, so a test that swaps the audio has to replace
        // both this value and the local path.
        node.setProperty (ids::hashValue, juce::SHA256 (wav).toHexString(), nullptr);
        juce::ValueTree source (ids::SOURCE,
                                { { ids::rel, "audio/" + id + ".wav" }, { ids::embedded, true } });
        if (withLocalCopy)
            source.setProperty (ids::localPath, wav.getFullPathName(), nullptr);
        node.appendChild (source, nullptr);
        project.getChildWithName (ids::ASSETS).appendChild (node, nullptr);
        return node;
    }

    juce::File wav (const juce::String& name, int frames)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (testing::writeWav (file, { 1, 16, 48000, frames }));
        return file;
    }

    // Counts captured log lines by their beginning, which shows how often the pool really tried to
    // load something.
    static int logged (const juce::String& prefix)
    {
        return corvane::testing::LogCapture::instance().countStartingWith (prefix);
    }

    // The member order matters twice: makeOneOfEach fills the struct by position, and the tests
    // unpack it with structured bindings in the same order.
    struct OneOfEach
    {
        juce::ValueTree synthChannel, gain, node;
        std::shared_ptr<Device> synth, effect;
        std::shared_ptr<const DecodedSample> sample;
    };

    /** A synth channel, a gain insert and a decoded asset, each made once in document 1. */
    OneOfEach makeOneOfEach()
    {
        // The braces evaluate from left to right, so the three document nodes exist before the
        // sync; the empty slots are filled by the requests after it.
        OneOfEach made { channel ("keys", "none"),
                         insert ("builtin:gain", "ins-1"),
                         asset ("asset-kick", wav ("kick.wav", 50), true),
                         {},
                         {},
                         {} };
        sync (1);
        made.synth = pool.makeInstrument (made.synthChannel);
        made.effect = pool.makeInsert (made.gain);
        made.sample = pool.sampleForAsset (made.node);
        return made;
    }
};

// Covers the mapping from kind and uid to device class, including a missing kind, which reads as
// "none" and gives the synth. A sampler with an empty asset id still gives a player, and without a
// warning.
TEST_F (DevicePoolTest, MakesBuiltInDevicesByKindAndUid)
{
    sync();
    EXPECT_NE (dynamic_cast<PolySynth*> (pool.makeInstrument (channel ("a", "none")).get()), nullptr);
    auto noKind = channel ("b", "none");
    noKind.getChild (0).removeProperty (ids::kind, nullptr);
    EXPECT_NE (dynamic_cast<PolySynth*> (pool.makeInstrument (noKind).get()), nullptr);
    EXPECT_NE (dynamic_cast<SamplePlayer*> (pool.makeInstrument (sampler ("c", "")).get()), nullptr);

    struct Case
    {
        const char* uid;
        const char* parameter;
        float value;
    };
    // The unknown uid "builtin:x" is expected to give the same gain as "builtin:gain", so an
    // unrecognised built-in insert still yields a device.
    for (const auto& c : { Case { "builtin:gain", "Gain", 0.5f }, Case { "builtin:x", "Gain", 0.5f },
                           Case { "builtin:lopass", "Cutoff", 1.0f / 15.0f } })
    {
        const auto device = pool.makeInsert (insert (c.uid));
        ASSERT_NE (device, nullptr) << c.uid;
        ASSERT_EQ (device->parameters().size(), 1u);
        EXPECT_EQ (device->parameters()[0].name, c.parameter) << c.uid;
        EXPECT_FLOAT_EQ (device->parameters()[0].value, c.value) << c.uid;
    }
    EXPECT_TRUE (pool.warnings().isEmpty());
}

// Parameter 0 is the level and parameter 1 the pan, both on a 0..1 scale. Pan maps as (pan + 1) /
// 2: 0.5 becomes 0.75, and -3 is first clamped to -1 and becomes 0. Text that is not an object, or
// a level given as a string, keeps level 1 and centre pan 0.5.
TEST_F (DevicePoolTest, GivesBuiltInInstrumentsTheChannelsLevelAndPanOnEveryRequest)
{
    sync();
    struct Case
    {
        const char* params; // nullptr: no property
        float level;
        float pan;
    };
    const Case cases[] = {
        { nullptr, 1.0f, 0.5f },
        { R"({"level": 2})", 1.0f, 0.5f },
        { R"({"level": -1, "pan": -3})", 0.0f, 0.0f },
        { R"({"level": 0.25, "pan": 0.5})", 0.25f, 0.75f },
        { "[0.3]", 1.0f, 0.5f },
        { "not json", 1.0f, 0.5f },
        { R"({"level": "0.2"})", 1.0f, 0.5f },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        auto node = sampler ("s" + juce::String (index++), "");
        if (c.params != nullptr)
            node.getChild (0).setProperty (ids::params, c.params, nullptr);
        auto device = pool.makeInstrument (node);
        // 0.9 differs from each expected level, so the check passes only if the second request
        // sets the level again.
        device->setParameter (0, 0.9f);
        device = pool.makeInstrument (node);
        EXPECT_FLOAT_EQ (device->parameters()[0].value, c.level) << (c.params ? c.params : "none");
        EXPECT_FLOAT_EQ (device->parameters()[1].value, c.pan) << (c.params ? c.params : "none");
    }
}

// Equal pointers prove that the audio was not decoded again, even with a sync between the builds.
TEST_F (DevicePoolTest, DecodesEachAssetOnceAcrossBuildsUntilItChanges)
{
    auto node = asset ("asset-kick", wav ("kick.wav", 300), true);
    sync();
    const auto first = pool.sampleForAsset (node);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->numFrames, 300);
    for (int build = 0; build < 3; ++build)
    {
        sync();
        EXPECT_EQ (pool.sampleForAsset (node), first);
        EXPECT_EQ (pool.findCachedSample (node), first);
    }

    // Another take under the same id: the fingerprint changes and the old audio is dropped.
    const auto replacement = wav ("kick2.wav", 120);
    // The new hash alone changes the fingerprint, so findCachedSample misses at once, before any
    // sync has dropped the old entry.
    node.setProperty (ids::hashValue, juce::SHA256 (replacement).toHexString(), nullptr);
    node.getChild (0).setProperty (ids::localPath, replacement.getFullPathName(), nullptr);
    EXPECT_EQ (pool.findCachedSample (node), nullptr);
    sync();
    const auto second = pool.sampleForAsset (node);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->numFrames, 120);

    // This node has the id of a cached asset but no hash and no source, so a match on the id alone
    // must not return the cached audio.
    juce::ValueTree foreign (ids::ASSET, { { ids::id, "asset-kick" } });
    EXPECT_EQ (pool.sampleForAsset (foreign), nullptr);
}

// The file is not there, so the first request fails and logs. The second returns null without
// another log line, because the failure itself is cached.
TEST_F (DevicePoolTest, RemembersAnUndecodableAssetUntilItsFingerprintChanges)
{
    auto node = asset ("asset-gone", folder.getChildFile ("missing.wav"), true);
    sync();
    EXPECT_EQ (pool.sampleForAsset (node), nullptr);
    EXPECT_EQ (pool.sampleForAsset (node), nullptr);
    EXPECT_EQ (logged ("audio asset unavailable (asset-gone): No available source matched asset asset-gone"),
               1);
}

// Unlike an undecodable asset, an unknown one may still arrive, so each request tries again. Two
// requests give two log lines but one warning, since addWarning skips texts already listed.
TEST_F (DevicePoolTest, RetriesAMissingSamplerAssetOnEveryRequestAndWarnsOncePerSync)
{
    auto node = sampler ("drum", "asset-late");
    node.setProperty (ids::name, "Drum", nullptr);
    sync();
    const auto silent = pool.makeInstrument (node);
    ASSERT_NE (silent, nullptr);
    pool.makeInstrument (node);
    EXPECT_EQ (logged ("sampler asset unavailable (asset-late): Unknown asset: asset-late"), 2);
    EXPECT_EQ (pool.warnings(), juce::StringArray { "Drum: Unknown asset: asset-late" });
    // A retry that fails again keeps the device the snapshots already play.
    EXPECT_EQ (pool.makeInstrument (node), silent);

    sync();
    EXPECT_TRUE (pool.warnings().isEmpty());
    pool.makeInstrument (node);
    EXPECT_EQ (pool.warnings().size(), 1);

    // The asset arrives (an import finished): the next request loads it.
    asset ("asset-late", wav ("late.wav", 64), true);
    // 60 is also what the signature assumes for a missing root note, so this line does not change
    // it. The asset's hash, empty until now, is what makes the silent device outdated.
    node.getChild (0).setProperty (ids::rootNote, 60, nullptr);
    sync();
    const auto loaded = pool.makeInstrument (node);
    EXPECT_NE (loaded, silent);
    EXPECT_TRUE (pool.warnings().isEmpty());
    EXPECT_EQ (pool.makeInstrument (node), loaded);
}

// Both assets have an embedded source and no local path, so the archive passed to the sync is the
// only place their audio can come from. The same tree is synchronised first with an archive that
// lacks them, then with one that has them.
TEST_F (DevicePoolTest, ReadsMediaFromTheMediaSourceArchiveNotTheProjectsOwnFile)
{
    // As after restoring an autosave: the media live in the autosave, the project's own file
    // is elsewhere and holds none of them.
    const auto runSox = [&] (const juce::File& target, const juce::String& format)
    {
        juce::ChildProcess sox;
        juce::StringArray args { "sox",  "-n", "-r", "44100", "-c", "1", "-b", "16", target.getFullPathName(),
                                 "synth" };
        // Split into separate tokens because the program is started with an argument list and no
        // shell: "0.1 sine 60" becomes three arguments after "synth".
        args.addTokens (format, " ", "");
        ASSERT_TRUE (sox.start (args)) << "sox is installed by tools/setup-debian.sh";
        sox.waitForProcessToFinish (30000);
        ASSERT_EQ (sox.getExitCode(), 0u) << sox.readAllProcessOutput();
    };
    const auto kick = folder.getChildFile ("kick.wav");
    const auto loop = folder.getChildFile ("loop.wav");
    runSox (kick, "0.1 sine 60");
    runSox (loop, "0.5 pinknoise");

    const auto autosave = folder.getChildFile ("Song-0123456789abcdef-0123456789ab.autosave.krv");
    {
        // The inner block closes the stream before the pool opens the archive. The entry names
        // have to equal the "rel" paths that asset() writes, "audio/" plus the id plus ".wav".
        juce::ZipFile::Builder builder;
        builder.addFile (kick, 0, "audio/asset-kick.wav");
        builder.addFile (loop, 0, "audio/asset-loop.wav");
        juce::FileOutputStream out (autosave);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    const auto projectFile = folder.getChildFile ("Song.krv");
    {
        juce::ZipFile::Builder builder;
        juce::FileOutputStream out (projectFile);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }
    // The sampler names its asset before that asset is in the tree. This works because the id is
    // looked up when the device is requested.
    auto drums = sampler ("drums", "asset-kick");
    const auto loopAsset = asset ("asset-loop", loop, false);
    asset ("asset-kick", kick, false);

    pool.syncWithProject (1, project, projectFile);
    pool.makeInstrument (drums);
    EXPECT_EQ (pool.sampleForAsset (loopAsset), nullptr);
    // Two loads failed but only one warning is expected: the sampler reports its missing audio to
    // the user, while a direct sampleForAsset call does not.
    EXPECT_EQ (pool.warnings().size(), 1);

    // The new document number matters as well as the archive: fingerprints begin with it, so the
    // failures remembered under document 1 no longer match and the audio is tried again.
    pool.syncWithProject (2, project, autosave);
    pool.makeInstrument (drums);
    EXPECT_TRUE (pool.warnings().isEmpty()) << pool.warnings().joinIntoString ("\n");
    const auto sample = pool.sampleForAsset (loopAsset);
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->sampleRate, 44100.0);
    // Half a second at 44100 Hz is 22050 frames.
    EXPECT_EQ (sample->numFrames, 22050);
}

// Three ways to become stale: an insert keeps its key but changes its uid, an insert's key
// disappears, and a channel's kind changes its signature. The untouched insert must keep its
// device through the same sync.
TEST_F (DevicePoolTest, SyncDropsWhatTheDocumentNoLongerMatches)
{
    auto synthChannel = channel ("keys", "none");
    auto kept = insert ("builtin:gain", "ins-kept");
    auto changed = insert ("builtin:gain", "ins-changed");
    auto removed = insert ("builtin:lopass", "ins-removed");
    sync();
    // Holding these pointers keeps dropped devices alive, so a new device cannot reuse an old
    // address and make a comparison misleading.
    const auto synth = pool.makeInstrument (synthChannel);
    const auto keptDevice = pool.makeInsert (kept);
    const auto changedDevice = pool.makeInsert (changed);
    const auto removedDevice = pool.makeInsert (removed);

    changed.setProperty (ids::uid, "builtin:lopass", nullptr);
    removed.getParent().removeChild (removed, nullptr);
    synthChannel.getChild (0).setProperty (ids::kind, "sampler", nullptr);
    sync();
    EXPECT_TRUE (pool.containsDevice (keptDevice.get()));
    EXPECT_FALSE (pool.containsDevice (changedDevice.get()));
    EXPECT_FALSE (pool.containsDevice (removedDevice.get()));
    EXPECT_FALSE (pool.containsDevice (synth.get()));
    EXPECT_FALSE (pool.containsDevice (nullptr));
    EXPECT_EQ (pool.makeInsert (kept), keptDevice);
    EXPECT_NE (dynamic_cast<LowpassEffect*> (pool.makeInsert (changed).get()), nullptr);
    EXPECT_NE (dynamic_cast<SamplePlayer*> (pool.makeInstrument (synthChannel).get()), nullptr);
}

// The tree is the same in both syncs. Only the number changes from 1 to 2, and that alone must
// empty the device maps and the audio cache.
TEST_F (DevicePoolTest, AnotherDocumentDropsEveryDeviceAndDecodedAsset)
{
    const auto [synthChannel, gain, node, synth, effect, sample] = makeOneOfEach();

    sync (2);
    EXPECT_FALSE (pool.containsDevice (synth.get()));
    EXPECT_FALSE (pool.containsDevice (effect.get()));
    EXPECT_EQ (pool.findCachedSample (node), nullptr);
    EXPECT_NE (pool.makeInstrument (synthChannel), synth);
    EXPECT_NE (pool.sampleForAsset (node), sample);
}

// No sync follows the clear, so the next requests have to make new devices by themselves while the
// decoded sample is still found.
TEST_F (DevicePoolTest, ClearReleasesEveryDeviceButKeepsDecodedAudio)
{
    const auto [synthChannel, gain, node, synth, effect, sample] = makeOneOfEach();

    pool.clear();
    EXPECT_FALSE (pool.containsDevice (synth.get()));
    EXPECT_FALSE (pool.containsDevice (effect.get()));
    EXPECT_NE (pool.makeInstrument (synthChannel), synth);
    EXPECT_NE (pool.makeInsert (gain), effect);
    EXPECT_EQ (pool.findCachedSample (node), sample);
}

TEST_F (DevicePoolTest, KeysInsertsByTheirIdSoMovingOneKeepsItsDevice)
{
    auto strip = project.getChildWithName (ids::MIXER).getChild (0);
    auto first = insert ("builtin:gain", "ins-a");
    auto second = insert ("builtin:gain", "ins-b");
    sync();
    const auto a = pool.makeInsert (first);
    const auto b = pool.makeInsert (second);
    EXPECT_NE (a, b);
    // Swaps the two inserts. Their keys are their ids, so each still finds its own device.
    strip.moveChild (1, 0, nullptr);
    sync();
    EXPECT_EQ (pool.makeInsert (first), a);
    EXPECT_EQ (pool.makeInsert (second), b);

    // Older files carry no insert ids: their key is positional.
    auto third = insert ("builtin:gain");
    auto fourth = insert ("builtin:gain");
    // The strip already holds ins-a and ins-b, so the new inserts sit at index 2 and 3.
    EXPECT_EQ (insertKey (third), "mix-master:2:builtin:gain");
    EXPECT_EQ (insertKey (fourth), "mix-master:3:builtin:gain");
    const auto c = pool.makeInsert (third);
    EXPECT_NE (pool.makeInsert (fourth), c);
    // After this move third has index 3 and so the key that fourth had before. The pool therefore
    // cannot give it c, which was cached under index 2.
    strip.moveChild (2, 3, nullptr);
    sync();
    EXPECT_NE (pool.makeInsert (third), c);
}

// No host is set, so each plug-in request fails with null. A node without a name is reported under
// the generic label, and the repeated insert request adds no second line.
TEST_F (DevicePoolTest, WarnsThatPluginsNeedAHost)
{
    auto keys = channel ("keys", "plugin");
    keys.getChild (0).setProperty (ids::uid, "VST3-Keys-1a2b-3c4d", nullptr);
    auto unnamed = channel ("other", "plugin");
    unnamed.removeProperty (ids::name, nullptr);
    unnamed.getChild (0).setProperty (ids::uid, "VST3-Other-1-2", nullptr);
    auto reverb = insert ("VST3-Space-9-9", "ins-space");
    sync();

    EXPECT_EQ (pool.makeInstrument (keys), nullptr);
    EXPECT_EQ (pool.makeInstrument (unnamed), nullptr);
    EXPECT_EQ (pool.makeInsert (reverb), nullptr);
    EXPECT_EQ (pool.makeInsert (reverb), nullptr);
    EXPECT_EQ (pool.warnings(),
               (juce::StringArray { "Ch keys: no plugin host is available for VST3-Keys-1a2b-3c4d",
                                    "Plugin instrument: no plugin host is available for VST3-Other-1-2",
                                    "Plugin insert: no plugin host is available for VST3-Space-9-9" }));

    // A failed plug-in insert waits until the failures are dropped (after a scan).
    sync();
    // The failed entry survives the sync because the insert still matches it, so this request
    // neither tries again nor warns. Once dropFailedPlugins has forgotten it, the next request
    // fails anew and warns.
    pool.makeInsert (reverb);
    EXPECT_TRUE (pool.warnings().isEmpty());
    pool.dropFailedPlugins();
    pool.makeInsert (reverb);
    EXPECT_EQ (pool.warnings().size(), 1);
}

TEST_F (DevicePoolTest, AdoptsDecodedAudioFromAnotherPool)
{
    auto node = asset ("asset-kick", wav ("kick.wav", 80), true);
    sync();
    const auto sample = pool.sampleForAsset (node);
    ASSERT_NE (sample, nullptr);

    DevicePool exportPool;
    // The sync has to come before the adoption, since a new pool starts at document 0 and changing
    // to 1 drops what it holds. Both pools use number 1 so that their fingerprints agree.
    exportPool.syncWithProject (1, project, {});
    exportPool.adoptFrom (pool);
    EXPECT_EQ (exportPool.findCachedSample (node), sample);
    // Without the local path and without an archive nothing could be decoded, so a returned sample
    // can only be the adopted one. The path is not part of the fingerprint, so the entry still
    // matches.
    node.getChild (0).removeProperty (ids::localPath, nullptr);
    EXPECT_EQ (exportPool.sampleForAsset (node), sample);
}

// Zero and negative values both fall back to 48000 Hz and 512 samples, while valid ones are stored
// as given. The second half checks that an empty warning is ignored and that duplicates are
// compared with case, so "Twice" and "twice" both stay.
TEST_F (DevicePoolTest, PreparesWithSaneDefaults)
{
    struct Case
    {
        double rate;
        int block;
        double expectedRate;
        int expectedBlock;
    };
    for (const auto& c : { Case { 44100.0, 256, 44100.0, 256 }, Case { 0.0, 0, 48000.0, 512 },
                           Case { -1.0, -5, 48000.0, 512 } })
    {
        pool.prepare (c.rate, c.block);
        EXPECT_EQ (pool.getSampleRate(), c.expectedRate);
        EXPECT_EQ (pool.getBlockSize(), c.expectedBlock);
    }
    pool.addWarning ("");
    pool.addWarning ("Twice");
    pool.addWarning ("Twice");
    pool.addWarning ("twice");
    EXPECT_EQ (pool.warnings(), (juce::StringArray { "Twice", "twice" }));
}
} // namespace
} // namespace mirelo
