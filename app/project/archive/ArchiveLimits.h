#pragma once

#include <juce_core/juce_core.h>

/** Bounds of the project archive, on reading and on writing. Outside files are checked against
    them before anything is allocated for their content. */
namespace mirelo::archive_limits
{
/** Largest project file that is opened: 3 GiB of content plus 64 MiB of zip overhead. */
constexpr juce::int64 maxFileBytes = 3288334336LL;

/** Most entries of one archive. */
constexpr int maxEntries = 4096;

/** Longest entry name, in UTF-8 bytes. */
constexpr int maxEntryNameBytes = 512;

/** Largest sum of the uncompressed sizes of all entries, and of all embedded media. */
constexpr juce::int64 maxContentBytes = 3221225472LL;

/** Largest uncompressed "project.json", "assets.json" or "automation/lanes.json". */
constexpr juce::int64 maxJsonBytes = 16777216LL;

/** Largest copied MIDI entry of an imported part. */
constexpr juce::int64 maxMidiEntryBytes = 67108864LL;

/** Largest embedded medium, and largest local file read for an asset. */
constexpr juce::int64 maxMediaBytes = 268435456LL;

/** Finest timebase the application works at, in ticks per quarter note. */
constexpr juce::int64 maxPpq = 32767;

/** Buffer of every output stream writing archives and media. */
constexpr size_t writeBufferBytes = 16384;
} // namespace mirelo::archive_limits
