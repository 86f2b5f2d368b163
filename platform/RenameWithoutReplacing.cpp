/*
 * Moves files without overwriting, asking the kernel for an atomic rename first and using a hard
 * link where that is not supported. keepAsBad builds on it, trying one name after another until a
 * free one is found.
 */
#include "platform/RenameWithoutReplacing.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform
{
namespace
{
/** For file systems without RENAME_NOREPLACE: a hard link fails atomically on an existing
    target; folders cannot be linked, so they fall back to a check and a rename. */
RenameResult renameByLink (const char* from, const char* to)
{
    struct stat info
    {
    };
    // lstat looks at a symbolic link itself, so a link to a folder takes the hard-link path below.
    if (lstat (from, &info) != 0)
        return RenameResult::failed;

    if (!S_ISDIR (info.st_mode))
    {
        if (linkat (AT_FDCWD, from, AT_FDCWD, to, 0) != 0)
            return errno == EEXIST ? RenameResult::targetExists : RenameResult::failed;
        if (unlink (from) != 0)
        {
            // Takes the new name away again, so a failed move does not leave the file under two
            // names.
            unlink (to);
            return RenameResult::failed;
        }
        return RenameResult::moved;
    }

    struct stat existing
    {
    };
    if (lstat (to, &existing) == 0)
        return RenameResult::targetExists;
    return std::rename (from, to) == 0 ? RenameResult::moved : RenameResult::failed;
}
} // namespace

RenameResult renameWithoutReplacing (const juce::File& source, const juce::File& target)
{
    const auto from = source.getFullPathName();
    const auto to = target.getFullPathName();
    if (from.isEmpty() || to.isEmpty())
        return RenameResult::failed;

    if (renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return RenameResult::moved;
    if (errno == EEXIST)
        return RenameResult::targetExists;
    // The file system or the kernel does not know the flag; other errors are real failures.
    if (errno == EINVAL || errno == ENOSYS)
        return renameByLink (from.toRawUTF8(), to.toRawUTF8());
    return RenameResult::failed;
}
juce::File keepAsBad (const juce::File& file)
{
    // For "a" the names are a.bad, a.1.bad and so on up to a.99.bad. Only an existing target leads
    // to the next one.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto bad = file.getSiblingFile (
            file.getFileName() + (attempt == 0 ? juce::String() : "." + juce::String (attempt)) + ".bad");
        const auto renamed = renameWithoutReplacing (file, bad);
        if (renamed == RenameResult::moved)
            return bad;
        if (renamed == RenameResult::failed)
            break;
    }
    return {};
}
} // namespace corvane::platform
