/*
 * Plays a drum kit on a fixed set of pads, either with built-in synth voices or with a sample pack
 * laid out on a grid. A note goes through resolveHit, which finds its pad and asks the pad's gate,
 * and the resulting hit is started with triggerPad or startSampleHit. render then mixes the pads
 * to stereo in pieces no longer than the prepared block. Tune, level and pan belong to the pads
 * and outlive a change of kit, while voices and sample engine are replaced. Until prepare has been
 * called, render gives silence.
 */
#include "instruments/qdrums/Kit.h"

#include "sampler/packs/PackReader.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::drums
{
namespace
{
// A quarter of pi maps a pan of -1..1 onto 0 to 90 degrees, and the root of two brings the centre
// back to unity gain.
constexpr double quarterPi = 0.78539816339744830961566084581988;
constexpr double sqrt2 = 1.4142135623730950488016887242097;

// A start value lets a second channel continue from the peak of the first. A NaN sample is passed
// over, because std::max keeps its first argument when the comparison fails.
double largestMagnitude (const float* samples, int n, double start = 0.0)
{
    double peak = start;
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, (double) std::abs (samples[i]));
    return peak;
}

void addInto (float* out, const float* in, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] += in[i];
}
} // namespace

// Returns nothing on success and a message for the user on failure. On failure "into" is left as
// it was, but "instrument" may already hold the loaded pack, so a caller should not use it then.
std::optional<std::string> loadOntoGrid (const std::filesystem::path& folder, int rows, int columns,
                                         SampleKit& into, sampler::Instrument& instrument)
{
    if (rows < 1 || columns < 1)
        return std::string ("This face has no grid to load a kit onto.");
    sampler::ProductProfile profile;
    profile.views = { "grid" };
    profile.gridRows = rows;
    profile.gridColumns = columns;
    profile.streaming = false;
    // 256 MiB, with streaming switched off.
    profile.memoryBudget = 268435456;
    profile.defaultRootKey = -1;
    try
    {
        instrument = sampler::loadPack (folder, profile);
    }
    catch (const std::exception& error)
    {
        return "This kit could not be loaded: " + std::string (error.what());
    }
    // A kit smaller than the face is accepted; only one that needs more rows or columns is
    // refused.
    if (rows < instrument.gridRows || columns < instrument.gridColumns)
        return "This kit needs a grid of " + std::to_string (instrument.gridRows) + " by " +
               std::to_string (instrument.gridColumns) + " and this one is " + std::to_string (rows) +
               " by " + std::to_string (columns) + ".";

    into = {};
    into.id = instrument.id;
    into.name = instrument.name;
    into.gridRows = instrument.gridRows;
    into.gridColumns = instrument.gridColumns;
    // Sized by the face's grid, not the kit's, to match the pad index below. Regions start at -1,
    // which means no pad.
    into.padNames.assign ((std::size_t) (rows * columns), {});
    into.regionPad.assign (instrument.regions.size(), -1);
    for (std::size_t i = 0; i < instrument.regions.size(); ++i)
    {
        auto& region = instrument.regions[i];
        if (region.positionKind != "grid" || region.row < 0 || region.row >= rows || region.column < 0 ||
            region.column >= columns)
            continue;
        // Counts with the face's columns: row 1, column 2 on a face four wide is pad 6, even if
        // the kit itself has three columns.
        const int pad = region.row * columns + region.column;
        into.regionPad[i] = pad;
        // Written into the instrument as well, since that is what the engine receives. The copy of
        // the regions is taken after the loop and so includes it.
        region.slot = pad;
        auto& name = into.padNames[(std::size_t) pad];
        // The first region on a pad that has a known source names it; later ones leave the name
        // alone.
        if (name.empty() && region.source < instrument.sources.size())
            name = instrument.sources[region.source].id;
    }
    into.regions = instrument.regions;
    return std::nullopt;
}

