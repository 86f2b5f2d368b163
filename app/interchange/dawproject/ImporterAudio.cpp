/*
 * Places one clip for an Audio element, copying its WAV out of the archive on the way. readAudio
 * settles the target track first, then has stageEmbeddedAudio turn the File path into a
 * StagedAsset, and lastly converts the visible part of the media into a start tick plus an offset
 * and length in sample frames. The path is looked up first in pathCache; a new path is copied to
 * staging, checked and hashed, and contentMap then lets equal bytes share one asset. Failures
 * leave a sentence in error and return false, while content the import leaves out returns true.
 */
#include "app/interchange/dawproject/Importer.h"

#include "app/interchange/dawproject/ArchiveMembers.h"
#include "app/project/archive/ArchiveLimits.h"
#include "app/project/archive/ArchiveZipOpening.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/media/Sha256.h"
#include "app/project/wav/WavDecoding.h"

#include <cmath>
#include <limits>

namespace mirelo::dawproject
{
namespace
{
// 1 GiB summed over the distinct assets of one import, at four bytes per sample. Stereo at 48000
// Hz costs 384000 bytes a second, so about 46 minutes of it fit.
constexpr juce::int64 maxDecodedAudioBytes = 1073741824;

/** Copies exactly size bytes from the stream into the file and checks that nothing follows,
    so a member whose header understates its size cannot fill the disk. */
bool copyExactly (juce::InputStream& input, juce::int64 size, const juce::File& target)
{
    // A FileOutputStream opened on an existing file appends to it, so the target must be new. The
    // caller ensures a fresh name within one import by counting stagingCounter up.
    juce::FileOutputStream output (target, archive_limits::writeBufferBytes);
    if (!output.openedOk())
        return false;
    std::vector<char> buffer (archive_limits::writeBufferBytes);
    juce::int64 done = 0;
    while (done < size)
    {
        const auto wanted = static_cast<int> (
            juce::jmin<juce::int64> (size - done, static_cast<juce::int64> (buffer.size())));
        const auto got = input.read (buffer.data(), wanted);
        // A read of zero bytes or an error before size is reached means the member is shorter than
        // declared, which fails just as a refused write does.
        if (got <= 0 || !output.write (buffer.data(), static_cast<size_t> (got)))
            return false;
        done += got;
    }
    char extra = 0;
    if (input.read (&extra, 1) > 0)
        return false;
    // Writes are buffered, so a full disk may show up no earlier than here; the status is read
    // after the flush for that reason.
    output.flush();
    return output.getStatus().wasOk();
}
} // namespace

// Picks the arrange track that receives audio. A content type naming both notes and audio gets a
// second track, made on its first audio clip and kept in audioArrangeTrack for later ones.
juce::ValueTree Importer::audioTargetFor (ImportedTrack& track, juce::String& error)
{
    const auto hybrid = track.contentType.contains ("notes") && track.contentType.contains ("audio");
    if (!hybrid)
        return ensureArrangeTrack (track, error);
    if (track.audioArrangeTrack.isValid())
        return track.audioArrangeTrack;
    // The main track is made first, so it precedes its audio twin. This call also refuses a master
    // track, a check createArrangeTrack does not make itself.
    if (!ensureArrangeTrack (track, error).isValid())
        return {};
    auto created = createArrangeTrack (track, track.displayPath + " (audio)", track.audioArrangeTrack, error);
    if (created.isValid())
        ++report.hybridTrackCount;
    return created;
}

bool Importer::readAudio (const juce::XmlElement& audio, const TimelineScope& scope, juce::String& error)
{
    auto unit = scope.unit;
    if (!readTimeUnit (audio, "timeUnit", scope.unit, unit, error))
        return false;
    // Audio measured in another unit is counted and left out before any track or asset is created
    // for it.
    if (unit != TimeUnit::Seconds)
    {
        ++report.otherUnsupportedCount;
        return true;
    }
    if (scope.trackReference.isEmpty())
    {
        error = "An Audio timeline has no Structure track reference.";
        return false;
    }
    auto* track = findTrack (scope.trackReference, error);
    if (track == nullptr)
        return false;
    auto target = audioTargetFor (*track, error);
    if (!target.isValid())
        return false;

    int channels = 0;
    int sampleRate = 0;
    double duration = 0.0;
    if (!readRequiredInt (audio, "channels", channels, error) ||
        !readRequiredInt (audio, "sampleRate", sampleRate, error) ||
        !readRequiredDouble (audio, "duration", duration, error))
        return false;
    // Writing the test as !(duration > 0.0) also rejects NaN. The duration is checked but not used
    // for placement; the length comes from the frames in the file.
    if ((channels != 1 && channels != 2) || sampleRate < 1 || !(duration > 0.0))
    {
        error = "An Audio timeline has invalid media metadata.";
        return false;
    }
    const auto* file = findChild (audio, "File");
    if (file == nullptr)
    {
        error = "An Audio timeline has no File reference.";
        return false;
    }
    bool external = false;
    if (!readBoolAttribute (*file, "external", false, external, error))
        return false;
    if (external)
    {
        error =
            "External DAWproject audio is not portable; embed the media in the source DAW and export again.";
        return false;
    }
    StagedAsset asset;
    if (!stageEmbeddedAudio (file->getStringAttribute ("path").trim(), asset, error))
        return false;

    // The staged file is the authority: its own rate and channel count are used below, and a
    // differing declaration is merely counted. The half hertz of tolerance allows for a fractional
    // rate in the file.
    if (channels != asset.channels || std::abs (sampleRate - asset.sampleRate) > 0.5)
        ++report.correctedMediaCount;

    // Tempo steps make the ticks per second vary, so positions must then pass through the time
    // base in seconds. Without steps one factor k is enough. Example with k = 1920: 96000 frames
    // at 48000 Hz last 2 s, so from origin tick 960 the media ends at tick 4800.
    const auto hasSteps = !timeBase.steps.empty();
    const auto k = timeBase.ticksPerSecond();
    const auto mediaSeconds = static_cast<double> (asset.frames) / asset.sampleRate;
    const auto mediaEnd =
        hasSteps ? secondsToTicks (mediaSeconds + scope.originSeconds) : scope.originTicks + mediaSeconds * k;
    // The clip is the overlap of the media, the parent window and the project from tick 0 on.
    // Media starting before tick 0 loses its head, and the offset computed below skips that part.
    const auto visibleStart = juce::jmax (scope.originTicks, scope.windowStart, 0.0);
    const auto visibleEnd = juce::jmin (mediaEnd, scope.windowEnd);
    // Less than half a tick in view is no error: the element is passed over. Media without frames
    // leaves here too, so the frame arithmetic below has at least one frame to work with.
    if (visibleEnd - visibleStart < 0.5)
        return true;
    const auto placeFailure = "An imported audio clip could not be placed.";
    // Far out, the media still spans whole ticks but the start no longer fits a tick.
    if (!(visibleStart <= longestTick))
    {
        error = placeFailure;
        return false;
    }

    // Time from the start of the media to the first visible tick. Continuing the example with a
    // window opening at tick 1920: (1920 - 960) / 1920 = 0.5 s, which is frame 24000.
    const auto offsetSeconds = hasSteps ? ticksToSeconds (visibleStart) - scope.originSeconds
                                        : (visibleStart - scope.originTicks) / k;
    const auto clipStart = juce::jlimit<juce::int64> (
        0, juce::jmax<juce::int64> (0, asset.frames - 1),
        static_cast<juce::int64> (roundHalfAway (offsetSeconds * asset.sampleRate)));
    const auto lengthSeconds = hasSteps ? ticksToSeconds (visibleEnd) - ticksToSeconds (visibleStart)
                                        : (visibleEnd - visibleStart) / k;
    auto clipLength = static_cast<juce::int64> (roundHalfAway (lengthSeconds * asset.sampleRate));
    // Rounding could run past the last frame or come to nothing, so the length is held to the
    // frames left and to at least one. In the example 2880 ticks are 1.5 s or 72000 frames,
    // exactly what remains after frame 24000.
    clipLength = clipLength > 0 ? juce::jmin (clipLength, asset.frames - clipStart) : 1;
    auto startTick = static_cast<juce::int64> (roundHalfAway (visibleStart));
    if (startTick < 1)
        startTick = 0;

    auto item = document.addAudioClip (target, asset.assetId, startTick, clipStart, clipLength, 0.0);
    if (!item.isValid())
    {
        error = placeFailure;
        return false;
    }
    if (scope.muted)
        item.setProperty (ids::mute, true, nullptr);
    ++report.audioClipCount;
    return true;
}

// Fills asset from the first source that has it: the path cache, the content map, or a new staged
// copy registered in the document. The cheap checks on name and declared size come before any
// decompression.
bool Importer::stageEmbeddedAudio (const juce::String& path, StagedAsset& asset, juce::String& error)
{
    if (!isSafeMemberPath (path, false))
    {
        error = "An embedded audio path is unsafe: " + path;
        return false;
    }
    if (const auto cached = pathCache.find (path); cached != pathCache.end())
    {
        asset = cached->second;
        return true;
    }
    const auto member = members.find (path);
    if (member == members.end())
    {
        error = "Embedded audio is missing from the DAWproject: " + path;
        return false;
    }
    const auto* entry = archive.getEntry (member->second);
    if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize < 1 ||
        entry->uncompressedSize > archive_limits::maxMediaBytes || !path.endsWithIgnoreCase (".wav"))
    {
        error = "Embedded media must be a WAV no larger than 256 MB: " + path;
        return false;
    }
    auto input = archive.openEntry (member->second);
    if (input == nullptr)
    {
        error = "Embedded audio could not be decompressed: " + path;
        return false;
    }

