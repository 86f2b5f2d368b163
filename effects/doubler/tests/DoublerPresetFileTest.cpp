/*
 * Checks that a preset written by presetfile::save comes back through presetfile::load, and that a
 * refused file or a failed save changes neither the processor nor what is on disk. The tests use
 * real files, each in its own folder below the system's temporary directory. Results are judged by
 * the message that save and load return, so the wording of those messages is part of what is
 * tested.
 */
#include "effects/doubler/DoublerPresetFile.h"
#include "effects/doubler/DoublerParameters.h"
#include "effects/doubler/DoublerProcessor.h"
#include "effects/doubler/tests/DoublerTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::doubler
{
namespace
{
using testing::normalisedValues;
using testing::plainValue;
using testing::setPlain;

// The folder is emptied first, so files from an earlier run cannot affect the result. Each test
// needs a name of its own: two that shared one and ran at the same time would delete each other's
// files.
juce::File scratch (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("doubler-presets")
                      .getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

// A failed read is not reported here. It leaves the block empty, which the caller's size check
// then rejects.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

TEST (DoublerPresetFile, ASavedFileIsTheStateInBinaryXml)
{
    Processor processor;
    setPlain (processor, { { ids::width, 42.0f }, { ids::voices, 3.0f } });
    const auto file = scratch ("save").getChildFile ("Doubler.qdbl");
    ASSERT_EQ (presetfile::save (processor, file), "Preset saved");

    const auto bytes = bytesOf (file);
    // Nine bytes are the frame around the text: four of magic number, four of length and one
    // closing zero.
    ASSERT_GT (bytes.getSize(), 9u);
    const auto* data = static_cast<const char*> (bytes.getData());
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data), 0x21324356u);
    // The length counts the text without its closing zero, so the file has length + 9 bytes.
    const auto length = juce::ByteOrder::littleEndianInt (data + 4);
    ASSERT_EQ ((size_t) length + 9, bytes.getSize());
    EXPECT_EQ (data[bytes.getSize() - 1], 0);
    const juce::String text (juce::CharPointer_UTF8 (data + 8), (size_t) length);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getStringAttribute ("product"), "Corvane Doubler");
    auto* width = xml->getChildByAttribute ("id", "width");
    ASSERT_NE (width, nullptr);
    EXPECT_EQ (width->getDoubleAttribute ("value"), 42.0);
    // The choice is stored as its index, 3, and not as the label "8".
    EXPECT_EQ (xml->getChildByAttribute ("id", "voices")->getDoubleAttribute ("value"), 3.0);

    // A parser other than JUCE's own reads the text too, as JUCE could accept something that it
    // alone writes. The xmllint program must be installed, or the test fails.
    const auto xmlFile = file.getSiblingFile ("Doubler.xml");
    ASSERT_TRUE (xmlFile.replaceWithText (text));
    juce::ChildProcess xmllint;
    ASSERT_TRUE (xmllint.start (juce::StringArray { "xmllint", "--noout", xmlFile.getFullPathName() },
                                juce::ChildProcess::wantStdErr));
    // Reading runs until the process closes its error stream, so this comes before asking for the
    // exit code.
    const auto complaints = xmllint.readAllProcessOutput();
    EXPECT_EQ (xmllint.getExitCode(), 0u) << complaints;
}

TEST (DoublerPresetFile, LoadingRestoresTheValuesButKeepsBypass)
{
    Processor source;
    setPlain (source, { { ids::mix, 33.0f }, { "voice8Level", -20.0f }, { ids::bypass, 0.0f } });
    const auto file = scratch ("load").getChildFile ("Mine.qdbl");
    ASSERT_EQ (presetfile::save (source, file), "Preset saved");

    Processor target;
    // The file holds bypass 0 and the target has 1, so a load that applied the stored bypass would
    // show.
    setPlain (target, { { ids::bypass, 1.0f } });
    EXPECT_EQ (presetfile::load (target, file), "Preset loaded");
    EXPECT_FLOAT_EQ (plainValue (target, ids::mix), 33.0f);
    EXPECT_FLOAT_EQ (plainValue (target, "voice8Level"), -20.0f);
    EXPECT_EQ (plainValue (target, ids::bypass), 1.0f);
}

