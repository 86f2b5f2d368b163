#pragma once

#include <juce_core/juce_core.h>

/** Rules for entry names of the project archive. Any thread. */
namespace mirelo
{
/** True when the name's bytes are well-formed UTF-8; JUCE's text functions read past the end of
    any other. */
bool isWellFormedName (const juce::String& name);

/** True for a relative, slash-separated name that cannot leave the archive's folder: well-formed
    UTF-8, not empty, no leading or trailing "/", no "\" or ":", no control characters, and no
    empty, "." or ".." segment. */
bool isSafeArchiveEntryName (const juce::String& name);

/** True for a safe name under "audio/" (exact case) ending in ".wav" (any case) that is neither
    "project.json" nor "assets.json". */
bool isAudioMediaEntryName (const juce::String& name);
} // namespace mirelo
