#include "app/interchange/dawproject/ArchiveMembers.h"

#include "app/interchange/dawproject/ImportValues.h"
#include "app/project/archive/ArchiveEntryNames.h"
#include "app/project/archive/ArchiveEntryReading.h"

#include <cstring>

namespace mirelo::dawproject
{
namespace
{
const juce::String limitSentence = "The DAWproject XML exceeds the nesting or node-count limit.";

/** The deepest element nesting of the text, counted the way the parser will see it: comments,
    CDATA, processing instructions, quoted attribute values and self-closing tags open nothing.
    Stops counting once the limit is passed. */
bool nestingWithinLimit (const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    const auto* const end = p + text.getNumBytesAsUTF8();
    const auto at = [&] (const char* marker)
    {
        const auto length = static_cast<std::ptrdiff_t> (std::strlen (marker));
        return end - p >= length && std::memcmp (p, marker, static_cast<size_t> (length)) == 0;
    };
    const auto skipPast = [&] (const char* marker)
    {
        while (p < end && !at (marker))
            ++p;
        p = juce::jmin (end, p + std::strlen (marker));
    };

    int depth = -1; // the root is depth 0
    while (p < end)
    {
        if (*p != '<')
            ++p;
        else if (at ("<!--"))
            skipPast ("-->");
        else if (at ("<![CDATA["))
            skipPast ("]]>");
        else if (at ("<?") || at ("<!"))
            skipPast (">");
        else if (at ("</"))
        {
            --depth;
            skipPast (">");
        }
        else
        {
            char quote = 0;
            char previous = 0;
            for (++p; p < end && (quote != 0 || *p != '>'); ++p)
            {
                if (quote != 0 && *p == quote)
                    quote = 0;
                else if (quote == 0 && (*p == '"' || *p == '\''))
                    quote = *p;
                if (static_cast<unsigned char> (*p) > ' ')
                    previous = *p;
            }
            ++p;
            if (previous != '/' && ++depth > maxXmlDepth + 1)
                return false;
        }
    }
    return true;
}
} // namespace

bool isSafeMemberPath (const juce::String& path, bool directoryAllowed)
{
    const auto directory = directoryAllowed && path.endsWithChar ('/');
    return isSafeArchiveEntryName (directory ? path.dropLastCharacters (1) : path);
}

bool readXmlMember (juce::ZipFile& archive, int entryIndex, juce::String& text, juce::String& error)
{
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
    if (!readZipEntryExactly (archive, *entry, bytes))
    {
        error = "A required DAWproject XML member could not be decompressed.";
        return false;
    }

    // As the framework reads whole streams as text: a byte order mark is dropped, UTF-16 decoded.
    text = juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize()));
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
    if (!nestingWithinLimit (text))
    {
        error = limitSentence;
        return nullptr;
    }
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (root == nullptr || document.getLastParseError().isNotEmpty())
    {
        error = notWellFormed;
        return nullptr;
    }
    return root;
}

bool checkXmlLimits (const juce::XmlElement& element, int depth, int& nodeCounter, juce::String& error)
{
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
        if (path.endsWithIgnoreCase (".wav") && external != "true" && external != "1")
            paths.insert (path.toLowerCase());
    }
    for (const auto* child : element.getChildIterator())
        collectEmbeddedWavPaths (*child, paths);
}
} // namespace mirelo::dawproject