TEST (DoublerPresetFile, FilesThatAreNotOursChangeNothing)
{
    Processor source;
    setPlain (source, { { ids::width, 10.0f } });
    juce::MemoryBlock own;
    source.getStateInformation (own);
    // One line without a header gives plain text in which the replacements below can each spoil a
    // single thing.
    const auto ownText = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize())
                             ->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    // The edited text must still be well formed, because parseXML returns null for anything else
    // and the result is dereferenced. Replacing PARAMETERS changes the opening and the closing tag
    // together, so that case keeps to this.
    auto binary = [] (const juce::String& text)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), block);
        return block;
    };
    juce::MemoryBlock random (4000);
    // The fixed seed gives the same bytes on every run.
    juce::Random generator (9);
    generator.fillBitsRandomly (random.getData(), random.getSize());
    // Losing 20 bytes removes the closing zero and 19 characters of text, which takes the whole
    // closing tag with it.
    juce::MemoryBlock truncated (own.getData(), own.getSize() - 20);
    // A complete, valid state stands at the front, so only the size gives a reason to refuse this
    // file.
    juce::MemoryBlock oversized (presetfile::maximumBytes + 1);
    oversized.copyFrom (own.getData(), 0, own.getSize());

    const std::pair<const char*, juce::MemoryBlock> files[] = {
        { "another product", binary (ownText.replace ("Corvane Doubler", "Corvane Tape")) },
        { "no product", binary (ownText.replace ("product=\"Corvane Doubler\"", "")) },
        { "another root", binary (ownText.replace ("PARAMETERS", "STATE")) },
        { "truncated", truncated },
        { "random", random },
        { "1048577 bytes", oversized },
        { "empty", {} },
    };
    const auto folder = scratch ("foreign");
    for (const auto& [what, bytes] : files)
    {
        SCOPED_TRACE (what);
        const auto file = folder.getChildFile (juce::String (what) + ".qdbl");
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        Processor target;
        // 77 is neither the 10 in the files nor the default, so both a load and a reset to
        // defaults would be noticed.
        setPlain (target, { { ids::width, 77.0f } });
        const auto before = normalisedValues (target);
        EXPECT_EQ (presetfile::load (target, file), "Preset file could not be used");
        EXPECT_EQ (normalisedValues (target), before);
    }
    Processor target;
    EXPECT_EQ (presetfile::load (target, folder.getChildFile ("missing.qdbl")),
               "Preset file could not be used");
}

TEST (DoublerPresetFile, AFailedSaveLeavesTheOldFile)
{
    Processor processor;
    // A folder where the old file stands, and a folder no file can be written in.
    const auto folder = scratch ("unwritable");
    const auto occupied = folder.getChildFile ("Occupied.qdbl");
    // The inner file shows that a save did not clear the folder away to make room for its own
    // file.
    ASSERT_TRUE (occupied.createDirectory());
    ASSERT_TRUE (occupied.getChildFile ("old").replaceWithText ("old"));
    EXPECT_EQ (presetfile::save (processor, occupied), "Preset file could not be used");
    EXPECT_EQ (occupied.getChildFile ("old").loadFileAsString(), "old");

    const auto locked = folder.getChildFile ("locked");
    ASSERT_TRUE (locked.createDirectory());
    const auto old = locked.getChildFile ("Doubler.qdbl");
    ASSERT_TRUE (old.replaceWithText ("old"));
    // Only the folder becomes read-only; the flag is not passed on to the file inside.
    ASSERT_TRUE (locked.setReadOnly (true));
    // Creating a probe file tells whether the lock has any effect for this user. The checks below
    // run only if it does.
    const bool lockHolds = !locked.getChildFile ("probe").create().wasOk();
    const auto result = presetfile::save (processor, old);
    // Unlocked before the checks, so that the next run's scratch can delete the folder.
    locked.setReadOnly (false);
    if (lockHolds) // a superuser writes in read-only folders
    {
        EXPECT_EQ (result, "Preset file could not be used");
        EXPECT_EQ (old.loadFileAsString(), "old");
        // One file means that the failed save left no temporary file beside the old one.
        EXPECT_EQ (locked.getNumberOfChildFiles (juce::File::findFiles), 1);
    }
}
} // namespace
} // namespace corvane::doubler
