/*
 * Drives pack loading from request to sound, covering queued requests, direct loads, fallbacks,
 * restored state and swaps under a running render. Each test writes its folders to a PackShelf and
 * acts on a TestProduct. What loadPack does can be checked as soon as it returns, while a path
 * given through setPackPath or requestPack is served by the loader later, so its outcome is polled
 * with waitFor. Results are read back as status text, pack id, generation count and the peak of a
 * rendered block. Two subclasses turn product hooks into probes: one holds the loader in the
 * middle of a load, the other notices a swap that lands inside a block.
 */
#include "instrument/melodic/tests/MelodicFixtures.h"

#include "testing/PlainValues.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane::melodic
{
namespace
{
using fixtures::TestProduct;
using fixtures::waitFor;

juce::String statusOf (const Processor& processor)
{
    return processor.snapshotStatus().statusText;
}

// Key 60 is the root key of the fixture packs and velocity 127 the top of their 1 to 127 region,
// so any installed pack answers this note.
juce::MidiBuffer noteOnAtStart()
{
    return fixtures::notesAt ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0 } });
}

// The peak is taken over all channels, so exactly 0 means the whole block was silent on every bus.
float loudest (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

TEST (MelodicPackLoading, ServesARequestMadeBeforePrepareAfterIt)
{
    fixtures::PackShelf shelf;
    TestProduct processor (2);
    processor.setPackPath (shelf.write ("first", "test.first", 2));
    // Before the load the status can only name the folder, "first"; once installed it shows the
    // manifest's name, "Pack test.first".
    EXPECT_EQ (statusOf (processor), "Loading first");
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (waitFor ([&] { return processor.isPackInstalled(); }));
    EXPECT_EQ (statusOf (processor), "Pack test.first");
    EXPECT_EQ (processor.snapshotStatus().packPath, juce::String (shelf.path ("first")));
    EXPECT_GT (loudest (fixtures::renderOnce (processor, 512, noteOnAtStart())), 0.0f);
}

TEST (MelodicPackLoading, RequestsCloseTogetherLoadOnlyTheLast)
{
    fixtures::PackShelf shelf;
    const auto first = shelf.write ("first", "test.first", 1);
    const auto second = shelf.write ("second", "test.second", 1);
    TestProduct processor (1);
    processor.prepareToPlay (48000.0, 512);
    // Taken after the prepare, so that only pack changes count from here on.
    const auto prepared = processor.generation();
    const auto start = std::chrono::steady_clock::now();
    processor.requestPack (first);
    std::this_thread::sleep_for (std::chrono::milliseconds (50)); // the spacing under test
    processor.requestPack (second);
    const auto spacing = std::chrono::steady_clock::now() - start;
    // Waiting for the second id rather than for any installed pack keeps a load of the first from
    // ending the wait early.
    ASSERT_TRUE (waitFor ([&] { return processor.snapshotStatus().packId == "test.second"; }));
    // A machine so loaded that the two came further apart than the debounce may load both.
    if (spacing < std::chrono::milliseconds (110))
    {
        // Had the first request been loaded as well, its install would have brought the count to
        // prepared + 2.
        EXPECT_EQ (processor.generation(), prepared + 1) << "one pack change";
    }
}

TEST (MelodicPackLoading, AMissingFolderUnloadsAndSaysSo)
{
    fixtures::PackShelf shelf;
    struct Case
    {
        const char* folder;
        const char* status;
    };
    // A leading "corvane." is dropped from the folder name in the status, while any other name is
    // shown whole.
    for (const auto& c : { Case { "corvane.factory.bass.finger", "Pack not found: factory.bass.finger" },
                           Case { "plain.folder", "Pack not found: plain.folder" } })
    {
        TestProduct processor (1);
        processor.prepareToPlay (48000.0, 512);
        // Something must be installed first, or the check that no pack remains would pass without
        // any unload.
        ASSERT_TRUE (processor.loadPack (shelf.write ("good", "test.good", 1)).wasOk());
        processor.requestPack (shelf.path (c.folder));
        ASSERT_TRUE (waitFor ([&] { return statusOf (processor) == c.status; })) << statusOf (processor);
        EXPECT_FALSE (processor.isPackInstalled());
        EXPECT_TRUE (processor.snapshotStatus().packPath.isEmpty());
    }
}

TEST (MelodicPackLoading, ABrokenPackKeepsTheOldOnePlaying)
{
    fixtures::PackShelf shelf;
    const auto good = shelf.write ("good", "test.good", 1);
    const auto broken = shelf.write ("broken", "test.broken", 1);
    // Only the manifest is spoilt, with JSON that stops before its closing brace. The folder
    // exists and its WAV is intact, so this is a load that fails, not a missing pack, and the two
    // are handled differently: a missing folder unloads, a failed load leaves the current pack in
    // place.
    shelf.writeManifest ("broken", "{ \"formatVersion\": 1 ");
    TestProduct processor (1);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.loadPack (good).wasOk());

    processor.requestPack (broken);
    // Only the start is compared, because the text after the colon is the reason for the failure
    // and is not fixed here.
    ASSERT_TRUE (waitFor (
        [&] { return statusOf (processor).startsWith ("Cannot load " + juce::String (broken) + ": "); }))
        << statusOf (processor);
    EXPECT_TRUE (processor.isPackInstalled());
    EXPECT_EQ (processor.snapshotStatus().packPath, juce::String (good));
    EXPECT_EQ (processor.snapshotStatus().packId, "test.good");
    EXPECT_GT (loudest (fixtures::renderOnce (processor, 512, noteOnAtStart())), 0.0f);

    // The direct call must report the same failure as the queued request: its error message equals
    // the status text, and the old pack survives this attempt too.
    const auto refused = processor.loadPack (broken);
    EXPECT_TRUE (refused.failed());
    EXPECT_EQ (juce::String (refused.getErrorMessage()), statusOf (processor));
    EXPECT_TRUE (processor.isPackInstalled());
}

