/*
 * Runs decodeWav, validateWavFile, loadPreviewWav and checkWavFile over WAV files and in-memory
 * blocks, good and malformed, and compares the outcome with the exact sentence expected. Cases
 * mostly sit in tables, and checkWavFile is wrapped to share a signature with the two file
 * decoders so that one loop can drive all three. File tests work in a temporary folder that exists
 * for one test, while header tests hand bytes straight to decodeWav through decodeError. Refusals
 * are also checked to leave the output empty.
 */
#include "app/project/wav/WavDecoding.h"
#include "app/project/wav/tests/WavFixtures.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace mirelo
{
namespace
{
using testing::WavSpec;
using testing::writeWav;

// These must match the sentences in WavDecoding.cpp letter for letter, since the tests compare
// whole strings.
const juce::String notAMonoOrStereoWav = "The file must be a valid mono or stereo WAV.";
const juce::String sizeLimit = "The WAV is empty or exceeds the 256 MB import limit.";
const juce::String tooLarge = "The WAV is too large to load safely into the sampler.";
const juce::String chooseAWav = "Choose an existing WAV file.";

/** Decodes a whole WAV held in memory; the sentence, empty when it decoded. */
juce::String decodeError (const juce::MemoryBlock& bytes, DecodedSample& decoded)
{
    // The stream refers to bytes without copying them, which works because the block outlives the
    // call.
    juce::String error;
    const auto decodedOk = decodeWav (std::make_unique<juce::MemoryInputStream> (bytes, false),
                                      (int64_t) bytes.getSize(), decoded, error, 0);
    // Success and an empty error must go together, so callers need to compare only the returned
    // sentence.
    EXPECT_EQ (decodedOk, error.isEmpty()) << error;
    return error;
}

/** checkWavFile in the shape of validateWavFile, so the two run through the same cases. */
bool checkWithoutDecoding (const juce::File& file, DecodedSample& out, juce::String& error)
{
    WavFacts facts;
    const bool ok = checkWavFile (file, facts, error);
    // The audio buffer stays empty here, so a caller can compare the facts but not the samples.
    out = DecodedSample {};
    out.sampleRate = facts.sampleRate;
    out.numChannels = facts.numChannels;
    out.numFrames = facts.numFrames;
    out.encoding = facts.encoding;
    return ok;
}

class WavDecoding : public ::testing::Test
{
protected:
    // createTempFile only picks an unused name; SetUp makes the directory, and TearDown removes it
    // with everything inside.
    juce::File folder = juce::File::createTempFile ("wav-decoding");
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File fixture (const juce::String& name, const WavSpec& spec)
    {
        auto file = folder.getChildFile (name);
        // A failed write is reported here, so it is not mistaken for a decoding error later.
        EXPECT_TRUE (writeWav (file, spec));
        return file;
    }
};

TEST_F (WavDecoding, DecodesMonoAndStereoAndLabelsTheSourceFormat)
{
    struct Case
    {
        WavSpec spec;
        const char* encoding;
        float tolerance; // one quantisation step
    };
    // One step is 1/2^(bits - 1): 1/32768 for 16 bits and 1/8388608 for 24. Float samples are
    // stored as they are, so their tolerance is 0.
    for (const auto& c : { Case { { 1, 16, 48000, 300 }, "pcm_s16le", 1.0f / 32768 },
                           Case { { 2, 24, 44100, 301 }, "pcm_s24le", 1.0f / 8388608 },
                           Case { { 1, 8, 22050, 99 }, "pcm_u8", 1.0f / 128 },
                           Case { { 2, 32, 96000, 64 }, "pcm_f32le", 0.0f } })
    {
        const auto file = fixture ("take.wav", c.spec);
        DecodedSample decoded;
        // A leftover sentence shows that success clears error instead of leaving it untouched.
        juce::String error = "stale";
        ASSERT_TRUE (validateWavFile (file, decoded, error)) << error;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (decoded.encoding, c.encoding);
        EXPECT_EQ (decoded.sampleRate, c.spec.sampleRate);
        EXPECT_EQ (decoded.numChannels, c.spec.channels);
        EXPECT_EQ (decoded.numFrames, c.spec.frames);
        ASSERT_EQ (decoded.audio.getNumChannels(), c.spec.channels);
        ASSERT_EQ (decoded.audio.getNumSamples(), c.spec.frames);

        DecodedSample checked;
        error = "stale";
        ASSERT_TRUE (checkWithoutDecoding (file, checked, error)) << error;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (checked.encoding, c.encoding);
        EXPECT_EQ (checked.sampleRate, c.spec.sampleRate);
        EXPECT_EQ (checked.numChannels, c.spec.channels);
        EXPECT_EQ (checked.numFrames, c.spec.frames);
        // Compares only the decoded audio, as the checked copy carries no samples.
        for (int ch = 0; ch < c.spec.channels; ++ch)
            for (int i = 0; i < c.spec.frames; ++i)
                ASSERT_NEAR (decoded.audio.getSample (ch, i), testing::fixtureSample (ch, i), c.tolerance)
                    << c.encoding << " " << ch << "/" << i;
    }
}

TEST_F (WavDecoding, RefusesFilesThatAreNotUsableWavsWithTheirSentence)
{
    const auto threeChannels = fixture ("surround.wav", { 3, 16, 48000, 100 });
    // An existing file of zero bytes gets the size sentence, not the one for a missing file.
    const auto empty = folder.getChildFile ("empty.wav");
    ASSERT_TRUE (empty.create());
    // Text starts with neither RIFF nor RF64, so the chunk scan lets it pass and JUCE's reader is
    // what turns it down.
    const auto text = folder.getChildFile ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("these are not samples"));
    const auto noFrames = fixture ("silence.wav", { 1, 16, 48000, 0 });
    const auto wrongExtension = fixture ("take.aiff", { 1, 16, 48000, 100 });
    // A directory has the right extension but fails existsAsFile().
    const auto folderNamedWav = folder.getChildFile ("folder.wav");
    ASSERT_TRUE (folderNamedWav.createDirectory());

    struct Case
    {
        juce::File file;
        juce::String sentence;
    };
    for (const auto& c : { Case { threeChannels, notAMonoOrStereoWav }, Case { empty, sizeLimit },
                           Case { text, notAMonoOrStereoWav }, Case { noFrames, notAMonoOrStereoWav },
                           Case { wrongExtension, chooseAWav }, Case { folderNamedWav, chooseAWav },
                           Case { folder.getChildFile ("missing.wav"), chooseAWav } })
    {
        // All three share one signature, so each bad file must give the same sentence whichever
        // way it is opened.
        for (auto* decode : { &validateWavFile, &loadPreviewWav, &checkWithoutDecoding })
        {
            DecodedSample decoded;
            // Filled beforehand to prove that a refusal empties the output, including one for the
            // file name, which comes before decodeWav is called.
            decoded.numFrames = 7;
            decoded.audio.setSize (1, 7);
            juce::String error;
            EXPECT_FALSE (decode (c.file, decoded, error)) << c.file.getFileName();
            EXPECT_EQ (error, c.sentence) << c.file.getFileName();
            EXPECT_EQ (decoded.numFrames, 0);
            EXPECT_EQ (decoded.audio.getNumChannels(), 0);
            EXPECT_EQ (decoded.sampleRate, 0.0);
        }
    }

    DecodedSample decoded;
    juce::String error;
    // The extension test ignores case, so ".WAV" is accepted.
    EXPECT_TRUE (validateWavFile (fixture ("LOUD.WAV", { 1, 16, 48000, 10 }), decoded, error)) << error;
}

TEST_F (WavDecoding, RefusesSampleFormatsTheReaderCannotDecode)
{
    // Each header is well formed apart from its sample format; the reader would hand back
    // uninitialised memory as the audio of the first two, and trap on a division for the last.
    struct Case
    {
        const char* name;
        testing::RawWavFormat format;
    };
    // The refusals come from different places. The depths 12 and 20 open but fail
    // hasDecodableSampleDepth, 64 bits is beyond what the reader opens, and the rate of -1 is
    // stopped by the chunk scan before a reader exists. The sentence is the same for all four.
    for (const auto& c :
         { Case { "twelve-bit.wav", { 1, 1, 48000, 96000, 2, 12 } },
           Case { "twenty-bit.wav", { 1, 2, 48000, 288000, 6, 20 } },
           Case { "double.wav", { 3, 1, 48000, 384000, 8, 64 } },
           Case { "negative-rate.wav", { 1, 1, -1, std::numeric_limits<int>::min(), 2, -1 } } })
    {
        const auto file = folder.getChildFile (c.name);
        const auto bytes = testing::rawWav (c.format, 100000, 100000);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        for (auto* decode : { &validateWavFile, &loadPreviewWav, &checkWithoutDecoding })
        {
            DecodedSample decoded;
            juce::String error;
            EXPECT_FALSE (decode (file, decoded, error)) << c.name;
            EXPECT_EQ (error, notAMonoOrStereoWav) << c.name;
            EXPECT_EQ (decoded.audio.getNumSamples(), 0) << c.name;
        }
    }
}

TEST_F (WavDecoding, RefusesMetadataChunksThatRunPastTheEndOfTheFile)
{
    // The reader sizes its buffers for these chunks by what their headers claim, and walks a
    // cut-off list of cue labels without end; a chunk it only skips may be cut off harmlessly.
    struct Case
    {
        const char* type;
        juce::uint32 claimedBytes;
        const char* body;
        bool accepted;
    };
    // The list claiming 4 bytes holds just its "adtl" type and ends exactly where the chunk does,
    // so it passes. The junk chunk claims 1000 bytes it does not have, but it is only skipped,
    // never loaded.
    for (const auto& c : { Case { "LIST", 1000, "adtl", false }, Case { "bext", 0xfffffff0u, "ab", false },
                           Case { "smpl", 0x7ffffff0u, "", false }, Case { "cue ", 0x40000000u, "", false },
                           Case { "inst", 100, "", false }, Case { "LIST", 4, "adtl", true },
                           Case { "junk", 1000, "", true } })
    {
        // strlen leaves out the terminating zero, so "adtl" gives four bytes and "" an empty body.
        juce::MemoryBlock body (c.body, strlen (c.body));
        const auto bytes = testing::wavWithTrailingChunk (c.type, c.claimedBytes, body);
        DecodedSample decoded;
        EXPECT_EQ (decodeError (bytes, decoded), c.accepted ? juce::String() : notAMonoOrStereoWav) << c.type;
        // The accepted files still yield the 32 frames that stand before the trailing chunk.
        EXPECT_EQ (decoded.numFrames, c.accepted ? 32 : 0) << c.type;
    }

    // Whole chunks of every kind the reader loads still pass.
    const auto tagged = folder.getChildFile ("tagged.wav");
    ASSERT_TRUE (writeWav (tagged, { 2, 24, 48000, 100 }, testing::everyLoadedChunk()));
    DecodedSample decoded;
    juce::String error;
    ASSERT_TRUE (validateWavFile (tagged, decoded, error)) << error;
    EXPECT_EQ (decoded.numFrames, 100);
    ASSERT_TRUE (checkWithoutDecoding (tagged, decoded, error)) << error;
    EXPECT_EQ (decoded.numFrames, 100);
}

TEST_F (WavDecoding, RefusesCueLabelsThatDoNotFitTheirList)
{
    // An "adtl" list body: sub-chunks of the given type and claimed length, each followed by
    // bodyBytes bytes. The first case is 2048 labels each claiming the whole file, which the
    // reader would read again label after label.
    const auto cueList = [] (const char* type, juce::uint32 claimed, int bodyBytes, int count)
    {
        // Writes the list type first, then each entry as type, little-endian length and filler,
        // the layout that the chunk scan walks.
        juce::MemoryOutputStream out;
        out.write ("adtl", 4);
        for (int i = 0; i < count; ++i)
        {
            out.write (type, 4);
            // The cast keeps the bit pattern, so 0xffffffff is written as four bytes of 0xff.
            out.writeInt ((int) claimed);
            out.writeRepeatedByte ('x', (size_t) bodyBytes);
        }
        return out.getMemoryBlock();
    };
    struct Case
    {
        const char* what;
        juce::MemoryBlock list;
        bool accepted;
    };
    // A label or note needs at least 4 bytes and an "ltxt" entry 20, so claims of 2 and 10 fail
    // even though their bytes are present. The note claims 9 bytes where 8 remain. Unknown entries
    // pass: 0xffffffff rounded up to even wraps to 0 in 32 bits, so the walk moves on by one
    // header at a time and reaches the end of the list.
    for (const auto& c :
         { Case { "labels claiming everything", cueList ("labl", 0xffffffffu, 0, 2048), false },
           Case { "label past its list", cueList ("labl", 40, 8, 1), false },
           Case { "label too short for its id", cueList ("labl", 2, 2, 1), false },
           Case { "text too short for its fields", cueList ("ltxt", 10, 10, 1), false },
           Case { "note past its list", cueList ("note", 9, 8, 1), false },
           Case { "labels that fit", cueList ("labl", 8, 8, 3), true },
           Case { "unknown entries", cueList ("zzzz", 0xffffffffu, 0, 3), true } })
    {
        // The list chunk states its true size, so only the entries inside it decide the result.
        const auto bytes = testing::wavWithTrailingChunk ("LIST", (juce::uint32) c.list.getSize(), c.list);
        DecodedSample decoded;
        EXPECT_EQ (decodeError (bytes, decoded), c.accepted ? juce::String() : notAMonoOrStereoWav) << c.what;
    }
}

TEST_F (WavDecoding, WalksRf64ChunksLikeTheReader)
{
    // A cue chunk header that claims 1 GiB and has no body at all.
    juce::MemoryOutputStream cutOffCue;
    cutOffCue.write ("cue ", 4);
    cutOffCue.writeInt (0x40000000);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        juce::String error;
        int64_t frames;
    };
    // 200 data bytes make 100 frames, two bytes each. The scan refuses a data length above 2^63 -
    // 1 less the file size and one more; the file is longer than 200 bytes, so a claim 200 short
    // of the maximum is still too much. A claim of 2^62 passes the scan but means 2^61 frames, so
    // the sample cap refuses it with a different sentence. Finding the cut-off cue chunk relies on
    // stepping over the data by its 64-bit length.
    for (const auto& c :
         { Case { "whole", testing::rf64Wav (200, 200), {}, 100 },
           Case { "cue list after the data cut off", testing::rf64Wav (200, 200, cutOffCue.getMemoryBlock()),
                  notAMonoOrStereoWav, 0 },
           Case { "data claimed to the end of time",
                  testing::rf64Wav (std::numeric_limits<juce::int64>::max() - 1, 200), notAMonoOrStereoWav,
                  0 },
           Case { "data claimed 200 bytes short of 2^63",
                  testing::rf64Wav (std::numeric_limits<juce::int64>::max() - 200, 200), notAMonoOrStereoWav,
                  0 },
           Case { "data claimed to 2^62, which the reader adds up safely",
                  testing::rf64Wav ((juce::int64) 1 << 62, 200), tooLarge, 0 } })
    {
        DecodedSample decoded;
        juce::String error;
        EXPECT_EQ (decodeWav (std::make_unique<juce::MemoryInputStream> (c.bytes, false),
                              (int64_t) c.bytes.getSize(), decoded, error, 0),
                   c.error.isEmpty())
            << c.what;
        EXPECT_EQ (error, c.error) << c.what;
        EXPECT_EQ (decoded.numFrames, c.frames) << c.what;
    }
}