    // From here on a file may exist on disk, so failures go through this lambda, which deletes it
    // before passing on the sentence.
    const auto staged = stagingFolder.getChildFile ("dawproject-" + juce::String (++stagingCounter) + ".wav");
    const auto fail = [&] (const juce::String& sentence)
    {
        staged.deleteFile();
        error = sentence;
        return false;
    };
    // The stream is asked for damage after the failed copy, so it must stay open until then; the
    // answer tells a corrupt entry from other copy failures.
    if (!copyExactly (*input, entry->uncompressedSize, staged))
        return fail (input->damaged() ? damagedEntryMessage (path)
                                      : juce::String ("Embedded audio could not be written to staging."));
    input.reset();

    DecodedSample decoded;
    juce::String wavError;
    if (!validateWavFile (staged, decoded, wavError))
        return fail (path + ": " + wavError);
    const auto sampleRate = decoded.sampleRate;
    const auto channels = decoded.numChannels;
    const auto frames = static_cast<juce::int64> (decoded.numFrames);
    const auto codec = decoded.encoding;
    // The four values above are what registration needs; the rest of the decoded sample is dropped
    // before the file is hashed.
    decoded = {};

    // The inner block closes the stream before the file may be deleted below, since some platforms
    // refuse to delete an open file.
    juce::String digest;
    {
        juce::FileInputStream stream (staged);
        if (!stream.openedOk())
            return fail ("Staged embedded audio could not be hashed.");
        digest = sha256Hex (stream);
    }
    // The same bytes under another path: the new copy goes, the earlier asset is reused, and
    // nothing is added to the decoded total.
    if (const auto known = contentMap.find (digest); known != contentMap.end())
    {
        staged.deleteFile();
        asset = known->second;
        pathCache[path] = asset;
        reportAudioProgress (path);
        return true;
    }

