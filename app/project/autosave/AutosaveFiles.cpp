/*
 * Builds the name of an autosave from its project and session, and derives the names of its
 * sidecar and owner mark by appending to the full file name. makeAutosaveFile and the two
 * companion functions only compute paths; deleteAutosavePair is the one that removes files.
 * Because each companion is found from the autosave's name alone, renaming an autosave detaches it
 * from both.
 */
#include "app/project/autosave/AutosaveFiles.h"
#include "platform/UserDataFolder.h"

#include <juce_cryptography/juce_cryptography.h>

namespace mirelo
{
namespace
{
const juce::String autosaveSuffix = ".autosave.krv";
const juce::String legacyAutosaveSuffix = ".autosave.mirelo";

bool hasSuffix (const juce::String& name, const juce::String& suffix)
{
    // The strict length test demands a character in front: the 13 characters of ".autosave.krv"
    // alone do not pass.
    return name.length() > suffix.length() && name.endsWithIgnoreCase (suffix);
}
} // namespace

juce::File autosaveFolder()
{
    return corvane::platform::userDataFolder().getChildFile ("autosave");
}

juce::File makeAutosaveFile (const juce::File& folder, const juce::File& projectFile,
                             const juce::String& sessionId)
{
    const auto projectPath = projectFile.getFullPathName();
    const bool hasProject = projectPath.isNotEmpty();

    auto base = juce::File::createLegalFileName (
        (hasProject ? projectFile.getFileNameWithoutExtension() : juce::String ("untitled")).trim());
    if (base.isEmpty())
        base = "project";
    base = base.substring (0, 80);

    const auto sid = juce::File::createLegalFileName (sessionId).retainCharacters (
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-");

    juce::String suffix;
    if (hasProject)
    {
        // The path's digest keeps two projects of the same name apart.
        suffix = juce::SHA256 (projectPath.toRawUTF8(), projectPath.getNumBytesAsUTF8())
                     .toHexString()
                     .toLowerCase()
                     .substring (0, 16);
        if (sid.isNotEmpty())
            suffix << "-" << sid.substring (0, 12);
    }
    else
    {
        suffix = (sid.isNotEmpty() ? sid : juce::Uuid().toString()).substring (0, 40);
    }
    return folder.getChildFile (base + "-" + suffix + autosaveSuffix);
}

bool isAutosaveFileName (const juce::File& file)
{
    const auto name = file.getFileName();
    return hasSuffix (name, autosaveSuffix) || hasSuffix (name, legacyAutosaveSuffix);
}

juce::File recoverySidecarFor (const juce::File& autosave)
{
    return autosave.getSiblingFile (autosave.getFileName() + ".corvane-recovery.json");
}

juce::File autosaveOwnerMarkFor (const juce::File& autosave)
{
    return autosave.getSiblingFile (autosave.getFileName() + ".corvane-owner");
}

bool deleteAutosavePair (const juce::File& autosave)
{
    const auto sidecar = recoverySidecarFor (autosave);
    // A failure here keeps the sidecar, so the autosave can still be matched to its original
    // project. A missing autosave is no failure, and a stray sidecar is then still removed.
    if (autosave.exists() && !autosave.deleteFile())
        return false;
    if (sidecar.exists())
        sidecar.deleteFile();
    autosaveOwnerMarkFor (autosave).deleteFile();
    return !autosave.exists() && !sidecar.exists();
}
} // namespace mirelo
