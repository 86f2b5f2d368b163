/*
 * Builds what the archive tests feed to the code under test: zips, WAV data, temporary files and
 * small ValueTrees. A test describes a zip as RawZipEntry values, craftZip turns them into bytes,
 * and ScratchFolder puts those on disk where a reader can open them. zipEntryMethods goes the
 * other way and walks the local headers of a finished zip.
 */
#pragma once

#include "app/project/document/ProjectIds.h"
#include "testing/ZipCrc.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace mirelo::testing
{
/** One entry of a hand-made zip: the bytes, how they are stored, and what the headers claim. */
struct RawZipEntry
{
    juce::String name;
    juce::MemoryBlock bytes;
    bool deflate = false;
    // Replaces the uncompressed size only; the compressed size is always the true one, so the next
    // entry can still be found.
    std::optional<juce::uint32> declaredSize {}; ///< the size the headers state, when it lies
    bool symbolicLink = false;
    std::optional<juce::uint32> declaredCrc {}; ///< the CRC-32 the headers state, when it lies
};

inline juce::MemoryBlock textBytes (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** A zip written byte by byte, so tests can state sizes, CRCs, names and file types that no
    honest writer produces. */
inline juce::MemoryBlock craftZip (const std::vector<RawZipEntry>& entries)
{
    juce::MemoryOutputStream out;
    // Directory entries are collected here while out receives headers and data, because the zip
    // format puts the directory after the last entry.
    juce::MemoryOutputStream directory;

    for (const auto& entry : entries)
    {
        juce::MemoryBlock stored = entry.bytes;
        if (entry.deflate)
        {
            juce::MemoryOutputStream compressed;
            {
                // Zip entries hold a bare deflate stream, hence the raw window bits. The
                // compressor finishes its output when destroyed, so the inner scope must end
                // before compressed is read.
                juce::GZIPCompressorOutputStream zipper (compressed, 9,
                                                         juce::GZIPCompressorOutputStream::windowBitsRaw);
                zipper.write (entry.bytes.getData(), entry.bytes.getSize());
            }
            stored = compressed.getMemoryBlock();
        }
        const auto declared = entry.declaredSize.value_or (static_cast<juce::uint32> (entry.bytes.getSize()));
        const auto crc = entry.declaredCrc.value_or (corvane::testing::zipCrc32 (entry.bytes));
        // Counted in UTF-8 bytes, not characters, to match what is written below.
        const auto nameBytes = static_cast<short> (entry.name.getNumBytesAsUTF8());
        // Must be taken before the local header is written, since the directory entry points at
        // that header's first byte.
        const auto offset = static_cast<int> (out.getPosition());

        // The 26 bytes that a local header and a directory entry have in common, so the two agree
        // on what they claim. Time and date are constants, which keeps the clock out of the bytes.
        const auto writeCommon = [&] (juce::OutputStream& s)
        {
            s.writeShort (20);
            s.writeShort (1 << 11);
            s.writeShort (entry.deflate ? 8 : 0);
            s.writeShort (0);
            s.writeShort (0x21);
            s.writeInt (static_cast<int> (crc));
            s.writeInt (static_cast<int> (stored.getSize()));
            s.writeInt (static_cast<int> (declared));
            s.writeShort (nameBytes);
            s.writeShort (0);
        };

        out.writeInt (0x04034b50);
        writeCommon (out);
        out.write (entry.name.toRawUTF8(), static_cast<size_t> (nameBytes));
        out << stored;

        directory.writeInt (0x02014b50);
        // A link is marked in the directory only, here and in the attributes below; the local
        // header has no field for it.
        directory.writeShort (entry.symbolicLink ? 0x0314 : 0x0014);
        writeCommon (directory);
        directory.writeShort (0);
        directory.writeShort (0);
        directory.writeShort (0);
        directory.writeInt (entry.symbolicLink ? static_cast<int> (0xA1ED0000u) : 0);
        directory.writeInt (offset);
        directory.write (entry.name.toRawUTF8(), static_cast<size_t> (nameBytes));
    }

    const auto directoryStart = static_cast<int> (out.getPosition());
    out << directory.getMemoryBlock();
    // The end record is 22 bytes long, as its comment is empty. The directory start lies 16 bytes
    // into it and the comment length 20 bytes in, offsets that the reading tests patch.
    out.writeInt (0x06054b50);
    out.writeShort (0);
    out.writeShort (0);
    out.writeShort (static_cast<short> (entries.size()));
    out.writeShort (static_cast<short> (entries.size()));
    out.writeInt (static_cast<int> (directory.getDataSize()));
    out.writeInt (directoryStart);
    out.writeShort (0);
    return out.getMemoryBlock();
}

/** Name and compression method (0 stored, 8 deflated) of each entry, read from the local
    headers in file order. */
inline std::vector<std::pair<juce::String, int>> zipEntryMethods (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    juce::MemoryInputStream in (data, false);
    std::vector<std::pair<juce::String, int>> result;

    // A local header takes 30 bytes before its name. The walk ends at the first signature of
    // another kind, normally the directory's, and a file that cannot be loaded gives an empty
    // list. The skips rely on each local header stating the real compressed size.
    while (in.getNumBytesRemaining() > 30 && in.readInt() == 0x04034b50)
    {
        in.skipNextBytes (4);
        const auto method = static_cast<int> (static_cast<juce::uint16> (in.readShort()));
        in.skipNextBytes (8);
        const auto compressedSize = static_cast<juce::uint32> (in.readInt());
        in.skipNextBytes (4);
        // readShort is signed; without the cast a length above 32767 would turn negative.
        const auto nameLength = static_cast<juce::uint16> (in.readShort());
        const auto extraLength = static_cast<juce::uint16> (in.readShort());
        juce::MemoryBlock name;
        in.readIntoMemoryBlock (name, nameLength);
        in.skipNextBytes (extraLength + static_cast<juce::int64> (compressedSize));
        result.emplace_back (name.toString(), method);
    }
    return result;
}

/** A 16-bit WAV file of noise, made in memory. */
inline juce::MemoryBlock makeWav (int frames, int channels = 2, double sampleRate = 44100.0, int seed = 1)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    // The fixed seed makes equal arguments give equal bytes, so hashes from separate calls agree.
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    // The writer takes over this stream and deletes it, so the bytes must be copied out before the
    // writer goes. The flush before that brings the sizes in the WAV header up to date; 10 stereo
    // frames give 40 bytes of samples.
    auto* stream = new juce::MemoryOutputStream();
    juce::MemoryBlock result;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream, sampleRate, static_cast<unsigned int> (channels), 16, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        writer->flush();
        result = stream->getMemoryBlock();
    }
    return result;
}

