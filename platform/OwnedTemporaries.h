#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Temporaries named after the process that made them, so that a later start can tell the ones a
    killed run left behind from those of an instance still running. Any thread. */
namespace corvane::platform
{
/** A process as the system knows it: its id and the time it started, in the system's own units.
    The start time keeps a reused id from passing for the process that once had it. */
struct ProcessOwner
{
    juce::int64 pid = 0;
    juce::uint64 startTime = 0;
};

/** This process. */
ProcessOwner thisProcess();

/** False only when the system says the process is gone: no process has that id, the one that
    has it started at another time, or it has exited and waits to be reaped. True when it cannot
    tell, so nothing of a live owner is ever taken for abandoned. */
bool isRunning (const ProcessOwner& owner);

/** "<pid>-<start time>", and back; none for any other text. */
juce::String ownerTag (const ProcessOwner& owner);
std::optional<ProcessOwner> ownerFromTag (const juce::String& tag);

/** A fresh temporary of this process in the folder, named "<name>.corvane-<owner tag>-<random
    hex>.tmp<extension>" (name is the file it stands for, such as "song.krv"; the extension, such
    as ".wav", is for readers that go by it). Nothing is created. */
juce::File ownedTemporaryIn (const juce::File& folder, const juce::String& name,
                             const juce::String& extension = {});

/** The owner a temporary's name records, or none for a file not named as above. */
std::optional<ProcessOwner> ownerOfTemporary (const juce::File& file);

/** Deletes the temporaries directly in the folder whose owner is no longer running, logging one
    line for each. Files of other names, and temporaries of running processes, are left alone.
    Returns how many were deleted. */
int removeAbandonedTemporaries (const juce::File& folder);

/** Writes this process's owner tag into the file (through a temporary moved over it), unless it
    holds it already. */
bool writeOwnerMark (const juce::File& mark);

/** The owner a mark file names; none when it is missing or holds anything else. */
std::optional<ProcessOwner> readOwnerMark (const juce::File& mark);

/** True when the mark names a running process other than this one. */
bool isMarkedByAnotherRunningProcess (const juce::File& mark);
} // namespace corvane::platform