// Pad --------------------------------------------------------------------------------------------

void Pad::prepare (double sampleRate, std::int64_t blockSize, std::uint32_t seed)
{
    // Refused before anything is touched. The size is also cast to unsigned below, where a
    // negative one would ask for an enormous buffer.
    if (blockSize <= 0)
        throw std::invalid_argument ("Pad::prepare: block size must be positive");
    gate.prepare (sampleRate, seed);
    shaper.prepare (sampleRate);
    // Allocated here so that rendering need not; the render methods cut their length to these
    // sizes.
    for (auto* buffer : { &mono, &outLeft, &outRight, &inLeft, &inRight })
        buffer->assign ((std::size_t) blockSize, 0.0f);
    if (source != nullptr)
        source->prepare (sampleRate);
    // Works out both gains again from the stored pan.
    setPan (pan);
    reset();
}

void Pad::reset()
{
    gate.reset();
    shaper.reset();
    if (source != nullptr)
        source->reset();
    for (auto* buffer : { &mono, &outLeft, &outRight, &inLeft, &inRight })
        std::fill (buffer->begin(), buffer->end(), 0.0f);
    // The clip flag stays set from block to block until this clears it, whereas the peak is
    // replaced with each render.
    peak = 0.0;
    clipped = false;
}

void Pad::trigger (double velocity)
{
    shaper.trigger();
    if (source != nullptr)
        source->trigger (velocity);
}

void Pad::setPan (double value)
{
    // std::clamp would let a NaN through and spoil both gains, so it becomes the centre.
    pan = std::isnan (value) ? 0.0 : std::clamp (value, -1.0, 1.0);
    // At the centre both gains are cos(45°) * sqrt2 = 1. Hard right gives 0 on the left and about
    // 1.414 on the right, so the summed power is the same at each position.
    const double angle = (pan + 1.0) * quarterPi;
    panLeft = std::cos (angle) * sqrt2;
    panRight = std::sin (angle) * sqrt2;
}

void Pad::pan2 (const float* left, const float* right, int n)
{
    // Muting only zeroes the gain. Source and shaper run on and the peak is taken earlier, so a
    // muted pad keeps its place in time and its meter.
    const double g = muted ? 0.0 : level;
    const auto gl = (float) (g * panLeft), gr = (float) (g * panRight);
    for (int i = 0; i < n; ++i)
    {
        outLeft[(std::size_t) i] = left[i] * gl;
        outRight[(std::size_t) i] = right[i] * gr;
    }
}

void Pad::renderMono (int n)
{
    n = std::min (n, (int) mono.size());
    if (source == nullptr)
    {
        // The outputs are cleared so that an empty pad doesn't repeat what an earlier render left
        // in them.
        std::fill_n (outLeft.begin(), n, 0.0f);
        std::fill_n (outRight.begin(), n, 0.0f);
        peak = 0.0;
        return;
    }
    source->render (mono.data(), n);
    shaper.process (mono.data(), nullptr, n);
    // Measured after the shaper but before level and pan, so turning the pad down does not hide an
    // overload.
    peak = largestMagnitude (mono.data(), n);
    if (peak > 1.0)
        clipped = true;
    pan2 (mono.data(), mono.data(), n);
}

void Pad::mixStereo (int n)
{
    // Expects inLeft and inRight to have been filled for this piece and shapes them in place.
    n = std::min (n, (int) inLeft.size());
    shaper.process (inLeft.data(), inRight.data(), n);
    peak = largestMagnitude (inRight.data(), n, largestMagnitude (inLeft.data(), n));
    if (peak > 1.0)
        clipped = true;
    pan2 (inLeft.data(), inRight.data(), n);
}

// Kit --------------------------------------------------------------------------------------------

Kit::Kit()
{
    // Room for one entry per pad, so that filling the list while rendering does not allocate.
    outputList.reserve (padCount);
}

Kit::~Kit() = default;

