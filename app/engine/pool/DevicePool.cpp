/*
 * Keeps instruments, inserts and decoded samples alive between snapshot builds, so that an
 * unchanged project node is answered with the same device. Each entry stores a signature or
 * fingerprint of the node it was made from. syncWithProject drops entries whose node is gone or no
 * longer matches, and the make functions and sampleForAsset then create what is missing. The sync
 * has to come first, because it sets the project, document and archive that creation and
 * comparison work with. A plug-in that fails leaves an empty entry, which stops further attempts
 * until its node changes or dropFailedPlugins removes it.
 */
#include "app/engine/pool/DevicePool.h"

#include "app/engine/devices/GainEffect.h"
#include "app/engine/devices/LowpassEffect.h"
#include "app/engine/devices/PolySynth.h"
#include "app/engine/devices/SamplePlayer.h"
#include "app/engine/devices/SamplerAssetDecoding.h"
#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/hosting/HostedPluginFactory.h"
#include "app/engine/pool/DeviceSignatures.h"
#include "app/engine/pool/InstrumentLevels.h"
#include "app/project/document/ProjectIds.h"

#include <unordered_map>

namespace mirelo
{
namespace
{
juce::String nameOr (const juce::ValueTree& node, const char* fallback)
{
    // The fallback applies only when the property is absent; a name that is present but empty
    // stays empty.
    return node.getProperty (ids::name, fallback).toString();
}

template <typename Map, typename IsStale>
void eraseIf (Map& map, IsStale isStale)
{
    // erase returns the following iterator, so the loop must not advance again after removing an
    // entry.
    for (auto it = map.begin(); it != map.end();)
        it = isStale (*it) ? map.erase (it) : std::next (it);
}

/** Erases the entries whose key is missing from current or whose value no longer matches. */
template <typename Map, typename Current, typename Matches>
void eraseUnmatched (Map& map, const Current& current, Matches matches)
{
    eraseIf (map,
             [&] (const auto& item)
             {
                 const auto found = current.find (item.first);
                 return found == current.end() || !matches (found->second, item.second);
             });
}
} // namespace

void DevicePool::syncWithProject (juce::int64 newDocument, juce::ValueTree newProject,
                                  juce::File newMediaSourceArchive)
{
    warningList.clear();
    // Another document empties everything, even where ids coincide, since the same id may name
    // different content there.
    if (newDocument != document)
    {
        instruments.clear();
        inserts.clear();
        assetCache.clear();
        document = newDocument;
    }
    // Must be stored before dropStaleEntries, which compares the entries against this tree.
    project = std::move (newProject);
    mediaSourceArchive = std::move (newMediaSourceArchive);
    dropStaleEntries();
}

void DevicePool::clear()
{
    // Only devices go; decoded samples stay cached.
    instruments.clear();
    inserts.clear();
}

void DevicePool::dropStaleEntries()
{
    eraseUnmatched (assetCache, childrenById (project.getChildWithName (ids::ASSETS), ids::ASSET),
                    [this] (const auto& asset, const auto& cached)
                    { return assetFingerprint (asset, document) == cached.fingerprint; });
    // Erasing gives up only the pool's own reference. A device that someone else still holds lives
    // on until they release it.
    eraseUnmatched (instruments, childrenById (project.getChildWithName (ids::CHANNELS), ids::CHANNEL),
                    [this] (const auto& channel, const auto& entry)
                    { return instrumentSignature (channel, document) == entry.signature; });

    // The first INSERT of each key counts, walking the strips in order.
    std::unordered_map<juce::String, juce::String> insertUids;
    // emplace leaves an existing key alone, which is what makes the first insert win. With uids
    // "a" and then "b" under one key, "a" is recorded and an entry made for "b" is dropped.
    for (const auto& strip : project.getChildWithName (ids::MIXER))
        for (const auto& insert : strip)
            if (insert.hasType (ids::INSERT))
                insertUids.emplace (insertKey (insert), insert[ids::uid].toString());
    eraseUnmatched (inserts, insertUids,
                    [] (const auto& uid, const auto& entry) { return uid == entry.signature; });
}

std::shared_ptr<Device> DevicePool::makeInstrument (const juce::ValueTree& channel)
{
    const auto id = channel[ids::id].toString();
    const auto signature = instrumentSignature (channel, document);
    // The mark is taken off before the attempt, so finding it again afterwards means that this
    // attempt failed: createSampler puts it back. A channel with a missing asset is therefore
    // retried on each call, even with an unchanged signature.
    const bool retryingAsset = missingAssetChannels.erase (id) > 0;

    auto existing = instruments.find (id);
    const bool upToDate = existing != instruments.end() && existing->second.signature == signature;
    if (!upToDate || retryingAsset)
    {
        auto device =
            acceptLayout (createInstrumentDevice (channel), nameOr (channel, "Plugin instrument"), 0);

        // A retry that fails again keeps the silent sampler already in use, so an unavailable
        // asset does not hand every snapshot a new device.
        const bool failedAgain = upToDate && missingAssetChannels.count (id) > 0;
        if (!failedAgain)
        {
            const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
            const bool isPlugin = instrument[ids::kind].toString() == "plugin";
            // The plug-in uid stays empty for built-in instruments. dropFailedPlugins relies on
            // that to tell a failed plug-in from anything else.
            instruments[id] = { signature, isPlugin ? instrument[ids::uid].toString() : juce::String(),
                                std::move (device) };
        }
    }

    // The entry exists by now: it was either up to date or has just been stored.
    auto& entry = instruments[id];
    if (entry.device != nullptr && entry.device->isBuiltIn())
    {
        // Levels are applied on every call, to reused devices as well. Pan is rescaled for the
        // parameter: -1 becomes 0, 0 becomes 0.5 and 1 becomes 1.
        const auto levels = readInstrumentLevels (channel.getChildWithName (ids::INSTRUMENT));
        entry.device->setParameter (0, levels.level);
        entry.device->setParameter (1, levels.pan * 0.5f + 0.5f);
    }
    return entry.device;
}

std::shared_ptr<Device> DevicePool::createInstrumentDevice (const juce::ValueTree& channel)
{
    const auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    const auto kind = instrument.getProperty (ids::kind, "none").toString();
    if (kind == "sampler")
        return createSampler (channel, instrument);
    if (kind == "plugin")
        return createPluginDevice (instrument, nameOr (channel, "Plugin instrument"), 0, "instrument");
    // Any other kind ends up here, including a missing one, which reads as "none".
    return std::make_shared<PolySynth>();
}

std::shared_ptr<Device> DevicePool::createSampler (const juce::ValueTree& channel,
                                                   const juce::ValueTree& instrument)
{
    auto sampler = std::make_shared<SamplePlayer>();
    const auto assetId = instrument[ids::asset].toString();
    // No asset chosen is not a failure: the empty sampler is returned without a warning or a retry
    // mark.
    if (assetId.isEmpty())
        return sampler;

    DecodedSample decoded;
    juce::String error;
    if (decodeSamplerAsset (project, mediaSourceArchive, assetId, decoded, error))
    {
        sampler->setSample (std::move (decoded.audio), decoded.sampleRate,
                            (int) instrument.getProperty (ids::rootNote, 60));
        return sampler;
    }
    juce::Logger::writeToLog ("sampler asset unavailable (" + assetId + "): " + error);
    // Makes the next makeInstrument for this channel try the asset again. Meanwhile the sampler
    // without a sample is used.
    missingAssetChannels.insert (channel[ids::id].toString());
    addWarning (nameOr (channel, "Sampler") + ": " + error);
    return sampler;
}

std::shared_ptr<Device> DevicePool::createPluginDevice (const juce::ValueTree& node, const juce::String& name,
                                                        int isInsert, const char* logPrefix)
{
    const auto uid = node[ids::uid].toString();
    // The null returned here and below is stored by the callers as an empty entry.
    if (host == nullptr)
    {
        addWarning (name + ": no plugin host is available for " + uid);
        return {};
    }
    juce::String error;
    std::shared_ptr<HostedDevice> device = host->create (uid, sampleRate, blockSize, isInsert, error);
    if (device == nullptr)
    {
        juce::Logger::writeToLog (juce::String (logPrefix) + " plugin unavailable (" + uid + "): " + error);
        addWarning (name + ": " + error);
        return {};
    }
    // setProcessingMode reaches only devices already in the maps, so a new one has to be given the
    // current mode here.
    device->getPlugin().setNonRealtime (nonRealtime);
    // A plug-in whose state cannot be restored is still used; the failure only adds a warning.
    if (!restorePluginState (node, *device, error))
        addWarning (name + ": " + error);
    // Restoring may itself raise the flag. Clearing it keeps anyStateChanged from reporting the
    // restore as a change.
    device->setStateChanged (false);
    return device;
}

std::shared_ptr<Device> DevicePool::acceptLayout (std::shared_ptr<Device> device, const juce::String& name,
                                                  int isInsert)
{
    if (device == nullptr)
        return device;
    // Comes before the layout check, which judges the device as prepared. It also gives built-in
    // devices, which skip that check, their sample rate and block size.
    device->prepare (sampleRate, blockSize);
    auto* hosted = dynamic_cast<HostedDevice*> (device.get());
    if (hosted == nullptr)
        return device;
    if (hosted->isLayoutOk())
    {
        hosted->setStateChanged (false);
        return device;
    }
    const juce::String layout = isInsert != 0 ? "2-in/2-out" : "0-in/2-out";
    juce::Logger::writeToLog (juce::String (isInsert != 0 ? "insert" : "instrument") +
                              " plugin rejected: unsupported " + layout + " layout");
    addWarning (name + ": unsupported " + layout + " plugin layout");
    return {};
}

std::shared_ptr<Device> DevicePool::makeInsert (const juce::ValueTree& insert)
{
    const auto key = insertKey (insert);
    const auto uid = insert[ids::uid].toString();
    // The uid alone is the signature here. A change to the insert's name or stored plug-in state
    // does not rebuild the device, and the state is read from the node only at creation.
    if (const auto existing = inserts.find (key);
        existing != inserts.end() && existing->second.signature == uid)
        return existing->second.device; // a failed insert waits for a new uid or dropFailedPlugins

    std::shared_ptr<Device> device;
    const bool builtIn = uid.startsWith ("builtin:");
    if (uid == "builtin:lopass")
        device = std::make_shared<LowpassEffect>();
    else if (builtIn)
        device = std::make_shared<GainEffect>();
    else
        device = createPluginDevice (insert, nameOr (insert, "Plugin insert"), 1, "insert");

    device = acceptLayout (std::move (device), nameOr (insert, "Plugin insert"), 1);
    auto& entry = inserts[key];
    entry = { uid, builtIn ? juce::String() : uid, std::move (device) };
    return entry.device;
}

std::shared_ptr<const DecodedSample> DevicePool::sampleForAsset (const juce::ValueTree& asset)
{
    const auto id = asset[ids::id].toString();
    // ValueTree equality means the same underlying node, so an asset from an equal copy of the
    // project is refused. Decoding goes by id in the stored project and could otherwise answer for
    // a different node.
    if (!asset.hasType (ids::ASSET) || asset.getRoot() != project || id.isEmpty())
        return {};

    const auto fingerprint = assetFingerprint (asset, document);
    if (const auto cached = assetCache.find (id);
        cached != assetCache.end() && cached->second.fingerprint == fingerprint)
        return cached->second.sample;

    std::shared_ptr<const DecodedSample> sample;
    DecodedSample decoded;
    juce::String error;
    if (decodeSamplerAsset (project, mediaSourceArchive, id, decoded, error))
        sample = std::make_shared<const DecodedSample> (std::move (decoded));
    else
        juce::Logger::writeToLog ("audio asset unavailable (" + id + "): " + error);
    assetCache[id] = { fingerprint, sample }; // a failure stays remembered until the asset changes
    return sample;
}

std::shared_ptr<const DecodedSample> DevicePool::findCachedSample (const juce::ValueTree& asset) const
{
    // Looks up only and never decodes. Null can mean not decoded yet, changed since, or failed.
    const auto cached = assetCache.find (asset[ids::id].toString());
    if (cached == assetCache.end() || cached->second.fingerprint != assetFingerprint (asset, document))
        return {};
    return cached->second.sample;
}

void DevicePool::prepare (double newSampleRate, int newBlockSize)
{
    // Unusable values fall back to defaults: a rate of 0 becomes 48000 and a block size of 0
    // becomes 512. Devices created later pick up the stored values in acceptLayout.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    blockSize = newBlockSize >= 1 ? newBlockSize : 512;
    for (auto* map : { &instruments, &inserts })
        for (auto& item : *map)
        {
            // A reference into the map, so the reset below empties the entry itself while its
            // plug-in uid remains for dropFailedPlugins.
            auto& device = item.second.device;
            if (device == nullptr)
                continue;
            device->prepare (sampleRate, blockSize);
            if (auto* hosted = dynamic_cast<HostedDevice*> (device.get()))
            {
                if (hosted->isLayoutOk())
                    hosted->setStateChanged (false);
                else
                    device.reset(); // the entry stays, empty, like any plug-in that failed
            }
        }
}

void DevicePool::forEachHostedDevice (const std::function<void (HostedDevice&)>& visit)
{
    for (auto* map : { &instruments, &inserts })
        for (auto& item : *map)
            if (auto* hosted = dynamic_cast<HostedDevice*> (item.second.device.get()))
                visit (*hosted);
}

void DevicePool::setProcessingMode (int mode)
{
    nonRealtime = mode != 0;
    forEachHostedDevice ([this] (HostedDevice& device) { device.getPlugin().setNonRealtime (nonRealtime); });
}

bool DevicePool::anyLatencyChanged()
{
    bool any = false;
    // The call has to stand left of the "or". The other way round, the first hit would
    // short-circuit and the remaining devices would never be asked.
    forEachHostedDevice ([&any] (HostedDevice& device) { any = device.takeLatencyChanged() || any; });
    return any;
}

bool DevicePool::anyStateChanged()
{
    bool any = false;
    forEachHostedDevice ([&any] (HostedDevice& device) { any = device.takeStateChanged() || any; });
    return any;
}

bool DevicePool::containsDevice (const Device* device) const
{
    // Failed entries hold null, so without this check a null argument would count as contained.
    if (device == nullptr)
        return false;
    for (const auto* map : { &instruments, &inserts })
        for (const auto& item : *map)
            if (item.second.device.get() == device)
                return true;
    return false;
}

void DevicePool::dropFailedPlugins()
{
    // Removing the entry is what lets the next makeInstrument or makeInsert try the plug-in again.
    for (auto* map : { &instruments, &inserts })
        eraseIf (*map, [] (const auto& item)
                 { return item.second.device == nullptr && item.second.pluginUid.isNotEmpty(); });
}

void DevicePool::adoptFrom (const DevicePool& other)
{
    for (const auto& item : other.assetCache)
        if (item.second.sample != nullptr)
            assetCache[item.first] = item.second;
}

void DevicePool::addWarning (const juce::String& text)
{
    // Several nodes can run into the same problem; identical text is listed once.
    if (text.isNotEmpty() && !warningList.contains (text))
        warningList.add (text);
}
} // namespace mirelo
