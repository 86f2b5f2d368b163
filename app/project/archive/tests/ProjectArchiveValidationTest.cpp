/*
 * Runs tables of entry names and of whole archives through the name checks and
 * validateProjectArchive. Each archive case is a list of raw entries that craftZip turns into zip
 * bytes in memory, so a test can declare sizes, links and names that an ordinary zip writer would
 * not produce. The table of archive faults compares the full error sentence, so a change of
 * wording there has to be made here as well. Cases about a later entry get a valid project.json in
 * front, because the first entry is judged by a rule of its own.
 */
#include "app/project/archive/ProjectArchiveValidation.h"
#include "app/project/archive/ArchiveEntryNames.h"
#include "app/project/archive/tests/ArchiveTestSupport.h"

namespace mirelo
{
namespace
{
using testing::craftZip;
using testing::RawZipEntry;
using testing::textBytes;

TEST (ArchiveEntryNames, SafeNamesStayInsideTheArchive)
{
    // Two dots are refused only as a whole segment, so a..b/c passes. The bytes c0 ae are an
    // overlong UTF-8 form of a dot, which a lenient decoder would turn into a dot-dot segment. The
    // byte e2 opens a three-byte sequence: one case follows it with a dot, the other with the end
    // of the string.
    const std::pair<const char*, bool> cases[] = {
        { "project.json", true },
        { "audio/asset-1.wav", true },
        { "automation/lanes.json", true },
        { "a..b/c", true },
        { "", false },
        { "/abs.wav", false },
        { "\\abs.wav", false },
        { "audio\\x.wav", false },
        { "C:x.wav", false },
        { "audio/", false },
        { "audio//x.wav", false },
        { "audio/./x.wav", false },
        { "audio/../x.wav", false },
        { "..", false },
        { "audio/x\t.wav", false },
        { "audio/x\x7f.wav", false },
        { "audio/\xc3\xa9t\xc3\xa9.wav", true },
        { "audio/a\xe2.wav", false },
        { "audio/a.wav\xe2", false },
        { "audio/\xc0\xae\xc0\xae/x.wav", false },
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ (isSafeArchiveEntryName (juce::String::fromUTF8 (name)), safe) << name;
}

TEST (ArchiveEntryNames, MediaNamesLiveUnderAudioAndEndInWav)
{
    // The extension matches in either case, but the folder must be lower-case audio. A name with
    // the right start and end still fails when it is unsafe, as audio/../x.wav shows.
    const std::pair<const char*, bool> cases[] = {
        { "audio/asset-1.wav", true }, { "audio/x.WAV", true },   { "Audio/x.wav", false },
        { "audio/x.flac", false },     { "x.wav", false },        { "audio/../x.wav", false },
        { "audio/sub/x.wav", true },   { "audio//x.wav", false },
    };
    for (const auto& [name, media] : cases)
        EXPECT_EQ (isAudioMediaEntryName (name), media) << name;
}

struct ValidationCase
{
    const char* what;
    std::vector<RawZipEntry> entries;
    juce::String error; ///< empty: the archive passes
};

// Returns the error sentence for one crafted archive, and checks on the way that the return value
// and the sentence agree: success must mean an empty error, failure a filled one.
juce::String validate (const std::vector<RawZipEntry>& entries)
{
    // The true makes the stream keep its own copy of the bytes. The zip reads through this stream,
    // so the stream has to be declared first and outlive it.
    juce::MemoryInputStream stream (craftZip (entries), true);
    juce::ZipFile zip (stream);
    // Starts with text so that a pass has to clear it; a validator that left error alone on
    // success would fail the check below.
    juce::String error ("stale");
    const auto ok = validateProjectArchive (zip, error);
    EXPECT_EQ (ok, error.isEmpty()) << error;
    return error;
}

// The content is that many zero bytes, since these cases turn on names and counts.
RawZipEntry entry (const juce::String& name, juce::uint32 size = 2)
{
    juce::MemoryBlock bytes (size, true);
    return { name, bytes };
}

std::vector<RawZipEntry> withProject (std::vector<RawZipEntry> more)
{
    // Goes in at the front: behind any other entry, the case would fail on the first-entry rule
    // instead of the fault it is about.
    more.insert (more.begin(), RawZipEntry { "project.json", textBytes ("{}") });
    return more;
}

TEST (ProjectArchiveValidation, RefusesWithTheSentenceOfTheFirstFault)
{
    // Ends in a colon and a space, after which the name follows. The cases with broken UTF-8 cut
    // those two characters off again and expect a full stop.
    const juce::String notAllowed = "The archive has an entry that is not allowed (a link, an unsafe or "
                                    "over-long name, or a size over the limit): ";
    // The prefix has 6 bytes and the suffix 4, so 502 letters give 512 bytes, the longest name
    // that passes, and 503 give 513.
    const auto name512 = "audio/" + juce::String::repeatedString ("a", 502) + ".wav";
    const auto name513 = "audio/" + juce::String::repeatedString ("a", 503) + ".wav";
    // Two entries whose declared sizes pass 3 GiB together: the headers are believed, not inflated.
    RawZipEntry big1 { "audio/1.wav", {}, false, 2000000000u };
    // The sum is 3300000000, above the 3221225472 bytes of 3 GiB, while the first entry alone
    // stays below it. The error therefore names the second entry.
    RawZipEntry big2 { "audio/2.wav", {}, false, 1300000000u };
    RawZipEntry link { "audio/link.wav", textBytes ("/etc/passwd") };
    // The name is an allowed one, so the flag alone causes the refusal.
    link.symbolicLink = true;

    // Some rows also fix the order of the checks: Project.json in first place is reported as a
    // wrong first entry, not as a spelling fault. For duplicates the sentence names the later of
    // the two, as audio/A.wav after audio/a.wav shows.
    const ValidationCase cases[] = {
        { "empty zip",
          {},
          "The file is not a project archive (it is not a readable zip file, or it is empty)." },
        { "project.json not first",
          { entry ("assets.json"), entry ("project.json") },
          "The first entry of the archive is not project.json, which the KRV format requires." },
        { "capital P first",
          { entry ("Project.json") },
          "The first entry of the archive is not project.json, which the KRV format requires." },
        { "capital A later", withProject ({ entry ("Assets.json") }),
          "The entry Assets.json must be spelled in lower case." },
        { "names differing in case", withProject ({ entry ("audio/a.wav"), entry ("audio/A.wav") }),
          "The archive has two entries with the same name: audio/A.wav." },
        { "same name twice", withProject ({ entry ("audio/a.wav"), entry ("audio/a.wav") }),
          "The archive has two entries with the same name: audio/a.wav." },
        { "dot-dot segment", withProject ({ entry ("audio/../../x.wav") }),
          notAllowed + "audio/../../x.wav." },
        { "absolute path", withProject ({ entry ("/tmp/x.wav") }), notAllowed + "/tmp/x.wav." },
        { "backslash", withProject ({ entry ("audio\\x.wav") }), notAllowed + "audio\\x.wav." },
        { "colon", withProject ({ entry ("C:/x.wav") }), notAllowed + "C:/x.wav." },
        { "doubled slash", withProject ({ entry ("audio//x.wav") }), notAllowed + "audio//x.wav." },
        { "trailing slash", withProject ({ entry ("audio/") }), notAllowed + "audio/." },
        { "tab", withProject ({ entry ("audio/a\tb.wav") }), notAllowed + "audio/a\tb.wav." },
        { "symbolic link", withProject ({ link }), notAllowed + "audio/link.wav." },
        { "name of 512 bytes", withProject ({ entry (name512) }), {} },
        { "name of 513 bytes", withProject ({ entry (name513) }), notAllowed + name513 + "." },
        { "content over 3 GiB", withProject ({ big1, big2 }), notAllowed + "audio/2.wav." },
        // JUCE's text code reads past a name that is not UTF-8, so the sentence leaves it out.
        { "name that is not UTF-8", withProject ({ entry (juce::String::fromUTF8 ("audio/a\xe2.wav")) }),
          notAllowed.dropLastCharacters (2) + "." },
        { "name ending in a lead byte", withProject ({ entry (juce::String::fromUTF8 ("audio/a.wav\xe2")) }),
          notAllowed.dropLastCharacters (2) + "." },
    };

    for (const auto& c : cases)
        EXPECT_EQ (validate (c.entries), c.error) << c.what;
}

TEST (ProjectArchiveValidation, CountsEntriesUpTo4096)
{
    // One project.json and the 4095 files of the loop make exactly 4096 entries, the largest count
    // that passes.
    std::vector<RawZipEntry> entries { { "project.json", textBytes ("{}") } };
    for (int i = 1; i < 4096; ++i)
        entries.push_back (entry ("audio/" + juce::String (i) + ".wav", 0));
    EXPECT_EQ (validate (entries), "");

    // A new, valid name, so that the count is the one thing wrong with entry 4097.
    entries.push_back (entry ("audio/extra.wav", 0));
    EXPECT_EQ (validate (entries), "The archive has more entries than Corvane reads (4096).");
}

TEST (ProjectArchiveValidation, RefusesAFileThatIsNoZip)
{
    // Bytes that are no zip get the same sentence as a zip without entries.
    juce::MemoryInputStream stream (textBytes ("just some text, not a zip"), true);
    juce::ZipFile zip (stream);
    juce::String error;
    EXPECT_FALSE (validateProjectArchive (zip, error));
    EXPECT_EQ (error, "The file is not a project archive (it is not a readable zip file, or it is empty).");
}
} // namespace
} // namespace mirelo
