#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <string>

namespace corvane::qkeys
{
/** Asked between files and between reads; true ends the work early. */
using StopCheck = std::function<bool()>;

/** SHA-256 of the file's bytes as 64 lower-case hexadecimal digits; empty when the file cannot be
    opened, or when the stop check ends the reading. */
std::string fileSha256 (const juce::File& file, const StopCheck& shouldStop = {});

/** The pack content hash, "sha256:" and the digest of one line per file below the folder
    (relative path, tab, file digest, line feed) in byte-wise order of the paths, the folder's own
    .installed.json left out. A link whose real target lies outside the folder is not entered: its
    line carries an empty digest, as an unreadable file's does. An empty or missing folder hashes
    the empty input. Returns an empty text when the stop check ends it. Loader thread. */
std::string hashPack (const juce::File& packFolder, const StopCheck& shouldStop = {});

/** The sample memory in bytes the pack's manifest describes: 4 bytes a frame for one channel, 8 for
    any other count, summed over "sources" and saturating. 0 when it cannot be told: no readable
    pack.json, one above 4 MiB, invalid JSON, or a source without a finite, non-negative integer
    count of frames. */
std::int64_t estimatePackMemory (const juce::File& packFolder);
} // namespace corvane::qkeys