/** A fresh folder in the sandboxed temporary folder, deleted with the fixture. */
struct ScratchFolder
{
    // A name that does not exist yet keeps the recursive delete away from folders made earlier. Do
    // not copy the object: each copy would delete the same folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("archive-test", {}, false);

    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        auto f = file (name);
        // The name may contain subfolders, as in "audio/a.wav", which have to exist first.
        f.getParentDirectory().createDirectory();
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }
};

/** The parent with the children appended; for building trees in one expression. */
inline juce::ValueTree withChildren (juce::ValueTree parent, std::initializer_list<juce::ValueTree> children)
{
    // parent is a copy of the handle, not of the node, so the caller's own tree gets the children
    // too. A child must not already belong to another tree.
    for (const auto& c : children)
        parent.appendChild (c, nullptr);
    return parent;
}

/** The smallest project.json the reader accepts. */
inline juce::String minimalProjectJson()
{
    return R"({"format": "krv", "formatVersion": "1.3.0"})";
}

/** An audio ASSET whose one embedded source lives at rel (and, when given, in a local file). */
inline juce::ValueTree audioAsset (const juce::String& id, const juce::String& rel,
                                   const juce::MemoryBlock& bytes, const juce::File& localFile = {})
{
    // The tree receives the hash of the bytes, not the bytes, so the caller has to put the same
    // content in localFile. Without a localFile the localPath property is left out rather than set
    // empty.
    juce::ValueTree asset (ids::ASSET);
    asset.setProperty (ids::id, id, nullptr);
    asset.setProperty (ids::kind, "audio", nullptr);
    asset.setProperty (ids::hashAlgo, "sha256", nullptr);
    asset.setProperty (ids::hashValue, juce::SHA256 (bytes).toHexString(), nullptr);
    juce::ValueTree source (ids::SOURCE);
    source.setProperty (ids::rel, rel, nullptr);
    source.setProperty (ids::embedded, true, nullptr);
    if (localFile != juce::File())
        source.setProperty (ids::localPath, localFile.getFullPathName(), nullptr);
    asset.appendChild (source, nullptr);
    return asset;
}
} // namespace mirelo::testing
