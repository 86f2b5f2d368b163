#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
// Names and removal of autosave files; plain file-system work, safe on any thread.

/** "Corvane/autosave" in the user application data folder; it need not exist. */
juce::File autosaveFolder();

/** The autosave of a project in the folder: the project's legal name (at most 80 characters,
    "untitled" for a project never saved), "-", a suffix and ".autosave.krv". The suffix of a
    saved project is 16 hex digits of the SHA-256 of its full path plus "-" and 12 characters of
    the session id; an untitled one uses the session id (at most 40 characters). */
juce::File makeAutosaveFile (const juce::File& folder, const juce::File& projectFile,
                             const juce::String& sessionId);

/** True for names ending in ".autosave.krv" or ".autosave.mirelo" (any case) with something in
    front; the scan, the sidecar writer and its reader accept nothing else. */
bool isAutosaveFileName (const juce::File& file);

/** The recovery sidecar beside an autosave: its full file name plus ".corvane-recovery.json". */
juce::File recoverySidecarFor (const juce::File& autosave);

/** The mark beside an autosave naming the process that writes it: its full file name plus
    ".corvane-owner". Recovery leaves alone the autosaves of another running instance. */
juce::File autosaveOwnerMarkFor (const juce::File& autosave);

/** Deletes the autosave and then, only once it is gone, its sidecar and owner mark. True when
    the autosave and sidecar are gone. */
bool deleteAutosavePair (const juce::File& autosave);
} // namespace mirelo
