/*
 * Builds small projects in memory and turns them into playback snapshots without real plug-ins or
 * audio files. ProjectBuilder appends nodes to a default project tree, TestFactory answers
 * requests for devices and samples from the properties of those nodes, and buildSnapshot hands
 * both to PlaybackSnapshot::build together with the play state in BuildOptions. Devices and assets
 * live in the factory, so a test that compares devices across builds must keep using the same one.
 */
#pragma once

#include "app/engine/devices/BuiltInDevice.h"
#include "app/engine/playback/PlaybackSnapshot.h"
#include "app/engine/pool/DeviceFactory.h"
#include "app/engine/pool/DeviceSignatures.h"
#include "app/project/document/ProjectTree.h"

#include <map>

namespace mirelo::testing
{
/** An insert that only reports a latency, which no built-in device does. */
class LatencyDevice final : public BuiltInDevice
{
public:
    explicit LatencyDevice (int samples)
        : latency (samples)
    {
    }
    void prepare (double, int) override {}
    // Leaves the buffer untouched: the signal passes through without the delay that latencySamples
    // reports.
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    int latencySamples() const override { return latency; }
    void setParameter (int, float) override {}
    std::vector<DeviceParameter> parameters() const override { return {}; }

private:
    int latency = 0;
};

/** Hands out one device per node: inserts whose uid is "latency:N" report N samples, any other
    insert none, "none:" inserts and instruments of kind "absent" get no device; assets come
    from a table by id. */
class TestFactory final : public DeviceFactory
{
public:
    std::shared_ptr<Device> makeInstrument (const juce::ValueTree& channel) override
    {
        // A channel without an INSTRUMENT child reads as an empty kind here and so still gets a
        // device.
        if (channel.getChildWithName ("INSTRUMENT")["kind"].toString() == "absent")
            return {};
        return deviceFor ("channel:" + channel["id"].toString(), 0);
    }

    std::shared_ptr<Device> makeInsert (const juce::ValueTree& insert) override
    {
        const auto uid = insert["uid"].toString();
        if (uid.startsWith ("none:"))
            return {};
        // "latency:64" gives 64. Text after the colon that is not a number, or no text at all,
        // gives 0.
        const int latency =
            uid.startsWith ("latency:") ? uid.fromFirstOccurrenceOf (":", false, false).getIntValue() : 0;
        // The uid is part of the key, so giving an insert another uid yields a new device with its
        // own latency rather than the earlier one.
        return deviceFor ("insert:" + insertKey (insert) + ":" + uid, latency);
    }

    std::shared_ptr<const DecodedSample> sampleForAsset (const juce::ValueTree& asset) override
    {
        const auto found = assets.find (asset["id"].toString());
        return found != assets.end() ? found->second : nullptr;
    }

    /** A silent asset of that shape. */
    void addAsset (const juce::String& id, double sampleRate, int frames, int channels = 1)
    {
        auto sample = std::make_shared<DecodedSample>();
        sample->audio.setSize (channels, frames);
        // setSize alone does not promise zeroed samples, so the silence has to be written.
        sample->audio.clear();
        sample->sampleRate = sampleRate;
        sample->numChannels = channels;
        sample->numFrames = frames;
        // Adding an id again replaces the table entry, while anyone holding the earlier sample
        // keeps it alive.
        assets[id] = sample;
    }

private:
    /** The same device for the same node and configuration on every build, as a pool keeps it. */
    std::shared_ptr<Device> deviceFor (const juce::String& key, int latency)
    {
        // The lookup creates an empty entry on first use, and the reference lets the next lines
        // fill it in place. The latency counts only then; a later call with the same key gets the
        // existing device whatever latency it passes.
        auto& device = devices[key];
        if (device == nullptr)
            device = std::make_shared<LatencyDevice> (latency);
        return device;
    }

    std::map<juce::String, std::shared_ptr<Device>> devices;
    std::map<juce::String, std::shared_ptr<const DecodedSample>> assets;
};
/** Play state for a test build; the defaults are the shell's with nothing selected. */
struct BuildOptions
{
    double sampleRate = 48000.0;
    PlaybackMode mode = PlaybackMode::SONG;
    juce::String selectedPatternId;
    juce::String selectedInstrumentId;
    juce::StringArray soloedStripIds;
    bool bypassMaster = false;
    AutomationTouchResolver* touchResolver = nullptr;
    juce::StringArray mutedChannelIds;
    juce::StringArray soloedChannelIds;
};

// The two selected ids share one type, and so do the three id lists, so the compiler would not
// notice if arguments were swapped. Keep them in the order of build's parameters.
inline std::shared_ptr<PlaybackSnapshot>
buildSnapshot (const juce::ValueTree& project, DeviceFactory& factory, const BuildOptions& options = {})
{
    return PlaybackSnapshot::build (project, options.sampleRate, factory, options.mode,
                                    options.selectedPatternId, options.selectedInstrumentId,
                                    options.soloedStripIds, options.bypassMaster, options.touchResolver,
                                    options.mutedChannelIds, options.soloedChannelIds);
}

/** A default project ("mix-master" only) and shorthands that append the nodes a test needs. */
struct ProjectBuilder
{
    // A ValueTree is a handle to shared data. The nodes returned by the shorthands can be changed
    // afterwards and the project sees it, and a copied builder still edits the same tree.
    juce::ValueTree project = makeDefaultProjectTree ("Test");

