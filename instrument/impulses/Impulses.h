#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

/** Recorded impulse responses (cabinets, rooms) listed in small JSON library files of the factory
    library, shared by the guitar and bass instruments. Message thread or a prepare thread. */
namespace corvane::impulses
{
/** One library entry that passed the checks: its id's index in the caller's id list and the file. */
struct ImpulseEntry
{
    int index = 0;
    juce::File file;
    /** Display texts some instruments show; empty when the entry has none. */
    juce::String name, note, mic;
    /** The entry's "id" as the file gives it. */
    juce::String id;
};

/** The entries of the library file (e.g. "cabs.json") in the folder whose list member (e.g.
    "cabinets") holds objects with a known "id" and an existing "file" inside the folder, in file
    order. An empty id list takes every id, each entry's index then being its place among the
    entries taken. Unknown ids, missing files and files outside the folder (absolute, or reaching out with
    "..") are skipped; a missing or malformed library gives no entries. */
std::vector<ImpulseEntry> readImpulseLibrary (const juce::File& folder, const juce::String& libraryFileName,
                                              const juce::String& listName, const juce::StringArray& ids);

/** The folders searched for factory impulse libraries and default packs, in order: the user data
    folder's "factory-library", then the installed factory library when it is another. */
juce::Array<juce::File> factoryLibraryRoots();

/** The folder named folderName of the first root that holds the library file, or none. */
juce::File findImpulseLibraryFolder (const juce::Array<juce::File>& roots, const juce::String& folderName,
                                     const juce::String& libraryFileName);

/** The first entry serving the index, or null. */
const ImpulseEntry* findImpulseEntry (const std::vector<ImpulseEntry>& entries, int index);

/** Frames the Lagrange resampler reads beyond the ones it turns into output. */
constexpr int resamplerMarginFrames = 8;

/** The impulse in the audio file (at most 2 channels), its tail trimmed below thresholdDb of its
    peak and faded out; empty when the file is unreadable, shorter than 16 frames, silent or claims a rate
   above 768 kHz. At most maxFrames frames (when above 0) are read at all: counted at the file's rate, or,
   when maxFramesRate is above 0, at that rate, so the limit grows with the file's rate plus the resampler's
   margin; without a limit, at most 16777216. outSampleRate becomes the file's rate. */
juce::AudioBuffer<float> readImpulseFile (const juce::File& file, double& outSampleRate, int maxFrames,
                                          float thresholdDb, double maxFramesRate = 0.0);
} // namespace corvane::impulses