TEST_F (WavDecoding, RefusesAnOddCueListPaddedPastTheEndOfTheFile)
{
    // "RIFF", size 17, "WAVE", then a list of 5 bytes ("adtl" and one more) ending with the file:
    // its padding byte lies past the end, where the reader's walk of cue labels never ends.
    const char bytes[] = "RIFF\x11\0\0\0WAVELIST\x05\0\0\0adtlx";
    // The size is given explicitly because the bytes contain zeros; minus one drops the literal's
    // terminator.
    const juce::MemoryBlock wav (bytes, sizeof (bytes) - 1);
    // Confirms the layout the case depends on. The list body starts at byte 20 and its 5 bytes end
    // at 25, inside the file, but the padded end is 26, one past it.
    ASSERT_EQ (wav.getSize(), 25u);
    DecodedSample decoded;
    EXPECT_EQ (decodeError (wav, decoded), notAMonoOrStereoWav);
}

TEST_F (WavDecoding, RefusesExtensibleChannelMasksTheReaderCannotName)
{
    struct Case
    {
        const char* what;
        int channels;
        juce::uint32 mask;
        bool accepted;
    };
    // Defined speakers are bits 0 to 17, so 0x20000 is the last one accepted and 0x40000 the first
    // refused. With 200 channels and two named speakers, 198 stay unnamed, above the limit of 127.
    // A mask of 0 is fine for stereo, which then has two unnamed channels.
    for (const auto& c : { Case { "stereo front pair", 2, 0x3, true }, Case { "mono centre", 1, 0x4, true },
                           Case { "stereo of no named speakers", 2, 0, true },
                           Case { "top back right, the last defined speaker", 1, 0x20000, true },
                           Case { "first undefined speaker bit", 1, 0x40000, false },
                           Case { "highest bit", 2, 0x80000003u, false },
                           Case { "more unnamed channels than the reader numbers", 200, 0x3, false } })
    {
        const auto bytes = testing::extensibleWav (c.channels, c.mask, 16);
        DecodedSample decoded;
        EXPECT_EQ (decodeError (bytes, decoded), c.accepted ? juce::String() : notAMonoOrStereoWav) << c.what;
    }
}

