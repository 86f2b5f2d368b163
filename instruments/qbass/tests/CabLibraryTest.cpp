/*
 * Plays cab libraries, a folder with a cabs.json and a few WAV files, through an EffectStage whose
 * other sections are at zero. The impulses differ in gain, so feeding a constant and reading the
 * settled level tells which file is heard. An impulse is installed and faded in while process
 * runs, so a test keeps sending blocks until the stage reports it loaded and fully wet. The
 * reading functions are also checked on their own, as are the fade length, the lock and
 * allocations.
 */
#include "instruments/qbass/tests/QBassFixtures.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane::qbass
{
namespace
{
using fixtures::CabLibrary;
using fixtures::waitFor;

constexpr double rate = 48000.0;
constexpr int block = 256;

/** Blocks of a constant through the stage; the last sample of the last block. */
float runConstant (EffectStage& stage, float value, int blocks)
{
    std::vector<float> left (block), right (block);
    for (int b = 0; b < blocks; ++b)
    {
        // The stage writes its output over its input, so the constant has to be filled in again
        // before each block.
        std::fill (left.begin(), left.end(), value);
        std::fill (right.begin(), right.end(), value);
        stage.process (left.data(), right.data(), block);
    }
    return left.back();
}

/** A stage on the library with the cab chosen, run until the impulse plays at full wet. */
struct CabStage
{
    CabStage (const CabLibrary& library, int cab)
    {
        stage.prepare (rate, block);
        stage.loadCabLibrary (library.folder);
        // The cab number goes in with the settings and again through selectCab. Numbers count the
        // kept entries from 1, and 0 is no cab.
        stage.setParameters ({ 0.0, 0.0, 0.0, 0, cab });
        stage.selectCab (cab);
    }

    /** Whether the engine came to play the impulse at full wet. */
    bool settle()
    {
        return waitFor (
            [this]
            {
                // Four blocks are 1024 samples, more than the 960 of the fade, so one round can
                // finish it once the impulse is in. Waiting without running audio would not move
                // the fade.
                runConstant (stage, 0.1f, 4);
                return stage.cabEngineLoaded() && stage.cabWet() >= 1.0f;
            });
    }

    EffectStage stage;
};

// Two entries share the id x, so a lookup by id could not tell First from Second; position has to
// decide.
const char* const threeCabs = R"({"cabinets": [{"id": "x", "name": "First", "file": "a.wav"},
    {"id": "x", "name": "Second", "file": "b.wav"}, {"id": "y", "name": "Third", "file": "c.wav"}]})";

TEST (QBassCabLibrary, TheIndexCountsEntriesInFileOrder)
{
    // The ids are out of alphabetical order, so a sorted list would fail the checks below.
    CabLibrary two (R"({"cabinets": [{"id": "b", "name": "First", "file": "a.wav", "note": "n", "mic": "m"},
        {"id": "a", "name": "Second", "file": "b.wav"}]})");
    two.impulse ("a.wav", 0.5);
    two.impulse ("b.wav", 0.25);
    const auto entries = readCabLibrary (two.folder);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].id, "b");
    EXPECT_EQ (entries[0].note, "n");
    EXPECT_EQ (entries[0].mic, "m");
    EXPECT_EQ (entries[1].name, "Second");

    // Cab 3 of a library of two selects nothing, and the output equals the input exactly.
    CabStage beyond (two, 3);
    EXPECT_FALSE (beyond.stage.cabActive());
    EXPECT_EQ (runConstant (beyond.stage, 0.1f, 20), 0.1f) << "dry";

    CabLibrary three (threeCabs);
    three.impulse ("a.wav", 0.5);
    three.impulse ("b.wav", 0.25);
    three.impulse ("c.wav", -0.75);
    CabStage third (three, 3);
    ASSERT_TRUE (third.settle());
    // Only c.wav has a negative gain, so the sign alone shows that the third entry plays and that
    // the repeated id did not shift the count.
    EXPECT_NEAR (runConstant (third.stage, 0.1f, 20), 0.1f * EffectStage::wetLevel * -0.75f, 1e-4f);
}

TEST (QBassCabLibrary, EntriesWithoutANameOrOutsideTheFolderAreSkipped)
{
    // Each of the first five entries breaks one rule: empty name, no name, a path that climbs out,
    // an absolute path, a file that does not exist.
    CabLibrary library (R"({"cabinets": [{"id": "a", "name": "", "file": "a.wav"},
        {"id": "b", "file": "a.wav"}, {"id": "c", "name": "Up", "file": "../x.wav"},
        {"id": "d", "name": "Rooted", "file": "ROOTED"}, {"id": "e", "name": "Missing", "file": "none.wav"},
        {"id": "f", "name": "Kept", "file": "b.wav"}]})");
    library.impulse ("a.wav", 0.5);
    library.impulse ("b.wav", 0.25);
    // The file outside the folder really exists, so its entry is refused for where it lies and not
    // for being missing.
    fixtures::writeWav (library.folder.getSiblingFile ("x.wav"), 1, 100, [] (int, int) { return 0.1; });
    // An absolute path to a file that exists.
    const auto rooted = library.folder.getChildFile ("a.wav").getFullPathName();
    // The absolute path is known only once the folder exists, so it is put into the index
    // afterwards.
    library.folder.getChildFile ("cabs.json")
        .replaceWithText (
            library.folder.getChildFile ("cabs.json").loadFileAsString().replace ("ROOTED", rooted));
    const auto entries = readCabLibrary (library.folder);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].name, "Kept");
    library.folder.getSiblingFile ("x.wav").deleteFile();

    // The entry that stayed is cab 1.
    CabStage first (library, 1);
    ASSERT_TRUE (first.settle());
    // The gain 0.25 belongs to b.wav; any of the skipped entries that name a.wav would give 0.5.
    EXPECT_NEAR (runConstant (first.stage, 0.1f, 20), 0.1f * EffectStage::wetLevel * 0.25f, 1e-4f);
}

