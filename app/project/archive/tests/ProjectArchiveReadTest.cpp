/*
 * Feeds hand-made zips to readProjectArchive and checks what comes back: either a project tree
 * with its path and perhaps notices, or an error sentence and nothing else. Tests list the
 * entries, and the fixture writes them to its scratch folder and reads the file. The earlier tests
 * cover refusals, from single entries to the file size and the zip's end record. The later ones
 * cover what opening changes, namely the timebase and hosted instrument rows.
 */
#include "app/project/archive/ProjectArchive.h"
#include "app/project/archive/tests/ArchiveTestSupport.h"

#include <filesystem>

namespace mirelo
{
namespace
{
using testing::craftZip;
using testing::RawZipEntry;
using testing::ScratchFolder;
using testing::textBytes;

// Deflated, unlike an entry given as just a name and bytes, so the tests exercise both storage
// methods.
RawZipEntry json (const juce::String& name, const juce::String& text)
{
    return { name, textBytes (text), true };
}

RawZipEntry projectJson (const juce::String& text)
{
    return json ("project.json", text);
}

// Names a second entry that the archive must hold as well; a project whose automation file is
// missing is refused.
const juce::String withLanes =
    R"({"format": "krv", "formatVersion": "1.3.0", "automation": {"rel": "automation/lanes.json"}})";

// GoogleTest makes a new fixture for each test, so each test has its own folder. Within a test,
// calls that use the default name overwrite the same song.krv.
struct ArchiveReading : ::testing::Test
{
    ScratchFolder scratch;

    ProjectArchiveReadResult readZip (const std::vector<RawZipEntry>& entries,
                                      const juce::String& name = "song.krv")
    {
        return readProjectArchive (scratch.write (name, craftZip (entries)));
    }