TEST_F (WavDecoding, DecodesTheAudioAndDropsXmlMetadataTheXmlReaderWouldMisread)
{
    // Malformed UTF-8 (a lead byte at the very end) makes JUCE's text code read past the chunk;
    // a processing instruction inside an element makes its XML reader loop for ever.
    struct Case
    {
        const char* type;
        std::string text;
    };
    for (const auto& c :
         { Case { "axml", "<ebucore:ebuCoreMain>caf\xc3" }, Case { "iXML", "<BWFXML>\xf0\x9f" },
           Case { "iXML", "<BWFXML><?"
                          "?>/</BWFXML>" },
           Case { "axml", "<A><B>\xc3\xa9</B></A>" } })
    {
        // Built from the string's own size, so the text ends in the chunk exactly where it does
        // here, with no zero after the cut-off lead byte.
        const juce::MemoryBlock body (c.text.data(), c.text.size());
        const auto bytes = testing::wavWithTrailingChunk (c.type, (juce::uint32) body.getSize(), body);
        DecodedSample decoded;
        // An empty sentence means the audio was decoded: the XML chunks are masked as "JUNK" for
        // the reader instead of causing a refusal.
        EXPECT_EQ (decodeError (bytes, decoded), "") << c.type;
        EXPECT_EQ (decoded.numFrames, 32) << c.type;
    }
}

