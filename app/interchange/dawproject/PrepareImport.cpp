/*
 * Checks a .dawproject file and hands its parsed project to Importer. The file and the staging
 * folder are tested first, then the entry count, then names and declared sizes from the ZIP
 * directory, so no member is read before the whole directory has passed. project.xml is parsed
 * next, then the optional metadata.xml for a title. The steps report failure by returning false or
 * null with a sentence in the shared error string, and the public entry point empties the batch's
 * project and report whenever a step fails.
 */
#include "app/interchange/DawProjectInterop.h"
#include "app/interchange/dawproject/ArchiveMembers.h"
#include "app/interchange/dawproject/Importer.h"
#include "app/project/archive/ArchiveZipOpening.h"

#include <set>

namespace mirelo::dawproject
{
namespace
{
// Equals 3 * 1024^3 and bounds the archive file itself. The error sentences spell these limits out
// in words, so a changed constant needs its sentence changed too.
constexpr juce::int64 maxSourceBytes = 3221225472LL;
constexpr int maxEntries = 4096;
// Bounds the sum of the sizes the directory declares, not the size of one member.
constexpr juce::int64 maxExpandedBytes = 1073741824LL;

struct ArchiveLayout
{
    // Maps each name to its entry index. Names ending in a slash are folders and are left out.
    MemberMap members;
    int projectIndex = -1;
    int metadataIndex = -1;
};

/** The entry walk: names, sizes and the two XML members, from the directory alone. */
bool readLayout (const juce::ZipFile& zip, ArchiveLayout& layout, juce::String& error)
{
    juce::int64 total = 0;
    std::set<juce::String> lowerNames;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        // The negative test comes before the sum, so total can only grow. A sum of exactly
        // 1073741824 passes and one byte more fails.
        if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize < 0 ||
            !isSafeMemberPath (entry->filename, true) || total + entry->uncompressedSize > maxExpandedBytes)
        {
            error = "The DAWproject ZIP directory is unsafe or expands beyond 1 GiB.";
            return false;
        }
        const auto& name = entry->filename;
        // Names are compared in lower case, so "audio/a.wav" and "Audio/A.wav" count as duplicates
        // although the member map would keep them apart.
        if (!lowerNames.insert (name.toLowerCase()).second)
        {
            error = "The DAWproject ZIP contains duplicate member paths.";
            return false;
        }
        if (!name.endsWithChar ('/'))
            layout.members[name] = i;
        if (name == "project.xml")
            layout.projectIndex = i;
        else if (name.equalsIgnoreCase ("project.xml"))
        {
            // Reached only when the odd spelling comes first. After a proper project.xml,
            // "Project.XML" has already failed as a duplicate.
            error = "The required project.xml member must use canonical case.";
            return false;
        }
        else if (name == "metadata.xml")
            layout.metadataIndex = i;
        total += entry->uncompressedSize;
    }
    if (layout.projectIndex < 0)
    {
        error = "The DAWproject ZIP has no root project.xml.";
        return false;
    }
    return true;
}

/** The parsed member, within the size, declaration and nesting limits. */
std::unique_ptr<juce::XmlElement> readXml (CheckedZipFile& zip, int index, const juce::String& notWellFormed,
                                           juce::String& error)
{
    juce::String text;
    if (!readXmlMember (zip, index, notWellFormed, text, error))
        return nullptr;
    auto root = parseXmlMember (text, notWellFormed, error);
    int nodes = 0;
    if (root == nullptr || !checkXmlLimits (*root, 0, nodes, error))
        return nullptr;
    return root;
}

bool readTitle (CheckedZipFile& zip, int metadataIndex, juce::String& title, juce::String& error)
{
    // A missing metadata.xml is no error: title keeps the file name the caller put in it.
    if (metadataIndex < 0)
        return true;
    const juce::String invalid = "metadata.xml is not valid DAWproject metadata.";
    juce::String text;
    if (!readXmlMember (zip, metadataIndex, invalid, text, error))
        return false;
    auto metadata = parseXmlMember (text, invalid, error);
    if (metadata == nullptr)
        return false;
    if (!isNamed (*metadata, "MetaData"))
    {
        error = invalid;
        return false;
    }
    int nodes = 0;
    if (!checkXmlLimits (*metadata, 0, nodes, error))
        return false;
    // The current title is also the fallback, so a blank Title element leaves the file name
    // standing.
    if (const auto* element = findChild (*metadata, "Title"))
        title = trimmedOrFallback (element->getAllSubText(), title);
    return true;
}

bool runImport (const juce::File& source, const juce::File& stagingFolder,
                PreparedDawProjectImportBatch& batch, juce::String& error, const FileJobProgress& progress)
{
    if (!source.existsAsFile() || !source.getFileExtension().equalsIgnoreCase (".dawproject") ||
        source.getSize() <= 0 || source.getSize() > maxSourceBytes)
    {
        error = "Choose a non-empty .dawproject file no larger than 3 GiB.";
        return false;
    }
    if (!stagingFolder.isDirectory())
    {
        error = "The DAWproject staging directory is unavailable.";
        return false;
    }
    // A file that is not a zip, or whose directory is implausible, opens as no archive at all.
    const auto zip = openZipFile (source);
    if (zip == nullptr || zip->getNumEntries() < 1 || zip->getNumEntries() > maxEntries)
    {
        error = "The DAWproject ZIP has no entries or exceeds the 4,096-entry limit.";
        return false;
    }
    ArchiveLayout layout;
    if (!readLayout (*zip, layout, error))
        return false;

    auto root = readXml (*zip, layout.projectIndex, "project.xml is not well-formed XML.", error);
    if (root == nullptr)
        return false;
    // A set, so a WAV path that several clips use counts once in the number given to Importer.
    std::set<juce::String> wavPaths;
    collectEmbeddedWavPaths (*root, wavPaths);

    // The name without its extension; a file named ".dawproject" leaves nothing.
    auto title = source.getFileName().dropLastCharacters (source.getFileExtension().length());
    if (!readTitle (*zip, layout.metadataIndex, title, error))
        return false;
    // Takes effect when neither the metadata nor the file name gave any text, as with a file
    // called ".dawproject".
    title = trimmedOrFallback (title, "Imported DAWproject");

    // The member map is moved out here, so layout.members must not be used afterwards. The
    // importer works on the ZIP opened above, which outlives it.
    Importer importer (*zip, std::move (layout.members), stagingFolder, title,
                       static_cast<int> (wavPaths.size()), progress);
    return importer.importProject (*root, batch, error);
}
} // namespace

bool prepareImport (const juce::File& source, const juce::File& stagingFolder,
                    PreparedDawProjectImportBatch& batch, juce::String& error,
                    const FileJobProgress& progress)
{
    batch.project = {};
    batch.report = {};
    error.clear();
    if (runImport (source, stagingFolder, batch, error, progress))
        return true;
    // A failed import may have filled part of the batch, so both fields are cleared again.
    batch.project = {};
    batch.report = {};
    return false;
}
} // namespace mirelo::dawproject