void Kit::emptyPads()
{
    for (int i = 0; i < padCount; ++i)
    {
        // The pad's plain pointer goes first, then the voice it pointed to. Level, pan and tune
        // stay with the pad.
        pads[(std::size_t) i].source = nullptr;
        voices[(std::size_t) i].reset();
        padNames[(std::size_t) i].clear();
    }
}

void Kit::install (int pad, std::unique_ptr<DrumSource> voice, const char* name)
{
    auto& p = pads[(std::size_t) pad];
    // Frees the voice that was there, so the pad's pointer is renewed right after. The index is
    // not checked; callers pass a valid pad.
    voices[(std::size_t) pad] = std::move (voice);
    padNames[(std::size_t) pad] = name;
    p.source = voices[(std::size_t) pad].get();
    // The pad's stored tune passes to the new voice, so changing the kit keeps the user's tuning.
    p.source->setTune (p.tune);
    p.source->prepare (sampleRate);
}

void Kit::buildBuiltIn()
{
    // The pad number is also the note's distance from firstBuiltInNote, so changing this order
    // changes which note plays which sound.
    emptyPads();
    install (0, std::make_unique<KickVoice>(), "Kick");
    install (1, std::make_unique<SnareVoice>(), "Snare");
    install (2, std::make_unique<HatVoice> (45.0), "Hat Closed");
    install (3, std::make_unique<HatVoice> (110.0), "Hat Pedal");
    install (4, std::make_unique<HatVoice> (420.0), "Hat Open");
    install (5, std::make_unique<ClapVoice>(), "Clap");
    install (6, std::make_unique<TomVoice> (100.0), "Tom Low");
    install (7, std::make_unique<TomVoice> (145.0), "Tom Mid");
    install (8, std::make_unique<TomVoice> (200.0), "Tom High");
}

void Kit::forgetSampleKit()
{
    // This resets the engine itself, while the line after the check resets the pointer and
    // destroys it. Clearing the path keeps prepare from loading the kit again.
    if (sampler != nullptr)
        sampler->reset();
    sampler.reset();
    sampleKit = {};
    path.clear();
}

void Kit::useBuiltIn()
{
    forgetSampleKit();
    buildBuiltIn();
}

std::optional<std::string> Kit::loadKit (const std::filesystem::path& folder)
{
    // Loaded into locals, so that both early returns leave the current kit playing.
    SampleKit placed;
    sampler::Instrument instrument;
    if (auto error = loadOntoGrid (folder, gridRows, gridColumns, placed, instrument))
        return error;

    // Prepared before anything changes, so a refusal leaves the kit as it was. Before the host
    // prepares, the kit is made for a common rate and block; prepare makes it again for the real ones.
    auto engine = std::make_unique<sampler::Sampler>();
    const bool prepared = blockSize > 0;
    try
    {
        engine->prepare (std::move (instrument), prepared ? sampleRate : unpreparedRate, 64,
                         (int) (prepared ? blockSize : unpreparedBlock), true);
    }
    catch (const std::exception& error)
    {
        return "This kit could not be loaded: " + std::string (error.what());
    }

    // From here on nothing is refused. The built-in voices go, since the pads of a sample kit get
    // their sound from the engine.
    emptyPads();
    sampleKit = std::move (placed);
    path = folder;
    sampler = std::move (engine);
    // The new engine knows no tuning yet, so the record of what was sent starts at zero and the
    // pads that are tuned send theirs again. Pad i has channel i + 1, as in resolveHit.
    tuneSent.fill (0.0);
    for (int i = 0; i < padCount; ++i)
        if (pads[(std::size_t) i].tune != 0.0)
        {
            tuneSent[(std::size_t) i] = pads[(std::size_t) i].tune;
            sampler->glidePitch (i + 1, pads[(std::size_t) i].tune, 0.005);
        }
    for (int i = 0; i < padCount; ++i)
        padNames[(std::size_t) i] =
            (std::size_t) i < sampleKit.padNames.size() ? sampleKit.padNames[(std::size_t) i] : std::string();
    return std::nullopt;
}

