#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

namespace corvane::sampler
{
/** Reads at most maxBytes + 1 bytes of the file into text, in pieces, so the text is only as large
    as the file (one byte over shows a file too large, even one that grew since its size was looked
    at); false when it cannot be opened. Any thread. */
inline bool readUpTo (const std::filesystem::path& path, std::size_t maxBytes, std::string& text)
{
    text.clear();
    std::ifstream in (path, std::ios::binary);
    if (!in.is_open())
        return false;
    constexpr std::size_t piece = 65536;
    while (in && text.size() <= maxBytes)
    {
        const auto at = text.size();
        const auto wanted = std::min (piece, maxBytes + 1 - at);
        text.resize (at + wanted);
        in.read (text.data() + at, (std::streamsize) wanted);
        text.resize (at + (std::size_t) in.gcount());
    }
    return true;
}
} // namespace corvane::sampler
