/*
 * Moves a user's files from folders named after an old word into folders named after the current
 * one. Each root is handled by moveVendorFolder(), which checks both folders, then walks the
 * entries: the user's own folders are merged by recursion, while everything else, links included,
 * is renamed in one step. One MigrationResult is passed down through all calls, and the first
 * failure fills it and unwinds the whole walk. Nothing is rolled back, so entries moved before a
 * failure stay in the new place and a later run carries on with the rest.
 */
#include "app/shell/library/LegacyMigration.h"

#include "platform/FileEntry.h"
#include "platform/RenameWithoutReplacing.h"

#include <filesystem>
#include <unistd.h>

namespace mirelo
{
namespace
{
using corvane::platform::inspectFileEntry;
using corvane::platform::RenameResult;

// Bounds the search for a free name and the retries when other processes keep taking them.
constexpr int maxNameAttempts = 10000;

// Returns false so that callers can record the failure and leave in one statement. As every caller
// stops there, the first message is not overwritten.
bool fail (MigrationResult& result, const char* text, const juce::File& path)
{
    result.ok = false;
    result.message = juce::String (text) + path.getFullPathName();
    return false;
}

// Only a leading match is replaced, in any letter case. With the words Old and New, "old.log"
// becomes "New.log" and "my-old.log" keeps its name.
juce::String targetName (const juce::String& name, const juce::String& legacyWord,
                         const juce::String& currentWord)
{
    if (name.startsWithIgnoreCase (legacyWord))
        return currentWord + name.substring (legacyWord.length());
    return name;
}

/** The n-th free-name candidate for target: stem-from-Legacy.ext, then stem-from-Legacy2.ext... */
juce::File freeNameCandidate (const juce::File& target, const juce::String& legacyWord, int n)
{
    const auto stem = target.getFileNameWithoutExtension() + "-from-" + legacyWord;
    const auto extension = target.getFileExtension();
    if (n < 2)
        return target.getSiblingFile (stem + extension);
    // Keeps the counter apart from a word that ends in a digit: for the word Old2 the second
    // candidate ends in "-from-Old2_2", not "-from-Old22".
    const auto separator = juce::CharacterFunctions::isDigit (stem.getLastCharacter()) ? "_" : "";
    return target.getSiblingFile (stem + separator + juce::String (n) + extension);
}

// The result is only a hint, since the name can be taken before it is used. An empty file means
// that every candidate tried was occupied, and callers must test for it.
juce::File freeName (const juce::File& target, const juce::String& legacyWord)
{
    for (int n = 1; n < maxNameAttempts; ++n)
    {
        const auto candidate = freeNameCandidate (target, legacyWord, n);
        if (!inspectFileEntry (candidate).exists)
            return candidate;
    }
    return {};
}

/** The rename itself is the existence check, so a target that appears meanwhile is never
    replaced: the entry takes the next free name instead. */
bool moveEntry (const juce::File& child, const juce::File& target, const juce::String& legacyWord,
                MigrationResult& result)
{
    auto destination = target;
    for (int attempt = 0; attempt < maxNameAttempts && destination != juce::File(); ++attempt)
    {
        switch (corvane::platform::renameWithoutReplacing (child, destination))
        {
            case RenameResult::moved:
                return true;
            case RenameResult::targetExists:
                // Candidates are built from the original target, not from the last destination, so
                // suffixes do not pile up. If "New.log" is taken, the next try is
                // "New-from-Old.log". An empty result ends the loop and is reported as a failure.
                destination = freeName (target, legacyWord);
                break;
            case RenameResult::failed:
                return fail (result, "A legacy vendor file could not be moved: ", child);
        }
    }
    return fail (result, "A legacy vendor file could not be moved: ", child);
}

// Takes the full list before anything is moved, because renaming entries while iterating could
// skip some. A read error does not throw but shortens the list; entries left behind then make the
// final rmdir() fail, so the error still surfaces.
juce::Array<juce::File> listEntries (const juce::File& folder)
{
    juce::Array<juce::File> entries;
    std::error_code error;
    const std::filesystem::path path (folder.getFullPathName().toStdString());
    for (std::filesystem::directory_iterator it (path, error), end; !error && it != end; it.increment (error))
        entries.add (folder.getChildFile (juce::String::fromUTF8 (it->path().filename().c_str())));
    return entries;
}

bool isOwnFolder (const corvane::platform::FileEntry& entry)
{
    return entry.isFolder && !entry.isLink && entry.ownedByUser;
}
} // namespace

juce::Array<juce::File> migrationRoots()
{
    const auto applicationData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return { applicationData, applicationData.getChildFile ("Application Support"),
             juce::File::getSpecialLocation (juce::File::tempDirectory) };
}

MigrationResult migrateLegacyUserData (const juce::String& legacyWord, const juce::String& currentWord)
{
    MigrationResult result;
    const auto legacy = legacyWord.trim();
    const auto current = currentWord.trim();
    // An empty word would make the root itself the folder to move, and equal words would make
    // source and destination the same folder. Both leave the result at ok.
    if (legacy.isEmpty() || current.isEmpty() || legacy.equalsIgnoreCase (current))
        return result;

    for (const auto& root : migrationRoots())
        if (!moveVendorFolder (root.getChildFile (legacy), root.getChildFile (current), legacy, current,
                               result))
            break;
    return result;
}

bool moveVendorFolder (const juce::File& legacyFolder, const juce::File& currentFolder,
                       const juce::String& legacyWord, const juce::String& currentWord,
                       MigrationResult& result)
{
    // The temporary root is shared between users: a link or a stranger's folder there is not ours.
    const auto legacy = inspectFileEntry (legacyFolder);
    // A missing folder is the normal case once migration is done, so it counts as success. Links
    // are ruled out before the folder test.
    if (!legacy.exists || legacy.isLink)
        return true;
    if (!legacy.isFolder)
        return fail (result, "The legacy vendor path is not a directory: ", legacyFolder);
    if (!legacy.ownedByUser)
        return true;

    const auto current = inspectFileEntry (currentFolder);
    if (current.exists && !current.isLink && !current.isFolder)
        return fail (result, "The new vendor path is occupied by a file: ", currentFolder);
    if (current.isLink || (current.exists && !current.ownedByUser))
        return true;
    // createDirectory() also succeeds when the folder already exists, so one made by another user
    // since the check above would pass. Inspecting it again confirms that it is a real folder of
    // this user.
    if (!current.exists &&
        (!currentFolder.createDirectory() || !isOwnFolder (inspectFileEntry (currentFolder))))
        return fail (result, "The new vendor directory could not be created: ", currentFolder);

    for (const auto& child : listEntries (legacyFolder))
    {
        auto target = currentFolder.getChildFile (targetName (child.getFileName(), legacyWord, currentWord));
        const auto entry = inspectFileEntry (child);
        if (isOwnFolder (entry))
        {
            // Merge into an existing folder of ours; anything else at that name is left alone.
            const auto existing = inspectFileEntry (target);
            if (existing.exists && !isOwnFolder (existing))
                target = freeName (target, legacyWord);
            if (target == juce::File())
                return fail (result, "A legacy vendor file could not be moved: ", child);
            // The subfolder is not renamed: the call creates or reuses the target, moves the
            // content and removes the emptied source, which must be gone before this level's
            // rmdir().
            if (!moveVendorFolder (child, target, legacyWord, currentWord, result))
                return false;
        }
        else if (!moveEntry (child, target, legacyWord, result))
        {
            return false;
        }
    }

    // rmdir() removes only an empty folder, so an entry that was not listed or arrived during the
    // move causes a failure instead of being deleted.
    if (inspectFileEntry (legacyFolder).exists && rmdir (legacyFolder.getFullPathName().toRawUTF8()) != 0)
        return fail (result, "The emptied legacy vendor directory could not be removed: ", legacyFolder);
    return true;
}
} // namespace mirelo
