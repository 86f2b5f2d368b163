/*
 * Tests the bounded reader for JUCE's binary ValueTree format. Trees written by JUCE itself,
 * through bytesOf, must read back equal and stay within the nesting limit, while hand-made bytes
 * with impossible counts or sizes must be refused. isBoundedValueTreeData gives the verdict alone;
 * readBoundedValueTree answers a refusal with an invalid tree.
 */
#include "platform/BoundedValueTree.h"

#include <gtest/gtest.h>

namespace corvane::platform
{
namespace
{
juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

// Mixes property types that the stream stores in different ways, an array inside an array, and two
// children, one of them without any properties.
juce::ValueTree everyKindOfValue()
{
    juce::ValueTree tree ("scanResult");
    tree.setProperty ("requestId", 7, nullptr);
    tree.setProperty ("ok", true, nullptr);
    // The cast binds before the shift, so this is 2 to the power 40, which needs the 64-bit form.
    tree.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("ratio", 0.25, nullptr);
    tree.setProperty ("reason", juce::String (juce::CharPointer_UTF8 ("Ger\xc3\xa4t")), nullptr);
    tree.setProperty ("blob", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    tree.setProperty ("list", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    juce::ValueTree child ("description");
    child.setProperty ("xml", "<PLUGIN name=\"x\"/>", nullptr);
    tree.appendChild (child, nullptr);
    tree.appendChild (juce::ValueTree ("empty"), nullptr);
    return tree;
}

TEST (BoundedValueTree, ReadsWhatTheWriterWroteAndNoPrefixOfIt)
{
    const auto tree = everyKindOfValue();
    const auto bytes = bytesOf (tree);
    const auto read = readBoundedValueTree (bytes.getData(), bytes.getSize());
    EXPECT_TRUE (read.isEquivalentTo (tree));

    // A message cut short anywhere is refused rather than read as far as it goes.
    for (size_t size = 0; size < bytes.getSize(); ++size)
        EXPECT_FALSE (isBoundedValueTreeData (bytes.getData(), size)) << size;
}

TEST (BoundedValueTree, RefusesCountsAndSizesBeyondTheBytesLeft)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // A count is stored as a length byte, whose top bit is the sign, and then that many bytes,
    // lowest first. So 4, 0xff, 0xff, 0xff, 0 reads as 16777215, and 0x81, 1 as -1. The bytes 's',
    // 0, 0, 0 are already a whole tree without properties or children, which leaves one byte over
    // in the last case.
    const Case cases[] = {
        { "16.7 M properties in seven bytes", { 's', 0, 4, 0xff, 0xff, 0xff, 0 } },
        { "16.7 M children", { 's', 0, 0, 4, 0xff, 0xff, 0xff, 0 } },
        { "a negative count", { 's', 0, 0x81, 1, 0 } },
        { "a count of five bytes", { 's', 0, 5, 1, 0, 0, 0, 0, 0 } },
        { "a string longer than the message", { 's', 0, 1, 'p', 0, 1, 0x10, 5, 'a', 0, 0 } },
        { "an array of 16.7 M elements", { 's', 0, 1, 'p', 0, 1, 6, 7, 3, 0xff, 0xff, 0xff, 0 } },
        { "a string of malformed UTF-8", { 's', 0, 1, 'p', 0, 1, 3, 5, 0xff, 0, 0 } },
        { "a type of malformed UTF-8", { 0xc3, 0, 0, 0 } },
        { "an int of the wrong size", { 's', 0, 1, 'p', 0, 1, 2, 1, 0, 0 } },
        { "bytes after the tree", { 's', 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (readBoundedValueTree (c.bytes.data(), c.bytes.size()).isValid());
    }
}

TEST (BoundedValueTree, RefusesNestingBeyondTheLimit)
{
    juce::ValueTree root ("t");
    auto leaf = root;
    // The root is level 1 and the loop adds 31 more, which makes 32 levels.
    for (int i = 1; i < 32; ++i)
    {
        juce::ValueTree child ("t");
        leaf.appendChild (child, nullptr);
        // A ValueTree refers to shared data, so appending to leaf deepens the tree that root
        // holds.
        leaf = child;
    }
    const auto within = bytesOf (root);
    EXPECT_TRUE (isBoundedValueTreeData (within.getData(), within.getSize()));
    // This child is level 33, the first one past the limit.
    leaf.appendChild (juce::ValueTree ("t"), nullptr);
    const auto beyond = bytesOf (root);
    EXPECT_FALSE (isBoundedValueTreeData (beyond.getData(), beyond.getSize()));
}
} // namespace
} // namespace corvane::platform
