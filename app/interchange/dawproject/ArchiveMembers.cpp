/*
 * Takes one XML member of a DAWproject archive from ZIP entry to element tree, refusing input that
 * is too large, malformed or too deep. readXmlMember turns the entry into text, and parseXmlMember
 * turns that text into a tree under byte, depth and element limits. checkXmlLimits and
 * collectEmbeddedWavPaths then work on a finished tree, both by recursion. Failures are reported
 * through a false or null return together with a sentence in error.
 */
#include "app/interchange/dawproject/ArchiveMembers.h"

#include "app/interchange/dawproject/ImportValues.h"
#include "app/project/archive/ArchiveEntryNames.h"
#include "app/project/archive/ArchiveEntryReading.h"
#include "platform/BoundedFileRead.h"
#include "platform/BoundedXml.h"
#include "platform/Utf8Check.h"

#include <cstring>

namespace mirelo::dawproject
{
namespace
{
const juce::String limitSentence = "The DAWproject XML exceeds the nesting or node-count limit.";

} // namespace

bool isSafeMemberPath (const juce::String& path, bool directoryAllowed)
{
    // One trailing slash comes off before the name check, so "audio/" is judged as "audio"; a
    // second slash would stay and be judged with the rest.
    const auto directory = directoryAllowed && path.endsWithChar ('/');
    return isSafeArchiveEntryName (directory ? path.dropLastCharacters (1) : path);
}

bool readXmlMember (CheckedZipFile& archive, int entryIndex, const juce::String& notWellFormed,
                    juce::String& text, juce::String& error)
{
    // Cleared before the first check, so a false return leaves the caller with an empty text and
    // not an earlier member's.
    text.clear();
    const auto* entry = archive.getEntry (entryIndex);
    if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize < 1 ||
        entry->uncompressedSize > maxXmlMemberBytes)
    {
        error = "A required DAWproject XML member is empty or too large.";
        return false;
    }

    // The inflater does not stop at the declared size, so the read does.
    juce::MemoryBlock bytes;
    bool damaged = false;
    if (!readZipEntryExactly (archive, *entry, bytes, &damaged))
    {
        error = damaged ? damagedEntryMessage (entry->filename)
                        : juce::String ("A required DAWproject XML member could not be decompressed.");
        return false;
    }

    // Decoding malformed UTF-8 into a string reads past its end, so the bytes are checked first.
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    // The size test comes first because a one-byte member has no data[1]. Text with a UTF-16 byte
    // order mark skips the UTF-8 check, which it could not pass.
    const bool utf16 = bytes.getSize() >= 2 &&
                       ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff));
    if (!utf16 && !corvane::platform::isWellFormedUtf8 (data, bytes.getSize()))
    {
        error = notWellFormed;
        return false;
    }

    // As the framework reads whole streams as text: a byte order mark is dropped, UTF-16 decoded.
    text = utf16 ? juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize()))
                 : corvane::platform::textOfUtf8 (bytes.getData(), bytes.getSize());
    // The search covers the whole text and ignores case, so "<!doctype" inside a comment or a
    // CDATA section is refused too. Text that is empty once decoded fails here with the same
    // sentence.
    if (text.isEmpty() || text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
    {
        text.clear();
        error = "DAWproject XML declarations or entities are not accepted.";
        return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseXmlMember (const juce::String& text, const juce::String& notWellFormed,
                                                  juce::String& error)
{
    corvane::platform::XmlLimits limits;
    limits.maxBytes = static_cast<std::size_t> (maxXmlMemberBytes) * 2; // UTF-16 members grow as UTF-8
    limits.maxDepth = maxXmlDepth + 1;                                  // the root counts as one here
    limits.maxElements = maxXmlNodes;
    juce::String parseError;
    bool overLimit = false;
    auto root = corvane::platform::parseBoundedXml (text, parseError, limits, &overLimit);
    // A null root has two causes, and overLimit tells them apart: a broken limit gets the shared
    // limit sentence, other failures the caller's own.
    if (root == nullptr)
        error = overLimit ? limitSentence : notWellFormed;
    return root;
}

bool checkXmlLimits (const juce::XmlElement& element, int depth, int& nodeCounter, juce::String& error)
{
    // nodeCounter is shared by the whole recursion, so it counts the document and not one branch.
    // Starting from depth 0 and a counter of 0, depth 128 and the 1000000th node still pass, while
    // depth 129 or one more node fails.
    if (depth > maxXmlDepth || ++nodeCounter > maxXmlNodes)
    {
        error = limitSentence;
        return false;
    }
    for (const auto* child : element.getChildIterator())
        if (!checkXmlLimits (*child, depth + 1, nodeCounter, error))
            return false;
    return true;
}

void collectEmbeddedWavPaths (const juce::XmlElement& element, std::set<juce::String>& paths)
{
    if (isNamed (element, "File"))
    {
        const auto path = element.getStringAttribute ("path").trim();
        const auto external = keyword (element, "external");
        // Lower-casing before the insert makes "Audio/A.WAV" and "audio/a.wav" one entry, so
        // lookups must use lower-cased paths as well.
        if (path.endsWithIgnoreCase (".wav") && external != "true" && external != "1")
            paths.insert (path.toLowerCase());
    }
    for (const auto* child : element.getChildIterator())
        collectEmbeddedWavPaths (*child, paths);
}
} // namespace mirelo::dawproject
