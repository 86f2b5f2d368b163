/*
 * Sound requests become loaded engines in three stages: a request records what is wanted under the
 * lock, raises the slot's serial, marks it pending and stamps the time; the Loader thread waits
 * for quiet and picks a slot; the load builds an engine without the lock and swaps it in under the
 * lock with audio suspended. The serial read at the start of a load is compared again before
 * results are published, so a request that arrives meanwhile makes the older load give up and
 * stays pending itself. Layers and ensembles share this path but have separate memory pools.
 */
#include "instrument/melodic/PackLoading.h"
#include "instruments/qkeys/bank/BankScan.h"
#include "instruments/qkeys/bank/PackHash.h"
#include "instruments/qkeys/loading/Loader.h"
#include "sampler/packs/PackReader.h"

#include <cmath>

namespace corvane::qkeys
{
namespace
{
// Measured from the latest new request, not the first: requests at 0 ms and 80 ms let a load begin
// no earlier than 200 ms.
constexpr std::uint32_t debounceMs = 120;

// The counter is 32 bits wide and wraps. Differences taken in the same unsigned type stay right
// across the wrap: 5 - 4294967290 gives 11.
std::uint32_t now()
{
    return juce::Time::getMillisecondCounter();
}

/** Bytes as whole megabytes, rounded up. */
int megabytes (std::uint64_t bytes)
{
    // Adding one byte less than a megabyte before dividing rounds up: 1048576 bytes give 1,
    // 1048577 give 2 and 0 stays 0.
    return (int) ((bytes + 1048575) / 1048576);
}
} // namespace

Processor::Loader::Loader (Processor& owner)
    : juce::Thread ("qKeys sound loader")
    , processor (owner)
{
}

// The thread sleeps on its own event, which stopThread does not signal, so it is signalled here
// after the exit flag is set. The timeout of -1 waits as long as it takes instead of killing the
// thread, which might hold the processor's lock; a long load therefore has to watch the exit flag
// itself.
Processor::Loader::~Loader()
{
    signalThreadShouldExit();
    event.signal();
    stopThread (-1);
}

void Processor::Loader::run()
{
    while (!threadShouldExit())
    {
        event.wait (100);
        if (threadShouldExit())
            return;
        // Ensemble switches are polled here, once per wake. The inner loop does not poll again, so
        // while it works through pending slots a switch turned meanwhile waits until none is left.
        processor.syncEnsembles();
        for (;;)
        {
            // Runs before each pick, so a request that arrives during one load also delays the
            // next. The short sleeps keep an exit request from waiting out the whole debounce.
            while (now() - processor.lastRequestTime.load() < debounceMs)
            {
                if (threadShouldExit())
                    return;
                juce::Thread::sleep (15);
            }
            if (threadShouldExit())
                return;
            int slot = -1;
            {
                // The search restarts at slot 0 after each load, so a layer requested again goes
                // ahead of ensembles still waiting. The lock is released before loading, which
                // takes it again.
                const std::scoped_lock guard (processor.lock);
                for (int s = 0; s < slotCount && slot < 0; ++s)
                    if (processor.pending[(std::size_t) s])
                        slot = s;
            }
            if (slot < 0)
                break;
            // Slots 0 and 1 are the layers; slots 2 to 5 are ensembles 0 to 3, so slot 4 loads
            // ensemble 2.
            if (slot < 2)
                processor.loadLayer ((unsigned) slot);
            else
                processor.loadEnsemble ((unsigned) slot - 2);
        }
    }
}

bool Processor::loaderShouldStop() const
{
    // Asked on the Loader itself, whose owning pointer is already empty while it is being deleted.
    return juce::Thread::currentThreadShouldExit();
}

// The pointer leads into banks, which rescanBanks replaces, so callers hold the lock while they
// use it and copy what they need later. If two banks carry the same id, the first in bank order
// wins.
const BankSound* Processor::findSound (const juce::String& id) const
{
    const auto wanted = id.toStdString();
    for (const auto& bank : banks)
        for (const auto& sound : bank.sounds)
            if (sound.id == wanted)
                return &sound;
    return nullptr;
}

// Roots are tried in order and the first folder holding a pack.json wins; a folder without one is
// passed over. An empty File means not found, which callers test for.
juce::File Processor::findFactoryPack (const juce::String& packId) const
{
    if (packId.isEmpty())
        return {};
    for (const auto& root : factoryRoots)
    {
        const auto folder = root.getChildFile (packId);
        if (folder.getChildFile ("pack.json").existsAsFile())
            return folder;
    }
    return {};
}

juce::String Processor::ensemblePackId (unsigned ensemble) const
{
    switch (ensemble)
    {
        case 0:
            return "corvane.factory.keys.strings";
        case 1:
            return "corvane.factory.keys.brass";
        case 2:
        {
            const char* const suffixes[] { "ah", "mm", "oo" };
            // The parameter is a float, so it is rounded and clamped before indexing: 1.4 gives 1
            // and "mm", and values beyond 2 give "oo". Without the parameter the choir falls back
            // to "ah".
            const auto index =
                choirVariant == nullptr ? 0 : juce::jlimit (0, 2, (int) std::lround (choirVariant->load()));
            return juce::String ("corvane.factory.choir.") + suffixes[index];
        }
        case 3:
            return "corvane.factory.keys.hits";
        default:
            return {};
    }
}

// Builds a complete engine without touching any slot, so the old one can keep playing meanwhile.
// Exceptions pass to the caller, and residentBytes is written only once the install has succeeded.
std::unique_ptr<melodic::Engine> Processor::createEngine (const juce::File& folder, std::uint64_t budget,
                                                          double rate, int block,
                                                          std::uint64_t& residentBytes) const
{
    auto engine = std::make_unique<melodic::Engine> (16, 0);
    engine->sampleBudget() = budget;
    engine->settings.productId = "qkeys";
    engine->prepare (rate, block);
    auto read = sampler::loadPack (folder.getFullPathName().toStdString(),
                                   melodic::loadOptionsFor (engine->settings));
    // What the samples held in memory take, whatever the manifest claimed.
    std::uint64_t bytes = 0;
    // Counted before the pack is moved into the engine. A frame takes 4 bytes in mono and 8
    // otherwise, so 24000 mono frames add 96000 bytes; samples that need the worker are left out.
    for (const auto& sample : read.samples)
        if (sample != nullptr && !sample->needsWorker())
        {
            const auto info = sample->info();
            bytes += info.frames * (info.channels == 1 ? 4u : 8u);
        }
    engine->install (melodic::checkFace (engine->settings, std::move (read), rate, block));
    residentBytes = bytes;
    return engine;
}

// Turns the layer's requestedSoundId into a pending load. Before the first prepare it returns
// early and leaves the id and the key range flag in place, so a later call can still act on them.
void Processor::requestLayer (unsigned layer)
{
    if (loader == nullptr || layer >= 2)
        return;
    int keyLow = -1, keyHigh = -1;
    {
        const std::scoped_lock guard (lock);
        const auto id = requestedSoundId[layer];
        if (id.isEmpty() || !prepared)
            return;
        // The flag is used up by one request. Later requests for the same sound, such as after a
        // rate change, thus leave the key range as the user has set it. A negative keyLow means
        // the bank gives no range.
        if (applyKeyRange[layer])
        {
            if (const auto* sound = findSound (id); sound != nullptr && sound->keyLow >= 0)
            {
                keyLow = sound->keyLow;
                keyHigh = sound->keyHigh;
            }
            applyKeyRange[layer] = false;
        }
        auto& last = lastLayerRequest[layer];
        // A repeat of a request still pending changes nothing and does not restart the debounce. A
        // new rate or block size is no duplicate, even for the same sound, because an engine is
        // prepared for both.
        const auto duplicate = pending[layer] && last.engaged && last.soundId == id &&
                               last.rate == sampleRate && last.block == blockSize;
        if (!duplicate)
        {
            last = { id, sampleRate, blockSize, true };
            ++requestSerial[layer];
            pending[layer] = true;
            recountPending();
            slots[layer].message = {};
            if (const auto* sound = findSound (id))
                slots[layer].display = "Loading " + juce::String (sound->name);
            lastRequestTime.store (now());
        }
    }
    // Setting a parameter calls the host and listeners synchronously, so it waits until the lock
    // has been released.
    if (keyLow >= 0)
    {
        setKeyParameter (layerParamId (layer, "keyLow"), keyLow);
        setKeyParameter (layerParamId (layer, "keyHigh"), keyHigh);
    }
    loader->wake();
}

void Processor::setKeyParameter (const juce::String& id, int value)
{
    if (auto* parameter = parameterState().getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) juce::jlimit (0, 127, value)));
}

