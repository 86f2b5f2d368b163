#pragma once

#include "app/project/archive/ArchiveZipOpening.h"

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
    document type declarations or entities; a member that is neither UTF-16 nor well-formed UTF-8
    fails with notWellFormed. */
bool readXmlMember (CheckedZipFile& archive, int entryIndex, const juce::String& notWellFormed,
                    juce::String& text, juce::String& error);

/** Parses XML text through the bounded reader: the framework's parser recurses once per level and
    hangs on some constructs, so those are refused before it runs. Null with error set when the
    nesting or node count is too high or the text is not well-formed; notWellFormed names the
    file. */
std::unique_ptr<juce::XmlElement> parseXmlMember (const juce::String& text, const juce::String& notWellFormed,
                                                  juce::String& error);

bool checkXmlLimits (const juce::XmlElement& element, int depth, int& nodeCounter, juce::String& error);

/** Lower-cased paths of the embedded (not external) ".wav" File elements. */
void collectEmbeddedWavPaths (const juce::XmlElement& element, std::set<juce::String>& paths);
} // namespace mirelo::dawproject
