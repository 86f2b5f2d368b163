/*
 * Checks how a staged WAV becomes an asset record in the project tree. One test asks for an id
 * derived from the digest and adds assets until the plain form and the first numbered one are
 * taken. The other fills in a staged record by hand, builds the asset and checks its properties,
 * their order and types, and its single embedded source. Nothing touches the disk.
 */
#include "app/project/media/StagedWavAsset.h"
#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// 64 hex digits in mixed case, so that the tests can see both the id and the stored hash turned
// into lower case. The id uses the first 16 digits.
const juce::String digest = "0123456789ABCDEFfedcba98765432100123456789abcdef0123456789abcdef";

TEST (StagedWavAsset, IdIsTheDigestPrefixWithACounterWhenTaken)
{
    juce::ValueTree assets (ids::ASSETS);
    EXPECT_EQ (makeUniqueAssetId (assets, digest), "asset-0123456789abcdef");

    const auto add = [&assets] (const juce::String& id) {
        assets.appendChild (juce::ValueTree (ids::ASSET, { { ids::id, id } }), nullptr);
    };
    // With the plain id taken the counter starts at 2, not 1; with that taken as well, the next is
    // 3.
    add ("asset-0123456789abcdef");
    EXPECT_EQ (makeUniqueAssetId (assets, digest), "asset-0123456789abcdef-2");
    add ("asset-0123456789abcdef-2");
    EXPECT_EQ (makeUniqueAssetId (assets, digest), "asset-0123456789abcdef-3");

    // Only ASSET children count.
    juce::ValueTree others (ids::ASSETS);
    others.appendChild (juce::ValueTree (ids::SOURCE, { { ids::id, "asset-0123456789abcdef" } }), nullptr);
    EXPECT_EQ (makeUniqueAssetId (others, digest), "asset-0123456789abcdef");
}

TEST (StagedWavAsset, BuildsAnEmbeddedAudioAssetFromTheStagedFile)
{
    StagedWavFile staged;
    // No file is created here, so the asset has to come from the record's fields alone.
    staged.file = juce::File ("/tmp/Corvane/import-staging/session-1/" + digest.toLowerCase() + ".wav");
    staged.displayName = "Kick";
    staged.sha256 = digest;
    // A fractional rate separates two rules: the stored rate is rounded to the integer 44100, but
    // the duration uses the unrounded value, 88200 / 44100.4, about 1.99998 seconds and not 2.
    staged.sampleRate = 44100.4;
    staged.channels = 2;
    staged.frames = 88200;
    staged.codec = "pcm_s16le";

    const auto asset = makeAssetFromStagedWav ("asset-0123456789abcdef", staged);
    ASSERT_TRUE (asset.hasType (ids::ASSET));
    // The comparison goes by index, so adding, dropping or reordering a property in the asset
    // means changing this list too.
    const std::vector<juce::Identifier> order { ids::id,        ids::kind,        ids::hashAlgo,
                                                ids::hashValue, ids::sampleRate,  ids::channels,
                                                ids::frames,    ids::durationSec, ids::codec };
    ASSERT_EQ (asset.getNumProperties(), (int) order.size());
    for (int i = 0; i < (int) order.size(); ++i)
        EXPECT_EQ (asset.getPropertyName (i), order[(size_t) i]);

    EXPECT_EQ (asset[ids::id].toString(), "asset-0123456789abcdef");
    EXPECT_EQ (asset[ids::kind].toString(), "audio");
    EXPECT_EQ (asset[ids::hashAlgo].toString(), "sha256");
    EXPECT_EQ (asset[ids::hashValue].toString(), digest.toLowerCase());
    EXPECT_TRUE (asset[ids::sampleRate].isInt());
    EXPECT_EQ ((int) asset[ids::sampleRate], 44100);
    EXPECT_EQ ((int) asset[ids::channels], 2);
    EXPECT_EQ ((juce::int64) asset[ids::frames], 88200);
    EXPECT_DOUBLE_EQ ((double) asset[ids::durationSec], 88200 / 44100.4);
    EXPECT_EQ (asset[ids::codec].toString(), "pcm_s16le");

    ASSERT_EQ (asset.getNumChildren(), 1);
    const auto source = asset.getChild (0);
    EXPECT_TRUE (source.hasType (ids::SOURCE));
    // The archive name is built from the asset id, not from the staged file's digest name. The
    // staged path is kept apart, as localPath.
    EXPECT_EQ (source[ids::rel].toString(), "audio/asset-0123456789abcdef.wav");
    EXPECT_TRUE (source[ids::embedded].isBool());
    EXPECT_TRUE ((bool) source[ids::embedded]);
    EXPECT_EQ (source[ids::localPath].toString(), staged.file.getFullPathName());

    // An empty codec leaves the property out instead of storing an empty string.
    staged.codec.clear();
    EXPECT_FALSE (makeAssetFromStagedWav ("asset-x", staged).hasProperty (ids::codec));
}
} // namespace
} // namespace mirelo