    /** The error of reading, after checking the result holds nothing else. */
    juce::String refusal (const std::vector<RawZipEntry>& entries)
    {
        // A refusal must be complete, with no half-built tree, path or notice beside the error for
        // a caller to pick up.
        const auto result = readZip (entries);
        EXPECT_FALSE (result.project.isValid());
        EXPECT_TRUE (result.path.isEmpty());
        EXPECT_TRUE (result.notices.isEmpty());
        return result.error;
    }
};

TEST_F (ArchiveReading, RefusesEachFaultWithItsSentence)
{
    // The hash that assetsWith records is that of this 10-frame file. The case that stores an
    // 11-frame file under the same name therefore fails on its contents.
    const auto wav = testing::makeWav (10);
    const auto assetsWith = [&wav] (const juce::String& rel)
    {
        return json ("assets.json", R"({"a": {"kind": "audio", "sources": [{"rel": ")" + rel +
                                        R"(", "embedded": true}], "hash": {"algo": "sha256", "value": ")" +
                                        juce::SHA256 (wav).toHexString() + R"("}}})");
    };
    // 16777217 is 16 MiB plus one byte. Only the headers say so, as the real text has 43 bytes, so
    // the refusal has to come from the stated size.
    RawZipEntry hugeProject = projectJson (testing::minimalProjectJson());
    hugeProject.declaredSize = 16777217u;
    // The opposite lie: the headers say 10 bytes where the text has 43. The stated size is within
    // the limit, so the fault shows only when the entry is read.
    RawZipEntry understatedProject = projectJson (testing::minimalProjectJson());
    understatedProject.declaredSize = 10u;
    RawZipEntry hugeAssets = json ("assets.json", "{}");
    hugeAssets.declaredSize = 16777217u;
    RawZipEntry hugeLanes = json ("automation/lanes.json", R"({"lanes": []})");
    hugeLanes.declaredSize = 16777217u;
    // formatVersion is left out, which the reader accepts, as later tests show, so these cases
    // fail on the automation path or file alone.
    const auto lanesAt = [] (const juce::String& rel)
    { return projectJson (R"({"format": "krv", "automation": {"rel": ")" + rel + R"("}})"); };
    const auto lanes = [] (const juce::String& text) { return json ("automation/lanes.json", text); };

    // The rows go from project.json to assets.json to the automation file. "KRV" fails because the
    // comparison heeds case, and 1.4.0 fails where 1.3.0 opens. An automation object without rel
    // counts as having an empty path, which is why that sentence ends after its colon.
    const std::pair<std::vector<RawZipEntry>, juce::String> cases[] = {
        { { json ("assets.json", "{}") },
          "The first entry of the archive is not project.json, which the KRV format requires." },
        { { hugeProject }, "project.json is larger than Corvane reads." },
        { { understatedProject }, "project.json could not be read from the archive." },
        { { projectJson ("[1, 2]") }, "project.json is not a JSON object." },
        { { projectJson ("not json") }, "project.json is not a JSON object." },
        { { projectJson (R"({"format": "KRV"})") },
          R"(project.json is not an KRV document (its "format" field is not "krv").)" },
        { { projectJson (R"({"format": "krv", "formatVersion": "1.4.0"})") },
          "The project was saved in format 1.4.0, which is newer than this version reads." },
        { { projectJson (R"({"format": "krv", "timebase": {"ppq": 0}})") },
          "The project's timebase is 0 ticks per quarter note; Corvane opens 1 to 32767." },
        { { projectJson (testing::minimalProjectJson()), hugeAssets },
          "assets.json is larger than Corvane reads." },
        { { projectJson (testing::minimalProjectJson()), json ("assets.json", R"({"a": {"sources": []}})") },
          "assets.json is not a valid asset list." },
        { { projectJson (testing::minimalProjectJson()), assetsWith ("audio/a.wav") },
          "An audio asset in assets.json is missing from the archive, appears twice, or does not match its "
          "recorded size "
          "or hash." },
        { { projectJson (testing::minimalProjectJson()),
            assetsWith ("audio/a.wav"),
            { "audio/a.wav", testing::makeWav (11) } },
          "An audio asset in assets.json is missing from the archive, appears twice, or does not match its "
          "recorded size "
          "or hash." },
        { { lanesAt ("automation/../lanes.json") },
          "The automation file path in project.json is not allowed: automation/../lanes.json" },
        { { projectJson (R"({"format": "krv", "automation": {}})") },
          "The automation file path in project.json is not allowed: " },
        { { lanesAt ("automation/lanes.json") },
          "The automation file automation/lanes.json is missing from the archive." },
        { { lanesAt ("automation/lanes.json"), hugeLanes },
          "The automation file automation/lanes.json is a link or is larger than Corvane reads." },
        { { lanesAt ("automation/lanes.json"),
            lanes (R"({"lanes": [{"target": "mixer/m/pan", "points": [{"tick": 0, "value": 0}]},
                                 {"target": "mixer/m/pan", "points": [{"tick": 0, "value": 0}]}]})") },
          "The automation file automation/lanes.json is not valid." },
        { { lanesAt ("automation/lanes.json"),
            lanes (R"({"lanes": [{"target": "mixer/m/pan", "points": [{"tick": -1, "value": 0}]}]})") },
          "The automation file automation/lanes.json is not valid." },
    };
    // Sentences are compared whole, so a change of wording in the reader has to be made here too.
    for (const auto& [entries, sentence] : cases)
        EXPECT_EQ (refusal (entries), sentence);
}

