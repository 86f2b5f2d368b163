/*
 * Writes archives with chosen flaws, imports them and compares the exact error sentence, an empty
 * one meaning success. Member lists go through testing::writeArchive to a scratch file and from
 * there to importFile, which returns the outcome, the error and the project. A Member can declare
 * a size that differs from its data, be a symbolic link or be stored uncompressed, which is how
 * the malformed directories are made. The sentences must match those of the importer character for
 * character.
 */
#include "app/interchange/dawproject/tests/DawProjectTestSupport.h"

#include <cstring>
#include <string_view>
#include <sys/resource.h>

namespace mirelo
{
namespace
{
using testing::importFile;
using testing::Member;
using testing::projectXml;

const juce::String unsafe = "The DAWproject ZIP directory is unsafe or expands beyond 1 GiB.";
const juce::String duplicate = "The DAWproject ZIP contains duplicate member paths.";
const juce::String notDecompressed = "A required DAWproject XML member could not be decompressed.";
const juce::String emptyOrLarge = "A required DAWproject XML member is empty or too large.";
const juce::String nestingLimit = "The DAWproject XML exceeds the nesting or node-count limit.";
constexpr juce::int64 gib = 1073741824;

// Gives the opening tags and then as many closing ones, so nested (2) is "<e><e></e></e>". The
// innermost element is empty, which one case relies on to insert text there.
juce::String nested (int levels)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < levels; ++i)
        text << "<e>";
    for (int i = 0; i < levels; ++i)
        text << "</e>";
    return text.toString();
}

Member project (const juce::String& xml = projectXml ({}))
{
    return { "project.xml", xml };
}

Member small (const juce::String& name)
{
    return { name, "x" };
}

juce::int64 peakResidentBytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB, hence the factor. It is the peak since the process started,
    // so it never falls between cases.
    return static_cast<juce::int64> (usage.ru_maxrss) * 1024;
}

TEST (DawProjectArchive, HostileArchivesAreRefusedWithTheirSentence)
{
    const auto xml = projectXml ({});
    const auto xmlBytes = static_cast<juce::int64> (xml.getNumBytesAsUTF8());
    // project.xml plus 4096 small members makes 4097 entries, one over the limit.
    std::vector<Member> tooMany { project() };
    for (int i = 0; i < 4096; ++i)
        tooMany.push_back (small ("m" + juce::String (i)));

    struct Case
    {
        const char* label;
        std::vector<Member> members;
        juce::String error; ///< empty: the import succeeds
    };
    // The size cases sit on the boundary: pad.bin declares gib - xmlBytes, so with project.xml the
    // sum is exactly 1 GiB and passes, and one byte more fails. pad.bin really holds one byte,
    // which does no harm as nothing reads it. "Project.XML" gets a different sentence by position:
    // first, it fails on its case; after project.xml, it fails as a duplicate. For text at depth
    // 129, the replacement matches only the innermost of 128 elements, where the text node adds
    // one more level.
    const std::vector<Case> cases {
        { "4,097 entries", tooMany, "The DAWproject ZIP has no entries or exceeds the 4,096-entry limit." },
        { "1 GiB declared",
          { project (xml), { "audio/", "" }, { "pad.bin", "x", {}, {}, gib - xmlBytes } },
          "" },
        { "one byte more", { project (xml), { "pad.bin", "x", {}, {}, gib - xmlBytes + 1 } }, unsafe },
        { "parent segment", { project(), small ("../x") }, unsafe },
        { "absolute", { project(), small ("/x") }, unsafe },
        { "backslash", { project(), small ("a\\b") }, unsafe },
        { "drive", { project(), small ("c:x") }, unsafe },
        { "empty segment", { project(), small ("a//b") }, unsafe },
        { "dot segment", { project(), small ("a/./b") }, unsafe },
        { "tab", { project(), small ("a\tb") }, unsafe },
        { "symbolic link", { project(), { "link", "/etc/passwd", {}, {}, {}, true } }, unsafe },
        { "names differing in case", { project(), small ("audio/a.wav"), small ("Audio/A.wav") }, duplicate },
        { "Project.XML first",
          { { "Project.XML", xml }, project() },
          "The required project.xml member must use canonical case." },
        { "Project.XML after", { project(), { "Project.XML", xml } }, duplicate },
        { "no root project.xml",
          { { "sub/project.xml", xml } },
          "The DAWproject ZIP has no root project.xml." },
        { "empty project.xml", { { "project.xml", "" } }, emptyOrLarge },
        { "16 MiB + 1", { { "project.xml", {}, {}, 16777217 } }, emptyOrLarge },
        { "lower-case doctype",
          { project ("<!doctype Project>" + xml.fromFirstOccurrenceOf ("?>", false, false)) },
          "DAWproject XML declarations or entities are not accepted." },
        { "entity",
          { project (xml + "<!ENTITY x \"y\">") },
          "DAWproject XML declarations or entities are not accepted." },
        { "nesting 128", { project (projectXml ({}, {}, nested (128))) }, "" },
        { "nesting 129", { project (projectXml ({}, {}, nested (129))) }, nestingLimit },
        { "nesting deep enough to exhaust a recursive parser",
          { project (projectXml ({}, {}, nested (200000))) },
          nestingLimit },
        { "text at depth 129",
          { project (projectXml ({}, {}, nested (128).replace ("<e></e>", "<e>t</e>"))) },
          nestingLimit },
        { "a UTF-8 byte order mark", { project (juce::String::fromUTF8 ("\xef\xbb\xbf") + xml) }, "" },
        { "not well-formed",
          { project ("<Project version=\"1.0\"><Application") },
          "project.xml is not well-formed XML." },
        { "1 GiB of zeros behind a 1 KiB header", { { "project.xml", {}, {}, gib, 1024 } }, notDecompressed },
    };

    const auto folder = testing::scratchFolder ("hostile");
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto members = c.members;
        const auto file =
            testing::writeArchive (folder.getChildFile (juce::String (++index) + ".dawproject"), members);
        const auto run = importFile (file);
        EXPECT_EQ (run.error, c.error);
        EXPECT_EQ (run.ok, c.error.isEmpty());
        // Removed after each case, so the archives do not pile up on disk.
        file.deleteFile();
    }
    // The limit is 256 MiB. Inflating the gigabyte of zeros into memory would push the peak well
    // past it, even if the import then failed correctly.
    EXPECT_LT (peakResidentBytes(), gib / 4) << "no member is inflated beyond its declared size";
}

