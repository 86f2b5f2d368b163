/*
 * Checks autosave names, the deletion of an autosave with its sidecar, and the sidecar's writer
 * and reader. The name tests work on paths that need not exist, while the others write into a
 * sandbox folder that is emptied first. Tables of cases pair an input with the exact file name or
 * error sentence expected, so rewording an error or changing a name's layout has to be matched
 * here. The sidecar tests share a fixture that provides one autosave and a way to plant any text
 * as its sidecar.
 */
#include "app/project/autosave/AutosaveFiles.h"
#include "app/project/autosave/RecoverySidecar.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

namespace mirelo
{
namespace
{
// 32 characters, so the cuts to 12 and 40 can be told apart: saved projects take "0123456789ab",
// and only the doubled id exceeds 40.
const juce::String sessionId = "0123456789abcdef0123456789abcdef";

juce::File sandbox (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::String pathDigest (const juce::File& file)
{
    // The digest depends on the full path, so the expected names are computed here and not written
    // out.
    const auto path = file.getFullPathName();
    return juce::SHA256 (path.toRawUTF8(), path.getNumBytesAsUTF8()).toHexString().substring (0, 16);
}

TEST (AutosaveFiles, NamesFollowTheProjectAndTheSession)
{
    const juce::File folder ("/data/autosave");
    const juce::File song ("/music/Song.krv");
    // 100 characters, to be cut to 80 in the name while the digest still covers the whole path.
    const auto longName = juce::String::repeatedString ("x", 100);

    struct Case
    {
        const char* label;
        juce::File project;
        juce::String session;
        juce::String expected;
    };
    // Filtering turns "ab:c/d e-1" into "abcde-1", as colon, slash and space are dropped and the
    // hyphen is kept. A name of three spaces trims to nothing and becomes "project", not
    // "untitled", which is for projects without a path.
    const std::vector<Case> cases {
        { "untitled", {}, sessionId, "untitled-" + sessionId + ".autosave.krv" },
        { "saved", song, sessionId, "Song-" + pathDigest (song) + "-0123456789ab.autosave.krv" },
        { "saved without session", song, {}, "Song-" + pathDigest (song) + ".autosave.krv" },
        { "session characters filtered", {}, "ab:c/d e-1", "untitled-abcde-1.autosave.krv" },
        { "session cut to 40",
          {},
          sessionId + sessionId,
          "untitled-" + (sessionId + sessionId).substring (0, 40) + ".autosave.krv" },
        { "long project name", juce::File ("/music/" + longName + ".krv"), sessionId,
          longName.substring (0, 80) + "-" + pathDigest (juce::File ("/music/" + longName + ".krv")) +
              "-0123456789ab.autosave.krv" },
        { "blank project name", juce::File ("/music/   .krv"), sessionId,
          "project-" + pathDigest (juce::File ("/music/   .krv")) + "-0123456789ab.autosave.krv" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = makeAutosaveFile (folder, c.project, c.session);
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_EQ (file.getFileName(), c.expected);
        EXPECT_TRUE (isAutosaveFileName (file));
    }

    // With neither project nor session a random Uuid fills the suffix; its 32 hex digits stay
    // under the cut of 40.
    const auto drawn = makeAutosaveFile (folder, {}, {}).getFileName();
    EXPECT_TRUE (drawn.matchesWildcard ("untitled-????????????????????????????????.autosave.krv", false))
        << drawn;
}

TEST (AutosaveFiles, OnlyAutosaveSuffixesWithANameInFrontCount)
{
    for (auto* name : { "a.autosave.krv", "Song-1.AUTOSAVE.KRV", "old.autosave.mirelo" })
        EXPECT_TRUE (isAutosaveFileName (juce::File ("/x").getChildFile (name))) << name;
    // The bare suffixes fail for want of a name in front; the last one shows that a sidecar is not
    // itself taken for an autosave.
    for (auto* name : { ".autosave.krv", ".autosave.mirelo", "a.krv", "a.autosave_temp12.krv",
                        "a.autosave.krv.corvane-recovery.json" })
        EXPECT_FALSE (isAutosaveFileName (juce::File ("/x").getChildFile (name))) << name;

    EXPECT_EQ (recoverySidecarFor (juce::File ("/x/a.autosave.krv")).getFullPathName(),
               "/x/a.autosave.krv.corvane-recovery.json");
}

TEST (AutosaveFiles, DeletingAPairRemovesBothAndToleratesMissingFiles)
{
    const auto folder = sandbox ("autosave-pair");
    const auto autosave = folder.getChildFile ("a.autosave.krv");
    autosave.replaceWithText ("zip");
    recoverySidecarFor (autosave).replaceWithText ("{}");
    EXPECT_TRUE (deleteAutosavePair (autosave));
    EXPECT_FALSE (autosave.exists());
    EXPECT_FALSE (recoverySidecarFor (autosave).exists());

    recoverySidecarFor (autosave).replaceWithText ("{}");
    EXPECT_TRUE (deleteAutosavePair (autosave)) << "a sidecar left behind goes too";
    EXPECT_FALSE (recoverySidecarFor (autosave).exists());
    // With nothing left to delete the call still reports success, as it answers for the final
    // state.
    EXPECT_TRUE (deleteAutosavePair (autosave));
}

class RecoverySidecar : public ::testing::Test
{
protected:
    // Declaration order matters: autosave is built from folder. GoogleTest makes a new fixture
    // object for each test, so the sandbox is emptied each time.
    juce::File folder = sandbox ("recovery-sidecar");
    juce::File autosave = folder.getChildFile ("Song-1.autosave.krv");
    juce::String error;

    // The sidecar functions look only at the autosave's existence and name, so "zip" is content
    // enough.
    void SetUp() override { autosave.replaceWithText ("zip"); }

    juce::File sidecarWith (const juce::String& json)
    {
        const auto sidecar = recoverySidecarFor (autosave);
        sidecar.replaceWithText (json);
        return sidecar;
    }
};

TEST_F (RecoverySidecar, WritesOneLineThatReadsBack)
{
    ASSERT_TRUE (writeRecoverySidecar (autosave, "/music/Song.krv", "Song", error)) << error;
    EXPECT_EQ (recoverySidecarFor (autosave).loadFileAsString(),
               "{\"version\": 1, \"autosaveFile\": \"Song-1.autosave.krv\", \"originalProjectPath\": "
               "\"/music/Song.krv\", \"projectName\": \"Song\"}");

    const auto metadata = readRecoverySidecar (recoverySidecarFor (autosave), error);
    ASSERT_TRUE (metadata.has_value()) << error;
    EXPECT_EQ (metadata->autosaveFile, autosave);
    EXPECT_EQ (metadata->originalProjectPath, "/music/Song.krv");
    EXPECT_EQ (metadata->projectName, "Song");

    // The blank name is stored as it is; the reader trims it to nothing and supplies the default.
    ASSERT_TRUE (writeRecoverySidecar (autosave, {}, "  ", error));
    const auto untitled = readRecoverySidecar (recoverySidecarFor (autosave), error);
    ASSERT_TRUE (untitled.has_value()) << error;
    EXPECT_EQ (untitled->originalProjectPath, "");
    EXPECT_EQ (untitled->projectName, "Recovered project");
}

TEST_F (RecoverySidecar, WriterRefusesWhatIsNoAutosaveOrTooLarge)
{
    const auto plain = folder.getChildFile ("Song.krv");
    plain.replaceWithText ("zip");
    EXPECT_FALSE (writeRecoverySidecar (plain, {}, "Song", error));
    EXPECT_EQ (error, "The project autosave is unavailable.");
    EXPECT_FALSE (writeRecoverySidecar (folder.getChildFile ("gone.autosave.krv"), {}, "Song", error));
    EXPECT_EQ (error, "The project autosave is unavailable.");

    ASSERT_TRUE (writeRecoverySidecar (autosave, {}, "Kept", error));
    // 70000 characters exceed the limit of 65536 bytes. That check comes before the first write,
    // so the older sidecar is not touched.
    EXPECT_FALSE (writeRecoverySidecar (autosave, {}, juce::String::repeatedString ("n", 70000), error));
    EXPECT_EQ (error, "The project autosave metadata is too large.");
    EXPECT_TRUE (recoverySidecarFor (autosave).loadFileAsString().contains ("Kept"))
        << "the older sidecar stays";
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*temp*").size(), 0);
}

TEST_F (RecoverySidecar, ReaderRefusesEachBrokenRule)
{
    // Exists so that the case "another autosave" passes the existence check and fails only because
    // its sidecar would have another name.
    const auto other = folder.getChildFile ("Other.autosave.krv");
    other.replaceWithText ("zip");
    // The version goes in as raw JSON so that a case can pass a number or quoted text; the name
    // and path are escaped, which the backslash case needs.
    auto json =
        [] (const juce::String& name, const juce::String& original = {}, const juce::String& version = "1")
    {
        return "{\"version\": " + version + ", \"autosaveFile\": " + juce::JSON::toString (name) +
               ", \"originalProjectPath\": " + juce::JSON::toString (original) + ", \"projectName\": \"S\"}";
    };
    const juce::String missing = "The project autosave metadata is missing or oversized.";
    const juce::String version = "The project autosave metadata version is unsupported.";
    const juce::String unsafe = "The project autosave metadata has an unsafe filename.";
    const juce::String mismatch = "The project autosave metadata does not match its sibling.";

    struct Case
    {
        const char* label;
        juce::String text;
        juce::String error;
    };
    // The 65537 spaces exceed the size limit by themselves. The 60000 brackets stay below 65536
    // bytes, so that case gets past the size check to the parser.
    const std::vector<Case> cases {
        { "empty", "", missing },
        { "65537 bytes", json ("Song-1.autosave.krv") + juce::String::repeatedString (" ", 65537), missing },
        { "not an object", "[1, 2]", version },
        { "nested too deep", juce::String::repeatedString ("[", 60000), version },
        { "version 2", json ("Song-1.autosave.krv", {}, "2"), version },
        { "version as text", json ("Song-1.autosave.krv", {}, "\"one\""), version },
        { "backslash", json ("..\\x.autosave.krv"), unsafe },
        { "slash", json ("sub/Song-1.autosave.krv"), unsafe },
        { "absolute", json ("/tmp/Song-1.autosave.krv"), unsafe },
        { "no name", json (""), unsafe },
        { "another autosave", json ("Other.autosave.krv"), mismatch },
        { "missing sibling", json ("Gone.autosave.krv"), mismatch },
        { "not an autosave", json ("Song-1.krv"), mismatch },
        { "relative original", json ("Song-1.autosave.krv", "music/Song.krv"),
          "The original project path is not absolute." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_FALSE (readRecoverySidecar (sidecarWith (c.text), error).has_value());
        EXPECT_EQ (error, c.error);
    }
    // No file at all gives the same sentence as the empty one above.
    recoverySidecarFor (autosave).deleteFile();
    EXPECT_FALSE (readRecoverySidecar (recoverySidecarFor (autosave), error).has_value());
    EXPECT_EQ (error, missing);
}
} // namespace
} // namespace mirelo