    // Gives an invalid tree if the project has no child of that type, so the shorthands rely on
    // the default project containing their parent nodes.
    juce::ValueTree child (const char* type) { return project.getChildWithName (type); }

    // Found by position. The strip shorthand appends at the end, which keeps the master at index
    // 0.
    juce::ValueTree master() { return child ("MIXER").getChild (0); }

    juce::ValueTree strip (const juce::String& id, const juce::String& role, const juce::String& sendTo)
    {
        juce::ValueTree node ("MIXTRACK", { { "id", id }, { "role", role }, { "sendTo", sendTo } });
        child ("MIXER").appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree insert (juce::ValueTree strip, const juce::String& uid, const juce::String& id = {})
    {
        juce::ValueTree node ("INSERT", { { "uid", uid } });
        // Without an id the property is left out altogether rather than set to an empty string.
        if (id.isNotEmpty())
            node.setProperty ("id", id, nullptr);
        strip.appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree send (juce::ValueTree strip, const juce::String& target, double gainDb = 0.0)
    {
        juce::ValueTree node ("SEND", { { "target", target }, { "gainDb", gainDb } });
        strip.appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree channel (const juce::String& id, const juce::String& mixer,
                             const juce::String& kind = "none")
    {
        juce::ValueTree node ("CHANNEL", { { "id", id }, { "mixer", mixer } });
        // The INSTRUMENT child is added for the default kind too. Passing "absent" as the kind
        // makes TestFactory return no device for the channel.
        node.appendChild (juce::ValueTree ("INSTRUMENT", { { "kind", kind } }), nullptr);
        child ("CHANNELS").appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree pattern (const juce::String& id, juce::int64 length)
    {
        juce::ValueTree node ("PATTERN", { { "id", id }, { "length", length } });
        child ("PATTERNS").appendChild (node, nullptr);
        return node;
    }

    /** Appends a NOTE to the pattern's part for the channel (made on first use). */
    juce::ValueTree note (juce::ValueTree pattern, const juce::String& channelId, juce::int64 t, int d = 120)
    {
        // Two notes for channel "a" and one for "b" give two parts, the first holding both notes
        // of "a" in the order they were added.
        auto part = pattern.getChildWithProperty ("channel", channelId);
        if (!part.isValid())
        {
            part = juce::ValueTree ("PART", { { "channel", channelId } });
            // NOTES has to be created along with the part, because the append below looks it up
            // without checking.
            part.appendChild (juce::ValueTree ("NOTES"), nullptr);
            pattern.appendChild (part, nullptr);
        }
        juce::ValueTree node ("NOTE", { { "t", t }, { "d", d }, { "n", 60 }, { "v", 100 } });
        part.getChildWithName ("NOTES").appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree track (const juce::String& mixer)
    {
        juce::ValueTree node ("ARRTRACK", { { "mixer", mixer } });
        child ("ARRANGEMENT").appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree item (juce::ValueTree track, const juce::String& type, const juce::String& ref,
                          juce::int64 start = 0)
    {
        // The reference is not checked against the project, so a test can also point an item at a
        // node that does not exist.
        juce::ValueTree node ("ITEM", { { "itemType", type }, { "ref", ref }, { "start", start } });
        track.appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree asset (const juce::String& id)
    {
        juce::ValueTree node ("ASSET", { { "id", id }, { "kind", "audio" } });
        child ("ASSETS").appendChild (node, nullptr);
        return node;
    }

    juce::ValueTree lane (const juce::String& target,
                          std::initializer_list<std::pair<juce::int64, double>> points, bool enabled = true)
    {
        juce::ValueTree node ("LANE", { { "target", target }, { "enabled", enabled } });
        // Points are appended in the order given and are not sorted by tick.
        for (const auto& [tick, value] : points)
            node.appendChild (juce::ValueTree ("POINT", { { "tick", tick }, { "value", value } }), nullptr);
        child ("AUTOMATION").appendChild (node, nullptr);
        return node;
    }
};
} // namespace mirelo::testing
