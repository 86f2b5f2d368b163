/*
 * Copies a chosen WAV into the staging folder under a temporary name, then validates, measures and
 * hashes that copy and renames it after its digest. Working on the copy rather than the source
 * keeps digest, format and bytes in agreement even if the source changes meanwhile. Each failure
 * after the copy begins removes the temporary file, and the result is filled in only at the very
 * end.
 */
#include "app/project/media/StagedWavFile.h"

#include "app/project/document/NativePath.h"
#include "app/project/media/Sha256.h"
#include "app/project/wav/WavDecoding.h"

namespace mirelo
{
namespace
{
// A file that does not exist has size 0 in JUCE and so fails here too. The upper limit itself is
// still accepted.
bool hasAcceptableWavSize (const juce::File& file)
{
    const auto size = file.getSize();
    return size >= 1 && size <= maxWavFileBytes;
}

// JUCE compares the extension without regard to case, so "Kick.WAV" passes.
bool isWavFile (const juce::File& file)
{
    return file.existsAsFile() && file.hasFileExtension (".wav");
}

juce::String randomHex32()
{
    return juce::Uuid().toString(); // 32 lower-case hexadecimal digits, no dashes
}

// Returns false so that callers can clear the result, set the sentence and leave in one statement.
bool fail (StagedWavFile& out, juce::String& error, const juce::String& sentence)
{
    out = StagedWavFile {};
    error = sentence;
    return false;
}
} // namespace

bool stageWavFile (const juce::File& folder, const juce::File& source, StagedWavFile& out,
                   juce::String& error)
{
    out = StagedWavFile {};

    if (!isWavFile (source))
        return fail (out, error, "Choose an existing WAV file.");
    if (!hasAcceptableWavSize (source))
        return fail (out, error, "The WAV is empty or exceeds the 256 MB import limit.");
    if (!folder.isDirectory())
        return fail (out, error, "The document's sample staging directory is unavailable.");

    // The random part gives each call its own temporary file, so parallel stagings in one folder
    // do not write over each other.
    const auto pending = folder.getChildFile ("pending-" + randomHex32() + ".wav");
    if (!source.copyFileTo (pending))
    {
        // A copy that broke off may have left part of the file behind.
        pending.deleteFile();
        return fail (out, error, "The selected WAV could not be copied into the project staging area.");
    }

    DecodedSample decoded;
    juce::String decodeError;
    if (!validateWavFile (pending, decoded, decodeError))
    {
        pending.deleteFile();
        return fail (out, error, decodeError);
    }

    juce::String digest;
    {
        // The block ends the stream's life before the rename below, which Windows can refuse for
        // an open file.
        juce::FileInputStream stream (pending);
        // Hashed in large blocks: a digest fed from a plain stream reads 64 bytes per call.
        if (stream.openedOk())
            digest = sha256Hex (stream);
        // Covers both a file that did not open, where digest stays empty, and a hashing failure,
        // which sha256Hex reports as an empty text. Without it the file could be named just
        // ".wav".
        if (digest.length() != 64)
        {
            pending.deleteFile();
            return fail (out, error, "The staged WAV could not be hashed.");
        }
    }

    const auto staged = folder.getChildFile (digest + ".wav");
    if (staged.existsAsFile())
    {
        pending.deleteFile(); // the same content was staged before
    }
    else
    {
        // A plain rename replaces a file of the same content that a parallel staging has just put
        // there without a moment in which the name is missing; juce::File::moveFileTo would
        // delete it first.
        std::error_code renameError;
        // The error_code overload reports failure without throwing, so the temporary file can
        // still be removed.
        std::filesystem::rename (nativePath (pending), nativePath (staged), renameError);
        if (renameError)
        {
            pending.deleteFile();
            // A failed rename still counts as success when the digest-named file exists by now,
            // since a parallel staging of the same content must have put it there.
            if (!staged.existsAsFile())
                return fail (out, error, "The staged WAV could not be finalized.");
        }
    }

    out.file = staged;
    out.displayName = source.getFileNameWithoutExtension().trim();
    out.sha256 = digest;
    out.sampleRate = decoded.sampleRate;
    out.channels = decoded.numChannels;
    out.frames = decoded.numFrames;
    out.codec = decoded.encoding;
    error.clear();
    return true;
}

bool isValidStagedWav (const StagedWavFile& staged)
{
    // Does not read the content again, so a file altered after staging passes if its size stays in
    // range. A NaN rate fails because it is not greater than 0.
    return isWavFile (staged.file) && hasAcceptableWavSize (staged.file) && staged.sha256.length() == 64 &&
           staged.sha256.containsOnly ("0123456789abcdefABCDEF") && staged.sampleRate > 0.0 &&
           (staged.channels == 1 || staged.channels == 2) && staged.frames > 0;
}
} // namespace mirelo
