/*
 * Turns one entry of the manifest's sources into a Source and appends it to the instrument being
 * built. readSource checks the fields, reads root key, slot and loop, then passes a list of takes
 * to readTake, which compares each WAV file with the manifest and gets a sample index from
 * sampleFor. A plain source counts as its own single take, so both forms share that path.
 * PackReading carries the state between calls: the memory left, the samples opened by path, and
 * the source ids.
 */
#include "sampler/packs/ManifestValues.h"
#include "sampler/packs/PackReading.h"
#include "sampler/samples/ResidentSample.h"
#include "sampler/samples/StreamingSample.h"
#include "sampler/samples/WavReader.h"

#include <algorithm>
#include <stdexcept>

namespace corvane::sampler
{
using nlohmann::json;

namespace
{
/** Runs a read and reports any of its failures as one sentence of the source. */
template <typename Read>
auto readOr (const std::string& sentence, Read&& read)
{
    // The text of the caught exception is dropped, so whatever the read threw, the user sees the
    // one sentence given by the caller.
    try
    {
        return read();
    }
    catch (const std::exception&)
    {
        packError (sentence);
    }
}

// A slot comes as a number or a name. A name becomes its position in the profile's slotNames, so
// with { "loud", "soft" } the name "soft" is slot 1.
std::int32_t readSlot (const PackReading& reading, const std::string& id, const json& value)
{
    const auto& profile = reading.profile;
    std::uint64_t slot = 0;
    if (value.is_string())
    {
        const auto& name = value.get_ref<const std::string&>();
        const auto& names = profile.slotNames;
        const auto found = std::find (names.begin(), names.end(), name);
        if (found == names.end())
            packError ("source " + id + ": slot \"" + name + "\" is not one of the product's slots" +
                       (names.empty() ? " (the product names none)" : " (" + joinNames (names) + ")"));
        slot = (std::uint64_t) (found - names.begin());
    }
    else
    {
        slot = readOr ("source " + id + ": slot must be an integer from 0 to 15 or a slot name",
                       [&] { return readInteger (value, 0, 15); });
    }
    // A slotCount of 0 leaves the full range of 16. The check below covers names too, so a name
    // placed past slotCount is refused.
    const std::uint64_t count = profile.slotCount == 0 ? 16 : profile.slotCount;
    if (slot >= count)
        packError ("source " + id + ": slot " + std::to_string (slot) + " is outside the product's " +
                   std::to_string (count) + " slots");
    return (std::int32_t) slot;
}

// at() throws when mode, start or end is missing; crossfade and curve are optional and keep the
// defaults of Source. The points are compared with the file's length later, in validateSource.
void readLoop (Source& source, const json& loop)
{
    checkFields (loop, { "mode", "start", "end", "crossfade", "curve" });
    // Neither mode maps to 0, because validateSource reads 0 as a source without a loop.
    source.loopMode =
        readKeyword (loop.at ("mode"), { { "sustain", 2 }, { "continuous", 1 } },
                     "source " + source.id + ": loop mode must be \"sustain\" or \"continuous\"");
    source.loopStart = readInteger (loop.at ("start"), 0);
    source.loopEnd = readInteger (loop.at ("end"), 1);
    if (loop.contains ("crossfade"))
        source.loopCrossfade = readInteger (loop.at ("crossfade"), 0);
    if (loop.contains ("curve"))
        source.loopCurve =
            readKeyword (loop.at ("curve"), { { "equalPower", 0 }, { "linear", 1 } },
                         "source " + source.id + ": loop curve must be \"equalPower\" or \"linear\"");
}

/** The takes of a round robin, after its shape is checked. */
std::vector<const json*> readRoundRobin (Source& source, const json& object)
{
    // readSource lets these fields through because a plain source needs them, so the round robin
    // form has to refuse them here.
    for (const char* key : { "file", "sampleRate", "frames", "channels" })
        if (object.contains (key))
            packError ("source " + source.id +
                       ": a round robin source names its files in roundRobin.takes, not in " + key);
    if (object.contains ("loop"))
        packError ("source " + source.id +
                   ": a round robin source cannot loop, since each take would need its own loop points");

    const auto& roundRobin = object.at ("roundRobin");
    checkFields (roundRobin, { "takes", "repeat", "resetAfterSilence" });
    const auto& takes = roundRobin.at ("takes");
    if (checkArrayExtent (takes, true) < 2)
        packError ("source " + source.id + ": a round robin needs at least two takes");
    std::vector<const json*> list;
    for (const auto& take : takes)
    {
        checkFields (take, { "file", "sampleRate", "frames", "channels" });
        // The list points into the manifest's JSON, which must stay alive and unchanged until the
        // takes are read.
        list.push_back (&take);
    }

    if (roundRobin.contains ("repeat"))
        source.repeat = readKeyword (roundRobin.at ("repeat"), { { "cycle", 0 }, { "randomNoRepeat", 1 } },
                                     "source " + source.id +
                                         ": roundRobin.repeat must be \"cycle\" or \"randomNoRepeat\"");
    if (roundRobin.contains ("resetAfterSilence"))
    {
        const std::string sentence =
            "source " + source.id + ": roundRobin.resetAfterSilence is seconds from 0 to 3600";
        const auto seconds =
            readOr (sentence, [&] { return readNumber (roundRobin.at ("resetAfterSilence")); });
        // 3600 passes and 3600.5 fails, with the same sentence as a value that is not a number.
        if (seconds < 0.0 || seconds > 3600.0)
            packError (sentence);
        source.resetAfterSilence = seconds;
    }
    return list;
}

/** The index of the take's sample, opened and charged to the budget once per file. */
std::size_t sampleFor (PackReading& reading, const std::filesystem::path& path, const SampleInfo& info)
{
    const auto key = path.u8string();
    // A file already opened returns its index without a second charge, so two takes of one file
    // give the same index twice.
    if (const auto found = reading.sampleByPath.find (key); found != reading.sampleByPath.end())
        return found->second;

    const auto& profile = reading.profile;
    // A resident sample is charged for its whole length: 100 mono frames cost 400 bytes. A
    // streaming one is charged for at most 12288 units of 8 bytes, however long the file is: 100
    // frames cost 8292 * 8 = 66336 bytes.
    std::uint64_t units = info.frames;
    std::uint64_t bytesPerUnit = info.channels == 1 ? 4 : 8;
    if (profile.streaming)
    {
        units = 8192 + std::min<std::uint64_t> (info.frames, 4096);
        bytesPerUnit = 8;
    }
    // Checked before any data is read, so a file that does not fit is never loaded.
    if (reading.budget / bytesPerUnit < units)
        packError ("resident sample memory budget exceeded");
    // The division above proves that the product is no larger than the budget, so neither the
    // multiplication nor the subtraction can wrap.
    reading.budget -= units * bytesPerUnit;

    auto& samples = reading.instrument.samples;
    if (profile.streaming)
        samples.push_back (std::make_unique<StreamingSample> (path));
    else
        samples.push_back (loadResidentSample (path, profile.memoryBudget));
    reading.sampleByPath.emplace (key, samples.size() - 1);
    return samples.size() - 1;
}

void readTake (PackReading& reading, Source& source, const json& take)
{
    const auto path = resolveAsset (reading.directory, take.at ("file"));
    const auto info = readWavInfo (path);
    const auto sampleRate = readInteger (take.at ("sampleRate"), 1, 768000);
    const auto frames = readInteger (take.at ("frames"), 1);
    const auto channels = readInteger (take.at ("channels"), 1, 2);
    // The file's own header is the reference. This runs for each take, even when sampleFor will
    // find the file already opened.
    if ((double) sampleRate != info.sampleRate || frames != info.frames ||
        channels != (std::uint64_t) info.channels)
        packError ("WAV metadata mismatch: " + source.id);
    source.samples.push_back (sampleFor (reading, path, info));
}
} // namespace

void readSource (PackReading& reading, const json& value)
{
    checkFields (value, { "id", "kind", "file", "sampleRate", "frames", "channels", "art", "rootKey", "slot",
                          "loop", "roundRobin" });
    Source source;
    source.id = readString (value.at ("id"));
    // The index is the place this source takes at the end of the function, so nothing may be
    // appended to sources in between.
    if (!reading.sourceById.emplace (source.id, reading.instrument.sources.size()).second)
        packError ("duplicate source id: " + source.id);

    // -1 records that the source states no root key.
    std::int32_t rootKey = -1;
    if (value.contains ("rootKey"))
        rootKey =
            (std::int32_t) readOr ("source " + source.id + ": rootKey must be a MIDI note from 0 to 127",
                                   [&] { return readInteger (value.at ("rootKey"), 0, 127); });
    if (value.contains ("slot"))
        source.slot = readSlot (reading, source.id, value.at ("slot"));
    if (readString (value.at ("kind")) != "sample")
        packError ("only sample sources are supported in version 1");
    if (value.contains ("loop"))
        readLoop (source, value.at ("loop"));

    std::vector<const json*> takes { &value };
    if (value.contains ("roundRobin"))
        takes = readRoundRobin (source, value);
    for (const auto* take : takes)
        readTake (reading, source, *take);

    if (value.contains ("art"))
        checkArt (reading.directory, value.at ("art"));

    // Both lists grow together, so one index serves a source and its root key.
    reading.sourceRootKeys.push_back (rootKey);
    reading.instrument.sources.push_back (std::move (source));
}
} // namespace corvane::sampler
