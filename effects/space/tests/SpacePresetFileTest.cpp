/*
 * Checks that preset values survive a trip through XML text and that damaged documents are refused
 * whole. Most refusal cases start from a valid three-value element and spoil one thing, so a
 * refusal can be traced to that change. The file tests work in a folder under the system's
 * temporary directory, which is cleared before and after use.
 */
#include "effects/space/presets/SpacePresetFile.h"

#include <gtest/gtest.h>

namespace corvane::space
{
namespace
{
// Version and count are overwritten after a valid element has been made, and a negative `at`
// leaves the values alone. The defaults with -1 therefore give back a valid document.
std::unique_ptr<juce::XmlElement> documentWith (const juce::String& text, int at, int version = 1,
                                                int count = 3)
{
    auto element = makeSpacePreset ({ 0.25f, 0.5f, 1.0f });
    element->setAttribute ("version", version);
    element->setAttribute ("count", count);
    if (at >= 0)
        element->setAttribute ("p" + juce::String (at), text);
    return element;
}

TEST (SpacePresetFile, WrittenValuesReadBack)
{
    // 0.3333f has no short exact decimal form, so equality at the end requires that the written
    // text carries enough digits to give back the same float.
    const std::vector<float> values { 0.0f, 0.125f, 0.3333f, 1.0f };
    const auto element = makeSpacePreset (values);
    EXPECT_EQ (element->getTagName(), "SpacePreset");
    EXPECT_EQ (element->getIntAttribute ("version"), 1);
    EXPECT_EQ (element->getIntAttribute ("count"), 4);
    const auto reparsed = juce::parseXML (element->toString());
    const auto read = parseSpacePreset (reparsed.get(), 4);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (*read, values);
}

TEST (SpacePresetFile, EveryValueMustBeAWholeNumberInRange)
{
    struct Case
    {
        const char* text;
        bool accepted;
    };
    // The refusals come from different checks. "0.5x" and the space inside "0.5 0.5" fail the
    // character filter, "1e999" passes it but overflows, and "-0.1" and "1.0001" are proper
    // numbers outside the range. The outer spaces of " 0.5 " are trimmed first.
    const Case cases[] = { { " 0.5 ", true },   { "0", true },    { "1", true },      { "5e-1", true },
                           { "0.5x", false },   { "", false },    { "nan", false },   { "1.0001", false },
                           { "-0.1", false },   { "inf", false }, { "0x0.8", false }, { "1e999", false },
                           { "0.5 0.5", false } };
    for (const auto& c : cases)
        EXPECT_EQ (parseSpacePreset (documentWith (c.text, 1).get(), 3).has_value(), c.accepted)
            << "'" << c.text << "'";
}

TEST (SpacePresetFile, WrongHeadersAreRefused)
{
    // The unspoilt document must be accepted, or the refusals after it would prove nothing.
    EXPECT_TRUE (parseSpacePreset (documentWith ({}, -1).get(), 3).has_value());
    EXPECT_FALSE (parseSpacePreset (documentWith ({}, -1, 2).get(), 3).has_value());
    EXPECT_FALSE (parseSpacePreset (documentWith ({}, -1, 1, 2).get(), 3).has_value());
    EXPECT_FALSE (parseSpacePreset (documentWith ({}, -1).get(), 4).has_value()); // p3 missing
    EXPECT_FALSE (parseSpacePreset (nullptr, 3).has_value());
    // Version and count are right for an empty preset, so only the tag name can cause the refusal.
    juce::XmlElement other ("OtherPreset");
    other.setAttribute ("version", 1);
    other.setAttribute ("count", 0);
    EXPECT_FALSE (parseSpacePreset (&other, 0).has_value());
}

TEST (SpacePresetFile, FilesAreReadOnlyWhenSmallAndWhole)
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("space-preset-read");
    // A run that stopped early may have left files behind, so the folder is emptied before it is
    // created.
    folder.deleteRecursively();
    folder.createDirectory();
    const auto good = folder.getChildFile ("good.spacepreset");
    ASSERT_TRUE (makeSpacePreset ({ 0.5f, 1.0f })->writeTo (good));
    EXPECT_EQ (readSpacePresetFile (good, 2), std::optional<std::vector<float>> ({ 0.5f, 1.0f }));

    // Padded past the limit with white space the parser would skip, the same preset is refused.
    const auto padded = folder.getChildFile ("padded.spacepreset");
    // The padding alone is as long as the limit, so with the preset in front the file is over it
    // however short the preset is.
    padded.replaceWithText (good.loadFileAsString() +
                            juce::String::repeatedString (" ", (int) maxPresetFileBytes));
    EXPECT_FALSE (readSpacePresetFile (padded, 2).has_value());
    EXPECT_FALSE (readSpacePresetFile (folder.getChildFile ("missing.spacepreset"), 2).has_value());
    const auto text = folder.getChildFile ("text.spacepreset");
    text.replaceWithText ("not xml <");
    EXPECT_FALSE (readSpacePresetFile (text, 2).has_value());
    folder.deleteRecursively();
}

TEST (SpacePresetFile, TheTargetTakesThePresetExtension)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // An existing extension is replaced, and a name without one gets it appended.
    EXPECT_EQ (spacePresetTarget (folder.getChildFile ("room.txt")),
               folder.getChildFile ("room.spacepreset"));
    EXPECT_EQ (spacePresetTarget (folder.getChildFile ("room")), folder.getChildFile ("room.spacepreset"));
}
} // namespace
} // namespace corvane::space