TEST (MelodicPackLoading, AFallbackIsInstalledAndSavedAsThePackPath)
{
    fixtures::PackShelf shelf;
    TestProduct processor (1);
    processor.fallback = shelf.write ("fallback", "test.fallback", 1);
    // The folder is never written, so the load has to turn to the fallback hook.
    const auto missing = shelf.path ("corvane.gone");
    processor.setPackPath (missing);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (waitFor ([&] { return processor.isPackInstalled(); }));
    EXPECT_EQ (processor.snapshotStatus().packId, "test.fallback");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto saved = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (saved, nullptr);
    // The saved state names the pack that is really installed, so a reload finds it. The live tree
    // keeps the path that was asked for.
    EXPECT_EQ (saved->getStringAttribute ("packPath"), processor.fallback);
    EXPECT_EQ (processor.parameterState().state.getProperty ("packPath").toString(), juce::String (missing))
        << "the save wrote its copy, not the live tree";
}

TEST (MelodicPackLoading, AnEmptyPathUnloads)
{
    fixtures::PackShelf shelf;
    TestProduct processor (1);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.loadPack (shelf.write ("good", "test.good", 1)).wasOk());
    EXPECT_EQ (processor.parameterState().state.getProperty ("packPath").toString(),
               juce::String (shelf.path ("good")));
    // An empty path counts as a successful load that removes the pack, not as an error, and it
    // also clears the path in the live tree.
    ASSERT_TRUE (processor.loadPack ({}).wasOk());
    EXPECT_FALSE (processor.isPackInstalled());
    EXPECT_EQ (statusOf (processor), "No instrument loaded");
    EXPECT_TRUE (processor.parameterState().state.getProperty ("packPath").toString().isEmpty());
    EXPECT_EQ (loudest (fixtures::renderOnce (processor, 512, noteOnAtStart())), 0.0f);
}

