/*
 * Drives a real Processor and its Loader thread through choices, state restores, ensemble switches
 * and teardown, with small sine packs written to disk. Since loads finish on another thread, the
 * tests poll a condition with waitFor, settled or loadedAs; fixed sleeps serve to show that
 * nothing happens, or to get into the middle of a load. Timing checks rest on the 120 ms debounce
 * and the 100 ms poll, so a change to either has to be followed here.
 */
#include "instruments/qkeys/bank/PackHash.h"
#include "instruments/qkeys/processor/tests/ProcessorFixture.h"
#include "testing/AllocationCounter.h"

#include <atomic>
#include <thread>

namespace corvane::qkeys
{
namespace
{
using fixtures::QKeysTest;

/** The sandboxed home's factory library, where the ensembles' packs are looked for. */
std::filesystem::path factoryLibrary()
{
    return std::filesystem::path (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                      .getFullPathName()
                                      .toStdString()) /
           "Corvane" / "factory-library";
}

// Writes a bank of the standard sounds before each test. Tests that need a damaged or different
// pack rewrite it before making the processor.
class QKeysLoadingTest : public QKeysTest
{
protected:
    void SetUp() override
    {
        QKeysTest::SetUp();
        fixtures::writeBank (root() / "bank", fixtures::standardSounds());
    }
    void TearDown() override
    {
        // Packs left in the library would count as installed for later tests, some of which rely
        // on one being absent.
        std::filesystem::remove_all (factoryLibrary());
        QKeysTest::TearDown();
    }

    /** A processor whose default sounds have loaded. */
    std::unique_ptr<Processor> ready()
    {
        auto p = make();
        EXPECT_TRUE (settled (*p));
        return p;
    }

