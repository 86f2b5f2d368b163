/*
 * Answers what sits at a path from a single lstat call, so all the fields describe one and the
 * same entry.
 */
#include "platform/FileEntry.h"

#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform
{
FileEntry inspectFileEntry (const juce::File& file)
{
    struct stat info
    {
    };
    // A path that lstat cannot examine gives the all-false default.
    if (file == juce::File() || lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    FileEntry entry;
    entry.exists = true;
    entry.isLink = S_ISLNK (info.st_mode);
    entry.isFolder = S_ISDIR (info.st_mode);
    entry.ownedByUser = info.st_uid == geteuid();
    return entry;
}
} // namespace corvane::platform