TEST_F (WavDecoding, SizeTestAcceptsExactly256MiB)
{
    // A small real WAV serves every case. byteSize is only compared with the limits, so the 256
    // MiB boundary can be tested without a file of that size.
    juce::MemoryBlock valid;
    ASSERT_TRUE (writeWav (folder.getChildFile ("small.wav"), { 1, 16, 48000, 10 }));
    ASSERT_TRUE (folder.getChildFile ("small.wav").loadFileAsData (valid));

    struct Case
    {
        int64_t byteSize;
        bool accepted;
    };
    // 256 x 1024 x 1024 is 268435456, which is still allowed; one byte more is not.
    for (const auto& c : { Case { 268435456, true }, Case { 268435457, false }, Case { 0, false },
                           Case { -1, false }, Case { (int64_t) valid.getSize(), true } })
    {
        DecodedSample decoded;
        juce::String error;
        EXPECT_EQ (decodeWav (std::make_unique<juce::MemoryInputStream> (valid, false), c.byteSize, decoded,
                              error, 0),
                   c.accepted)
            << c.byteSize;
        EXPECT_EQ (error, c.accepted ? juce::String() : sizeLimit) << c.byteSize;
    }

    DecodedSample decoded;
    juce::String error;
    // A null stream is refused even with a plausible size, and with the size sentence.
    EXPECT_FALSE (decodeWav (nullptr, 100, decoded, error, 0));
    EXPECT_EQ (error, sizeLimit);
}