TEST_F (ArchiveReading, RefusesAnEntryWhoseBytesDoNotMatchTheirCrc)
{
    // Each entry's headers carry the CRC-32 of what was saved, and one byte changed since.
    const auto damaged = [] (RawZipEntry entry)
    {
        // The CRC must be taken before the byte changes, or it would match the damage. craftZip
        // then packs the changed bytes, so the sizes and the deflate stream stay consistent and
        // the CRC is what gives the damage away.
        entry.declaredCrc = corvane::testing::zipCrc32 (entry.bytes);
        static_cast<char*> (entry.bytes.getData())[entry.bytes.getSize() / 2] ^= 1;
        return entry;
    };
    const juce::String tempo = R"({"format": "krv", "formatVersion": "1.3.0", "transport": {"bpm": 149}})";
    const auto wav = testing::makeWav (10);
    // No hash is recorded for this asset, so a changed audio/a.wav can only be noticed through its
    // CRC.
    const auto assets = json ("assets.json", R"({"a": {"kind": "audio", "sources": [{"rel": "audio/a.wav",
                                                 "embedded": true}]}})");
    const auto lanes =
        json ("automation/lanes.json",
              R"({"lanes": [{"target": "mixer/m/pan", "points": [{"tick": 0, "value": 0}]}]})");
    // Stored rather than deflated, so damage to project.json is tried with both methods.
    RawZipEntry storedProject { "project.json", textBytes (tempo) };

    const std::pair<std::vector<RawZipEntry>, juce::String> cases[] = {
        { { damaged (storedProject) }, "project.json" },
        { { damaged (projectJson (tempo)) }, "project.json" },
        { { projectJson (tempo), damaged (assets) }, "assets.json" },
        { { projectJson (tempo), assets, damaged ({ "audio/a.wav", wav }) }, "audio/a.wav" },
        { { projectJson (withLanes), damaged (lanes) }, "automation/lanes.json" },
    };
    for (const auto& [entries, name] : cases)
        EXPECT_EQ (refusal (entries),
                   name + " is damaged in the archive (its CRC-32 does not match its contents).");

    // The same archives with their CRCs right open, also once the fuzzers have made them right.
    EXPECT_TRUE (readZip ({ storedProject, assets, { "audio/a.wav", wav } }).project.isValid());
    // The audio byte is still changed here, but once the CRC is computed again from the changed
    // contents nothing contradicts it, and the archive opens.
    const auto remade = craftZip ({ storedProject, assets, damaged ({ "audio/a.wav", wav }) });
    EXPECT_TRUE (readProjectArchive (scratch.write ("remade.krv", corvane::testing::withZipCrcsRecomputed (
                                                                      remade.getData(), remade.getSize())))
                     .project.isValid());
    EXPECT_TRUE (readZip ({ projectJson (withLanes), lanes }).project.isValid());
}

TEST_F (ArchiveReading, RefusesMissingAndOversizedFiles)
{
    EXPECT_EQ (readProjectArchive (scratch.file ("none.krv")).error, "The file does not exist.");

    // Sparse files, neither of them a zip: the size check comes first, and a file without a zip
    // trailer is never loaded whole.
    const auto atLimit = scratch.file ("big.krv");
    // resize_file needs an existing file. At 3288334336 bytes, which is 3136 MiB, the size is
    // still allowed and the refusal is about the missing zip structure; with one byte more it is
    // about the size.
    atLimit.create();
    std::filesystem::resize_file (atLimit.getFullPathName().toStdString(), 3288334336ULL);
    EXPECT_EQ (readProjectArchive (atLimit).error,
               "The file is not a project archive (it is not a readable zip file, or it is empty).");
    std::filesystem::resize_file (atLimit.getFullPathName().toStdString(), 3288334337ULL);
    EXPECT_EQ (readProjectArchive (atLimit).error, "The file is larger than Corvane opens.");
}

TEST_F (ArchiveReading, RefusesATrailerWhoseDirectoryStartsFarBack)
{
    // A valid zip behind 17 MiB of padding, its end record claiming the directory starts at 0.
    juce::MemoryOutputStream bytes;
    bytes.writeRepeatedByte (0, 17 << 20);
    bytes << craftZip ({ projectJson (testing::minimalProjectJson()) });
    const auto total = static_cast<int> (bytes.getDataSize());
    auto block = bytes.getMemoryBlock();
    auto* data = static_cast<char*> (block.getData());
    // The end record is the last 22 bytes and its directory start lies 16 bytes in, which is total
    // - 6. Zero there makes the directory seem to begin in front of all the padding.
    for (int i = 0; i < 4; ++i)
        data[total - 6 + i] = 0;
    EXPECT_EQ (readProjectArchive (scratch.write ("padded.krv", block)).error,
               "The file is not a project archive (it is not a readable zip file, or it is empty).");
}

