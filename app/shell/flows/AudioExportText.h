#pragma once

#include "app/engine/playback/PlaybackMode.h"
#include "app/interchange/audio/AudioExportTypes.h"

namespace mirelo
{
/** "WAV", "FLAC", "Ogg Vorbis" or "MP3" ("WAV" for an unknown format). */
juce::String exportFormatName (int format);

/** The peak in dBFS with one decimal, as "3.5 dBFS"; "-inf dBFS" for no signal. */
juce::String describePeak (float peak);

/** What a finished export tells the user: the box's text, the status line, and whether the box
    needs attention (clipping or a reached tail cap). */
struct AudioExportReport
{
    juce::String text;
    juce::String status;
    bool attention = false;
};

AudioExportReport describeExport (const AudioFileExportResult& result);

/** The file the destination chooser proposes in folder: the display name made legal, or a
    fallback for the mode, with the format's extension. */
juce::File proposedExportFile (const juce::File& folder, const juce::String& displayName, PlaybackMode mode,
                               int format);
} // namespace mirelo
