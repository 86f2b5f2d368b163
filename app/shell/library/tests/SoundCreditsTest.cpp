/*
 * Checks how credits for third-party sounds are gathered from pack folders, merged, ordered and
 * printed. The fixture tests write small JSON files into a scratch folder, run collectSoundCredits
 * over library folders made there, and compare the resulting list or the text that
 * formatSoundCredits makes of it. The plain tests need no files: they call the licence check, the
 * empty-list text and the search for origins in parsed JSON directly.
 */
#include "app/shell/library/SoundCredits.h"

#include "app/library/settings/tests/StringArrayPrinter.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
class SoundCreditsFixture : public ::testing::Test
{
protected:
    // The scratch path is used as a folder, and juce::TemporaryFile deletes its path as a single
    // file, which fails on a folder with content. The tree therefore has to be removed here.
    void TearDown() override { scratch.getFile().deleteRecursively(); }

    // Creates the parent folders first, so a test can name a nested path directly. A failed ASSERT
    // returns from this helper only; the calling test carries on.
    void write (const juce::String& path, const juce::String& text) const
    {
        const auto file = scratch.getFile().getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    juce::File folder (const juce::String& path) const { return scratch.getFile().getChildFile (path); }

    juce::TemporaryFile scratch;
};

// Pastes the values in without escaping, so a quote or backslash in one would break the JSON. Text
// in extra lands just before the closing brace and must start with its own comma.
juce::String origin (const juce::String& name, const juce::String& url, const juce::String& licence,
                     const juce::String& extra = {})
{
    return R"({"name": ")" + name + R"(", "url": ")" + url + R"(", "licence": ")" + licence + "\"" + extra +
           "}";
}

TEST_F (SoundCreditsFixture, SourcesMergeAcrossPacksAndLibraries)
{
    // Two libraries, given as the credits page gives them; pack folders sort by name across both.
    write ("one/b-strings/provenance.json",
           R"({"attribution": "Strings recorded by the B ensemble.", "samples": [{"origin": )" +
               origin ("Hall Takes", "https://hall.example", "CC-BY-4.0") + "}]}");
    write ("one/b-strings/pack.json", R"({"name": "b"})");
    write ("two/A-Choir/provenance.json",
           R"({"origins": [)" + origin ("Hall Takes", "https://hall.example", "CC-BY-4.0") + ", " +
               origin ("Hall Takes", "https://mirror.example", "CC-BY-4.0") + R"(, "not an object"]})");
    // The folder is called A-Choir and its pack.json has no name, so the "a" expected below can
    // only come from this file.
    write ("two/A-Choir/browser.json", R"({"name": "a"})");
    write ("two/A-Choir/pack.json", R"({"category": "Vocals"})");
    write ("two/c-keys/provenance.json", R"({"attribution": "Keys by C.", "kit": {"origin": )" +
                                             origin ("Hall Takes", "https://hall.example", "CC-BY-4.0") +
                                             "}}");
    write ("two/c-keys/pack.json", R"({"name": "c"})");
    write ("two/no-provenance/pack.json", R"({"name": "nothing"})");
    // Text that does not parse must cost only this pack its credits, not the whole collection.
    write ("two/broken/provenance.json", "{ oops");

    // "one" is passed twice and "missing" does not exist; neither may add a credit or a second "b"
    // to the packs listed.
    const auto credits =
        collectSoundCredits ({ folder ("one"), folder ("two"), folder ("one"), folder ("missing") });
    // Fatal on purpose: the lines below index the vector and would read past its end if there were
    // fewer entries.
    ASSERT_EQ (credits.size(), 2u);
    EXPECT_EQ (credits[0].url, "https://hall.example");
    EXPECT_EQ (credits[0].usedIn, (juce::StringArray { "a", "b", "c" }));
    // Pack a comes first but brings no attribution, so b's text is the first one found and c's is
    // ignored.
    EXPECT_EQ (credits[0].attribution,
               "Strings recorded by the B ensemble."); // later packs do not replace it
    EXPECT_EQ (credits[1].url, "https://mirror.example");
    EXPECT_EQ (credits[1].usedIn, (juce::StringArray { "a" }));

    // An attribution is printed in place of the source's address; the second credit has none, so
    // its address appears instead.
    EXPECT_EQ (formatSoundCredits (credits),
               "Hall Takes (CC-BY-4.0)\nStrings recorded by the B ensemble.\nUsed in: a, b, c\n\n"
               "Hall Takes (CC-BY-4.0)\nhttps://mirror.example\nUsed in: a");
}