    // Dividing the largest int64 by frames tests the product for overflow before it is formed;
    // frames > 0 guards the division.
    const auto perFrame = static_cast<juce::int64> (channels) * 4;
    if (channels <= 0 || frames < 0 ||
        (frames > 0 && perFrame > std::numeric_limits<juce::int64>::max() / frames))
        return fail ("Embedded audio has an unsafe decoded size.");
    const auto decodedBytes = perFrame * frames;
    if (decodedAudioBytes + decodedBytes > maxDecodedAudioBytes)
        return fail ("The DAWproject exceeds Corvane's 1 GiB decoded-audio timeline limit.");
    decodedAudioBytes += decodedBytes;

    asset.assetId = "asset-daw-" + juce::String (++assetCounter);
    asset.stagedFile = staged;
    asset.sampleRate = sampleRate;
    asset.channels = channels;
    asset.frames = frames;
    if (!document
             .makeAudioAsset (asset.assetId, staged, "audio/" + asset.assetId + ".wav", sampleRate, channels,
                              frames, codec)
             .isValid())
        return fail ("Embedded audio could not be registered as a project asset.");

    // Both maps are filled after registration has succeeded, so a cached asset is one the document
    // knows.
    contentMap[digest] = asset;
    pathCache[path] = asset;
    reportAudioProgress (path);
    return true;
}

// Called once per distinct path, as a path cache hit returns earlier. The callback gets the bare
// file name: "audio/kick.wav" is reported as "kick.wav".
void Importer::reportAudioProgress (const juce::String& path)
{
    if (progress == nullptr)
        return;
    ++progressDone;
    progress (progressDone, progressTotal, path.fromLastOccurrenceOf ("/", false, false));
}
} // namespace mirelo::dawproject