TEST_F (WavDecoding, RefusesWhatWouldNotFitTheSamplerButPreviewsItsStart)
{
    // A 25-minute file, small on disk at a low rate.
    const auto longTake = fixture ("long.wav", { 1, 8, 1000, 25 * 60 * 1000 });

    // Headers that claim more data than they carry: the claim alone must be refused.
    const auto claimed = [this] (const char* name, int channels, int rate, juce::uint32 dataBytes)
    {
        const auto file = folder.getChildFile (name);
        // The header states dataBytes while only 4096 bytes follow, which keeps these files tiny.
        const auto bytes = testing::wavWithClaimedLength (channels, rate, dataBytes, 4096);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    };
    const auto hugeMono = claimed ("huge-mono.wav", 1, 48000, 4000000000u);  // 2 G frames
    // At 48000 Hz this lasts about 729 seconds, within the duration limit, so the refusal comes
    // from the cap of 33554432 stereo frames.
    const auto bigStereo = claimed ("big-stereo.wav", 2, 48000, 140000000u); // 35 M frames, 64 Mi samples +
    // 30 million frames at 192000 Hz last 156.25 seconds and stay under the stereo cap.
    const auto fitsStereo = claimed ("fits-stereo.wav", 2, 192000, 120000000u); // 30 M frames, under 1200 s

    struct Case
    {
        juce::File file;
        juce::String wholeError;
        int64_t previewFrames;
    };
    // Preview lengths are ten times the sample rate: 10000, 480000 and 1920000 frames.
    for (const auto& c : { Case { longTake, tooLarge, 10000 }, Case { hugeMono, tooLarge, 480000 },
                           Case { bigStereo, tooLarge, 480000 }, Case { fitsStereo, {}, 1920000 } })
    {
        DecodedSample decoded;
        juce::String error;
        // The file that fits has no sentence and is only previewed, as decoding it whole would
        // take 60 million floats, about 240 MB.
        if (c.wholeError.isNotEmpty())
        {
            EXPECT_FALSE (validateWavFile (c.file, decoded, error)) << c.file.getFileName();
            EXPECT_EQ (error, c.wholeError) << c.file.getFileName();
            EXPECT_EQ (decoded.audio.getNumSamples(), 0);
            EXPECT_FALSE (checkWithoutDecoding (c.file, decoded, error)) << c.file.getFileName();
            EXPECT_EQ (error, c.wholeError) << c.file.getFileName();
        }

        // The previews of the claimed files ask for far more frames than 4096 bytes hold, yet must
        // succeed with the full count, since the length comes from the header.
        ASSERT_TRUE (loadPreviewWav (c.file, decoded, error)) << c.file.getFileName() << ": " << error;
        EXPECT_EQ (decoded.numFrames, c.previewFrames);
        // The stated frame count and the buffer's real length must agree.
        EXPECT_EQ (decoded.audio.getNumSamples(), c.previewFrames);
    }
}
} // namespace
} // namespace mirelo