TEST_F (SoundCreditsFixture, CreditsThatNeedAttributionComeFirst)
{
    // Bells is cc0 but carries its own attribution text, so it joins zebra field in the leading
    // group. The other four follow by name. The origin with a blank name is dropped, and so is the
    // one under "files".
    write ("lib/p/pack.json", R"({"name": "Pack"})");
    write (
        "lib/p/provenance.json",
        R"({"sources": [{"origins": [)" + origin ("zebra field", "", "CC-BY-3.0") + ", " +
            origin ("Apple Room", "https://apple.example", "CC0 1.0") + ", " +
            origin ("Mill Tapes", "", "Released to the Public Domain") + ", " +
            origin ("Own Hall", "", "Corvane sound licence") + ", " +
            origin (
                "Bells", "https://bells.example", "cc0",
                R"(, "attribution": "Bells by D, see https://lic.example", "licenceUrl": "https://lic.example")") +
            ", " + origin ("  ", "https://nameless.example", "CC-BY-4.0") + ", " +
            origin ("Tape Loop", "https://tape.example", "", R"(, "licenceUrl": "https://licence.example")") +
            R"(]}], "files": {"kick.wav": {"origin": )" + origin ("Hidden", "", "CC-BY-4.0") + "}}}");

    const auto credits = collectSoundCredits ({ folder ("lib") });
    juce::StringArray names;
    for (const auto& credit : credits)
        names.add (credit.name);
    EXPECT_EQ (names, (juce::StringArray { "Bells", "zebra field", "Apple Room", "Mill Tapes", "Own Hall",
                                           "Tape Loop" }));

    const auto text = formatSoundCredits (credits);
    EXPECT_TRUE (text.startsWith ("Bells (cc0)\nBells by D, see https://lic.example\nUsed in: Pack\n\n"))
        << text;
    // With no licence name the heading has no brackets, and the licence address gets its own line.
    // In the Bells entry the attribution already contains that address, so it is not repeated.
    EXPECT_TRUE (text.endsWith ("Tape Loop\nhttps://tape.example\nhttps://licence.example\nUsed in: Pack"))
        << text;
    EXPECT_FALSE (text.contains ("Hidden"));
}

TEST (SoundCredits, AttributionAndTheEmptyList)
{
    // Case is ignored. "cc0" counts at the start but not at the end of "not cc0", while "public
    // domain" also counts later in the text. An empty licence needs no attribution.
    const std::vector<std::pair<const char*, bool>> licences {
        { "", false },
        { "CC0", false },
        { "cc0-1.0", false },
        { "Public Domain Mark", false },
        { "in the PUBLIC DOMAIN", false },
        { "Corvane EULA", false },
        { "CC-BY-4.0", true },
        { "MIT", true },
        { "not cc0", true },
    };
    for (const auto& [licence, needed] : licences)
        EXPECT_EQ (needsAttribution (licence), needed) << licence;

    EXPECT_EQ (formatSoundCredits ({}), "No installed sound pack names a third-party source.");
    EXPECT_EQ (formatSoundCredits (collectSoundCredits ({})),
               "No installed sound pack names a third-party source.");
}

TEST (SoundCredits, OriginsAreFoundAnywhereButUnderFiles)
{
    // Only an object under "origin", or objects inside an array under "origins", are taken, at
    // whatever depth. The 5, the text and the object in place of an array are passed over, and the
    // "files" branch is not entered.
    const auto json = juce::JSON::parse (R"([{"origin": {"name": "a"}},
        {"deep": {"deeper": [{"origins": [{"name": "b"}, 5, {"name": "c"}]}]}},
        {"origin": "text", "origins": {"name": "not an array"}},
        {"files": [{"origin": {"name": "skipped"}}]}])");
    juce::Array<juce::var> origins;
    collectProvenanceOrigins (json, origins);
    juce::StringArray names;
    for (const auto& found : origins)
        names.add (found["name"].toString());
    EXPECT_EQ (names, (juce::StringArray { "a", "b", "c" }));
}
} // namespace
} // namespace mirelo
