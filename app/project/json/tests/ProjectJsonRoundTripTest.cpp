/*
 * Converts a full sample project from tree to JSON and back and requires that nothing is lost on
 * the way. One path hands the juce::var straight to projectFromJson; the other prints it, reads
 * the text with parseBoundedJson and converts that. Two further cases pin that projectToJson
 * leaves its input unchanged and that a hosted instrument's sounds reach the extensions entry.
 */
#include "app/project/document/ProjectIds.h"
#include "app/project/document/tests/TreeMatching.h"
#include "app/project/json/BoundedJson.h"
#include "app/project/json/ProjectJson.h"
#include "app/project/json/tests/ProjectJsonSample.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (ProjectJsonRoundTrip, RichProjectSurvivesTreeToJsonToTree)
{
    const auto project = testing::richProject();
    EXPECT_TRUE (testing::treesMatch (project, projectFromJson (projectToJson (project))));
}

TEST (ProjectJsonRoundTrip, RichProjectSurvivesTheFileText)
{
    const auto project = testing::richProject();
    const auto text = juce::JSON::toString (projectToJson (project), false, 15);
    juce::var parsed;
    ASSERT_TRUE (parseBoundedJson (text, parsed).wasOk());
    EXPECT_TRUE (testing::treesMatch (project, projectFromJson (parsed)));
    // Matching trees say nothing of member order or number format, so the second text must equal
    // the first character for character.
    EXPECT_EQ (juce::JSON::toString (projectToJson (projectFromJson (parsed)), false, 15), text);
}

TEST (ProjectJsonRoundTrip, WritingLeavesTheTreeAlone)
{
    const auto project = testing::richProject();
    const auto before = project.createCopy();
    projectToJson (project);
    EXPECT_TRUE (project.isEquivalentTo (before));
}

TEST (ProjectJsonRoundTrip, HostedInstrumentGetsItsPlaybackEntryInTheExtensions)
{
    const auto extensions = projectToJson (testing::richProject())["extensions"];
    EXPECT_EQ (
        juce::JSON::toString (extensions, true, 15),
        R"({"com.corvane.app": {"playbackMode": "song", "playback": {"version": 1, "channels": {"ch-5e6f7a8b": )"
        R"({"name": "Drums", "product": "qdrums", "sounds": [{"pack": "corvane.factory.kit.boom", )"
        R"("product": "qdrums", "slot": 0, "gainDb": 0.0}], "gm": {"percussion": true}}}}, "hostedRowGain": 1}, )"
        R"("org.example": [1, 2]})");
}
} // namespace
} // namespace mirelo