TEST_F (ArchiveReading, ChecksTheEndRecordTheZipReaderUses)
{
    // The end record that claims the directory starts at 0 comes first in its 22-byte window, so
    // the zip reader takes it; a second, truthful record starts 20 bytes later, inside its
    // comment. Checking the later record would let the whole file be loaded.
    constexpr int padding = 17 << 20;
    juce::MemoryOutputStream bytes;
    bytes.writeRepeatedByte (0, padding);
    bytes << craftZip ({ projectJson (testing::minimalProjectJson()) });
    auto block = bytes.getMemoryBlock();
    auto* data = static_cast<char*> (block.getData());
    // craftZip writes an empty comment, so the end record is exactly the last 22 bytes.
    const auto recordStart = static_cast<int> (block.getSize()) - 22;

    // Has to be built before the original record is changed below, because it copies from it.
    // craftZip counted the directory start from the zip's own first byte, so adding the padding
    // gives the true position in this file.
    juce::MemoryOutputStream fake;
    fake.write (data + recordStart + 4, 12); // disks, entry counts and directory size
    fake.writeInt (static_cast<int> (juce::ByteOrder::littleEndianInt (data + recordStart + 16)) + padding);
    fake.writeShort (0);
    for (int i = 0; i < 4; ++i)
        data[recordStart + 16 + i] = 0;
    // These two bytes serve twice. As a comment length they read 0x4b50, which is 19280 and far
    // more than follows; together with the 0x05 and 0x06 written next they form the signature of
    // the second record.
    data[recordStart + 20] = 0x50; // comment length bytes, and the start of the second signature
    data[recordStart + 21] = 0x4b;
    juce::MemoryOutputStream file;
    file << block;
    file.writeByte (0x05);
    file.writeByte (0x06);
    file << fake.getMemoryBlock();
    // Brings everything from the first record onward to 44 bytes, two windows of 22. The second
    // record starts at byte 20, just outside the last window, so a search that steps back from the
    // end meets the first record at the head of the window before it. Without these two bytes the
    // windows would fall elsewhere.
    file.writeShort (0);

    EXPECT_EQ (readProjectArchive (scratch.write ("two-records.krv", file.getMemoryBlock())).error,
               "The file is not a project archive (it is not a readable zip file, or it is empty).");
}

TEST_F (ArchiveReading, OpensAMinimalArchiveUnderEitherExtension)
{
    for (const auto* name : { "song.krv", "song.mirelo" })
    {
        const auto result = readZip ({ projectJson (testing::minimalProjectJson()) }, name);
        ASSERT_TRUE (result.project.isValid()) << result.error;
        EXPECT_EQ (result.error, "");
        EXPECT_EQ (result.path, scratch.file (name).getFullPathName());
        // An archive without assets.json still gets an ASSETS node, empty and last among the
        // project's children.
        const auto assets = result.project.getChildWithName (ids::ASSETS);
        EXPECT_TRUE (assets.isValid());
        EXPECT_EQ (assets.getNumChildren(), 0);
        EXPECT_EQ (result.project.indexOf (assets), result.project.getNumChildren() - 1);
    }
}

TEST_F (ArchiveReading, ConvertsAFineTimebaseAndSaysSo)
{
    // The ticks are spread over two entries, but only project.json states the old resolution, so
    // the lanes have to be converted with a value from the other entry. Four quarter notes of
    // 40000 make the length 160000, which becomes 4 * 32767 = 131068.
    const auto result =
        readZip ({ projectJson (R"({"format": "krv", "timebase": {"ppq": 40000},
                          "patterns": {"pat-1": {"length": 160000, "parts": [{"channel": "c", "source": {"notes": [{"t": 20000, "d": 1, "n": 60}]}}]}},
                          "automation": {"rel": "automation/lanes.json"}})"),
                   json ("automation/lanes.json",
                         R"({"lanes": [{"target": "mixer/m/gain", "points": [{"tick": 40000, "value": 20},
                                                                                             {"tick": 80000, "value": -100}]}]})") });
    ASSERT_TRUE (result.project.isValid()) << result.error;
    EXPECT_EQ (result.notices,
               juce::StringArray (
                   "The project's timebase was 40000 ticks per quarter note; it was converted to 32767, the "
                   "most Corvane uses, and every position was rounded to the new grid."));
    EXPECT_EQ (static_cast<int> (result.project.getChildWithName (ids::TIMEBASE)[ids::ppq]), 32767);

    const auto pattern = result.project.getChildWithName (ids::PATTERNS).getChild (0);
    EXPECT_EQ (static_cast<juce::int64> (pattern[ids::length]), 131068);
    const auto note = pattern.getChild (0).getChildWithName (ids::NOTES).getChild (0);
    EXPECT_EQ (static_cast<juce::int64> (note[ids::t]), 16384); // 16383.5 rounds upward
    // 1 * 32767 / 40000 is 0.82, which rounds to 1 even without the minimum for lengths.
    EXPECT_EQ (static_cast<int> (note[ids::d]), 1);

    const auto lane = result.project.getChildWithName (ids::AUTOMATION).getChild (0);
    ASSERT_EQ (lane.getNumChildren(), 2);
    EXPECT_EQ (static_cast<juce::int64> (lane.getChild (0)[ids::tick]), 32767);
    // The gain limits hold along with the conversion: the tick is scaled, while the value 20 is
    // cut to 12 and -100 is raised to -60.
    EXPECT_EQ (static_cast<double> (lane.getChild (0)[ids::value]), 12.0);
    EXPECT_EQ (static_cast<juce::int64> (lane.getChild (1)[ids::tick]), 65534);
    EXPECT_EQ (static_cast<double> (lane.getChild (1)[ids::value]), -60.0);
}