// The directory declares one byte fewer than the text really has, so the data runs past the
// declared size. The import must refuse it and not cut the text short.
TEST (DawProjectArchive, MembersThatUnderstateTheirSizeAreRefused)
{
    const auto xml = projectXml ({});
    const auto folder = testing::scratchFolder ("lying");
    const auto file = testing::writeArchive (
        folder.getChildFile ("lying.dawproject"),
        { { "project.xml", xml, {}, {}, static_cast<juce::int64> (xml.getNumBytesAsUTF8()) - 1 } });
    EXPECT_EQ (importFile (file).error, notDecompressed);
}

// Damages one bit in two ways, once in the data and once in the recorded checksum, and expects the
// same sentence for both.
TEST (DawProjectArchive, AMemberWhoseBytesDoNotMatchTheirCrcIsRefused)
{
    const auto xml = projectXml ({});
    const auto folder = testing::scratchFolder ("damaged");
    // Stored: a byte of the text changed since; deflated: the directory's CRC-32 changed instead.
    for (const bool stored : { true, false })
    {
        const auto file = testing::writeArchive (folder.getChildFile ("damaged.dawproject"),
                                                 { { "project.xml", xml, {}, {}, {}, false, stored } });
        // The intact archive has to import first, so the later failure can only come from the
        // changed bit.
        ASSERT_TRUE (importFile (file).ok) << "the archive as written";
        juce::MemoryBlock zip;
        ASSERT_TRUE (file.loadFileAsData (zip));
        auto* bytes = static_cast<char*> (zip.getData());
        // Finds the XML only in the stored archive, where the text appears as it is. The result is
        // not used for the deflated one.
        const auto text = std::string_view (bytes, zip.getSize()).find ("<Project");
        // Looks for the central directory record, which starts with "PK\x01\x02", has 46 fixed
        // bytes and then the name. The 11 is the length of "project.xml", and the bound keeps both
        // comparisons inside the buffer.
        for (size_t i = 0; i + 46 + 11 < zip.getSize(); ++i)
            if (std::memcmp (bytes + i, "PK\x01\x02", 4) == 0 &&
                std::memcmp (bytes + i + 46, "project.xml", 11) == 0)
                bytes[stored ? text + 1 : i + 16] ^= 1;
        ASSERT_TRUE (!stored || text != std::string_view::npos);
        ASSERT_TRUE (file.replaceWithData (zip.getData(), zip.getSize()));
        EXPECT_EQ (importFile (file).error,
                   "project.xml is damaged in the archive (its CRC-32 does not match its contents).")
            << (stored ? "stored" : "deflated");
    }
}