// Refusals come before anything is stored, so a refused choice leaves the requested sound and
// pending loads as they were. An empty result means the choice was accepted, not that it has
// loaded; later failures appear in the slot's message.
Processor::ChoiceResult Processor::chooseSound (unsigned layer, const juce::String& soundId)
{
    if (layer >= 2)
        return { "Unknown layer", true };
    {
        const std::scoped_lock guard (lock);
        const auto* sound = findSound (soundId);
        if (sound == nullptr)
            return { "The sound " + soundId + " is not installed", true };
        const auto name = juce::String (sound->name);
        const auto letter = layer == 0 ? 'A' : 'B';
        if (sound->slot != letter)
            return { name + " belongs to layer " + juce::String::charToString (sound->slot), true };
        if (!sound->installed)
            return { "The pack for " + name + " was not found", true };
        requestedSoundId[layer] = soundId;
        applyKeyRange[layer] = true;
    }
    requestLayer (layer);
    return {};
}

void Processor::syncEnsembles()
{
    if (loader == nullptr)
        return;
    bool changed = false;
    {
        const std::scoped_lock guard (lock);
        if (!prepared)
            return;
        for (unsigned e = 0; e < 4; ++e)
        {
            // Switching off is a request too, for an empty id, which loadEnsemble answers by
            // unloading. The comparison is with what was last requested, not with what is loaded,
            // so a failed pack is not tried again on each 100 ms poll.
            const auto wanted = slots[e + 2].on->load() > 0.5f ? ensemblePackId (e) : juce::String();
            if (wanted != requestedEnsemblePack[e])
            {
                requestedEnsemblePack[e] = wanted;
                ++requestSerial[e + 2];
                pending[e + 2] = true;
                changed = true;
            }
        }
        if (changed)
        {
            recountPending();
            lastRequestTime.store (now());
        }
    }
    if (changed)
        loader->wake();
}

