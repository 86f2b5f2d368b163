/*
 * Decides from the zip's list of entries, without unpacking any, whether an archive may be read.
 * One pass keeps a running total of sizes and a set of lower-case names, and the first broken rule
 * ends it with a sentence. On success the error text is left empty.
 */
#include "app/project/archive/ProjectArchiveValidation.h"

#include "app/project/archive/ArchiveEntryNames.h"
#include "app/project/archive/ArchiveLimits.h"

#include <set>

namespace mirelo
{
namespace
{
bool isEntryAllowed (const juce::ZipFile::ZipEntry& entry, juce::int64 totalSoFar)
{
    using namespace archive_limits;
    if (entry.isSymbolicLink || !isSafeArchiveEntryName (entry.filename))
        return false;
    // The limit counts UTF-8 bytes, not characters, so a name with accented letters reaches it
    // sooner.
    if (static_cast<int> (entry.filename.getNumBytesAsUTF8()) > maxEntryNameBytes)
        return false;
    // Subtracting keeps a huge stated size from overflowing a sum. With a limit of 100 and 70
    // already counted, an entry of 30 passes and one of 31 fails.
    return entry.uncompressedSize >= 0 && entry.uncompressedSize <= maxContentBytes - totalSoFar;
}
} // namespace

juce::String notAProjectArchiveMessage()
{
    return "The file is not a project archive (it is not a readable zip file, or it is empty).";
}

bool validateProjectArchive (juce::ZipFile& zip, juce::String& errorText)
{
    using namespace archive_limits;
    errorText.clear();
    const auto count = zip.getNumEntries();

    if (count <= 0)
    {
        errorText = notAProjectArchiveMessage();
        return false;
    }
    if (count > maxEntries)
    {
        errorText = "The archive has more entries than Corvane reads (" + juce::String (maxEntries) + ").";
        return false;
    }
    const auto* first = zip.getEntry (0);
    if (first == nullptr || first->filename != "project.json")
    {
        errorText = "The first entry of the archive is not project.json, which the KRV format requires.";
        return false;
    }

    std::set<juce::String> seenLowerCase;
    juce::int64 total = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr || !isEntryAllowed (*entry, total))
        {
            errorText = "The archive has an entry that is not allowed (a link, an unsafe or over-long name, "
                        "or a size over the limit)";
            // The name goes into text shown to the user, so it is quoted only when well formed.
            if (entry != nullptr && isWellFormedName (entry->filename))
                errorText << ": " << entry->filename;
            errorText << ".";
            return false;
        }

        const auto& name = entry->filename;
        if (!seenLowerCase.insert (name.toLowerCase()).second)
        {
            errorText = "The archive has two entries with the same name: " + name + ".";
            return false;
        }

        // True only for a wrong spelling: "Assets.json" matches, "assets.json" does not.
        // readAssets looks for the exact name and would take a project with "Assets.json" for one
        // without assets.
        const auto isFixedName = [&name] (const char* fixed)
        { return name.equalsIgnoreCase (fixed) && name != fixed; };
        if (isFixedName ("project.json") || isFixedName ("assets.json"))
        {
            errorText = "The entry " + name + " must be spelled in lower case.";
            return false;
        }

        // Added only after the entry has passed, so the total never exceeds maxContentBytes and
        // the subtraction in isEntryAllowed never goes negative.
        total += entry->uncompressedSize;
    }
    return true;
}
} // namespace mirelo
