/*
 * Checks file digests, pack hashes and memory estimates on small packs written to a temporary
 * folder. For most pack hashes the tests rebuild the hashed text themselves, one line per entry
 * with path, tab, hex digest and newline, and let the sha256sum tool digest it through
 * packHashOfLines. The estimate tests write only a pack.json and compare byte counts. The
 * sha256sum and sox programs must be installed for the tests to pass.
 */
#include "instruments/qkeys/bank/PackHash.h"
#include "instruments/qkeys/bank/Sha256.h"
#include "instruments/qkeys/bank/tests/BankFixtures.h"

#include <gtest/gtest.h>

#include <atomic>

namespace corvane::qkeys
{
namespace
{
using namespace fixtures;

// The digest of no input: a fresh Sha256 gives it, and with the prefix it is also the hash of a
// pack without files.
const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

/** The digest sha256sum gives for the file. */
std::string sha256sumOf (const juce::File& file)
{
    juce::ChildProcess tool;
    // If the tool cannot start, the empty result matches no real digest, so the comparison fails.
    if (!tool.start (juce::StringArray { "sha256sum", file.getFullPathName() }))
        return {};
    const auto output = tool.readAllProcessOutput();
    return output.upToFirstOccurrenceOf (" ", false, false).toStdString();
}

void writeBytes (const juce::File& file, size_t count)
{
    std::string bytes (count, '\0');
    // The product alone repeats every 256 bytes; adding i / 256 shifts each following run by one,
    // so byte 0 is 0 and byte 256 is 1.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char> ((i * 131 + i / 256) & 0xff);
    writeText (file, bytes);
}

/** The pack hash of these lines, digested by sha256sum. */
std::string packHashOfLines (const std::string& lines, const juce::File& scratch)
{
    // The scratch file must lie outside the pack being hashed, or it would become an entry of that
    // pack itself.
    writeText (scratch, lines);
    return "sha256:" + sha256sumOf (scratch);
}

TEST (PackHashTest, DigestsMatchTheStandardAndSha256sumAtBufferAndPaddingBoundaries)
{
    Sha256 abc;
    abc.feed (std::string ("abc"));
    EXPECT_EQ (abc.finishHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ (Sha256().finishHex(), emptyDigest);

    TempFolder temp;
    // SHA-256 pads with one marker byte and an 8-byte length up to a multiple of 64: 55 + 1 + 8 =
    // 64 still fits one block, while 56 needs a second. 65536 and 65537 sit at and just past a
    // full read.
    for (const size_t size : { 0, 55, 56, 63, 64, 65536, 65537, 200000 })
    {
        const auto file = temp.folder.getChildFile ("bytes-" + juce::String ((int) size));
        writeBytes (file, size);
        EXPECT_EQ (fileSha256 (file), sha256sumOf (file)) << size;
    }
    // A file that cannot be read gives an empty string, which keeps it apart from an empty file
    // with its real digest.
    EXPECT_EQ (fileSha256 (temp.folder.getChildFile ("missing")), "");
}

TEST (PackHashTest, HashesTheExamplePacks)
{
    TempFolder temp;
    writeText (temp.folder.getChildFile ("a.wav"), "abc");
    // This digest is written out instead of computed, so it also catches a change of line format
    // made in both hashPack and the helpers.
    EXPECT_EQ (hashPack (temp.folder),
               "sha256:e7e2e94c5a39335200c1a9be438ee7432b64f56fc660b6f671e0cf50cb628f6c");

    writeText (temp.folder.getChildFile ("sub/b.wav"), "");
    EXPECT_EQ (hashPack (temp.folder),
               "sha256:8a44b88289b45bd06d3f0f6e5bbab2ede52a86b9db816765e0e153264cc4ecf3");
}

TEST (PackHashTest, EmptyAndMissingFoldersHashTheEmptyInput)
{
    TempFolder temp;
    temp.folder.getChildFile ("only-folders/inside").createDirectory();
    // Folders by themselves add no line. A missing folder and a null File give the same hash, so
    // the result alone does not tell these cases apart.
    EXPECT_EQ (hashPack (temp.folder.getChildFile ("only-folders")), "sha256:" + emptyDigest);
    EXPECT_EQ (hashPack (temp.folder.getChildFile ("missing")), "sha256:" + emptyDigest);
    EXPECT_EQ (hashPack (juce::File()), "sha256:" + emptyDigest);
}

TEST (PackHashTest, OrdersPathsByteWiseAndSkipsOnlyTheTopInstalledFile)
{
    TempFolder temp;
    const auto pack = temp.folder.getChildFile ("pack");
    writeText (pack.getChildFile ("a/b.wav"), "ab");
    writeText (pack.getChildFile ("a.wav"), "a");
    writeText (pack.getChildFile ("B.wav"), "B");
    writeText (pack.getChildFile ("a/.installed.json"), "{}");
    writeText (pack.getChildFile (".hidden"), "h");

    const auto line = [&] (const char* path)
    { return std::string (path) + "\t" + sha256sumOf (pack.getChildFile (path)) + "\n"; };
    // Whole relative paths are sorted, not folder by folder: "a.wav" comes before "a/b.wav"
    // because '.' (0x2e) is below '/' (0x2f). The .installed.json inside a counts like any other
    // file.
    const auto expected = packHashOfLines (line (".hidden") + line ("B.wav") + line ("a.wav") +
                                               line ("a/.installed.json") + line ("a/b.wav"),
                                           temp.folder.getChildFile ("lines"));
    EXPECT_EQ (hashPack (pack), expected);

    writeText (pack.getChildFile (".installed.json"), R"({ "installed": true })");
    EXPECT_EQ (hashPack (pack), expected);

    // Moving the whole folder keeps the hash; one changed byte does not.
    const auto moved = temp.folder.getChildFile ("moved");
    ASSERT_TRUE (pack.moveFileTo (moved));
    EXPECT_EQ (hashPack (moved), expected);
    writeText (moved.getChildFile ("a.wav"), "b");
    EXPECT_NE (hashPack (moved), expected);
}

TEST (PackHashTest, HashesAPackOfSamplesAsSha256sumDoes)
{
    TempFolder temp;
    const auto pack = temp.folder.getChildFile ("pack");
    pack.getChildFile ("samples").createDirectory();
    for (const auto* name : { "c4", "g4" })
    {
        juce::ChildProcess sox;
        const auto wav = pack.getChildFile ("samples").getChildFile (juce::String (name) + ".wav");
        ASSERT_TRUE (sox.start (juce::StringArray { "sox", "-n", "-r", "48000", "-c", "2", "-b", "24",
                                                    wav.getFullPathName(), "synth", "0.2", "sine",
                                                    name[0] == 'c' ? "261.6" : "392" }));
        // The exit code and the finished sample are there only once sox has ended.
        ASSERT_TRUE (sox.waitForProcessToFinish (60000));
        ASSERT_EQ (sox.getExitCode(), 0u);
    }
    writePack (pack);

    std::string lines;
    for (const auto* path : { "pack.json", "samples/c4.wav", "samples/g4.wav" })
        lines += std::string (path) + "\t" + sha256sumOf (pack.getChildFile (path)) + "\n";
    EXPECT_EQ (hashPack (pack), packHashOfLines (lines, temp.folder.getChildFile ("lines")));
}

TEST (PackHashTest, ALinkOutOfThePackIsNotEnteredAndALoopIsEnteredOnce)
{
    TempFolder temp;
    const auto pack = temp.folder.getChildFile ("pack");
    writeText (pack.getChildFile ("a.wav"), "abc");
    writeText (temp.folder.getChildFile ("outside/secret.wav"), "secret");
    writeText (temp.folder.getChildFile ("outside.wav"), "secret");
    ASSERT_TRUE (makeLink (temp.folder.getChildFile ("outside"), pack.getChildFile ("out")));
    ASSERT_TRUE (makeLink (temp.folder.getChildFile ("outside.wav"), pack.getChildFile ("out.wav")));
    ASSERT_TRUE (makeLink (juce::File ("/"), pack.getChildFile ("root")));
    ASSERT_TRUE (makeLink (pack, pack.getChildFile ("loop")));
    ASSERT_TRUE (makeLink (pack.getChildFile ("a.wav"), pack.getChildFile ("same.wav")));

    const auto abc = sha256sumOf (pack.getChildFile ("a.wav"));
    // Links that lead outside keep their line but have an empty digest, so their presence still
    // counts while their content does not. same.wav points at a file inside the pack and gets that
    // file's digest. loop leads back to the pack folder, which is already entered, and adds no
    // line.
    const auto expected =
        packHashOfLines ("a.wav\t" + abc + "\nout\t\nout.wav\t\nroot\t\nsame.wav\t" + abc + "\n",
                         temp.folder.getChildFile ("lines"));
    EXPECT_EQ (hashPack (pack), expected);
}

TEST (PackHashTest, TheStopCheckEndsAHashBetweenReadsAndBetweenFiles)
{
    TempFolder temp;
    const auto pack = temp.folder.getChildFile ("pack");
    // Four full reads and one of a single byte make five; with one read for small.wav that gives
    // the six checks expected at least.
    writeBytes (pack.getChildFile ("big.wav"), 4 * 65536 + 1);
    writeBytes (pack.getChildFile ("small.wav"), 10);

    std::atomic<int> asked { 0 };
    const auto full = hashPack (pack,
                                [&]
                                {
                                    ++asked;
                                    return false;
                                });
    EXPECT_EQ (full, hashPack (pack));
    EXPECT_GE (asked.load(), 6); // at least once per read of the big file

    for (int stopAt = 1; stopAt <= 4; ++stopAt)
    {
        int calls = 0;
        EXPECT_EQ (hashPack (pack, [&] { return ++calls >= stopAt; }), "") << stopAt;
        // Equal counts show that the check is not asked again once it has answered true.
        EXPECT_EQ (calls, stopAt);
    }

    int reads = 0;
    // The third call is the first to return true, partway through the file, and the result is
    // empty instead of a digest of the part read.
    EXPECT_EQ (fileSha256 (pack.getChildFile ("big.wav"), [&] { return ++reads > 2; }), "");
    EXPECT_EQ (reads, 3);
}

struct EstimateCase
{
    const char* manifest;
    std::int64_t bytes;
};

TEST (PackHashTest, EstimatesSampleMemoryFromTheManifest)
{
    // Sources may be an array or an object, and of two equal keys the last wins. A total too large
    // for 64 bits stays at the maximum, but a frame count that is itself out of range, such as
    // 9223372036854775808, gives 0, as do missing fields, strings and broken JSON.
    const std::vector<EstimateCase> cases {
        { R"({ "sources": [ { "channels": 1, "frames": 1000 }, { "channels": 2, "frames": 1000 } ] })",
          12000 },
        { R"({ "sources": [ { "channels": 6, "frames": 10 } ] })", 80 },
        { R"({ "sources": [ { "channels": 0, "frames": 10 } ] })", 80 },
        { R"({ "sources": [ { "channels": true, "frames": 10 } ] })", 40 },
        { R"({ "sources": [ { "channels": 1.9, "frames": 10.7 } ] })", 40 },
        { R"({ "sources": { "a": { "channels": 1, "frames": 5 }, "b": { "channels": 2, "frames": 5 } } })",
          60 },
        { R"({ "sources": null })", 0 },
        { R"({ "sources": [] , "sources": [ { "channels": 1, "frames": 3 } ] })", 12 },
        { R"({ "sources": [ { "channels": 2, "frames": 4611686018427387904 }, { "channels": 1, "frames": 1 } ] })",
          std::numeric_limits<std::int64_t>::max() },
        { R"({ "sources": [ { "channels": 2, "frames": 9223372036854775807 } ] })",
          std::numeric_limits<std::int64_t>::max() },
        { R"({ "sources": [ { "channels": 1 } ] })", 0 },
        { R"({ "sources": [ { "frames": 1 } ] })", 0 },
        { R"({ "sources": [ { "channels": 1, "frames": -1 } ] })", 0 },
        { R"({ "sources": [ { "channels": 1, "frames": 1e300 } ] })", 0 },
        { R"({ "sources": [ { "channels": 1, "frames": 9223372036854775808 } ] })", 0 },
        { R"({ "sources": [ { "channels": 1, "frames": "10" } ] })", 0 },
        { R"({ "sources": [ { "channels": "1", "frames": 10 } ] })", 0 },
        { R"({ "sources": [ 3 ] })", 0 },
        { R"({ "sources": 3 })", 0 },
        { R"({ "regions": [] })", 0 },
        { R"([ 1 ])", 0 },
        { R"({ "sources": [ /* no */ ] })", 0 },
        { "{", 0 },
    };

    TempFolder temp;
    for (const auto& c : cases)
    {
        writeText (temp.folder.getChildFile ("pack.json"), c.manifest);
        EXPECT_EQ (estimatePackMemory (temp.folder), c.bytes) << c.manifest;
    }

    EXPECT_EQ (estimatePackMemory (temp.folder.getChildFile ("missing")), 0);
}

TEST (PackHashTest, RefusesToEstimateAManifestAboveTheSampleEnginesLimit)
{
    TempFolder temp;
    const std::string manifest = R"({ "sources": [ { "channels": 1, "frames": 1000 } ] })";
    const auto file = temp.folder.getChildFile ("pack.json");

    // Trailing blanks are valid JSON, so only the size changes. At exactly 4194304 bytes the
    // manifest is still read, giving 1 x 1000 x 4 = 4000; the larger one below gives 0.
    writeText (file, manifest + std::string (4194304 - manifest.size(), ' '));
    EXPECT_EQ (estimatePackMemory (temp.folder), 4000);

    writeText (file, manifest + std::string (5 * 1024 * 1024, ' '));
    EXPECT_EQ (estimatePackMemory (temp.folder), 0);
}
} // namespace
} // namespace corvane::qkeys
