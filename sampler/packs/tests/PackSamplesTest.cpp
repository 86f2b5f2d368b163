/*
 * Checks what parse and loadPack do with the sample files a manifest names: sharing a file,
 * charging the memory budget, choosing a resident or streaming sample, and refusing paths that
 * lead outside the pack. Each test alters the basic manifest in memory and must write it again
 * before the next parse, which reads the folder from disk.
 */
#include "sampler/packs/tests/PackFixtures.h"
#include "sampler/samples/ResidentSample.h"
#include "sampler/samples/StreamingSample.h"

#include <fstream>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;
using nlohmann::json;

// The declared 100 mono frames at 48 kHz match what countingWav (path, 100, 1) writes, so the
// metadata agrees with the file.
json sourceNaming (const char* id, const char* file)
{
    return { { "id", id },      { "kind", "sample" }, { "file", file }, { "sampleRate", 48000 },
             { "frames", 100 }, { "channels", 1 },    { "rootKey", 60 } };
}

TEST (PackSamples, OneFileReachedTwiceIsOneSampleChargedOnce)
{
    PackFolder folder;
    std::filesystem::create_directories (folder.pack / "sub");
    auto manifest = basicManifest();
    json takes = json::array();
    // Both spellings lead to the c4.wav that the first source already uses. The folder "sub" has
    // to exist for the first one to be resolved on disk.
    for (const char* file : { "sub/../c4.wav", "./c4.wav" })
        takes.push_back ({ { "file", file }, { "sampleRate", 48000 }, { "frames", 100 }, { "channels", 1 } });
    manifest["sources"].push_back (
        { { "id", "again" }, { "kind", "sample" }, { "roundRobin", { { "takes", takes } } } });
    folder.writeManifest (manifest);

    // Room for the file once: 100 mono frames at 4 bytes.
    auto profile = keyboardProfile();
    profile.memoryBudget = 400;
    const auto instrument = parse (folder.pack, profile);
    ASSERT_EQ (instrument.samples.size(), 1u);
    EXPECT_EQ (instrument.sources[0].samples, std::vector<std::size_t> { 0 });
    // Sharing merges the sample but not the takes: the source keeps two entries, both index 0.
    EXPECT_EQ (instrument.sources[1].samples, (std::vector<std::size_t> { 0, 0 }));
    EXPECT_NE (dynamic_cast<ResidentSample*> (instrument.samples[0].get()), nullptr);

    countingWav (folder.pack / "d4.wav", 100, 1);
    manifest["sources"].push_back (sourceNaming ("other", "d4.wav"));
    folder.writeManifest (manifest);
    // d4.wav is written with the same arguments as c4.wav, yet as a separate file it costs another
    // 400 bytes, and 800 exceeds the budget of 400.
    EXPECT_EQ (folder.failureOf (profile), "Pack v1: resident sample memory budget exceeded");
    profile.memoryBudget = 800;
    EXPECT_EQ (parse (folder.pack, profile).samples.size(), 2u);
}

TEST (PackSamples, StreamingProfileChargesTheFixedCache)
{
    PackFolder folder;
    folder.writeManifest (basicManifest());
    auto profile = keyboardProfile();
    profile.streaming = true;
    // Streaming holds even a mono file as 8-byte StereoFrames: 8192 frames of cache and the 100 of
    // this file make 66336 bytes.
    profile.memoryBudget = 8 * (8192 + 100);
    const auto instrument = parse (folder.pack, profile);
    ASSERT_EQ (instrument.samples.size(), 1u);
    EXPECT_NE (dynamic_cast<StreamingSample*> (instrument.samples[0].get()), nullptr);

    // One byte less must fail, so the two checks together fix the charge at exactly 66336.
    profile.memoryBudget -= 1;
    EXPECT_EQ (folder.failureOf (profile), "Pack v1: resident sample memory budget exceeded");
}

TEST (PackSamples, OverBudgetFileIsRefusedBeforeItsDataIsRead)
{
    PackFolder folder;
    // 300 MB of 16-bit stereo that is never written: the file is sparse.
    constexpr std::uint64_t dataBytes = 300000000;
    // The data chunk's header, a 4-byte id and a 4-byte length, is appended by hand below, hence
    // the 8 added to the size.
    auto header =
        RiffBuilder().chunk ("fmt ", formatBody (1, 2, 48000, 16)).build (8 + (std::int64_t) dataBytes);
    putText (header, "data");
    putLe (header, dataBytes, 4);
    writeFile (folder.pack / "huge.wav", header);
    std::filesystem::resize_file (folder.pack / "huge.wav", header.size() + dataBytes);

    auto manifest = basicManifest();
    // Four bytes a frame on disk give 75,000,000 frames, which would take 600,000,000 bytes as
    // 8-byte StereoFrames.
    manifest["sources"][0].update (
        { { "file", "huge.wav" }, { "frames", dataBytes / 4 }, { "channels", 2 } });
    folder.writeManifest (manifest);
    // The loader's own check would say "Resident sample exceeds memory budget".
    EXPECT_EQ (folder.failureOf(), "Pack v1: resident sample memory budget exceeded");
}

TEST (PackSamples, LoadPackNamesTheFolder)
{
    PackFolder folder;
    auto manifest = basicManifest();
    manifest["category"] = "Kazoo";
    folder.writeManifest (manifest);
    try
    {
        loadPack (folder.pack, keyboardProfile());
        ADD_FAILURE() << "loaded";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_EQ (std::string (e.what()),
                   "Cannot load " + folder.pack.u8string() + ": Pack v1: invalid content category: Kazoo");
    }

    manifest["category"] = "Grand";
    folder.writeManifest (manifest);
    EXPECT_EQ (loadPack (folder.pack, keyboardProfile()).regions.size(), 1u);

    try
    {
        loadPack (folder.root / "missing", keyboardProfile());
        ADD_FAILURE() << "loaded a missing folder";
    }
    catch (const std::runtime_error& e)
    {
        // A result of 0 means the message starts with this prefix; the reason after it is left
        // open.
        EXPECT_EQ (
            std::string (e.what()).rfind ("Cannot load " + (folder.root / "missing").u8string() + ": ", 0),
            0u);
    }
}

TEST (PackSamples, ManifestWithoutAFileOrThroughALinkOutside)
{
    PackFolder folder;
    EXPECT_NE (folder.failureOf().find ("canonical"), std::string::npos); // no pack.json yet

    // A link inside the pack to a file outside it escapes just as "../" does.
    countingWav (folder.root / "outside.wav", 100, 1);
    // The name "link.wav" has no ".." in it, so only resolving the link shows that its target lies
    // outside.
    std::filesystem::create_symlink (folder.root / "outside.wav", folder.pack / "link.wav");
    auto manifest = basicManifest();
    manifest["sources"][0]["file"] = "link.wav";
    folder.writeManifest (manifest);
    EXPECT_EQ (folder.failureOf(), "Pack v1: asset escapes pack or is not a file: link.wav");
}
} // namespace
} // namespace corvane::sampler
