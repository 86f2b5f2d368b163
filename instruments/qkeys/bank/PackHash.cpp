/*
 * Computes the digest of one file, the content hash of a whole pack and an estimate of a pack's
 * sample memory. For the pack hash, PackWalk first gathers a sorted map from relative path to file
 * digest, and hashPack then feeds that map line by line into a second digest. Both stages ask the
 * stop check, and an early end discards what was gathered. The memory estimate is separate: it
 * reads the manifest alone and opens no sample.
 */
#include "instruments/qkeys/bank/PackHash.h"

#include "instruments/qkeys/bank/BoundedText.h"
#include "instruments/qkeys/bank/Sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <vector>

namespace corvane::qkeys
{
namespace
{
namespace fs = std::filesystem;

// The sample engine refuses a manifest above this size, so the estimate reads no more.
constexpr juce::int64 maxManifestBytes = 4194304;
constexpr int readSize = 65536;

// An empty std::function counts as "go on"; calling it without this test would throw.
bool stopped (const StopCheck& shouldStop)
{
    return shouldStop && shouldStop();
}

/** False when the stop check ended the reading; digest stays empty for a file that cannot be opened. */
bool digestFile (const juce::File& file, const StopCheck& shouldStop, std::string& digest)
{
    digest.clear();
    juce::FileInputStream stream (file);
    // An unopenable file still counts as finished, so the walk goes on and the file keeps its
    // empty digest.
    if (!stream.openedOk())
        return !stopped (shouldStop);

    juce::HeapBlock<char> buffer (readSize);
    Sha256 sha;
    for (;;)
    {
        if (stopped (shouldStop))
            return false;
        const auto count = stream.read (buffer.get(), readSize);
        if (count <= 0)
            break;
        // Feeding the count rather than the buffer size keeps stale bytes out: 70000 bytes go in
        // as 65536 and then 4464.
        sha.feed (buffer.get(), static_cast<std::size_t> (count));
    }

    digest = sha.finishHex();
    return true;
}

// Compares text, so both paths must already be canonical. The added slash keeps /a/pack2 from
// passing as inside /a/pack, and "/" is used as it is because "//" would match no canonical path.
bool isInside (const fs::path& target, const std::string& root)
{
    const auto text = target.string();
    return text == root || text.rfind (root == "/" ? root : root + "/", 0) == 0;
}

class PackWalk
{
public:
    PackWalk (const fs::path& folder, const StopCheck& stop)
        : shouldStop (stop)
    {
        std::error_code error;
        root = fs::canonical (folder, error).string();
        // If the folder cannot be resolved, complete stays true with no lines, which hashPack
        // turns into the digest of the empty input.
        if (!error)
        {
            // The root counts as entered from the start, so a link back to it is recognised as a
            // loop.
            onWalk.push_back (root);
            complete = walk (folder, {});
        }
    }

    bool complete = true;
    std::map<std::string, std::string> lines; // relative path to digest, byte-wise ordered

private:
    // Held by reference, so the stop check must outlive the walk.
    const StopCheck& shouldStop;
    std::string root;
    std::vector<std::string> onWalk; // real paths of the folders the walk is inside

