/*
 * Checks a finished Instrument and throws std::invalid_argument at the first rule it breaks.
 * validateInstrument works from the parts to what refers to them: samples must be non-null before
 * validateSource calls info() on them, then slots are compared across the sources, and regions
 * come last because they index into sources and groups.
 */
#include "sampler/packs/Instrument.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::sampler
{
namespace
{
[[noreturn]] void invalid (const char* sentence)
{
    throw std::invalid_argument (sentence);
}

bool finiteWithin (double value, double low, double high)
{
    return std::isfinite (value) && value >= low && value <= high;
}

void validateSource (const Instrument& instrument, const Source& source)
{
    // The two sides are equal when both or neither are present, so a source must have exactly one
    // of a sample set and a generator.
    if (source.samples.empty() == !source.generator)
        invalid ("Source needs a sample set or a generator");
    if (!finiteWithin (source.resetAfterSilence, 0.0, 86400.0))
        invalid ("Invalid round-robin reset interval");
    if (source.samples.size() > 65536)
        invalid ("Too many sample variants");
    if (source.repeat != 0 && source.repeat != 1)
        invalid ("Invalid repeat rule");
    if (source.loopMode < 0 || source.loopMode > 2)
        invalid ("Invalid loop mode");

    const bool loops = source.loopMode != 0;
    for (const auto index : source.samples)
    {
        if (index >= instrument.samples.size())
            invalid ("Invalid sample index");
        const auto info = instrument.samples[index]->info();
        const bool metadataOk = info.frames >= 1 && info.frames <= (std::uint64_t (1) << 53) &&
                                finiteWithin (info.sampleRate, 0.0, 768000.0) && info.sampleRate > 0.0 &&
                                (info.channels == 1 || info.channels == 2);
        if (!metadataOk)
            invalid ("Invalid sample metadata");
        // The order of the tests matters: once start is known to be below end, the subtraction
        // cannot wrap. A loop from 10 to 90 has 80 frames and allows a crossfade of 40, not 41.
        // Samples of one source share its loop points, so the loop must fit each of them.
        if (loops && (source.loopStart >= source.loopEnd || source.loopEnd > info.frames ||
                      source.loopCrossfade > (source.loopEnd - source.loopStart) / 2))
            invalid ("Invalid sample loop");
    }
    // A generator has no samples, so the loop above never runs for it and this case needs its own
    // check.
    if (source.generator && loops)
        invalid ("Generator cannot have a sample loop");
}

void validateSlots (const Instrument& instrument)
{
    const auto& sources = instrument.sources;
    // A negative slot means that the source names none.
    const auto named = std::count_if (sources.begin(), sources.end(), [] (auto& s) { return s.slot >= 0; });
    if (named == 0)
        return;
    if ((std::size_t) named != sources.size())
        invalid ("Either every source names a slot or none does");

    // Past the check above no slot is negative, and the test against 15 comes before the array is
    // indexed. Two sources may share a slot.
    bool used[16] {};
    int highest = 0;
    for (const auto& source : sources)
    {
        if (source.slot > 15)
            invalid ("Slot numbers run from 0 to 15");
        used[source.slot] = true;
        highest = std::max (highest, (int) source.slot);
    }
    if (instrument.allowSlotGaps)
        return;
    // Slots 0 and 2 without a 1 fail here, and the message names slot 1.
    for (int slot = 0; slot <= highest; ++slot)
        if (!used[slot])
            throw std::invalid_argument ("Slots must be contiguous from 0: slot " + std::to_string (slot) +
                                         " has no source");
}

void validateRegion (const Instrument& instrument, const Region& region)
{
    if (region.trigger > 2)
        invalid ("Invalid trigger");
    // Must come before the one-shot check at the end, which indexes sources with this value.
    if (region.source >= instrument.sources.size())
        invalid ("Invalid region source");
    if (region.keyLow < 0 || region.keyHigh > 127 || region.keyHigh < region.keyLow || region.velLow < 1 ||
        region.velHigh > 127 || region.velHigh < region.velLow)
        invalid ("Invalid key or velocity range");
    // -1 makes the region answer any articulation, as Region::matches shows.
    if (region.articulation < -1 || region.articulation > 63)
        invalid ("Invalid region articulation");
    // A group of -1 means no group. The size is cast to a signed type so that -1 does not compare
    // as a huge unsigned number.
    if (region.rootKey < 0 || region.rootKey > 127 || region.group < -1 ||
        region.group >= (std::int64_t) instrument.groups.size() || region.slot < 0 || region.slot > 63)
        invalid ("Invalid region mapping");
    if (region.keyFadeIn < 0 || region.keyFadeOut < 0 || region.velFadeIn < 0 || region.velFadeOut < 0)
        invalid ("Invalid region fades");
    // finiteWithin also refuses NaN and infinity. lowpassHz has no upper limit, so its finiteness
    // is tested separately.
    if (!finiteWithin (region.tune, -96.0, 96.0) || !finiteWithin (region.gainDb, -120.0, 48.0) ||
        !finiteWithin (region.pan, -1.0, 1.0) || !std::isfinite (region.lowpassHz) || region.lowpassHz < 0.0)
        invalid ("Invalid region processing");
    for (const double seconds : { region.delay, region.attack, region.hold, region.decay, region.release })
        if (!finiteWithin (seconds, 0.0, 3600.0))
            invalid ("Invalid envelope duration");
    if (!finiteWithin (region.sustain, 0.0, 1.0))
        invalid ("Invalid envelope sustain");
    // A one-shot region may not use a looping source, whichever loop mode that source has.
    if (region.oneShot && instrument.sources[region.source].loopMode != 0)
        invalid ("One-shot regions cannot loop indefinitely");
}
} // namespace

void validateInstrument (const Instrument& instrument)
{
    if (instrument.sources.empty() || instrument.regions.empty())
        invalid ("Instrument needs sources and regions");
    for (const auto& sample : instrument.samples)
        if (sample == nullptr)
            invalid ("Null sample source");
    for (const auto& source : instrument.sources)
        validateSource (instrument, source);
    validateSlots (instrument);
    for (const auto& region : instrument.regions)
        validateRegion (instrument, region);
}
} // namespace corvane::sampler
