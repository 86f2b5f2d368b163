/*
 * Tests how the asset list is written to and read from JSON, which asset records are valid, when
 * bytes match a recorded digest, and whether references to assets resolve. Trees are built by hand
 * without an undo manager. Three of the tests run a table of cases and print the case's text,
 * label or digest on failure, so a new rule usually needs only a new row.
 */
#include "app/project/media/AssetList.h"
#include "app/project/archive/tests/ArchiveTestSupport.h"
#include "app/project/document/ProjectTree.h"
#include "app/project/media/AssetDigest.h"

namespace mirelo
{
namespace
{
using testing::textBytes;
using testing::withChildren;

// JUCE returns a void var for text that is not JSON, which could look like a refused list. Case
// texts must therefore be well-formed for the list rules to be what is tested.
juce::var parse (const char* text)
{
    return juce::JSON::parse (juce::String (text));
}

// The ids are added as asset-b, then asset-a, so a writer that sorted its keys would fail.
TEST (AssetsJson, WritesTheListInChildOrderAndReadsItBack)
{
    auto project = makeDefaultProjectTree ("Untitled");
    auto assets = project.getChildWithName (ids::ASSETS);
    auto audio =
        testing::audioAsset ("asset-b", "audio/asset-b.wav", textBytes ("b"), juce::File ("/tmp/b.wav"));
    // The values agree with each other: 96000 frames at 48000 Hz are 2 seconds. The rate is set as
    // a double to show that it is written as the whole number 48000.
    audio.setProperty (ids::sampleRate, 48000.0, nullptr)
        .setProperty (ids::channels, 2, nullptr)
        .setProperty (ids::frames, juce::int64 (96000), nullptr)
        .setProperty (ids::durationSec, 2.0, nullptr);
    assets.appendChild (audio, nullptr);
    // Has no kind, no digest and no audio info: the kind must be written as "other" and the
    // missing groups left out.
    assets.appendChild (
        withChildren (juce::ValueTree (ids::ASSET).setProperty (ids::id, "asset-a", nullptr),
                      { juce::ValueTree (ids::SOURCE).setProperty (ids::uri, "https://x/y", nullptr) }),
        nullptr);
    assets.appendChild (juce::ValueTree (ids::ASSET), nullptr); // no id: left out

    const auto json = assetsToJson (project);
    // Compares the whole single-line text, so key order and number formats are fixed as well. The
    // local path given to the first asset must not appear in it.
    EXPECT_EQ (
        juce::JSON::toString (json, true),
        R"({"asset-b": {"kind": "audio", "sources": [{"rel": "audio/asset-b.wav", "embedded": true}], )"
        R"("hash": {"algo": "sha256", "value": ")" +
            audio[ids::hashValue].toString() +
            R"("}, "audio": {"sampleRate": 48000, "channels": 2, "frames": 96000, "durationSec": 2.0}}, )"
            R"("asset-a": {"kind": "other", "sources": [{"uri": "https://x/y"}]}})");

    const auto read = assetsFromJson (json);
    ASSERT_TRUE (read.isValid());
    // Two of the three children come back, because the one without an id was never written.
    ASSERT_EQ (read.getNumChildren(), 2);
    EXPECT_EQ (read.getChild (0)[ids::id].toString(), "asset-b");
    EXPECT_EQ (read.getChild (0)[ids::hashValue], audio[ids::hashValue]);
    EXPECT_EQ (static_cast<int> (read.getChild (0)[ids::sampleRate]), 48000);
    // The path belongs to one machine and is not part of the JSON, so reading cannot restore it.
    EXPECT_FALSE (read.getChild (0).getChild (0).hasProperty (ids::localPath));
    EXPECT_EQ (read.getChild (1)[ids::kind].toString(), "other");
}

