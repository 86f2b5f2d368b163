#pragma once

#include "app/engine/pool/DeviceFactory.h"

#include <functional>
#include <map>
#include <set>

namespace mirelo
{
class HostedDevice;
class HostedPluginFactory;

/** Restores a plug-in from node's "state" (JUCE's MemoryBlock base64 form); an empty state leaves
    the plug-in at its defaults. False with the sentence in error when the text does not decode or
    the plug-in throws. Message thread. */
bool restorePluginState (const juce::ValueTree& node, HostedDevice& device, juce::String& error);

/** Keeps one live device per channel instrument and per mixer insert of the open document, so
    devices and their sounding state survive from one playback snapshot to the next, and caches
    the decoded audio of assets.

    Devices are made lazily when the snapshot builder asks, cached under a key and a signature of
    their configuration, and dropped when a synchronisation finds them stale; a snapshot that
    still holds a dropped device keeps it alive. Used by one thread only (the main window's pool
    on the message thread, an export's pool by its job), so nothing here locks. */
class DevicePool : public DeviceFactory
{
public:
    struct Entry
    {
        juce::String signature;         ///< instruments: instrumentSignature; inserts: the INSERT's "uid"
        juce::String pluginUid;         ///< the plug-in uid of a plug-in entry, else empty
        std::shared_ptr<Device> device; ///< empty when the device could not be made
    };

    /** What a state sweep did: states read, "state" properties written, failures and their lines
        joined by "\n". */
    struct StateCaptureResult
    {
        int captured = 0;
        int applied = 0;
        int failures = 0;
        juce::String message;
    };

    /** Empty, at 48000 Hz and 512 samples, real time, with no plug-in host. */
    DevicePool() = default;

    /** Drops the entries the document no longer matches; all of them when document (the
        identity of the document instance) differs from the last one. Clears the warnings.
        Media are read through mediaSourceArchive, the archive the document's embedded media
        live in, which is not always the file the project will be saved to. Creates nothing. */
    void syncWithProject (juce::int64 document, juce::ValueTree project, juce::File mediaSourceArchive);

    std::shared_ptr<Device> makeInstrument (const juce::ValueTree& channel) override;
    std::shared_ptr<Device> makeInsert (const juce::ValueTree& insert) override;
    std::shared_ptr<const DecodedSample> sampleForAsset (const juce::ValueTree& asset) override;

    /** The cached audio of the asset when its fingerprint still matches; never decodes. */
    std::shared_ptr<const DecodedSample> findCachedSample (const juce::ValueTree& asset) const;

    /** Stores the rate (48000 when not above 0) and block size (512 when below 1) and prepares
        every device. Only while no snapshot holding them is being rendered. */
    void prepare (double sampleRate, int blockSize);

    /** 0 real time, anything else offline (export); passed on to every plug-in, now and later. */
    void setProcessingMode (int mode);

    /** Writes every hosted plug-in's state into the document, all or nothing: a failure leaves
        every "state" as it was and marks every plug-in changed, so the next sweep tries again. */
    StateCaptureResult captureStates();

    /** Each takes the flag of every hosted plug-in; true when any was set. */
    bool anyLatencyChanged();
    bool anyStateChanged();

    /** The plug-in host; null (the default) means plug-ins cannot be made. Not owned. */
    void setHost (HostedPluginFactory* newHost) { host = newHost; }

    /** True for a non-null device held by any entry. */
    bool containsDevice (const Device* device) const;

    /** Releases every device, so each is made again on its next request (after a plug-in scan
        changed what can be made); decoded audio stays. */
    void clear();

    /** Forgets plug-in entries that could not be made, so the next request tries again. */
    void dropFailedPlugins();

    /** Shares the other pool's decoded audio (an export's pool takes the main window's). */
    void adoptFrom (const DevicePool& other);

    /** Warnings for the user, collected since the last synchronisation. */
    const juce::StringArray& warnings() const noexcept { return warningList; }

    /** Appends a text unless it is empty or already listed. */
    void addWarning (const juce::String& text);

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

private:
    struct CachedAsset
    {
        juce::String fingerprint;
        std::shared_ptr<const DecodedSample> sample; ///< empty: the decode failed
    };

    std::shared_ptr<Device> createInstrumentDevice (const juce::ValueTree& channel);
    std::shared_ptr<Device> createSampler (const juce::ValueTree& channel, const juce::ValueTree& instrument);
    std::shared_ptr<Device> createPluginDevice (const juce::ValueTree& node, const juce::String& name,
                                                int isInsert, const char* logPrefix);
    /** Keeps a freshly made device unless it is a plug-in whose layout was refused. */
    std::shared_ptr<Device> acceptLayout (std::shared_ptr<Device> device, const juce::String& name,
                                          int isInsert);
    void forEachHostedDevice (const std::function<void (HostedDevice&)>& visit);
    void dropStaleEntries();

    std::map<juce::String, Entry> instruments;
    std::map<juce::String, Entry> inserts;
    std::set<juce::String> missingAssetChannels;
    std::map<juce::String, CachedAsset> assetCache;
    juce::ValueTree project;
    juce::File mediaSourceArchive;
    juce::int64 document = 0;
    HostedPluginFactory* host = nullptr;
    juce::StringArray warningList;
    bool nonRealtime = false;
    double sampleRate = 48000.0;
    int blockSize = 512;
};
} // namespace mirelo
