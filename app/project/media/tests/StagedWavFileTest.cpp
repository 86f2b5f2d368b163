/*
 * Checks the copying of a chosen WAV into a staging folder under its SHA-256, and the later
 * validity check of such a staged record. The fixture gives each test its own root with a folder
 * for staging and one for the user's sources, and removes it afterwards. Success is judged by the
 * returned record together with the folder's listing, which must show one file per distinct
 * content and no leftovers, even when several threads stage at once. Failures must give their
 * exact sentence, an emptied record and an unchanged folder.
 */
#include "app/project/media/StagedWavFile.h"
#include "app/project/wav/tests/WavFixtures.h"

#include <juce_cryptography/juce_cryptography.h>

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace mirelo
{
namespace
{
using testing::writeWav;

// createTempFile only picks an unused name, and SetUp creates the folders, root included. root is
// declared first because the other two paths are derived from it.
class StagedWav : public ::testing::Test
{
protected:
    juce::File root = juce::File::createTempFile ("staging");
    juce::File staging = root.getChildFile ("session");
    juce::File sources = root.getChildFile ("chosen");

    void SetUp() override
    {
        ASSERT_TRUE (staging.createDirectory());
        ASSERT_TRUE (sources.createDirectory());
    }
    void TearDown() override { root.deleteRecursively(); }

    // Uses EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
    // functions.
    juce::File source (const juce::String& name, testing::WavSpec spec = {})
    {
        const auto file = sources.getChildFile (name);
        EXPECT_TRUE (writeWav (file, spec));
        return file;
    }

    // Lists folders as well as files, so any kind of leftover shows up. Sorted, because the order
    // of a directory listing is not specified.
    juce::StringArray stagedNames() const
    {
        juce::StringArray names;
        for (const auto& f : staging.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};

/** A file of the given size without writing its bytes. */
juce::File sparseFile (const juce::File& file, int64_t bytes)
{
    // resize_file throws if the file does not exist, so it is created first.
    file.create();
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) bytes);
    return file;
}

TEST_F (StagedWav, CopiesTheFileUnderItsDigestAndMeasuresIt)
{
    // The name has blanks at both ends of its stem: the display name is what remains after
    // dropping the extension and trimming, Kick 01. The numbers are channels, bits, rate and
    // frames, as the checks below confirm.
    const auto chosen = source ("  Kick 01 .wav", { 2, 24, 44100, 1234 });
    StagedWavFile staged;
    // Filled beforehand to show that success clears an old message.
    juce::String error = "stale";
    ASSERT_TRUE (stageWavFile (staging, chosen, staged, error)) << error;
    EXPECT_TRUE (error.isEmpty());

    juce::FileInputStream original (chosen);
    // Hashed from the chosen file independently of the code under test.
    const auto digest = juce::SHA256 (original).toHexString();
    EXPECT_EQ (staged.sha256, digest.toLowerCase());
    EXPECT_EQ (staged.sha256.length(), 64);
    EXPECT_EQ (staged.file, staging.getChildFile (staged.sha256 + ".wav"));
    EXPECT_TRUE (staged.file.hasIdenticalContentTo (chosen));
    EXPECT_EQ (staged.displayName, "Kick 01");
    EXPECT_EQ (staged.sampleRate, 44100.0);
    EXPECT_EQ (staged.channels, 2);
    EXPECT_EQ (staged.frames, 1234);
    EXPECT_EQ (staged.codec, "pcm_s24le");
    EXPECT_TRUE (isValidStagedWav (staged));
    EXPECT_EQ (stagedNames(), juce::StringArray (staged.sha256 + ".wav")); // no pending copy left
}

TEST_F (StagedWav, TheSameContentStagedTwiceIsOneFile)
{
    StagedWavFile first, second, other;
    juce::String error;
    ASSERT_TRUE (stageWavFile (staging, source ("a.wav"), first, error)) << error;
    const auto copy = sources.getChildFile ("b copy.WAV");
    // Needs a.wav from the staging call above. The copy has the same bytes under another name with
    // a capital extension, so the digest file is shared while the display name follows the second
    // source.
    ASSERT_TRUE (sources.getChildFile ("a.wav").copyFileTo (copy));
    ASSERT_TRUE (stageWavFile (staging, copy, second, error)) << error;
    ASSERT_TRUE (stageWavFile (staging, source ("c.wav", { 1, 16, 48000, 65 }), other, error)) << error;

    EXPECT_EQ (second.file, first.file);
    EXPECT_EQ (second.sha256, first.sha256);
    EXPECT_EQ (second.displayName, "b copy");
    EXPECT_NE (other.sha256, first.sha256);
    juce::StringArray expected { first.sha256 + ".wav", other.sha256 + ".wav" };
    // Digests come in no predictable order, so the expected names are sorted the same way as
    // stagedNames() sorts.
    expected.sort (false);
    EXPECT_EQ (stagedNames(), expected);
}

TEST_F (StagedWav, ParallelStagingsOfOneContentAllSucceedWithOneFile)
{
    const auto chosen = source ("loop.wav", { 2, 16, 48000, 20000 });
    constexpr int numThreads = 6;
    // Nothing clears the folder between rounds. In the first round the threads race to create the
    // file; in the other four they race over one that is already there.
    for (int round = 0; round < 5; ++round)
    {
        std::array<StagedWavFile, numThreads> results;
        // std::array gives each thread a bool of its own to write. A std::vector<bool> packs its
        // elements into shared bytes, so parallel writes would be a data race.
        std::array<bool, numThreads> ok {};
        std::array<bool, numThreads> presentOnReturn {};
        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back (
                [&, t]
                {
                    juce::String error;
                    ok[(size_t) t] = stageWavFile (staging, chosen, results[(size_t) t], error);
                    // Looked up inside the thread, right after its call returns. A check after the
                    // joins would miss a moment in which another thread had taken the file away.
                    presentOnReturn[(size_t) t] = results[(size_t) t].file.existsAsFile();
                });
        for (auto& thread : threads)
            thread.join();

        for (int t = 0; t < numThreads; ++t)
        {
            EXPECT_TRUE (ok[(size_t) t]) << "round " << round << " thread " << t;
            EXPECT_TRUE (presentOnReturn[(size_t) t]) << "round " << round << " thread " << t;
            EXPECT_EQ (results[(size_t) t].file, results[0].file);
        }
        EXPECT_EQ (stagedNames(), juce::StringArray (results[0].sha256 + ".wav"));
    }
}

TEST_F (StagedWav, FailuresLeaveTheFolderAsItWasWithTheirSentence)
{
    // An unrelated file that failed stagings must leave in place; it is part of the listing
    // compared after each case.
    ASSERT_TRUE (staging.getChildFile ("kept-asset-1.wav").replaceWithText ("kept for undo"));
    const auto before = stagedNames();

    const auto empty = sources.getChildFile ("empty.wav");
    ASSERT_TRUE (empty.create());
    // One byte over 256 MiB. It holds no WAV data either, so the limit sentence expected below
    // shows that the size is judged before the format; the same goes for the empty file.
    const auto oversized = sparseFile (sources.getChildFile ("oversized.wav"), 268435457);
    // Written as a proper WAV, so the name alone is the reason to refuse it.
    const auto notWav = source ("take.flac");
    const auto surround = source ("surround.wav", { 3, 16, 48000, 100 });
    const auto garbage = sources.getChildFile ("garbage.wav");
    ASSERT_TRUE (garbage.replaceWithText ("RIFF but nothing else"));

    struct Case
    {
        juce::File folder;
        juce::File source;
        juce::String sentence;
    };
    for (const auto& c :
         { Case { staging, sources.getChildFile ("missing.wav"), "Choose an existing WAV file." },
           Case { staging, notWav, "Choose an existing WAV file." },
           Case { staging, sources, "Choose an existing WAV file." },
           Case { staging, empty, "The WAV is empty or exceeds the 256 MB import limit." },
           Case { staging, oversized, "The WAV is empty or exceeds the 256 MB import limit." },
           Case { root.getChildFile ("gone"), source ("fine.wav"),
                  "The document's sample staging directory is unavailable." },
           Case { staging, surround, "The file must be a valid mono or stereo WAV." },
           Case { staging, garbage, "The file must be a valid mono or stereo WAV." } })
    {
        StagedWavFile staged;
        // Old values in the record show that a failed call resets it and does not merely leave it
        // alone.
        staged.displayName = "old";
        staged.frames = 9;
        juce::String error;
        EXPECT_FALSE (stageWavFile (c.folder, c.source, staged, error)) << c.source.getFileName();
        EXPECT_EQ (error, c.sentence) << c.source.getFileName();
        EXPECT_EQ (staged.file, juce::File());
        EXPECT_TRUE (staged.displayName.isEmpty());
        EXPECT_TRUE (staged.sha256.isEmpty());
        EXPECT_EQ (staged.frames, 0);
        EXPECT_EQ (staged.channels, 0);
        EXPECT_EQ (staged.sampleRate, 0.0);
        EXPECT_EQ (stagedNames(), before) << c.source.getFileName();
    }
    // The missing staging folder is reported and must not be created on the way.
    EXPECT_FALSE (root.getChildFile ("gone").exists());
}

TEST_F (StagedWav, ValidityCheckCoversFileDigestAndFormat)
{
    StagedWavFile good;
    juce::String error;
    ASSERT_TRUE (stageWavFile (staging, source ("a.wav"), good, error)) << error;

    // The name is not the digest, yet this case counts as valid: the check looks at the extension,
    // in either case, and does not tie the file name to the hash.
    const auto capitals = staging.getChildFile ("CAPITALS.WAV");
    ASSERT_TRUE (good.file.copyFileTo (capitals));
    // Its content does not match the digest carried over from good, but the case is expected to
    // pass. The check covers the size and the form of the digest and does not hash the file again.
    const auto exactLimit = sparseFile (staging.getChildFile ("limit.wav"), 268435456);
    const auto overLimit = sparseFile (staging.getChildFile ("over.wav"), 268435457);
    const auto empty = sparseFile (staging.getChildFile ("empty.wav"), 0);
    const auto text = staging.getChildFile ("a.txt");
    ASSERT_TRUE (good.file.copyFileTo (text));

    struct Case
    {
        const char* what;
        std::function<void (StagedWavFile&)> change;
        bool valid;
    };
    // Each entry changes one field of a good record. The digest cases surround the required 64 hex
    // digits: 63, 65, and 64 with a g in first place, which keeps the length right so that only
    // the character is wrong.
    const std::vector<Case> cases {
        { "as staged", [] (StagedWavFile&) {}, true },
        { "extension in capitals", [&] (StagedWavFile& s) { s.file = capitals; }, true },
        { "exactly 256 MiB", [&] (StagedWavFile& s) { s.file = exactLimit; }, true },
        { "one byte over", [&] (StagedWavFile& s) { s.file = overLimit; }, false },
        { "empty file", [&] (StagedWavFile& s) { s.file = empty; }, false },
        { "not .wav", [&] (StagedWavFile& s) { s.file = text; }, false },
        { "file gone", [&] (StagedWavFile& s) { s.file = staging.getChildFile ("gone.wav"); }, false },
        { "folder", [&] (StagedWavFile& s) { s.file = staging; }, false },
        { "digest in capitals", [] (StagedWavFile& s) { s.sha256 = s.sha256.toUpperCase(); }, true },
        { "digest of 63", [] (StagedWavFile& s) { s.sha256 = s.sha256.dropLastCharacters (1); }, false },
        { "digest of 65", [] (StagedWavFile& s) { s.sha256 << "a"; }, false },
        { "digest with g", [] (StagedWavFile& s) { s.sha256 = "g" + s.sha256.substring (1); }, false },
        { "rate 0", [] (StagedWavFile& s) { s.sampleRate = 0; }, false },
        { "3 channels", [] (StagedWavFile& s) { s.channels = 3; }, false },
        { "0 channels", [] (StagedWavFile& s) { s.channels = 0; }, false },
        { "0 frames", [] (StagedWavFile& s) { s.frames = 0; }, false },
    };
    for (const auto& c : cases)
    {
        // A fresh copy per case keeps changes from adding up.
        auto staged = good;
        c.change (staged);
        EXPECT_EQ (isValidStagedWav (staged), c.valid) << c.what;
    }
}
} // namespace
} // namespace mirelo
