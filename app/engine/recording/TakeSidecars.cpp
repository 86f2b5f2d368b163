/*
 * Stores a take's metadata and its placement context as JSON files beside the WAV, and reads them
 * back with checks. Both writers check their input, build an object and hand it to
 * writeSidecarText, which replaces the target through a temporary file. Both readers go through
 * readSidecarObject and then check format, version, file name and values in that order. The take
 * reader also opens the WAV and compares it with the metadata, while the placement reader only
 * asks that the WAV exists. Every public reader and writer clears error first and leaves a
 * sentence in it on failure.
 */
#include "app/engine/recording/TakeSidecars.h"

#include "platform/BoundedJson.h"

#include "app/project/json/JsonNumbers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace mirelo
{
namespace
{
// Applied twice when reading: to the file size before opening, and as the byte limit of the
// parser. A file of exactly 65536 bytes still passes.
constexpr juce::int64 maximumSidecarBytes = 65536;
constexpr int sidecarWriteBufferBytes = 16384;

// One sentence for each step of writeSidecarText that can fail, so both kinds of sidecar share the
// code but report in their own words.
struct WriteSentences
{
    const char* folder;
    const char* written;
    const char* flushed;
    const char* committed;
};

// Appends to the whole name, extension included: take.wav becomes take.wav.corvane-take.json. WAVs
// with different names in one folder therefore never share a sidecar.
juce::File siblingWithSuffix (const juce::File& wav, const char* suffix)
{
    if (wav == juce::File())
        return {};
    return wav.getSiblingFile (wav.getFileName() + suffix);
}

// Returns true only after the new text has replaced the target. On a failure before that step, an
// older sidecar stays as it was.
bool writeSidecarText (const juce::File& sidecar, const juce::var& object, const WriteSentences& sentences,
                       juce::String& error)
{
    // One line of text, with up to 15 decimal places so that a fractional tempo or rate keeps its
    // precision.
    const auto text = juce::JSON::toString (object, true, 15);
    if (!sidecar.getParentDirectory().createDirectory())
    {
        error = sentences.folder;
        return false;
    }
    // Made in the target's own folder, so the last step is a replacement there and not a copy
    // between volumes. Its destructor removes the temporary file if an early return leaves it
    // behind.
    juce::TemporaryFile temporary (sidecar);
    {
        // The inner scope closes this stream before the replacement below, because Windows does
        // not move a file that is still open for writing.
        juce::FileOutputStream out (temporary.getFile(), sidecarWriteBufferBytes);
        if (!out.openedOk() || !out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        {
            error = sentences.written;
            return false;
        }
        // A short text may fit whole into the 16384-byte buffer, so a full disk can show up here
        // first although write succeeded.
        out.flush();
        if (out.getStatus().failed())
        {
            error = sentences.flushed;
            return false;
        }
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        error = sentences.committed;
        return false;
    }
    return true;
}

/** The parsed sidecar object, or void when the file is missing, empty, too large or not JSON. */
juce::var readSidecarObject (const juce::File& sidecar, bool& presentAndSized)
{
    // The flag covers presence and size only. Text that does not parse to an object is caught by
    // the isObject checks in the callers.
    presentAndSized =
        sidecar.existsAsFile() && sidecar.getSize() > 0 && sidecar.getSize() <= maximumSidecarBytes;
    if (!presentAndSized)
        return {};
    corvane::platform::JsonLimits limits;
    limits.maxBytes = static_cast<std::size_t> (maximumSidecarBytes);
    juce::var parsed;
    corvane::platform::readBoundedJsonFile (sidecar, parsed, limits);
    return parsed;
}

bool isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && !juce::File::isAbsolutePath (name) && !name.containsAnyOf ("/\\:") &&
           name != "." && name != "..";
}

// A missing file counts as success, so removing twice is fine. An empty WAV path gives an empty
// sidecar path, which does not exist either, and so returns true.
bool removeIfPresent (const juce::File& file)
{
    return !file.exists() || file.deleteFile();
}
} // namespace

juce::File takeSidecarPath (const juce::File& wav)
{
    return siblingWithSuffix (wav, ".corvane-take.json");
}

juce::File placementSidecarPath (const juce::File& wav)
{
    return siblingWithSuffix (wav, ".corvane-placement.json");
}

bool removeTakeSidecar (const juce::File& wav)
{
    return removeIfPresent (takeSidecarPath (wav));
}

bool removeTakePlacement (const juce::File& wav)
{
    return removeIfPresent (placementSidecarPath (wav));
}

bool writeTakeSidecar (const AudioTake& take, juce::String& error)
{
    error.clear();
    // An aborted take that wrote frames is kept recoverable too, so it is never lost unseen.
    const bool abortedWithFrames = take.aborted && take.file != juce::File() && take.sampleRate > 0.0 &&
                                   take.channels > 0 && take.frames > 0 && take.droppedFrames >= 0;
    if ((!take.isCompleteAndValid() && !abortedWithFrames) || !take.file.existsAsFile())
    {
        error = "Only a completed valid take can be made recoverable.";
        return false;
    }

    // Reference counted: the juce::var built around it in the return statement takes ownership and
    // deletes it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("format", "corvane-audio-take");
    object->setProperty ("version", 2);
    // Only the name is stored, not the folder, so the WAV and its sidecar can be moved together.
    object->setProperty ("file", take.file.getFileName());
    object->setProperty ("sampleRate", take.sampleRate);
    object->setProperty ("channels", take.channels);
    // The cast picks the right juce::var constructor, as std::int64_t can be a different type of
    // the same width on some platforms.
    object->setProperty ("frames", (juce::int64) take.frames);
    object->setProperty ("transportStartSample", (juce::int64) take.transportStartSample);
    object->setProperty ("inputLatencySamples", take.inputLatencySamples);
    object->setProperty ("outputLatencySamples", take.outputLatencySamples);
    object->setProperty ("hardwareOutputLatencySamples", take.hardwareOutputLatencySamples);
    object->setProperty ("droppedFrames", (juce::int64) take.droppedFrames);
    object->setProperty ("aborted", take.aborted);

    return writeSidecarText (takeSidecarPath (take.file), juce::var (object),
                             { "The take recovery folder could not be created.",
                               "The take recovery sidecar could not be written.",
                               "The take recovery sidecar could not be flushed.",
                               "The take recovery sidecar could not be committed." },
                             error);
}

std::optional<AudioTake> readTakeSidecar (const juce::File& sidecar, juce::String& error)
{
    error.clear();
    bool sized = false;
    const auto json = readSidecarObject (sidecar, sized);
    if (!sized)
    {
        error = "The take recovery sidecar is missing or invalid.";
        return std::nullopt;
    }
    // Indexing a var that holds no object gives a void value, so the version can be read before
    // isObject is checked.
    const auto version = readWholeNumber (json["version"], 0);
    if (!json.isObject() || json["format"].toString() != "corvane-audio-take" ||
        (version != 1 && version != 2))
    {
        error = "The take recovery sidecar format is unsupported.";
        return std::nullopt;
    }
    const auto name = json["file"].toString();
    // isString is needed because toString would also turn a number such as 12 into a usable name.
    if (!json["file"].isString() || !isPlainFileName (name))
    {
        error = "The take recovery sidecar has an unsafe WAV name.";
        return std::nullopt;
    }

    AudioTake take;
    take.file = sidecar.getSiblingFile (name);
    // A missing rate becomes 0.0, which the check below refuses.
    take.sampleRate = json["sampleRate"].isVoid() ? 0.0 : (double) json["sampleRate"];
    take.channels = readInteger32 (json["channels"]);
    take.frames = readInteger64 (json["frames"]);
    take.transportStartSample = readInteger64 (json["transportStartSample"]);
    take.inputLatencySamples = readInteger32 (json["inputLatencySamples"]);
    take.outputLatencySamples = readInteger32 (json["outputLatencySamples"]);
    // Version 1 files are read with a hardware latency of 0; the field counts from version 2 on.
    take.hardwareOutputLatencySamples =
        version >= 2 ? readInteger32 (json["hardwareOutputLatencySamples"]) : 0;
    take.droppedFrames = readInteger64 (json["droppedFrames"]);
    take.aborted = (bool) json["aborted"];

    // An aborted take may have lost frames before it ended; any other take must have lost none.
    const bool droppedOk = take.aborted ? take.droppedFrames >= 0 : take.droppedFrames == 0;
    // The negated comparison refuses NaN and isFinite-style testing refuses infinity, which would
    // pass as greater than zero.
    if (!(take.sampleRate > 0.0) || !std::isfinite (take.sampleRate) || take.channels <= 0 ||
        take.frames <= 0 || !droppedOk || !take.file.existsAsFile())
    {
        error = "The recovered take metadata is invalid.";
        return std::nullopt;
    }

    // The WAV itself has the last word. Metadata of 512 frames with a WAV of 256 is refused, as is
    // any difference in rate or channel count.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (take.file.createInputStream().release(), true));
    if (reader == nullptr || reader->sampleRate != take.sampleRate ||
        (std::int64_t) reader->numChannels != take.channels || reader->lengthInSamples != take.frames)
    {
        error = "The recovered WAV no longer matches its sidecar.";
        return std::nullopt;
    }
    return take;
}

// Unlike writeTakeSidecar, this does not ask that the WAV exists yet; readTakePlacement does.
bool writeTakePlacement (const AudioTakePlacementContext& context, juce::String& error)
{
    error.clear();
    if (context.wavFile == juce::File() || !(context.tempo > 0.0) || !std::isfinite (context.tempo) ||
        context.ppq <= 0)
    {
        error = "The audio take placement context is invalid.";
        return false;
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("format", "corvane-audio-take-placement");
    object->setProperty ("version", 1);
    object->setProperty ("file", context.wavFile.getFileName());
    object->setProperty ("projectPath", context.projectPath);
    object->setProperty ("projectName", context.projectName);
    object->setProperty ("targetMixerId", context.targetMixerId);
    object->setProperty ("targetTrackName", context.targetTrackName);
    object->setProperty ("tempo", context.tempo);
    object->setProperty ("ppq", context.ppq);
    // The property is left out for an empty map, and the reader then returns an empty map again.
    if (!context.tempoMap.empty())
    {
        juce::Array<juce::var> points;
        for (const auto& [tick, bpm] : context.tempoMap)
        {
            auto* point = new juce::DynamicObject();
            point->setProperty ("tick", (juce::int64) tick);
            point->setProperty ("bpm", bpm);
            points.add (juce::var (point));
        }
        object->setProperty ("tempoMap", points);
    }
    // Stored as decimal text, so no digit depends on how a JSON number is parsed. The reader turns
    // it back with leadingWholeNumber.
    object->setProperty ("documentGeneration", juce::String ((juce::uint64) context.documentGeneration));

    return writeSidecarText (placementSidecarPath (context.wavFile), juce::var (object),
                             { "The audio take placement folder could not be created.",
                               "The audio take placement sidecar could not be written.",
                               "The audio take placement sidecar could not be flushed.",
                               "The audio take placement sidecar could not be committed." },
                             error);
}

std::optional<AudioTakePlacementContext> readTakePlacement (const juce::File& sidecar, juce::String& error)
{
    error.clear();
    bool sized = false;
    const auto json = readSidecarObject (sidecar, sized);
    if (!sized)
    {
        error = "The audio take placement sidecar is missing or invalid.";
        return std::nullopt;
    }
    // Only version 1 exists for this format, so any other number is refused, unlike the take
    // sidecar with its two versions.
    if (!json.isObject() || json["format"].toString() != "corvane-audio-take-placement" ||
        readWholeNumber (json["version"], 0) != 1)
    {
        error = "The audio take placement sidecar format is unsupported.";
        return std::nullopt;
    }
    const auto name = json["file"].toString();
    if (!json["file"].isString() || !isPlainFileName (name))
    {
        error = "The audio take placement sidecar has an unsafe WAV name.";
        return std::nullopt;
    }

    AudioTakePlacementContext context;
    context.wavFile = sidecar.getSiblingFile (name);
    context.projectPath = json["projectPath"].toString();
    context.projectName = json["projectName"].toString();
    context.targetMixerId = json["targetMixerId"].toString();
    context.targetTrackName = json["targetTrackName"].toString();
    context.tempo = json["tempo"].isVoid() ? 0.0 : (double) json["tempo"];
    context.ppq = readInteger32 (json["ppq"]);
    // getArray gives null when the property is missing or no array, which leaves the map empty
    // without an error. A point without a bpm value gets 120.
    if (const auto* points = json["tempoMap"].getArray())
        for (const auto& point : *points)
            context.tempoMap.emplace_back (readInteger64 (point["tick"], 0),
                                           point["bpm"].isVoid() ? 120.0 : (double) point["bpm"]);
    context.documentGeneration = leadingWholeNumber (json["documentGeneration"].toString());

    // Repeats the writer's checks on tempo and ppq, because the file may have changed since, and
    // adds those for the WAV and the generation.
    if (!context.wavFile.existsAsFile() || !(context.tempo > 0.0) || !std::isfinite (context.tempo) ||
        context.ppq <= 0 || context.documentGeneration < 0)
    {
        error = "The recovered audio take placement metadata is invalid.";
        return std::nullopt;
    }
    return context;
}
} // namespace mirelo