// An empty object is a valid empty list, but an asset needs at least one source, and a source
// needs more than the embedded flag. The second row has neither kind nor digest and shows that
// both are optional.
TEST (AssetsJson, RefusesMalformedLists)
{
    const std::pair<const char*, bool> cases[] = {
        { "{}", true },
        { R"({"a": {"sources": [{"rel": "audio/a.wav"}]}})", true },
        { "[]", false },
        { R"({"a": 5})", false },
        { R"({"a": {}})", false },
        { R"({"a": {"sources": []}})", false },
        { R"({"a": {"sources": [{"embedded": true}]}})", false },
        { R"({"a": {"sources": [5]}})", false },
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (assetsFromJson (parse (text)).isValid(), valid) << text;
}

TEST (AssetRecord, KindAudioInfoAndDigestMustHold)
{
    // Gives 64 digits in mixed case, the length of a SHA-256 digest; the shorter digests below are
    // cut from it.
    const auto sha256 = juce::String::repeatedString ("aB", 32);
    struct Case
    {
        const char* what;
        juce::NamedValueSet properties;
        bool valid;
    };
    const auto props = [] (std::initializer_list<juce::NamedValueSet::NamedValue> values)
    { return juce::NamedValueSet (values); };
    // Audio info is all or nothing: none passes, a codec alone does not. Zero frames and zero
    // duration are allowed, zero channels are not. The algorithm name must be lower case while the
    // digest digits may be either. The md5 row has the right length of 32, so only its letters can
    // cause the refusal.
    const Case cases[] = {
        { "no kind reads other", props ({}), true },
        { "unknown kind", props ({ { ids::kind, "video" } }), false },
        { "audio without audio info", props ({ { ids::kind, "audio" } }), true },
        { "audio with only a codec", props ({ { ids::kind, "audio" }, { ids::codec, "pcm16" } }), false },
        { "audio with full info",
          props ({ { ids::kind, "audio" },
                   { ids::sampleRate, 44100 },
                   { ids::channels, 1 },
                   { ids::frames, 0 },
                   { ids::durationSec, 0.0 } }),
          true },
        { "audio with zero channels",
          props ({ { ids::kind, "audio" },
                   { ids::sampleRate, 44100 },
                   { ids::channels, 0 },
                   { ids::frames, 0 },
                   { ids::durationSec, 0.0 } }),
          false },
        { "upper-case digest", props ({ { ids::hashAlgo, "sha256" }, { ids::hashValue, sha256 } }), true },
        { "algorithm in capitals", props ({ { ids::hashAlgo, "SHA256" }, { ids::hashValue, sha256 } }),
          false },
        { "digest one short",
          props ({ { ids::hashAlgo, "sha256" }, { ids::hashValue, sha256.dropLastCharacters (1) } }), false },
        { "sha1 of 40 digits",
          props ({ { ids::hashAlgo, "sha1" }, { ids::hashValue, sha256.substring (0, 40) } }), true },
        { "md5 not hexadecimal",
          props ({ { ids::hashAlgo, "md5" }, { ids::hashValue, juce::String::repeatedString ("g", 32) } }),
          false },
        { "algorithm without value", props ({ { ids::hashAlgo, "md5" } }), false },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree asset (ids::ASSET);
        for (const auto& property : c.properties)
            asset.setProperty (property.name, property.value, nullptr);
        EXPECT_EQ (isValidAssetRecord (asset), c.valid) << c.what;
    }
}

// Checks the in-memory and the stream comparison against the same rows. They agree except where
// only one of algorithm and value is present: verifyAssetHash lets that pass, assetContentMatches
// does not.
TEST (AssetDigest, MatchesSha256AndMd5IgnoringCaseAndNothingElse)
{
    const auto bytes = textBytes ("abc");
    const auto sha = juce::String ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const auto md5 = juce::String ("900150983cd24fb0d6963f7d28e17f72");
    struct Case
    {
        const char* algo;
        juce::String value;
        bool matches;
    };
    // The second md5 row pairs a 32-digit value with sha256 and must fail. The sha1 row fails
    // although a 40-digit sha1 record counts as valid in the test above: a well-formed record is
    // not enough for its bytes to be accepted.
    const Case cases[] = {
        { "sha256", sha, true },  { "sha256", sha.toUpperCase(), true },    { "md5", md5, true },
        { "sha256", md5, false }, { "sha1", sha.substring (0, 40), false }, { "", sha, true },
        { "sha256", {}, true },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree asset (ids::ASSET);
        // Empty fields are left unset, so these rows test a missing property and not an empty one.
        if (juce::String (c.algo).isNotEmpty())
            asset.setProperty (ids::hashAlgo, c.algo, nullptr);
        if (c.value.isNotEmpty())
            asset.setProperty (ids::hashValue, c.value, nullptr);
        EXPECT_EQ (verifyAssetHash (asset, bytes), c.matches) << c.algo << " " << c.value;

        // A stream must match the digest and hold exactly the expected bytes; half a digest
        // never matches a stream.
        const auto halfDigest = juce::String (c.algo).isEmpty() != c.value.isEmpty();
        juce::MemoryInputStream stream (bytes, false);
        // For the row without an algorithm, matches is true but halfDigest is also true (true !=
        // false), so false is expected here. For a complete pair halfDigest is false and the row's
        // own result stands.
        EXPECT_EQ (assetContentMatches (asset, stream, 3), c.matches && !halfDigest) << c.algo;
        // The stream must copy its data here, because the block from textBytes is a temporary that
        // ends with this statement; the stream above can borrow bytes, which outlives it.
        juce::MemoryInputStream longer (textBytes ("abcd"), true);
        EXPECT_FALSE (assetContentMatches (asset, longer, 3)) << c.algo;
    }
}

// Starts from a project whose references resolve and then breaks one at a time. The instrument and
// item handles share data with the nodes in the project, so setting a property on them changes the
// project itself.
TEST (AssetReferences, SamplerAssetsAndAudioClipsMustExist)
{
    auto project = makeDefaultProjectTree ("Untitled");
    project.getChildWithName (ids::ASSETS)
        .appendChild (juce::ValueTree (ids::ASSET).setProperty (ids::id, "a", nullptr), nullptr);
    auto instrument = juce::ValueTree (ids::INSTRUMENT).setProperty (ids::kind, "sampler", nullptr);
    project.getChildWithName (ids::CHANNELS)
        .appendChild (withChildren (juce::ValueTree (ids::CHANNEL), { instrument }), nullptr);
    auto item = juce::ValueTree (ids::ITEM)
                    .setProperty (ids::itemType, "audio", nullptr)
                    .setProperty (ids::ref, "a", nullptr);
    project.getChildWithName (ids::ARRANGEMENT)
        .appendChild (withChildren (juce::ValueTree (ids::ARRTRACK), { item }), nullptr);

    EXPECT_TRUE (assetReferencesResolve (project)); // a sampler without a sample passes
    instrument.setProperty (ids::asset, "missing", nullptr);
    EXPECT_FALSE (assetReferencesResolve (project));
    // Repairs the sampler first, so that the clip's empty reference is the only thing left to
    // refuse. A sampler may lack a sample, but an audio clip must name its asset.
    instrument.setProperty (ids::asset, "a", nullptr);
    item.setProperty (ids::ref, "", nullptr);
    EXPECT_FALSE (assetReferencesResolve (project));
}
} // namespace
} // namespace mirelo