TEST (MelodicPackLoading, APrepareAtANewRateLoadsThePackAgainAtIt)
{
    fixtures::PackShelf shelf;
    TestProduct processor (1);
    processor.prepareToPlay (48000.0, 512);
    processor.setPackPath (shelf.write ("good", "test.good", 1));
    // The request was made under 48000 Hz and a block of 512. Whether or not its load has begun,
    // the pack that ends up installed must belong to this second prepare.
    processor.prepareToPlay (96000.0, 256);
    ASSERT_TRUE (waitFor ([&] { return processor.isPackInstalled(); }));
    EXPECT_EQ (processor.melodicEngine().sampleRate(), 96000.0);
    EXPECT_EQ (processor.melodicEngine().blockSize(), 256);

    // A prepare at a new rate unloads and asks for the same pack again.
    processor.prepareToPlay (44100.0, 256);
    // Both conditions are needed: the rate may already be new while the pack is still on its way.
    ASSERT_TRUE (waitFor (
        [&] { return processor.isPackInstalled() && processor.melodicEngine().sampleRate() == 44100.0; }));
    EXPECT_GT (loudest (fixtures::renderOnce (processor, 256, noteOnAtStart())), 0.0f);
}

/** Holds the loader inside its first load (in the fallback hook) until the test lets it go. */
class HeldLoad : public TestProduct
{
public:
    HeldLoad()
        : TestProduct (1)
    {
    }
    // The order matters. A loader still waiting in the hook could not finish, so it is let go
    // first. It is then stopped here, while the mutex and the condition variable that the hook
    // uses still exist; the base destructor would come too late for that.
    ~HeldLoad() override
    {
        release();
        stopLoader();
    }
    juce::String fallbackPackPath (const juce::String& failed) override
    {
        // Counted before the wait, so the test can see that the loader has arrived while it is
        // still held.
        calls.fetch_add (1);
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate covers a release that came before the wait as well as spurious wakeups. As
        // released is never reset, later calls pass straight through.
        held.wait (lock, [this] { return released; });
        return TestProduct::fallbackPackPath (failed);
    }
    void release()
    {
        // The flag changes under the mutex, so the loader cannot test it, miss the change and then
        // sleep through the notification.
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
        held.notify_all();
    }
    std::atomic<int> calls { 0 };

private:
    std::mutex mutex;
    std::condition_variable held;
    bool released = false;
};

TEST (MelodicPackLoading, APrepareAtANewRateDuringALoadDropsItAndLoadsAgain)
{
    fixtures::PackShelf shelf;
    HeldLoad processor;
    processor.fallback = shelf.write ("fallback", "test.fallback", 1);
    processor.prepareToPlay (48000.0, 512);
    // A missing folder sends the load into the fallback hook, which is where it is held.
    processor.setPackPath (shelf.path ("missing"));
    ASSERT_TRUE (waitFor ([&] { return processor.calls.load() == 1; })) << "the first load is under way";
    const auto before = processor.generation();
    processor.prepareToPlay (96000.0, 512);
    processor.release();
    ASSERT_TRUE (waitFor ([&] { return processor.isPackInstalled(); }));
    EXPECT_EQ (processor.calls.load(), 2) << "loaded again";
    // With a count of 5 before, the prepare makes it 6 and the install 7. Installing the outdated
    // load as well would give 8.
    EXPECT_EQ (processor.generation(), before + 2) << "the prepare and one install, not two";
    EXPECT_EQ (processor.melodicEngine().sampleRate(), 96000.0);
    EXPECT_EQ (processor.snapshotStatus().packId, "test.fallback");
}

