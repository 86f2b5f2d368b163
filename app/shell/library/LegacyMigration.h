#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** The outcome of moving the per-user files out of the folders named after the legacy word. */
struct MigrationResult
{
    bool ok = true;
    juce::String message; ///< empty when ok; otherwise a sentence followed by the path concerned
};

/** The folders that may hold a legacy folder, in the order they are processed: the user
    application-data folder, its "Application Support" folder and the temporary folder. */
juce::Array<juce::File> migrationRoots();

/** Moves root/legacyWord into root/currentWord under every migration root, stopping at the first
    failure. Blank words, or words equal ignoring case, migrate nothing. Message thread, at start. */
MigrationResult migrateLegacyUserData (const juce::String& legacyWord, const juce::String& currentWord);

/** Moves the content of legacyFolder into currentFolder, merging folders, renaming names that
    begin with the legacy word and never replacing an existing entry, then removes the emptied
    legacy folder. Links are moved as links, never followed. A legacy or current folder that is a
    link or belongs to another user is left alone (true). On failure sets result and returns false. */
bool moveVendorFolder (const juce::File& legacyFolder, const juce::File& currentFolder,
                       const juce::String& legacyWord, const juce::String& currentWord,
                       MigrationResult& result);
} // namespace mirelo