TEST (QBassCabLibrary, AnImpulseIsItsFirstChannelAndAtMostOneSecond)
{
    CabLibrary library (R"({"cabinets": [{"id": "a", "name": "Three", "file": "three.wav"},
        {"id": "b", "name": "Long", "file": "long.wav"}]})");
    // Channels 2 and 3 are the negative of the first.
    library.impulse ("three.wav", 0.5, 2400, 3);
    // Eight seconds at 48 kHz, of which 48000 samples, one second, may remain.
    library.impulse ("long.wav", 0.5, 8 * 48000);

    double impulseRate = 0.0;
    EXPECT_EQ (readCabImpulse (library.folder.getChildFile ("long.wav"), impulseRate).getNumSamples(), 48000);
    EXPECT_EQ (impulseRate, 48000.0);
    const auto three = readCabImpulse (library.folder.getChildFile ("three.wav"), impulseRate);
    EXPECT_EQ (three.getNumChannels(), 1);
    EXPECT_NEAR (three.getSample (0, 0), 0.5f, 1e-4f);

    CabStage first (library, 1);
    ASSERT_TRUE (first.settle());
    // Summing the channels would give 0.5 - 0.5 - 0.5, a negative level, so a mix-down cannot pass
    // here.
    EXPECT_NEAR (runConstant (first.stage, 0.1f, 20), 0.1f * EffectStage::wetLevel * 0.5f, 1e-4f);

    CabStage longCab (library, 2);
    ASSERT_TRUE (longCab.settle());
    EXPECT_EQ (longCab.stage.cabImpulseLength(), 48000);
}

TEST (QBassCabLibrary, TheWetFadesInAndOutOver20ms)
{
    CabLibrary library (threeCabs);
    library.impulse ("a.wav", 0.5);
    CabStage cab (library, 1);
    ASSERT_TRUE (waitFor (
        [&]
        {
            // One block per try, so that when the loop ends at most one block of the fade has gone
            // by.
            runConstant (cab.stage, 0.1f, 1);
            return cab.stage.cabEngineLoaded();
        }));
    // From the first block that hears the impulse, the fade takes 960 samples each way.
    const auto samplesTo = [&] (float wet)
    {
        int samples = 0;
        std::vector<float> left (1), right (1);
        // Blocks of one sample make the count exact. The fade has to land on exactly 0 or 1 for
        // the comparison to end the loop; the limit of one second stops it otherwise.
        while (cab.stage.cabWet() != wet && samples < 48000)
        {
            left[0] = right[0] = 0.1f;
            cab.stage.process (left.data(), right.data(), 1);
            ++samples;
        }
        return samples;
    };
    const int in = samplesTo (1.0f);
    EXPECT_LE (in, 960);
    // The block that installed the impulse may already have used up to 256 samples of the fade,
    // which leaves 704 to 960.
    EXPECT_GE (in, 960 - block);
    cab.stage.selectCab (0);
    // The cab counts as inactive at once, while its wet signal still has the whole fade to run.
    EXPECT_FALSE (cab.stage.cabActive());
    EXPECT_NEAR (samplesTo (0.0f), 960, 1);
    EXPECT_EQ (runConstant (cab.stage, 0.1f, 2), 0.1f) << "dry again";
}

TEST (QBassCabLibrary, AHeldLockDelaysTheInstallWithoutStoppingTheAudio)
{
    CabLibrary library (threeCabs);
    library.impulse ("a.wav", 0.5);
    CabStage cab (library, 1);
    ASSERT_TRUE (cab.stage.cabPending());
    {
        const std::lock_guard<std::mutex> held (cab.stage.cabLock());
        // The audio thread's chunk runs to its end and leaves the impulse waiting.
        std::thread audio ([&] { runConstant (cab.stage, 0.1f, 1); });
        // If process waited for the lock, this join would never return, since the lock is held
        // until the scope ends.
        audio.join();
        EXPECT_TRUE (cab.stage.cabPending());
    }
    std::thread audio ([&] { runConstant (cab.stage, 0.1f, 1); });
    audio.join();
    // With the lock free, a single block is enough to take the impulse in.
    EXPECT_FALSE (cab.stage.cabPending());
}

TEST (QBassCabLibrary, InstallingAndPlayingACabAllocatesNothingOnTheAudioThread)
{
    CabLibrary library (threeCabs);
    library.impulse ("a.wav", 0.5);
    library.impulse ("b.wav", 0.25);
    CabStage cab (library, 1);
    long allocations = 0;
    std::vector<float> left (block), right (block);
    const auto counted = [&]
    {
        std::fill (left.begin(), left.end(), 0.1f);
        std::fill (right.begin(), right.end(), 0.1f);
        // The scope opens after the buffers are filled and closes with the lambda, so just the
        // process call is counted, not selectCab or the waiting.
        const testing::CountingScope counting;
        cab.stage.process (left.data(), right.data(), block);
        allocations += counting.counts().allocations;
    };
    ASSERT_TRUE (waitFor (
        [&]
        {
            counted();
            return cab.stage.cabEngineLoaded() && cab.stage.cabWet() >= 1.0f;
        }));
    cab.stage.selectCab (2);
    // 40 blocks are 10240 samples, more than ten times the length of a fade.
    for (int i = 0; i < 40; ++i)
        counted();
    EXPECT_EQ (allocations, 0);
}
} // namespace
} // namespace corvane::qbass