Processor::EnsembleStatus Processor::ensembleStatus (unsigned ensemble) const
{
    EnsembleStatus status;
    if (ensemble >= 4)
        return status;
    const std::scoped_lock guard (lock);
    const auto& slot = slots[ensemble + 2];
    status.on = slot.on->load() > 0.5f;
    // Looked up even when the ensemble is off, so a missing pack can be shown before it is
    // switched on.
    status.installed = findFactoryPack (ensemblePackId (ensemble)) != juce::File();
    status.loaded = slot.engine != nullptr;
    status.pending = pending[ensemble + 2];
    const auto variants = ensembleVariants (ensemble);
    status.variant =
        ensemble == 2 ? variants[juce::jlimit (0, 2, (int) std::lround (choirVariant->load()))] : variants[0];
    status.message = slot.message;
    return status;
}

// The new list invalidates pointers from findSound, so it is swapped in under the lock. The
// presets are rebuilt after the lock is released.
void Processor::rescanBanks()
{
    {
        const std::scoped_lock guard (lock);
        bankWarnings.clear();
        factoryRoots = defaultFactoryRoots();
        std::vector<std::string> found;
        banks = scanBanks (roots, factoryRoots, &found);
        for (const auto& line : found)
            bankWarnings.push_back (juce::String (line));
    }
    rebuildPresets();
}

// A failed load leaves the playing sound in place, so display and requested id go back to it; with
// nothing loaded, the display shows the failure. Clearing engaged matters because pending is still
// set until finishRequest runs: the same choice made in between would otherwise be dropped as a
// duplicate.
void Processor::reportLayerMessage (unsigned layer, std::uint64_t serial, const juce::String& text)
{
    const std::scoped_lock guard (lock);
    if (requestSerial[layer] != serial)
        return;
    auto& slot = slots[layer];
    lastLayerRequest[layer].engaged = false;
    slot.message = text;
    slot.display = slot.loaded ? slot.name : text;
    if (slot.loaded)
        requestedSoundId[layer] = slot.soundId;
}