void Kit::prepare (double rate, std::int64_t block)
{
    // Compared before the new values are stored, or a change would never be seen.
    const bool changed = !(rate == sampleRate) || block != blockSize;
    sampleRate = rate;
    blockSize = block;
    outputList.reserve (padCount);
    // Each pad's gate gets its own seed. The sum may wrap around, which unsigned arithmetic
    // allows, and the odd multiplier keeps the seeds distinct.
    for (int i = 0; i < padCount; ++i)
        pads[(std::size_t) i].prepare (rate, block,
                                       (std::uint32_t) (2654435769u + (std::uint32_t) i * 2654435761u));
    // The engine was built for the old rate and block, so the kit is read from disk again.
    if (changed && isSampleKit() && !path.empty())
    {
        // A copy, because loadKit assigns to path and useBuiltIn clears it.
        const auto folder = path;
        // loadKit returns a message when it fails, so a true result here means failure. The old
        // engine no longer fits the new rate, and the built-in kit takes over.
        if (loadKit (folder))
            useBuiltIn();
    }
}

void Kit::reset()
{
    for (auto& pad : pads)
        pad.reset();
    if (isSampleKit() && sampler != nullptr)
        sampler->reset();
}

void Kit::render (float* left, float* right, int n)
{
    if (blockSize <= 0)
    {
        std::fill_n (left, n, 0.0f);
        std::fill_n (right, n, 0.0f);
        return;
    }
    for (int done = 0; done < n;)
    {
        // The pads' buffers are one block long. With a block of 512, a call for 1200 samples runs
        // as 512, 512 and 176.
        const int piece = (int) std::min<std::int64_t> (n - done, blockSize);
        renderPiece (left + done, right + done, piece);
        done += piece;
    }
}

void Kit::renderPiece (float* left, float* right, int n)
{
    // Whatever the caller had in the buffers is replaced; the pads are then added on top of
    // silence.
    std::fill_n (left, n, 0.0f);
    std::fill_n (right, n, 0.0f);
    if (isSampleKit())
    {
        // Lists one stereo pair per pad, in pad order. Clearing keeps the reserved space.
        outputList.clear();
        for (auto& pad : pads)
            outputList.push_back ({ pad.inLeft.data(), pad.inRight.data() });
        if (sampler != nullptr)
            sampler->render (outputList.data(), outputList.size(), n);
        for (auto& pad : pads)
        {
            pad.mixStereo (n);
            addInto (left, pad.outLeft.data(), n);
            addInto (right, pad.outRight.data(), n);
        }
        return;
    }
    for (auto& pad : pads)
    {
        // A voice that ends inside this piece still adds what it played before it ended.
        const bool sounding = pad.source != nullptr && pad.source->isActive();
        // Runs for silent pads too, so that their peak falls back; only the mixing is skipped.
        pad.renderMono (n);
        if (sounding)
        {
            addInto (left, pad.outLeft.data(), n);
            addInto (right, pad.outRight.data(), n);
        }
    }
}

