/*
 * Turns export settings and results into the words and file names the user sees. describeExport
 * builds the message, status line and attention flag from the measured peak and the tail cap,
 * using the same decibel formula as describePeak.
 */
#include "app/shell/flows/AudioExportText.h"

#include <cmath>

namespace mirelo
{
juce::String exportFormatName (int format)
{
    switch (format)
    {
        case 1:
            return "FLAC";
        case 2:
            return "Ogg Vorbis";
        case 3:
            return "MP3";
        default:
            return "WAV";
    }
}

namespace
{
// The peak must be above 0, as the logarithm has no finite value there; a peak of 1.5 gives "3.5".
juce::String decibels (float peak)
{
    return juce::String (20.0 * std::log10 (static_cast<double> (peak)), 1);
}
} // namespace

juce::String describePeak (float peak)
{
    return peak > 0.0f ? decibels (peak) + " dBFS" : juce::String ("-inf dBFS");
}

AudioExportReport describeExport (const AudioFileExportResult& result)
{
    AudioExportReport report;
    // Exactly 1.0 is 0 dBFS and does not count as clipped.
    const bool clipped = result.peak > 1.0f;
    report.text =
        "Exported " + result.destination.getFullPathName() + "\n\nPeak: " + describePeak (result.peak);
    if (clipped)
        report.text += "\nClipped: +" + decibels (result.peak) + " dB — " +
                       (result.format == 2 ? "the codec input exceeded 0 dBFS; lower the master fader."
                                           : "16/24-bit output was hard-clipped; lower the master fader.");
    if (result.tailCapReached)
        report.text += "\n\nWarning: the signal was still audible at the selected tail cap.";
    // The text can carry both warnings, but the status line has room for one, and clipping wins.
    report.status = clipped                 ? "Audio exported with clipping."
                    : result.tailCapReached ? "Audio exported; tail cap reached."
                                            : "Audio export complete.";
    report.attention = clipped || result.tailCapReached;
    return report;
}

juce::File proposedExportFile (const juce::File& folder, const juce::String& displayName, PlaybackMode mode,
                               int format)
{
    auto name = juce::File::createLegalFileName (displayName).trim();
    // Checked after trimming, so a name of nothing but spaces also gets the fallback.
    if (name.isEmpty())
        name = mode == PlaybackMode::PAT ? "Pattern" : "Corvane Export";
    return folder.getChildFile (name + exportFormatExtension (format));
}
} // namespace mirelo