void Processor::reportEnsembleMessage (unsigned ensemble, std::uint64_t serial, const juce::String& text)
{
    const std::scoped_lock guard (lock);
    if (requestSerial[ensemble + 2] == serial)
        slots[ensemble + 2].message = text;
}

// Leaves pending set when a newer request has taken the slot, so the Loader's next pick serves it.
void Processor::finishRequest (int slot, std::uint64_t serial)
{
    const std::scoped_lock guard (lock);
    if (requestSerial[(std::size_t) slot] == serial)
        pending[(std::size_t) slot] = false;
    recountPending();
}

// Takes a snapshot, checks slot, installation, hash and memory, builds the engine, then swaps it
// in. Each failure ends in fail, which reports and then finishes under the serial read at the
// start.
void Processor::loadLayer (unsigned layer)
{
    std::uint64_t serial = 0, other = 0;
    juce::String id;
    std::optional<BankSound> sound;
    double rate = 48000.0;
    int block = 512;
    {
        const std::scoped_lock guard (lock);
        serial = requestSerial[layer];
        id = requestedSoundId[layer];
        // Copied, because a rescan may replace the banks while the load runs without the lock.
        if (const auto* found = findSound (id))
            sound = *found;
        other = layerSampleBytes[1 - layer];
        rate = sampleRate;
        block = blockSize;
    }
    const auto finish = [&] { finishRequest ((int) layer, serial); };
    const auto fail = [&] (const juce::String& text)
    {
        reportLayerMessage (layer, serial, text);
        finish();
    };
    if (id.isEmpty())
        return finish();
    if (!sound)
        return fail ("Pack not found: " + shortName (id));
    const auto name = juce::String (sound->name);
    if (sound->slot != (layer == 0 ? 'A' : 'B'))
        return fail (name + " belongs to layer " + juce::String::charToString (sound->slot));
    if (!sound->installed)
        return fail ("Pack not found: " + shortName (name));
    if (!sound->packHash.empty())
    {
        // Hashing can take seconds, so it polls for exit. A stopped hash says nothing about the
        // pack and is not compared; a superseded one ends here before an engine is built, leaving
        // the newer request pending.
        const auto found = hashPack (sound->packFolder, [this] { return loaderShouldStop(); });
        if (loaderShouldStop())
            return;
        {
            const std::scoped_lock guard (lock);
            if (requestSerial[layer] != serial)
                return;
        }
        if (found != sound->packHash)
            return fail ("The pack for " + name + " does not match its bank (expected " +
                         juce::String (sound->packHash) + ", found " + juce::String (found) + ")");
    }
    const auto needed = (std::uint64_t) std::max<std::int64_t> (0, estimatePackMemory (sound->packFolder));
    // The first test keeps the unsigned subtraction from wrapping when the other layer already
    // fills the pool. This layer's own samples are not counted, as the new ones will replace them.
    // The 512 in the message is a literal and has to follow any change to layerBudget.
    if (other >= layerBudget || layerBudget - other < needed)
        return fail (juce::String::formatted ("%s needs %d MB of sample memory, and qKeys holds %d MB for "
                                              "both layers with %d MB already used by the other layer",
                                              name.toRawUTF8(), megabytes (needed), 512, megabytes (other)));
    std::unique_ptr<melodic::Engine> engine;
    std::uint64_t resident = 0;
    try
    {
        engine = createEngine (sound->packFolder, layerBudget - other, rate, block, resident);
    }
    catch (const std::exception& failure)
    {
        return fail (name + ": " + juce::String (failure.what()));
    }
    // Declared outside the locked block so that the replaced engine is destroyed after the lock is
    // released and audio runs again.
    std::unique_ptr<melodic::Engine> old;
    {
        const std::scoped_lock guard (lock);
        if (requestSerial[layer] != serial)
            return; // the engine goes with the stale request; the newer one stays pending
        // Audio stays suspended from here until the slot's engine and its details agree again, and
        // notes and queued keys meant for the old engine have been dealt with.
        suspendAudio();
        auto& slot = slots[layer];
        old = std::move (slot.engine);
        slot.engine = std::move (engine);
        slot.preparedRate = rate;
        slot.preparedBlock = block;
        resetSlot (slot);
        slot.packFolder = sound->packFolder;
        slot.name = name;
        slot.display = name;
        slot.soundId = id;
        slot.category = juce::String (sound->category);
        slot.message = {};
        slot.loaded = true;
        slot.sourceCount = slot.engine->sourceCount();
        layerBankGainDb[layer] = (float) sound->gainDb;
        // What the installed samples hold, so a pack the estimate could not read still counts.
        layerSampleBytes[layer] = resident;
        panic();
        discardKeyboardQueue();
        audioSuspended.store (false);
        if (requestSerial[layer] == serial)
            pending[layer] = false;
        recountPending();
    }
    old.reset();
}

