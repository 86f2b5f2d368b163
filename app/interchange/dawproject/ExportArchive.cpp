/*
 * Runs a DAWproject export from start to finish and holds the Exporter's setup and small helpers.
 * exportToFile builds an Exporter around the caller's result and calls writeArchive, which assigns
 * ids, builds the documents, spools the media, and then zips everything into a temporary file. The
 * destination is replaced as the last step, so a failure before that leaves an existing file as it
 * was. Outcome and message travel in the shared result.
 */
#include "app/interchange/dawproject/Exporter.h"

#include "app/interchange/dawproject/ExportValues.h"
#include "app/project/archive/ArchiveLimits.h"
#include "app/project/archive/CheckedOutputStream.h"

namespace mirelo::dawproject
{
namespace
{
constexpr size_t maxXmlBytes = 16777216;
constexpr size_t maxMembers = 4096;
constexpr juce::int64 maxArchiveBytes = 3221225472LL;

/** The document as the framework writes it by default: UTF-8 declaration, two-space indent,
    CRLF line ends. */
juce::MemoryBlock xmlBytes (const juce::XmlElement& document)
{
    juce::MemoryOutputStream text;
    document.writeTo (text, juce::XmlElement::TextFormat());
    return text.getMemoryBlock();
}
} // namespace

DawProjectExportResult& exportToFile (DawProjectExportResult& result, const juce::ValueTree& project,
                                      const juce::File& projectFile, const juce::File& destination,
                                      const juce::String& applicationVersion)
{
    Exporter exporter (result, project, projectFile, applicationVersion);
    // The returned bool can be dropped because the exporter writes to the same result object that
    // is returned here.
    exporter.writeArchive (destination);
    return result;
}

Exporter::Exporter (DawProjectExportResult& resultToFill, const juce::ValueTree& projectTree,
                    const juce::File& savedProject, const juce::String& version)
    : project (projectTree)
    , tempoMap (buildTempoMap (projectTree))
    , meterMap (buildMeterMap (projectTree))
    , projectFile (savedProject)
    , applicationVersion (version)
    , result (resultToFill)
{
    // Both maps fall back to 960 for a ppq they cannot use; beats follow the same rule.
    ppq = tempoMap.getPpq();
    result = {};
}

// Returns false so that a phase can store its sentence and leave in one statement.
bool Exporter::fail (const juce::String& sentence)
{
    result.message = sentence;
    return false;
}

// At 960 ticks per beat, 480 ticks are written as "0.5".
juce::String Exporter::beats (juce::int64 ticks) const
{
    return numberText (static_cast<double> (ticks) / ppq);
}

juce::String Exporter::beats (double ticks) const
{
    return numberText (ticks / ppq);
}

bool Exporter::writeArchive (const juce::File& destination)
{
    result = {};
    if (destination.getFullPathName().isEmpty() ||
        !destination.getFileExtension().equalsIgnoreCase (".dawproject"))
        return fail ("Choose a destination with the .dawproject extension.");
    // The order matters, and the first phase to fail stops the rest. The documents dereferenced
    // below exist once buildDocuments has passed.
    if (!assignIds() || !buildDocuments() || !spoolMedia())
        return false;

    const auto projectXml = xmlBytes (*projectDocument);
    const auto metadataXml = xmlBytes (*metadataDocument);
    if (projectXml.getSize() > maxXmlBytes || metadataXml.getSize() > maxXmlBytes)
        return fail ("The generated DAWproject XML exceeds the 16 MiB limit.");
    // The 2 stands for project.xml and metadata.xml, which leaves room for 4094 media files.
    if (mediaMap.size() + 2 > maxMembers)
        return fail ("The generated DAWproject exceeds the ZIP entry limit.");
    if (destination.getParentDirectory().createDirectory().failed())
        return fail ("The DAWproject destination directory is unavailable.");

    juce::TemporaryFile temporary (destination);
    juce::ZipFile::Builder builder;
    const auto now = juce::Time::getCurrentTime();
    // The streams refer to the XML blocks without copying them, so both blocks must outlive the
    // write below. The builder owns the streams. XML is packed at level 9, while audio is stored
    // uncompressed at level 0.
    builder.addEntry (new juce::MemoryInputStream (projectXml, false), 9, "project.xml", now);
    builder.addEntry (new juce::MemoryInputStream (metadataXml, false), 9, "metadata.xml", now);
    for (const auto& [assetId, entry] : mediaMap)
    {
        if (!entry.spoolFile.existsAsFile())
            return fail ("A verified audio spool disappeared before export.");
        builder.addFile (entry.spoolFile, 0, entry.memberName);
    }

    {
        // The inner block closes the stream before the file is measured and moved. A file stream
        // opens at the end of an existing file, hence the rewind and truncation.
        juce::FileOutputStream stream (temporary.getFile(), archive_limits::writeBufferBytes);
        if (!stream.openedOk() || !stream.setPosition (0) || stream.truncate().failed())
            return fail ("The DAWproject ZIP could not be written.");
        CheckedOutputStream checked (stream);
        if (!builder.writeToStream (checked, nullptr) || checked.failed())
            return fail ("The DAWproject ZIP could not be written.");
        // Buffered bytes may reach the disk only now, so the status is read after the flush.
        stream.flush();
        if (stream.getStatus().failed())
            return fail ("The DAWproject ZIP could not be flushed to disk.");
    }

    const auto size = temporary.getFile().getSize();
    // The replacement stands last in the condition, so an empty archive or one above 3 GiB does
    // not touch the destination.
    if (size <= 0 || size > maxArchiveBytes || !temporary.overwriteTargetFileWithTemporary())
        return fail ("The DAWproject could not atomically replace its destination.");
    result.ok = true;
    return true;
}
} // namespace mirelo::dawproject
