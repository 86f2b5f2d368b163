#include "app/project/media/StagedWavFile.h"

#include "app/project/document/NativePath.h"
#include "app/project/media/Sha256.h"
#include "app/project/wav/WavDecoding.h"

#include <fstream>

namespace mirelo
{
namespace
{
bool hasAcceptableWavSize (const juce::File& file)
{
    const auto size = file.getSize();
    return size >= 1 && size <= maxWavFileBytes;
}

bool isWavFile (const juce::File& file)
{
    return file.existsAsFile() && file.hasFileExtension (".wav");
}

juce::String randomHex32()
{
    return juce::Uuid().toString(); // 32 lower-case hexadecimal digits, no dashes
}

/** Reads through another stream and writes everything it reads to a file, so one pass both
    copies and feeds the digest. */
class CopyingStream final : public juce::InputStream
{
public:
    CopyingStream (juce::InputStream& sourceToRead, std::ofstream& copyToWrite)
        : source (sourceToRead)
        , copy (copyToWrite)
    {
    }

    int read (void* destination, int maxBytes) override
    {
        const int got = source.read (destination, maxBytes);
        if (got > 0)
        {
            copy.write (static_cast<const char*> (destination), got);
            copied += got;
        }
        return got;
    }

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition (juce::int64) override { return false; }

    juce::int64 bytesCopied() const { return copied; }

private:
    juce::InputStream& source;
    std::ofstream& copy;
    juce::int64 copied = 0;
};

/** Copies source to the new file target and hashes it on the way; false when the copy failed.
    digest is empty when hashing failed. The copy is not synced to disk: it lives only as long as
    the session's staging folder, and a save writes the media into the project file, which it
    syncs itself. */
bool copyAndHash (const juce::File& source, const juce::File& target, juce::String& digest)
{
    juce::FileInputStream in (source);
    std::ofstream out (nativePath (target), std::ios::binary | std::ios::trunc);
    if (!in.openedOk() || !out)
        return false;
    CopyingStream copying (in, out);
    digest = sha256Hex (copying);
    out.close();
    return !out.fail() && copying.bytesCopied() == source.getSize();
}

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

    const auto pending = folder.getChildFile ("pending-" + randomHex32() + ".wav");
    juce::String digest;
    if (!copyAndHash (source, pending, digest))
    {
        pending.deleteFile();
        return fail (out, error, "The selected WAV could not be copied into the project staging area.");
    }

    WavFacts facts;
    juce::String decodeError;
    if (!checkWavFile (pending, facts, decodeError))
    {
        pending.deleteFile();
        return fail (out, error, decodeError);
    }
    if (digest.length() != 64)
    {
        pending.deleteFile();
        return fail (out, error, "The staged WAV could not be hashed.");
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
        std::filesystem::rename (nativePath (pending), nativePath (staged), renameError);
        if (renameError)
        {
            pending.deleteFile();
            if (!staged.existsAsFile())
                return fail (out, error, "The staged WAV could not be finalized.");
        }
    }

    out.file = staged;
    out.displayName = source.getFileNameWithoutExtension().trim();
    out.sha256 = digest;
    out.sampleRate = facts.sampleRate;
    out.channels = facts.numChannels;
    out.frames = facts.numFrames;
    out.codec = facts.encoding;
    error.clear();
    return true;
}

bool isValidStagedWav (const StagedWavFile& staged)
{
    return isWavFile (staged.file) && hasAcceptableWavSize (staged.file) && staged.sha256.length() == 64 &&
           staged.sha256.containsOnly ("0123456789abcdefABCDEF") && staged.sampleRate > 0.0 &&
           (staged.channels == 1 || staged.channels == 2) && staged.frames > 0;
}
} // namespace mirelo