// Follows loadLayer, with an empty id meaning unload: the checks are skipped and a null engine is
// swapped in. A failure leaves the slot's engine alone, so a choir whose next voice is missing
// keeps its present one.
void Processor::loadEnsemble (unsigned ensemble)
{
    const auto index = ensemble + 2;
    std::uint64_t serial = 0, others = 0;
    juce::String id;
    juce::File folder;
    double rate = 48000.0;
    int block = 512;
    {
        const std::scoped_lock guard (lock);
        serial = requestSerial[index];
        id = requestedEnsemblePack[ensemble];
        rate = sampleRate;
        block = blockSize;
        for (unsigned e = 0; e < 4; ++e)
            if (e != ensemble)
                others += slots[e + 2].sampleBytes;
        if (id.isNotEmpty())
            folder = findFactoryPack (id);
    }
    const auto fail = [&] (const juce::String& text)
    {
        reportEnsembleMessage (ensemble, serial, text);
        finishRequest ((int) index, serial);
    };
    std::unique_ptr<melodic::Engine> engine;
    std::uint64_t needed = 0;
    if (id.isNotEmpty())
    {
        if (folder == juce::File())
            return fail (ensembleName (ensemble) + " pack " + id + " is not installed");
        needed = (std::uint64_t) std::max<std::int64_t> (0, estimatePackMemory (folder));
        if (others >= ensembleBudget || ensembleBudget - others < needed)
            return fail (juce::String::formatted (
                "%s needs %d MB, and the ensemble holds %d MB with %d MB used",
                ensembleName (ensemble).toRawUTF8(), megabytes (needed), 384, megabytes (others)));
        try
        {
            // The last argument overwrites the estimate with what the samples really hold, and
            // that figure counts against the other ensembles from then on.
            engine = createEngine (folder, ensembleBudget - others, rate, block, needed);
        }
        catch (const std::exception& failure)
        {
            return fail (ensembleName (ensemble) + ": " + juce::String (failure.what()));
        }
    }
    std::unique_ptr<melodic::Engine> old;
    {
        const std::scoped_lock guard (lock);
        if (requestSerial[index] != serial)
            return;
        suspendAudio();
        auto& slot = slots[index];
        old = std::move (slot.engine);
        slot.engine = std::move (engine);
        slot.preparedRate = rate;
        slot.preparedBlock = block;
        resetSlot (slot);
        slot.sampleBytes = needed;
        slot.loadedPack = id;
        slot.message = {};
        slot.active = false;
        // Removes just this slot from the held notes, so layers and other ensembles keep sounding.
        // For ensemble 0 the index is 2 and the bit is 4.
        const auto bit = 1u << index;
        for (auto& channel : heldNotes)
            for (auto& held : channel)
                held.mask &= ~bit;
        // A new engine has not received the slot's detune yet, so it is sent as a pitch bend
        // around the centre 8192 on all 16 MIDI channels: a detune of 164 gives 8356 and -164
        // gives 8028.
        if (slot.engine != nullptr)
            for (int channel = 1; channel <= 16; ++channel)
                slot.engine->queuePitchBend (channel, juce::jlimit (0, 16383, 8192 + slot.detune), 0);
        refreshAllKeyLights();
        audioSuspended.store (false);
        pending[index] = false;
        recountPending();
    }
    old.reset();
}
} // namespace corvane::qkeys