Hit Kit::resolveHit (int note, double velocity)
{
    Hit hit;
    hit.note = note;
    if (isSampleKit())
    {
        // Turns 0..1 into a MIDI velocity that is at least 1: 0.5 gives 63.5, rounded to 64, and 0
        // gives 1. The raw velocity keeps the finer value.
        const int key = std::clamp ((int) std::round (velocity * 127.0), 1, 127);
        hit.rawVelocity = (float) std::clamp (velocity, 1.0 / 127.0, 1.0);
        const sampler::RegionTable table { sampleKit.regions.data(), sampleKit.regions.size() };
        const auto matches = table.match (note, key, hit.regionList.data(), maxHitRegions, 0, false, -1);
        // More than fit: the first ones in region order play.
        hit.regionCount = std::min<std::uint64_t> (matches, maxHitRegions);
        // The count of matches can exceed the list, so the cut is recorded here.
        hit.overflow = matches > maxHitRegions;
        if (hit.regionCount == 0)
            return hit;
        // The first matching region chooses pad, gate and channel for the whole hit. If it is off
        // the grid, the hit ends here even when a later one is on it.
        const auto first = hit.regionList[0];
        const std::int64_t pad = first < sampleKit.regionPad.size() ? sampleKit.regionPad[first] : -1;
        if (pad < 0 || pad >= padCount)
            return hit;
        hit.pad = (std::uint64_t) pad;
        hit.channel = (std::int32_t) pad + 1;
    }
    else
    {
        // Built-in kits use one note per pad, counted up from firstBuiltInNote; other notes get no
        // pad.
        if (note - firstBuiltInNote < 0 || note - firstBuiltInNote >= padCount)
            return hit;
        hit.pad = (std::uint64_t) (note - firstBuiltInNote);
    }
    // Reached only by hits that have a pad, so a note that matches nothing never consults a gate.
    const auto decision = pads[hit.pad].gate.decide (velocity);
    hit.valid = decision.sound;
    hit.velocity = decision.velocity;
    hit.delay = decision.offset;
    return hit;
}

void Kit::startSampleHit (const Hit& hit, double velocity)
{
    if (!isSampleKit() || hit.regionCount == 0 || hit.pad >= padCount || sampler == nullptr)
        return;
    // Regions off the grid never sound, even beside one on it.
    std::array<std::uint64_t, maxHitRegions> onGrid {};
    // Packs the playable regions to the front, keeping their order.
    std::size_t count = 0;
    for (std::uint64_t i = 0; i < hit.regionCount; ++i)
    {
        const auto region = hit.regionList[i];
        if (region < sampleKit.regionPad.size() && sampleKit.regionPad[region] >= 0)
            onGrid[count++] = region;
    }
    // The shaper is triggered directly because a pad in a sample kit has no source for
    // Pad::trigger to start.
    pads[hit.pad].shaper.trigger();
    sampler->noteOn (onGrid.data(), count, hit.note, hit.channel, hit.rawVelocity,
                     (float) std::clamp (velocity, 0.0, 1.0));
}

void Kit::triggerPad (std::uint64_t pad, double velocity)
{
    if (pad < padCount)
        pads[pad].trigger (velocity);
}

int Kit::noteForPad (int pad) const
{
    if (pad < 0 || pad >= padCount)
        return -1;
    if (!isSampleKit())
        return pads[(std::size_t) pad].source != nullptr ? firstBuiltInNote + pad : -1;
    // Several regions may share a pad, and the lowest key among them stands for it: with regions
    // from 38 and 36 the answer is 36. A pad without regions gives -1.
    int lowest = -1;
    for (std::size_t i = 0; i < sampleKit.regions.size(); ++i)
        if (sampleKit.regionPad[i] == pad && (lowest < 0 || sampleKit.regions[i].keyLow < lowest))
            lowest = sampleKit.regions[i].keyLow;
    return lowest;
}

void Kit::setPadTune (int pad, double semitones)
{
    if (pad < 0 || pad >= padCount)
        return;
    auto& p = pads[(std::size_t) pad];
    // Stored even when nothing can play it yet; install and loadKit read it later.
    p.tune = semitones;
    if (p.source != nullptr)
        p.source->setTune (semitones);
    // An unchanged value is not sent, so repeated calls with the same tune start no new glide.
    if (isSampleKit() && sampler != nullptr && !(semitones == tuneSent[(std::size_t) pad]))
    {
        tuneSent[(std::size_t) pad] = semitones;
        sampler->glidePitch (pad + 1, semitones, 0.005);
    }
}
} // namespace corvane::drums
