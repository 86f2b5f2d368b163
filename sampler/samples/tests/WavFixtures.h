#pragma once

// Small WAV files for tests and benchmarks: exact bytes for malformed headers, sox for files
// as a real writer makes them.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::sampler::fixtures
{
using Bytes = std::vector<std::uint8_t>;

inline void putLe (Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

inline void putText (Bytes& out, const char* fourCc)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) fourCc[i]);
}

/** The 16 bytes of a plain format chunk body. */
inline Bytes formatBody (int tag, int channels, int rate, int bits)
{
    Bytes body;
    const int align = channels * bits / 8;
    putLe (body, (std::uint64_t) tag, 2);
    putLe (body, (std::uint64_t) channels, 2);
    putLe (body, (std::uint64_t) rate, 4);
    putLe (body, (std::uint64_t) (align * rate), 4);
    putLe (body, (std::uint64_t) align, 2);
    putLe (body, (std::uint64_t) bits, 2);
    return body;
}

/** A 40-byte extensible format body with the given sub-format's first byte (1 = PCM, 3 = float). */
inline Bytes extensibleBody (int channels, int rate, int bits, int validBits, std::uint8_t subFormat)
{
    auto body = formatBody (0xFFFE, channels, rate, bits);
    putLe (body, 22, 2);
    putLe (body, (std::uint64_t) validBits, 2);
    putLe (body, 0, 4);
    const std::uint8_t guid[16] = { subFormat, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                    0x80,      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
    body.insert (body.end(), guid, guid + 16);
    return body;
}

/** Builds a RIFF/WAVE file chunk by chunk. */
class RiffBuilder
{
public:
    RiffBuilder& chunk (const char* id, const Bytes& body, bool pad = true)
    {
        putText (chunks, id);
        putLe (chunks, body.size(), 4);
        chunks.insert (chunks.end(), body.begin(), body.end());
        if (pad && body.size() % 2 == 1)
            chunks.push_back (0);
        return *this;
    }

    /** The file; riffSizeDelta moves the RIFF size away from the true one. */
    Bytes build (std::int64_t riffSizeDelta = 0) const
    {
        Bytes out;
        out.reserve (chunks.size() + 12);
        putText (out, "RIFF");
        putLe (out, (std::uint64_t) ((std::int64_t) chunks.size() + 4 + riffSizeDelta), 4);
        putText (out, "WAVE");
        out.insert (out.end(), chunks.begin(), chunks.end());
        return out;
    }

private:
    Bytes chunks;
};

inline Bytes plainWav (int channels, int rate, int bits, const Bytes& data)
{
    return RiffBuilder().chunk ("fmt ", formatBody (1, channels, rate, bits)).chunk ("data", data).build();
}

inline void writeFile (const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories (path.parent_path());
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
    if (!out)
        throw std::runtime_error ("cannot write fixture " + path.string());
}

/** A fresh folder under the (sandboxed) temporary folder. */
inline std::filesystem::path freshFolder (const std::string& stem)
{
    static std::mt19937_64 random { std::random_device {}() };
    auto folder = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string (random()));
    std::filesystem::create_directories (folder);
    return folder;
}

/** Converts raw little-endian samples into a WAV with sox. encoding: "signed", "unsigned" or
    "floating-point". */
inline void soxWav (const std::filesystem::path& wav, const Bytes& raw, const char* encoding, int bits,
                    int channels, int rate = 48000)
{
    const auto rawPath = wav.string() + ".raw";
    writeFile (rawPath, raw);
    const auto command = "sox -t raw -r " + std::to_string (rate) + " -e " + encoding + " -b " +
                         std::to_string (bits) + " -c " + std::to_string (channels) + " -L '" + rawPath +
                         "' '" + wav.string() + "'";
    if (std::system (command.c_str()) != 0)
        throw std::runtime_error ("sox failed: " + command);
    std::filesystem::remove (rawPath);
}

/** A 16-bit WAV of the given frame count whose samples count up, so each frame is recognisable. */
inline void countingWav (const std::filesystem::path& wav, std::uint64_t frames, int channels,
                         int rate = 48000)
{
    Bytes raw;
    raw.reserve (frames * (std::uint64_t) channels * 2);
    for (std::uint64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            putLe (raw,
                   (std::uint64_t) (std::uint16_t) (std::int16_t) ((f * 7 + (std::uint64_t) c * 3) % 60000 -
                                                                   30000),
                   2);
    soxWav (wav, raw, "signed", 16, channels, rate);
}

/** The value countingWav stores at a frame and channel. */
inline float countingValue (std::uint64_t frame, int channel)
{
    return (float) (std::int16_t) ((frame * 7 + (std::uint64_t) channel * 3) % 60000 - 30000) / 32768.0f;
}
} // namespace corvane::sampler::fixtures