TEST (MelodicPackLoading, StateRestoresIntoAFreshInstanceWithTheSameSound)
{
    fixtures::PackShelf shelf;
    const auto pack = shelf.write ("good", "test.good", 2);
    TestProduct original (2);
    original.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (original.loadPack (pack).wasOk());
    // Both values differ from the defaults, so a restore that lost the parameters would change the
    // sound and fail the comparison below.
    testing::setPlain (original.parameterState(), sourceGainId (1), -9.0f);
    testing::setPlain (original.parameterState(), "output", -3.0f);
    juce::MemoryBlock state;
    original.getStateInformation (state);

    // Offline, the first block after the restore waits for the pack instead of rendering silence.
    TestProduct restored (2);
    restored.setNonRealtime (true);
    restored.prepareToPlay (48000.0, 512);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    const auto played = fixtures::renderOnce (restored, 512, noteOnAtStart());
    EXPECT_TRUE (restored.isPackInstalled());
    // Neither processor has rendered a block before, so both start from the same point and the
    // samples can be compared exactly, without a tolerance.
    const auto expected = fixtures::renderOnce (original, 512, noteOnAtStart());
    ASSERT_GT (loudest (expected), 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (played.getSample (c, i), expected.getSample (c, i)) << c << " " << i;
}

TEST (MelodicPackLoading, RestoringAnEmptyPackPathUnloads)
{
    fixtures::PackShelf shelf;
    TestProduct empty (1);
    juce::MemoryBlock state;
    // This instance never had a pack, so the state it saves carries an empty path.
    empty.getStateInformation (state);
    TestProduct processor (1);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor.loadPack (shelf.write ("good", "test.good", 1)).wasOk());
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // No polling here: the unload must be complete when setStateInformation returns.
    EXPECT_FALSE (processor.isPackInstalled());
    EXPECT_EQ (statusOf (processor), "No instrument loaded");
}

/** Flags a swap that runs while a block uses the engine (from its first hook to its last). */
class OverlapWatch : public TestProduct
{
public:
    OverlapWatch()
        : TestProduct (1)
    {
    }
    // Stops the loader while the counters and overrides of this class still exist, since a swap
    // may call resetEffects.
    ~OverlapWatch() override { stopLoader(); }
    void updateEffects (int) override
    {
        rendering.store (true);
        // A long block, so a swap that does not wait for it would land inside it.
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    void afterBlock (int) override { rendering.store (false); }
    // Serves as the marker of a swap: if it runs while the flag is up, the swap has entered a
    // block that is still in progress.
    void resetEffects() override
    {
        if (rendering.load())
            overlaps.fetch_add (1);
    }
    std::atomic<bool> rendering { false };
    std::atomic<int> overlaps { 0 };
};

TEST (MelodicPackLoading, ARenderNeverOverlapsASwap)
{
    fixtures::PackShelf shelf;
    const juce::String packs[] = { shelf.write ("a", "test.a", 1), shelf.write ("b", "test.b", 1) };
    OverlapWatch processor;
    processor.prepareToPlay (48000.0, 64);
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 64);
            while (!done.load())
            {
                // The events are built anew for each block because processBlock takes the buffer
                // by non-const reference and may change it.
                auto midi = noteOnAtStart();
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
            }
        });
    // The packs alternate a, b, a, b, a, b, so each round asks for a different one than the last.
    // Waiting for each to arrive keeps close requests from being merged into fewer swaps.
    for (int round = 0; round < 6; ++round)
    {
        const auto& pack = packs[round % 2];
        processor.requestPack (pack);
        ASSERT_TRUE (waitFor ([&] { return processor.snapshotStatus().packPath == pack; }));
    }
    // A stalled audio thread would also show no overlaps, so at least one more block must finish
    // after the last swap.
    const auto seen = blocks.load();
    ASSERT_TRUE (waitFor ([&] { return blocks.load() > seen; })) << "the audio thread kept rendering";
    done.store (true);
    audio.join();
    EXPECT_EQ (processor.overlaps.load(), 0);
    // Read after the join, when no block can still be running.
    EXPECT_EQ (processor.rendersInProgress(), 0);
}

TEST (MelodicPackLoading, ARenderThatThrowsLeavesNoRenderCounted)
{
    fixtures::PackShelf shelf;
    TestProduct processor (1);
    processor.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (processor.loadPack (shelf.write ("good", "test.good", 1)).wasOk());
    // The exception leaves from updateEffects, in the middle of the block.
    processor.throwInRender = true;
    EXPECT_THROW (fixtures::renderOnce (processor, 64), std::runtime_error);
    // The count must fall while the exception unwinds too, not only at the normal end of a block.
    EXPECT_EQ (processor.rendersInProgress(), 0);
}
} // namespace
} // namespace corvane::melodic
