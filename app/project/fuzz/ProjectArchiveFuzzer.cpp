// The .krv reader on arbitrary file contents, from archives the writer made. Each input is read
// as it is, and again with its CRC-32s made right, so that mutated entries still reach the
// parsers behind the CRC check.

#include "app/project/archive/ProjectArchive.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/wav/tests/WavFixtures.h"
#include "testing/FuzzSupport.h"
#include "testing/ZipCrc.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvane::testing
{
// Builds two archives with the project's own writer, so that mutation starts from files with a
// valid structure. If a file can't be written, the process ends with status 1 and doesn't go on
// with an incomplete set.
void writeFuzzSeeds (const juce::File& folder)
{
    using namespace mirelo;
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory);

    const auto save = [&folder] (const juce::ValueTree& project, const char* name)
    {
        if (!writeProjectArchive (project, folder.getChildFile (name), {}, nullptr))
        {
            std::fprintf (stderr, "the seed %s could not be saved\n", name);
            std::exit (1);
        }
    };
    save (ProjectDocument ("Empty").getTree(), "empty.krv");

    // A project with embedded audio, an audio clip and an automation lane.
    const auto take = scratch.getChildFile ("take.wav");
    if (!mirelo::testing::writeWav (take, { 2, 16, 44100.0, 300 }))
        std::exit (1);
    // The hash is taken from the bytes read back from disk, so it matches the file that localPath
    // names. The take therefore has to be written before the asset is built.
    juce::MemoryBlock takeBytes;
    take.loadFileAsData (takeBytes);
    ProjectDocument doc ("Seed");
    auto tree = doc.getTree();
    juce::ValueTree asset (ids::ASSET);
    asset.setProperty (ids::id, "asset-1", nullptr)
        .setProperty (ids::kind, "audio", nullptr)
        .setProperty (ids::hashAlgo, "sha256", nullptr)
        .setProperty (ids::hashValue, juce::SHA256 (takeBytes).toHexString(), nullptr);
    asset.appendChild (juce::ValueTree (ids::SOURCE)
                           .setProperty (ids::rel, "audio/take.wav", nullptr)
                           .setProperty (ids::embedded, true, nullptr)
                           .setProperty (ids::localPath, take.getFullPathName(), nullptr),
                       nullptr);
    tree.getChildWithName (ids::ASSETS).appendChild (asset, nullptr);
    // The clip refers to the asset by the id "asset-1" set above; the two strings must stay equal
    // for the link to hold.
    doc.appendArrangeTrack ("Audio", {})
        .appendChild (juce::ValueTree (ids::ITEM)
                          .setProperty (ids::itemType, "audio", nullptr)
                          .setProperty (ids::ref, "asset-1", nullptr),
                      nullptr);
    doc.addAutomationLane ("mixer/mix-master/pan", {}, 0.0, {});
    save (tree, "audio.krv");
}
} // namespace corvane::testing

// The results of both reads are dropped, since a finding here is a crash or a sanitizer report and
// not a wrong return value.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The reader takes a file, so the input goes to disk first.
    const auto file = corvane::testing::scratchFileWith ("fuzz.krv", data, size);
    mirelo::readProjectArchive (file);
    const auto fixed = corvane::testing::withZipCrcsRecomputed (data, size);
    // If the recomputed CRCs change nothing, a second read would repeat the first. Empty input
    // stops here too, before memcmp is given a pointer that may be null.
    if (size > 0 && std::memcmp (fixed.getData(), data, size) != 0)
    {
        // Reuses the same scratch file, which is possible because the first read has returned.
        file.replaceWithData (fixed.getData(), fixed.getSize());
        mirelo::readProjectArchive (file);
    }
    return 0;
}