    bool walk (const fs::path& folder, const std::string& prefix)
    {
        std::error_code error;
        // The error-code forms end the loop on a failed listing instead of throwing.
        for (fs::directory_iterator it (folder, error), end; !error && it != end; it.increment (error))
        {
            if (stopped (shouldStop))
                return false;

            const auto& path = it->path();
            auto name = path.filename().string();
            for (auto& c : name)
                if (c == '\\')
                    c = '/';
            const auto relative = prefix.empty() ? name : prefix + "/" + name;

            std::error_code statError;
            const auto isFolder = fs::is_directory (path, statError);
            // The empty prefix limits this to the pack's top level: sub/.installed.json still gets
            // a line.
            if (prefix.empty() && name == ".installed.json" && !isFolder)
                continue;

            std::error_code realError;
            const auto real = fs::canonical (path, realError);
            // symlink_status looks at the link itself, whereas is_directory above followed it. A
            // link whose target cannot be resolved is treated like one that leads outside.
            if (fs::is_symlink (fs::symlink_status (path, statError)) &&
                (realError || !isInside (real, root)))
            {
                lines[relative].clear();
                continue;
            }

            if (isFolder)
            {
                // A real path already on the stack means a link to an enclosing folder, which
                // would recurse without end. Two sibling links to one folder are both walked,
                // since each is popped after its visit.
                if (realError || std::find (onWalk.begin(), onWalk.end(), real.string()) != onWalk.end())
                    continue;
                onWalk.push_back (real.string());
                const auto finished = walk (path, relative);
                onWalk.pop_back();
                if (!finished)
                    return false;
            }
            else if (fs::is_regular_file (path, statError))
            {
                // Indexing creates the line before the file is opened, which is how an unreadable
                // file still appears in the hash.
                if (!digestFile (juce::File (juce::String::fromUTF8 (path.c_str())), shouldStop,
                                 lines[relative]))
                    return false;
            }
        }
        return true;
    }
};

bool readFrames (const nlohmann::json& frames, std::int64_t& count)
{
    // Unsigned values come first because is_number_integer is true for them as well, and one above
    // the signed maximum must be refused before the conversion.
    if (frames.is_number_unsigned())
    {
        if (frames.get<std::uint64_t>() >
            static_cast<std::uint64_t> (std::numeric_limits<std::int64_t>::max()))
            return false;
        count = frames.get<std::int64_t>();
        return true;
    }
    if (frames.is_number_integer())
    {
        count = frames.get<std::int64_t>();
        return count >= 0;
    }
    if (frames.is_number_float())
    {
        // The range is checked before the cast, since converting an out-of-range double is
        // undefined. A fraction is cut off: 100.7 counts as 100.
        const auto value = frames.get<double>();
        // 2^63 and above does not fit the count.
        if (!std::isfinite (value) || value < 0.0 || value >= 9223372036854775808.0)
            return false;
        count = static_cast<std::int64_t> (value);
        return true;
    }
    return false;
}

// Reduces the value to what the estimate needs, one channel or not: true and 1.9 give 1, while 6
// gives 2. False gives 0, which is later charged like 2. Text, null, lists and objects are
// refused.
bool readChannels (const nlohmann::json& channels, int& count)
{
    if (channels.is_boolean())
        count = channels.get<bool>() ? 1 : 0;
    else if (channels.is_number_integer())
        count = channels.is_number_unsigned() ? (channels.get<std::uint64_t>() == 1 ? 1 : 2)
                                              : (channels.get<std::int64_t>() == 1 ? 1 : 2);
    else if (channels.is_number_float())
    {
        const auto value = channels.get<double>();
        count = (std::isfinite (value) && std::trunc (value) == 1.0) ? 1 : 2;
    }
    else
        return false;
    return true;
}
} // namespace

std::string fileSha256 (const juce::File& file, const StopCheck& shouldStop)
{
    std::string digest;
    digestFile (file, shouldStop, digest);
    return digest;
}

std::string hashPack (const juce::File& packFolder, const StopCheck& shouldStop)
{
    if (packFolder.getFullPathName().isEmpty())
        return "sha256:" + Sha256().finishHex();

    const PackWalk pack (fs::path (packFolder.getFullPathName().toStdString()), shouldStop);
    // A partial map must not be hashed, as its digest would look like that of a smaller pack.
    if (!pack.complete)
        return {};

    Sha256 sha;
    for (const auto& [path, digest] : pack.lines)
    {
        if (stopped (shouldStop))
            return {};
        sha.feed (path + '\t' + digest + '\n');
    }
    return "sha256:" + sha.finishHex();
}

std::int64_t estimatePackMemory (const juce::File& packFolder)
{
    const auto manifest = packFolder.getChildFile ("pack.json");
    std::string text;
    if (readTextAtMost (manifest, maxManifestBytes, text) != TextRead::read)
        return 0;

    // With exceptions turned off, invalid JSON yields a discarded value, which the object test
    // below turns away.
    const auto root = nlohmann::json::parse (text, nullptr, false);
    if (!root.is_object() || !root.contains ("sources"))
        return 0;

    const auto& sources = root["sources"];
    if (!sources.is_array() && !sources.is_object() && !sources.is_null())
        return 0;

    std::int64_t total = 0;
    for (const auto& source : sources)
    {
        std::int64_t frames = 0;
        int channels = 0;
        if (!source.is_object() || !source.contains ("channels") || !source.contains ("frames") ||
            !readChannels (source["channels"], channels) || !readFrames (source["frames"], frames))
            return 0;

        std::int64_t bytes = 0;
        // 1000 frames add 4000 bytes for one channel and 8000 otherwise. Once total sits at the
        // maximum, further positive amounts overflow again and leave it there, but a later
        // malformed source still makes the result 0.
        if (__builtin_mul_overflow (frames, channels == 1 ? 4 : 8, &bytes) ||
            __builtin_add_overflow (total, bytes, &total))
            total = std::numeric_limits<std::int64_t>::max();
    }
    return total;
}
} // namespace corvane::qkeys
