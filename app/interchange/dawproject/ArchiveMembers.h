#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <set>

/** Checks and bounded reading of the members of a DAWproject archive. Any thread, one archive
    per thread. */
namespace mirelo::dawproject
{
/** Largest declared size of project.xml or metadata.xml. */
constexpr juce::int64 maxXmlMemberBytes = 16777216;

/** Deepest element below the root, and most nodes of one document. */
constexpr int maxXmlDepth = 128;
constexpr int maxXmlNodes = 1000000;

/** A relative "/"-separated path that stays inside the archive; a trailing "/" only when
    directories are allowed. */
bool isSafeMemberPath (const juce::String& path, bool directoryAllowed);

/** The member's text, inflated to no more than its declared size plus one byte, without
    document type declarations or entities. */
bool readXmlMember (juce::ZipFile& archive, int entryIndex, juce::String& text, juce::String& error);

/** Parses XML text whose nesting was checked first: the framework's parser recurses once per
    level, so a deep document is refused before it can exhaust the stack. Null with error set
    when the nesting is too deep or the text is not well-formed; notWellFormed names the file. */
std::unique_ptr<juce::XmlElement> parseXmlMember (const juce::String& text, const juce::String& notWellFormed,
                                                  juce::String& error);

bool checkXmlLimits (const juce::XmlElement& element, int depth, int& nodeCounter, juce::String& error);

/** Lower-cased paths of the embedded (not external) ".wav" File elements. */
void collectEmbeddedWavPaths (const juce::XmlElement& element, std::set<juce::String>& paths);
} // namespace mirelo::dawproject
