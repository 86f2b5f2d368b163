/*
 * Copies render outcomes into export results and derives file extensions and the missing-clips
 * sentence.
 */
#include "app/interchange/audio/AudioExportTypes.h"

namespace mirelo
{
// Leaves destination and format alone, since a render result carries neither.
void AudioFileExportResult::takeRender (const OfflineRenderResult& render)
{
    ok = render.ok;
    cancelled = render.cancelled;
    tailCapReached = render.tailCapReached;
    framesWritten = render.framesWritten;
    tailFrames = render.tailFrames;
    peak = render.peak;
    message = render.message;
}

juce::String exportFormatExtension (int format)
{
    switch (format)
    {
        case 1:
            return ".flac";
        case 2:
            return ".ogg";
        case 3:
            return ".mp3";
        default:
            return ".wav";
    }
}

juce::File withExportExtension (const juce::File& file, int format)
{
    const auto extension = exportFormatExtension (format);
    if (file.getFileExtension().equalsIgnoreCase (extension))
        return file;
    // Replaces what follows the last dot: for format 1, song.wav becomes song.flac, while
    // song.FLAC was already returned unchanged above.
    return file.withFileExtension (extension);
}

juce::String missingClipsText (int count)
{
    return juce::String (count) + " audio clip" + (count == 1 ? " is" : "s are") + " missing or undecodable.";
}
} // namespace mirelo
