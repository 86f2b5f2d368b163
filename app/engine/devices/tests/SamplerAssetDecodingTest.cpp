/*
 * Checks how a sampler's asset is looked up in a project tree, fetched from a local file or the
 * project archive, and decoded to audio. The fixture builds a minimal project in a temporary
 * folder; the tests write their media there, register it under its SHA-256 hash and call the
 * decoder. Success fills the sample and clears the error, while failure returns false with a
 * sentence that tells the reason.
 */
#include "app/engine/devices/SamplerAssetDecoding.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/wav/tests/WavFixtures.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
class SamplerAsset : public ::testing::Test
{
protected:
    // createTempFile only picks an unused name, so SetUp has to create the folder.
    juce::File folder = juce::File::createTempFile ("sampler-asset");
    juce::ValueTree project { ids::PROJECT };

    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        project.appendChild (juce::ValueTree (ids::ASSETS), nullptr);
    }
    void TearDown() override { folder.deleteRecursively(); }

    /** An audio asset whose only source is a local file holding the given bytes. */
    void addAsset (const juce::String& id, const juce::File& file)
    {
        juce::ValueTree asset (ids::ASSET, { { ids::id, id }, { ids::kind, "audio" } });
        asset.setProperty (ids::hashAlgo, "sha256", nullptr);
        // Hashes the file as it stands now, so its contents must be written before addAsset is
        // called.
        asset.setProperty (ids::hashValue, juce::SHA256 (file).toHexString(), nullptr);
        asset.appendChild (juce::ValueTree (ids::SOURCE, { { ids::rel, "audio/" + id + ".wav" },
                                                           { ids::embedded, true },
                                                           { ids::localPath, file.getFullPathName() } }),
                           nullptr);
        project.getChildWithName (ids::ASSETS).appendChild (asset, nullptr);
    }
};

TEST_F (SamplerAsset, DecodesTheAssetsBytesWhole)
{
    const auto wav = folder.getChildFile ("kick.wav");
    ASSERT_TRUE (testing::writeWav (wav, { 2, 24, 44100, 700 }));
    addAsset ("asset-kick", wav);

    DecodedSample decoded;
    // Starts non-empty so that the check below proves that success clears it.
    juce::String error = "stale";
    ASSERT_TRUE (decodeSamplerAsset (project, {}, "asset-kick", decoded, error)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (decoded.numChannels, 2);
    EXPECT_EQ (decoded.numFrames, 700);
    EXPECT_EQ (decoded.sampleRate, 44100.0);
    EXPECT_EQ (decoded.encoding, "pcm_s24le");
    // One 24-bit step is about 1.2e-7, so the tolerance allows a few steps of rounding.
    EXPECT_NEAR (decoded.audio.getSample (1, 10), testing::fixtureSample (1, 10), 1e-6);
}

TEST_F (SamplerAsset, ReadsEmbeddedMediaFromTheProjectFile)
{
    const auto wav = folder.getChildFile ("pad.wav");
    ASSERT_TRUE (testing::writeWav (wav, { 1, 16, 48000, 321 }));
    addAsset ("asset-pad", wav);
    auto source = project.getChildWithName (ids::ASSETS).getChild (0).getChild (0);
    // Without the local path, the archive is the one place left to find the bytes.
    source.removeProperty (ids::localPath, nullptr);

    const auto archive = folder.getChildFile ("song.krv");
    {
        // The inner scope closes the stream, so the archive is complete on disk before it is read.
        juce::ZipFile::Builder builder;
        // The entry's name matches the rel value that addAsset gave the source.
        builder.addFile (wav, 0, "audio/asset-pad.wav");
        juce::FileOutputStream out (archive);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    DecodedSample decoded;
    juce::String error;
    EXPECT_FALSE (decodeSamplerAsset (project, {}, "asset-pad", decoded, error));
    EXPECT_EQ (error, "No available source matched asset asset-pad");
    ASSERT_TRUE (decodeSamplerAsset (project, archive, "asset-pad", decoded, error)) << error;
    EXPECT_EQ (decoded.numFrames, 321);
}

TEST_F (SamplerAsset, ReportsWhyThereIsNothingToPlay)
{
    const auto text = folder.getChildFile ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    // The asset carries the text file's real hash, so the refusal comes from reading it as WAV and
    // not from a hash mismatch.
    addAsset ("asset-text", text);
    const auto surround = folder.getChildFile ("surround.wav");
    ASSERT_TRUE (testing::writeWav (surround, { 3, 16, 48000, 10 }));
    addAsset ("asset-surround", surround);

    struct Case
    {
        juce::String assetId;
        juce::String sentence;
    };
    for (const auto& c : { Case { "", "The sampler has no assigned asset." },
                           Case { "asset-none", "Unknown asset: asset-none" },
                           Case { "asset-text", "The file must be a valid mono or stereo WAV." },
                           Case { "asset-surround", "The file must be a valid mono or stereo WAV." } })
    {
        DecodedSample decoded;
        // A leftover count shows whether a failed decode resets the result instead of keeping an
        // earlier sample.
        decoded.numFrames = 3;
        juce::String error;
        EXPECT_FALSE (decodeSamplerAsset (project, {}, c.assetId, decoded, error)) << c.assetId;
        EXPECT_EQ (error, c.sentence) << c.assetId;
        EXPECT_EQ (decoded.numFrames, 0);
    }
}
} // namespace
} // namespace mirelo