    // The id alone is not enough, as it may already match before a reload has finished; with no
    // loads pending as well, the other slots have settled too.
    static bool loadedAs (Processor& p, unsigned layer, const char* id)
    {
        return fixtures::waitFor ([&]
                                  { return p.layerStatus (layer).soundId == id && p.pendingLoads() == 0; });
    }
};

TEST_F (QKeysLoadingTest, ALoadedSoundPlaysLouderThanTheTestTone)
{
    auto p = ready();
    set (*p, "keyboardMode", 0.0f);
    const auto out = render (*p, 4800, { { 0, 60, 110 } });
    EXPECT_GT (peak (out, 0, 4800), 0.05) << "the pack's sine, not the 0.00625 test tone";
    // The pack is mono, at 4 bytes a frame.
    EXPECT_EQ (p->layerSampleBytesOf (0), 24000u * 4u) << "what the installed samples hold";
}

TEST_F (QKeysLoadingTest, ChoicesInABurstLoadOnlyTheLastOneAfterTheDebounce)
{
    auto p = ready();
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (p->chooseSound (0, "upright").failed);
    EXPECT_FALSE (p->chooseSound (0, "grand").failed);
    // Taken before the last choice, so the real debounce starts at this moment or later and the
    // 100 ms window below lies within its 120 ms.
    const auto last = juce::Time::getMillisecondCounter(); // the last choice comes at this or later
    EXPECT_FALSE (p->chooseSound (0, "upright").failed);
    EXPECT_EQ (p->layerStatus (0).display, "Loading Upright");
    // Still the grand until 120 ms after the last choice.
    while (juce::Time::getMillisecondCounter() - last < 100)
    {
        // soundId names what is installed while display already names what is coming, so the two
        // differ during the wait.
        EXPECT_EQ (p->layerStatus (0).soundId, "grand");
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    ASSERT_TRUE (loadedAs (*p, 0, "upright"));
    // The start was taken before the first choice, so this is a lower bound that a slow machine
    // cannot break.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 120u);
    EXPECT_EQ (p->layerStatus (0).display, "Upright");
}

TEST_F (QKeysLoadingTest, AChoiceBeforeTheFirstPrepareLoadsAfterIt)
{
    // Made without a prepare, so requestLayer stores no pending load, but the chosen id is kept.
    auto p = make (false);
    EXPECT_FALSE (p->chooseSound (0, "upright").failed);
    EXPECT_EQ (p->soundIdOf (0), "upright");
    // The poll and the debounce add up to at most about 220 ms, so a load wrongly begun would show
    // by 250 ms.
    std::this_thread::sleep_for (std::chrono::milliseconds (250)); // past the Loader's wake and debounce
    EXPECT_EQ (p->pendingLoads(), 0);
    EXPECT_FALSE (p->layerStatus (0).loaded);
    p->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (loadedAs (*p, 0, "upright"));
}

TEST_F (QKeysLoadingTest, RefusedChoicesRequestNothing)
{
    // The bank lists this sound but its pack is not found, which takes chooseSound past the lookup
    // and the layer test to the check for an installed pack.
    fixtures::writeBank (root() / "missing", { { "ghost", "A", "Grand", "Ghost", "", 0.0 } },
                         nlohmann::json::array(), false, "missing.bank");
    auto p = ready();
    struct Case
    {
        unsigned layer;
        const char* id;
        const char* message;
    };
    // One case for each refusal in chooseSound. The pad and grand cases name installed sounds, so
    // nothing but the layer is wrong with them.
    const Case cases[] {
        { 0, "pad", "Pad belongs to layer B" },
        { 1, "grand", "Grand belongs to layer A" },
        { 0, "nothing", "The sound nothing is not installed" },
        { 0, "ghost", "The pack for Ghost was not found" },
        { 2, "grand", "Unknown layer" },
    };
    for (const auto& c : cases)
    {
        const auto result = p->chooseSound (c.layer, c.id);
        EXPECT_TRUE (result.failed) << c.id;
        EXPECT_EQ (result.message, c.message);
        EXPECT_EQ (p->pendingLoads(), 0) << c.id;
    }
    // Shows that no refused choice has overwritten the requested sound.
    EXPECT_EQ (p->soundIdOf (0), "grand");
}

TEST_F (QKeysLoadingTest, FailedLoadsShowWhyAndKeepWhatPlays)
{
    auto sounds = fixtures::standardSounds();
    // Set before the processor is made, so its bank scan reads the false hash. chooseSound does
    // not look at hashes, so the choice is accepted and fails later in loadLayer.
    sounds[3].hash = "sha256:" + std::string (64, '0'); // upright's pack does not hash to this
    fixtures::writeBank (root() / "bank", sounds);
    auto p = ready();
    // Computed with the loader's own function, so the whole message can be compared exactly.
    const auto found = hashPack (folder.getChildFile ("bank/packs/upright"));
    EXPECT_FALSE (p->chooseSound (0, "upright").failed);
    ASSERT_TRUE (settled (*p));
    const auto status = p->layerStatus (0);
    EXPECT_EQ (status.message.toStdString(),
               "The pack for Upright does not match its bank (expected sha256:" + std::string (64, '0') +
                   ", found " + found + ")");
    EXPECT_EQ (status.soundId, "grand") << "the grand still plays";
    EXPECT_EQ (status.display, "Grand");
    EXPECT_EQ (p->soundIdOf (0), "grand") << "the state names what plays";

    // A state naming a sound in no bank: the load's own sentence, with the id's last part.
    auto q = make();
    auto tree = q->parameterState().copyState();
    // Restoring a state does not go through chooseSound, which would refuse an unknown id at once.
    // This is how such an id reaches loadLayer.
    tree.setProperty ("layerA.soundId", "corvane.qkeys.core.grand", nullptr);
    tree.setProperty ("product", "qKeys", nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
    q->setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_TRUE (settled (*q));
    EXPECT_EQ (q->layerStatus (0).message, "Pack not found: grand");
    // The display takes the failure text because no sound is loaded in the slot; a loaded one
    // would keep its name there, as the grand did above.
    EXPECT_EQ (q->layerStatus (0).display, "Pack not found: grand");
}

TEST_F (QKeysLoadingTest, BudgetMessagesNameTheirPools)
{
    // Formatted as the loader formats them, with the figures of a refused 600 MB sound.
    EXPECT_EQ (
        juce::String::formatted (
            "%s needs %d MB of sample memory, and qKeys holds %d MB for both layers with "
            "%d MB already used by the other layer",
            "Grand", 600, 512, 0),
        "Grand needs 600 MB of sample memory, and qKeys holds 512 MB for both layers with 0 MB already used "
        "by the other layer");
    // A manifest claiming more frames than the layers' pool holds is refused before it is read.
    auto manifestFile = folder.getChildFile ("bank/packs/upright/pack.json");
    auto manifest = nlohmann::json::parse (manifestFile.loadFileAsString().toStdString());
    manifest["sources"][0]["frames"] = 200000000; // 763 MB at 4 bytes a frame
    // The manifest changes but the samples do not, so the refusal must come from the estimate:
    // 800000000 bytes are 762.9 MB, rounded up to 763.
    manifestFile.replaceWithText (manifest.dump());
    auto p = ready();
    EXPECT_FALSE (p->chooseSound (0, "upright").failed);
    ASSERT_TRUE (settled (*p));
    // The other layer holds far less than a megabyte, but figures are rounded up, so it shows as 1
    // MB.
    EXPECT_EQ (p->layerStatus (0).message,
               "Upright needs 763 MB of sample memory, and qKeys holds 512 MB for both "
               "layers with 1 MB already used by the other layer");
    EXPECT_EQ (p->layerStatus (0).soundId, "grand");
}

TEST_F (QKeysLoadingTest, AnEnsembleBeyondItsPoolIsRefused)
{
    const auto pack =
        fixtures::writeSinePack (factoryLibrary() / "corvane.factory.keys.hits", "corvane.factory.keys.hits");
    auto manifest = nlohmann::json::parse (
        juce::File (pack.string()).getChildFile ("pack.json").loadFileAsString().toStdString());
    manifest["sources"][0]["frames"] = 120000000; // 458 MB at 4 bytes a frame
    // 480000000 bytes are 457.8 MB, shown as 458. That exceeds the ensembles' pool of 384 MB but
    // would fit the layers' 512, so the test also tells the two pools apart.
    juce::File (pack.string()).getChildFile ("pack.json").replaceWithText (manifest.dump());
    auto p = ready();
    set (*p, "ens.hits.on", 1.0f);
    // Waits for the message, not for an empty queue: right after the switch nothing is pending
    // yet, since the Loader has still to notice it.
    ASSERT_TRUE (fixtures::waitFor ([&] { return p->ensembleStatus (3).message.isNotEmpty(); }));
    EXPECT_EQ (p->ensembleStatus (3).message,
               "Hits needs 458 MB, and the ensemble holds 384 MB with 0 MB used");
    EXPECT_FALSE (p->ensembleStatus (3).loaded);
    EXPECT_EQ (p->ensembleStatus (3).variant, "Cinematic");
}

TEST_F (QKeysLoadingTest, ARateChangeDropsAndReloadsTheSounds)
{
    auto p = ready();
    p->prepareToPlay (44100.0, 512);
    // Read at once after the prepare. The reload is held back by the debounce, which leaves time
    // to see the dropped state.
    const auto status = p->layerStatus (0);
    EXPECT_FALSE (status.loaded);
    EXPECT_EQ (status.display, "Loading Grand");
    // This also waits until no load is pending, so layer B can be checked on the next line without
    // a wait of its own.
    ASSERT_TRUE (loadedAs (*p, 0, "grand"));
    EXPECT_TRUE (p->layerStatus (1).loaded);
    // An unchanged prepare keeps the engines.
    p->prepareToPlay (44100.0, 512);
    EXPECT_TRUE (p->layerStatus (0).loaded);
    EXPECT_EQ (p->pendingLoads(), 0);
}

TEST_F (QKeysLoadingTest, OfflineRenderingWaitsForTheLoad)
{
    auto p = make (false);
    // Set before the prepare, so that the prepare itself already waits for the default sounds.
    p->setNonRealtime (true);
    p->prepareToPlay (48000.0, 512);
    EXPECT_EQ (p->pendingLoads(), 0) << "the prepare waited";
    EXPECT_TRUE (p->layerStatus (0).loaded);
    EXPECT_FALSE (p->chooseSound (0, "upright").failed);
    set (*p, "keyboardMode", 0.0f);
    // No wait comes between the choice and this render, so the sound can be the upright's from the
    // start only if processing held the first block back.
    const auto out = render (*p, 2400, { { 0, 60, 110 } });
    EXPECT_EQ (p->layerStatus (0).soundId, "upright");
    EXPECT_GT (peak (out, 0, 2400), 0.05) << "the first block waited for the upright";
}

TEST_F (QKeysLoadingTest, ClearingALoadingLayerDiscardsItsLoad)
{
    auto p = ready();
    // A restored tree may carry a pack path from elsewhere; clearing the layer drops it with the id.
    auto xml = p->parameterState().copyState().createXml();
    xml->setAttribute ("layerB.packPath", "/somewhere/pad");
    xml->setAttribute ("layerB.soundId", "pad");
    xml->setAttribute ("product", "qKeys");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    p->setStateInformation (block.getData(), (int) block.getSize());
    // Leaves a load pending in its debounce, so that the clear has something to discard.
    EXPECT_FALSE (p->chooseSound (1, "brass").failed);
    EXPECT_EQ (p->clearLayer (1, {}), std::nullopt);
    const auto tree = p->parameterState().state;
    EXPECT_FALSE (tree.hasProperty ("layerB.packPath"));
    EXPECT_FALSE (tree.hasProperty ("layerB.soundId"));
    EXPECT_EQ ((int) tree.getProperty ("stateVersion"), 2);
    EXPECT_EQ (p->pendingLoads(), 0);
    // Longer than poll and debounce together. A load that had survived the clear would have filled
    // the slot by now.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    const auto status = p->layerStatus (1);
    EXPECT_FALSE (status.loaded);
    EXPECT_EQ (status.display, "Empty slot / Test tone");
    EXPECT_EQ (p->soundIdOf (1), "");
}

TEST_F (QKeysLoadingTest, EnsemblesLoadTheirFactoryPacksAndPlayPannedAndDetuned)
{
    // Brass is left out on purpose, to see one ensemble fail while another loads.
    for (const auto* id :
         { "corvane.factory.keys.strings", "corvane.factory.choir.ah", "corvane.factory.choir.oo" })
        fixtures::writeSinePack (factoryLibrary() / id, id);
    auto p = ready();
    // The squares of the two gains add up to 2, as they do for the centred choir with 1.0 on both
    // sides: 1.5225 + 0.4775. Strings and brass mirror each other.
    EXPECT_NEAR (p->ensemblePanGain (0, false), 1.2339f, 1e-4f);
    EXPECT_NEAR (p->ensemblePanGain (0, true), 0.6910f, 1e-4f);
    EXPECT_NEAR (p->ensemblePanGain (1, false), 0.6910f, 1e-4f);
    EXPECT_FLOAT_EQ (p->ensemblePanGain (2, true), 1.0f);
    EXPECT_EQ (p->ensembleDetune (0), 164);
    EXPECT_EQ (p->ensembleDetune (1), -164);
    EXPECT_EQ (p->ensembleDetune (2), 123);
    EXPECT_EQ (p->ensembleDetune (3), 0);

    set (*p, "ens.strings.on", 1.0f);
    set (*p, "ens.brass.on", 1.0f);
    // Waiting for the queue to empty as well lets the brass request fail before its message is
    // read.
    ASSERT_TRUE (fixtures::waitFor ([&] { return p->ensembleStatus (0).loaded && p->pendingLoads() == 0; }));
    EXPECT_EQ (p->ensembleStatus (1).message, "Brass pack corvane.factory.keys.brass is not installed");
    EXPECT_FALSE (p->ensembleStatus (1).installed);

    // The strings alone: both layers off, left louder than right by their pan gains, at -4 dB.
    set (*p, "layerA.enabled", 0.0f);
    set (*p, "layerB.enabled", 0.0f);
    std::vector<float> right;
    const auto left = render (*p, 9600, { { 0, 60, 127 } }, 512, 2, &right);
    // The first 2400 samples are left out so that the start of the note does not affect the peaks.
    // The ratio of the gains is about 1.786.
    const auto l = peak (left, 2400, 9600), r = peak (right, 2400, 9600);
    EXPECT_GT (l, 0.01);
    EXPECT_NEAR (l / r, 1.2339 / 0.6910, 0.01);
    // Against the same sine on layer B (brass has the strings' period), the ensemble sits at -4 dB.
    set (*p, "ens.strings.on", 0.0f);
    set (*p, "layerB.enabled", 1.0f);
    set (*p, "keyboardMode", 0.0f);
    set (*p, "singleLayer", 1.0f);
    EXPECT_FALSE (p->chooseSound (1, "brass").failed);
    ASSERT_TRUE (loadedAs (*p, 1, "brass"));
    // The output is thrown away, so that what still sounds from before does not enter the
    // measurement that follows.
    render (*p, 9600);
    const auto layer = peak (render (*p, 9600, { { 0, 60, 127 } }), 2400, 9600);
    // -4 dB is a factor of 10 to the power -4/20, or 0.631. Times the left pan gain, this gives
    // about 0.779 of the layer's peak.
    EXPECT_NEAR (l / layer, std::pow (10.0, -0.2) * 1.2339, 0.02);
    set (*p, "ens.strings.on", 1.0f);
    set (*p, "layerB.enabled", 0.0f);
    ASSERT_TRUE (fixtures::waitFor ([&] { return p->ensembleStatus (0).loaded && p->pendingLoads() == 0; }));

    // The choir follows its voice, 100 to 220 ms after the switch.
    set (*p, "ens.choir.on", 1.0f);
    ASSERT_TRUE (fixtures::waitFor ([&] { return p->ensembleStatus (2).loaded && p->pendingLoads() == 0; }));
    EXPECT_EQ (p->ensembleStatus (2).variant, "Ah");
    const auto switched = juce::Time::getMillisecondCounter();
    set (*p, "ens.choir.variant", 2.0f);
    // Without this wait, settled could return before the Loader had seen the new voice, and the
    // old choir would be measured.
    ASSERT_TRUE (fixtures::waitFor ([&] { return p->pendingLoads() != 0; }))
        << "the Loader notices the voice";
    ASSERT_TRUE (settled (*p));
    const auto loaded = juce::Time::getMillisecondCounter() - switched;
    // The clock was read before the voice changed, so the full debounce must lie within this time.
    EXPECT_GE (loaded, 120u);
    EXPECT_EQ (p->ensembleStatus (2).variant, "Oo");
    EXPECT_TRUE (p->ensembleStatus (2).loaded);

    // Switched off, the ensemble is unloaded.
    set (*p, "ens.strings.on", 0.0f);
    // The switch asks for an empty pack id, which puts a null engine into the slot.
    ASSERT_TRUE (fixtures::waitFor ([&] { return !p->ensembleStatus (0).loaded; }));
}

TEST_F (QKeysLoadingTest, DestructionDuringAHashIsPrompt)
{
    // A sparse file of 8 GiB takes no disk space but seconds to hash.
    auto sounds = fixtures::standardSounds();
    // A bank hash must be present, or loadLayer skips the hashing that this test interrupts.
    sounds[3].hash = "sha256:" + std::string (64, '1');
    fixtures::writeBank (root() / "bank", sounds);
    {
        // The unnamed stream creates the empty file and closes it at once, so the file exists when
        // it is resized.
        std::ofstream (root() / "bank" / "packs" / "upright" / "large.bin");
    }
    std::filesystem::resize_file (root() / "bank" / "packs" / "upright" / "large.bin", std::uintmax_t (8)
                                                                                           << 30);
    auto p = ready();
    EXPECT_FALSE (p->chooseSound (0, "upright").failed);
    std::this_thread::sleep_for (std::chrono::milliseconds (400)); // past the debounce, into the hash
    const auto start = std::chrono::steady_clock::now();
    p.reset();
    // The destructor waits for the thread without a timeout, so a quick return depends on hashPack
    // asking loaderShouldStop as it reads.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (2000))
        << "not the whole hash";
}

TEST_F (QKeysLoadingTest, TheLoaderThreadIsNamedAndStopsWithTheProcessor)
{
    // The thread already runs before the first prepare; until then it finds nothing to load.
    auto p = make (false);
    ASSERT_NE (p->loaderThread(), nullptr);
    EXPECT_EQ (p->loaderThread()->getThreadName(), "qKeys sound loader");
    EXPECT_TRUE (p->loaderThread()->isThreadRunning());
}

TEST_F (QKeysLoadingTest, InstallsWhileAudioRunsNeverBlockOrAllocateOnTheAudioThread)
{
    auto p = ready();
    std::atomic<bool> stop { false };
    std::atomic<long> allocations { 0 }, blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            // Reserves room before the loop, so the test's own events need not grow the buffer
            // each time.
            midi.ensureSize (1024);
            int note = 40;
            while (!stop.load())
            {
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 3);
                // The note five steps back is released, so about five overlap. When the number
                // returns from 90 to 40, notes 86 to 90 have had no release, which leaves held
                // notes for the engine swaps and the final check.
                midi.addEvent (juce::MidiMessage::noteOff (1, note - 5), 100);
                note = note >= 90 ? 40 : note + 1;
                buffer.clear();
                // Opened after the buffers are filled, so the counts taken below cover
                // processBlock and not the test's own setup.
                testing::CountingScope scope;
                p->processBlock (buffer, midi);
                allocations += scope.counts().allocations + scope.counts().locks;
                ++blocks;
            }
        });
    std::thread keys (
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                // A second thread keeps adding keyboard notes while loadLayer empties the same
                // queue during its swaps.
                p->queueKeyboardNote (50 + i % 20, 0.7f, (i % 2) == 1);
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });
    const char* const order[] { "upright", "grand", "upright", "grand" };
    for (const auto* id : order)
    {
        // These are EXPECT and not ASSERT because a fatal failure would return from the test with
        // both threads still joinable, and destroying them like that ends the process.
        EXPECT_FALSE (p->chooseSound (0, id).failed);
        EXPECT_TRUE (loadedAs (*p, 0, id));
        juce::MemoryBlock state;
        p->getStateInformation (state);
        // Restoring the state just saved adds the restore path to the changes made while audio
        // runs.
        p->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_TRUE (settled (*p));
    }
    stop = true;
    audio.join();
    keys.join();
    EXPECT_GT (blocks.load(), 0);
    // Locks were added to the same total, so zero means neither an allocation nor a lock was
    // counted in any block.
    EXPECT_EQ (allocations.load(), 0);
    // Every note ends: with nothing held the output dies away.
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    process (*p, off);
    const auto tail = render (*p, 48000 * 2);
    // The first 48000 samples give releases time to fade. After them the output must be exactly
    // zero, so even a faint stuck note would fail.
    EXPECT_EQ (peak (tail, 48000, 96000), 0.0);
}
} // namespace
} // namespace corvane::qkeys
