/*
 * Turns a pack folder into a LoadedPack the melodic engine can play. loadInstrument reads the
 * folder with options taken from the engine settings and hands the result to checkFace, which
 * gives each source a face slot, rejects regions the face cannot play and writes the slot into the
 * others. The key index and the display fields are built while the instrument is still whole,
 * because moving it into the sampler is the last step.
 */
#include "instrument/melodic/PackLoading.h"
#include "sampler/packs/PackReader.h"

#include <algorithm>
#include <stdexcept>

namespace corvane::melodic
{
sampler::ProductProfile loadOptionsFor (const EngineSettings& settings)
{
    sampler::ProductProfile profile;
    profile.views = { "keyboard" };
    profile.slotCount = settings.capacity;
    profile.slotNames = settings.slotNames;
    profile.articulations = settings.articulationNames;
    profile.productName = settings.productId;
    profile.memoryBudget = settings.memoryBudget;
    return profile;
}

namespace
{
// Flattens one region list per key into keyRegions: the indices for key k run from keyStart[k] up
// to, but not including, keyStart[k + 1]. With regions 0-60 and 60-127, keyStart[60] is 60,
// keyStart[61] is 62 and keyStart[128] is 129, so key 60 finds both.
void indexByKey (LoadedPack& pack, const std::vector<sampler::Region>& regions)
{
    pack.keyStart.assign (129, 0);
    for (int key = 0; key < 128; ++key)
    {
        pack.keyStart[(std::size_t) key] = (std::uint32_t) pack.keyRegions.size();
        for (std::size_t i = 0; i < regions.size(); ++i)
            if (regions[i].keyLow <= key && key <= regions[i].keyHigh)
                pack.keyRegions.push_back ((std::uint32_t) i);
    }
    pack.keyStart[128] = (std::uint32_t) pack.keyRegions.size();
}
} // namespace

LoadedPack loadInstrument (const EngineSettings& settings, const std::string& packFolder, double sampleRate,
                           int blockSize)
{
    auto instrument = sampler::loadPack (packFolder, loadOptionsFor (settings));
    return checkFace (settings, std::move (instrument), sampleRate, blockSize);
}

LoadedPack checkFace (const EngineSettings& settings, sampler::Instrument instrument, double sampleRate,
                      int blockSize)
{
    const auto& sources = instrument.sources;
    const bool explicitSlots =
        std::any_of (sources.begin(), sources.end(), [] (const auto& source) { return source.slot >= 0; });
    std::vector<std::size_t> slotOf (sources.size());
    std::size_t slotCount = 0;
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        // A source without a slot takes its own index, so slots -1, 0, 3 become 0, 0, 3: the first
        // two share a slot, slotCount is 4, and slots 1 and 2 exist without sources.
        slotOf[i] = sources[i].slot >= 0 ? (std::size_t) sources[i].slot : i;
        slotCount = std::max (slotCount, slotOf[i] + 1);
    }

    const auto capacity = settings.capacity;
    if (sources.empty() || slotCount > capacity)
        throw std::runtime_error (explicitSlots ? "Melodic face has " + std::to_string (capacity) +
                                                      " slots; the pack uses " + std::to_string (slotCount)
                                                : "Melodic face requires between 1 and " +
                                                      std::to_string (capacity) + " sources");

    LoadedPack pack;
    pack.faceSlots.resize (slotCount);
    std::vector<bool> named (slotCount, false);
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        const auto slot = slotOf[i];
        if (named[slot])
            continue;
        named[slot] = true;
        // The settings' names apply once at least one source sets a slot; otherwise the first
        // source in the slot lends its id.
        pack.faceSlots[slot].name =
            explicitSlots && slot < settings.slotNames.size() ? settings.slotNames[slot] : sources[i].id;
    }

    std::vector<int> lowestKey (sources.size(), 127);
    // Bad source indices are skipped here to stay inside lowestKey; the later loop throws for
    // them. A source without regions keeps 127.
    for (const auto& region : instrument.regions)
        if (region.source < sources.size())
            lowestKey[(std::size_t) region.source] =
                std::min (lowestKey[(std::size_t) region.source], region.keyLow);
    for (std::size_t i = 0; i < sources.size(); ++i)
        pack.faceSlots[slotOf[i]].sources.push_back ({ sources[i].id, lowestKey[i] });

    for (auto& region : instrument.regions)
    {
        if (region.source >= sources.size())
            throw std::runtime_error ("Invalid melodic source index");
        const auto& id = sources[(std::size_t) region.source].id;
        if (!region.keyTracking)
        {
            if (settings.allowUntracked == 0)
                throw std::runtime_error ("Melodic source '" + id + "' requires key tracking");
            if (!region.oneShot)
                throw std::runtime_error ("Untracked source '" + id + "' requires one-shot playback");
        }
        const auto slot = slotOf[(std::size_t) region.source];
        region.slot = (std::int32_t) slot;
        auto& face = pack.faceSlots[slot];
        face.lowKey = std::min (face.lowKey, region.keyLow);
        face.highKey = std::max (face.highKey, region.keyHigh);
    }

    pack.displayName = instrument.name.empty() ? std::string ("Instrument") : instrument.name;
    pack.packId = instrument.id;
    pack.rowLength = instrument.regions.size();
    pack.regionTable.assign (Engine::queueSize * pack.rowLength, 0);
    indexByKey (pack, instrument.regions);
    pack.sampler = std::make_unique<sampler::Sampler>();
    // The move leaves instrument, and the sources reference into it, unusable, so everything read
    // from them has to come before this line.
    pack.sampler->prepare (std::move (instrument), sampleRate, 64, blockSize, true);
    return pack;
}
} // namespace corvane::melodic