TEST_F (ArchiveReading, KeepsTheFinestTimebaseItUses)
{
    // The upper boundary: 32767 is kept as it is, so there is no conversion and no notice, whereas
    // 40000 in the test above is converted.
    const auto result = readZip ({ projectJson (R"({"format": "krv", "timebase": {"ppq": 32767}})") });
    ASSERT_TRUE (result.project.isValid()) << result.error;
    EXPECT_TRUE (result.notices.isEmpty());
    EXPECT_EQ (static_cast<int> (result.project.getChildWithName (ids::TIMEBASE)[ids::ppq]), 32767);
}

TEST_F (ArchiveReading, ResetsHostedRowsOfOlderFilesAndCountsThem)
{
    const auto channel = [] (const char* id, const char* params)
    {
        // Here params is a JSON object inside the file, not a string.
        return juce::String (R"(")") + id + R"(": {"instrument": {"kind": "plugin", "uid": "u", "params": )" +
               params + "}}";
    };
    // rowGain decides whether rows are reset: with 0 they are, with 1 they are kept. ch-3 sits at
    // the default level in each file, so a count that took in unchanged rows would come out one
    // too high.
    const auto file = [&] (int rowGain, int changedRows)
    {
        juce::StringArray channels { channel ("ch-1", R"({"level": 0.5})"),
                                     channel ("ch-3", R"({"level": 1})") };
        if (changedRows > 1)
            channels.add (channel ("ch-2", R"({"pan": 0.5})"));
        return projectJson (R"({"format": "krv", "channels": {)" + channels.joinIntoString (", ") +
                            R"(}, "extensions": {"com.corvane.app": {"hostedRowGain": )" +
                            juce::String (rowGain) + "}}}");
    };

    const auto one = readZip ({ file (0, 1) });
    EXPECT_EQ (one.notices,
               juce::StringArray ("1 hosted instrument row has its Level and Pan kept in the plugin's own "
                                  "controls, as they sounded when the project was saved, and the row is "
                                  "back at its default."));
    const auto two = readZip ({ file (0, 2) });
    EXPECT_EQ (two.notices,
               juce::StringArray ("2 hosted instrument rows have its Level and Pan kept in the plugin's "
                                  "own controls, as they sounded when the project was saved, and the row "
                                  "is back at its default."));
    // The same two changed rows as in the previous file, but with hostedRowGain at 1, so nothing
    // is reset or reported.
    const auto current = readZip ({ file (1, 2) });
    EXPECT_TRUE (current.notices.isEmpty());
    // The first channel is ch-1 and its first child is the instrument. The tree holds params as
    // JSON text, which is why it is parsed again below to find the level still at 0.5.
    const auto params =
        current.project.getChildWithName (ids::CHANNELS).getChild (0).getChild (0)[ids::params];
    EXPECT_EQ (juce::JSON::parse (params.toString())["level"].toString(), "0.5");
}
} // namespace
} // namespace mirelo