TEST (DawProjectArchive, TheSourceAndStagingFolderAreCheckedFirst)
{
    const auto folder = testing::scratchFolder ("sources");
    const auto notZip = folder.getChildFile ("text.dawproject");
    notZip.replaceWithText ("not a zip at all");
    // The extension and size are fine here, so the file gets as far as being opened as a ZIP.
    EXPECT_EQ (importFile (notZip).error,
               "The DAWproject ZIP has no entries or exceeds the 4,096-entry limit.");

    const auto wrongExtension = folder.getChildFile ("song.zip");
    wrongExtension.replaceWithText ("x");
    const auto empty = folder.getChildFile ("empty.dawproject");
    empty.create();
    // A wrong extension, a file of zero bytes and a missing file all fail the same first check and
    // share its sentence.
    for (const auto& file : { wrongExtension, empty, folder.getChildFile ("missing.dawproject") })
        EXPECT_EQ (importFile (file).error, "Choose a non-empty .dawproject file no larger than 3 GiB.");

    PreparedDawProjectImportBatch batch;
    juce::String error;
    // notZip would also fail as an archive, so getting the staging sentence proves that the folder
    // is checked before the ZIP is opened.
    EXPECT_FALSE (
        dawproject::prepareImport (notZip, folder.getChildFile ("no-staging"), batch, error, nullptr));
    EXPECT_EQ (error, "The DAWproject staging directory is unavailable.");
}

// Covers the order of preference: the Title element, then the file name without its extension,
// then a fixed text. Text inside nested elements is joined, so " Night <b>Drive</b> " becomes
// "Night Drive".
TEST (DawProjectArchive, TheTitleComesFromMetadataOrTheFileName)
{
    const auto xml = projectXml ({});
    struct Case
    {
        const char* label;
        const char* fileName;
        // Without a value the archive gets no metadata.xml at all, which differs from one with a
        // blank title.
        std::optional<juce::String> metadata;
        juce::String title; ///< or the error when the import fails
    };
    const Case cases[] = {
        { "no metadata", "My Song.dawproject", {}, "My Song" },
        { "a title", "x.dawproject", "<MetaData><Title> Night <b>Drive</b> </Title></MetaData>",
          "Night Drive" },
        { "a blank title", "Tape.dawproject", "<MetaData><Title>   </Title></MetaData>", "Tape" },
        { "other case root", "x.dawproject", "<Metadata><Title>Ok</Title></Metadata>", "Ok" },
        { "nothing usable", ".dawproject", "<MetaData><Title> </Title></MetaData>", "Imported DAWproject" },
        { "a Project root", "x.dawproject", "<Project/>", "metadata.xml is not valid DAWproject metadata." },
        { "broken", "x.dawproject", "<MetaData><Title>", "metadata.xml is not valid DAWproject metadata." },
    };
    const auto folder = testing::scratchFolder ("titles");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        std::vector<Member> members { project (xml) };
        if (c.metadata.has_value())
            members.push_back ({ "metadata.xml", *c.metadata });
        const auto file = testing::writeArchive (folder.getChildFile (c.fileName), members);
        const auto run = importFile (file);
        // A case that unexpectedly changes its outcome still fails, because its title is then
        // compared with an error sentence or the other way round.
        if (run.ok)
            EXPECT_EQ (run.project().getChildWithName (ids::META)[ids::title].toString(), c.title);
        else
            EXPECT_EQ (run.error, c.title);
        file.deleteFile();
    }
}
} // namespace
} // namespace mirelo
