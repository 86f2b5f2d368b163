#pragma once

#include "app/engine/devices/tests/DeviceTestSupport.h"
#include "app/engine/playback/tests/SnapshotTestSupport.h"
#include "app/engine/render/SnapshotRenderer.h"

#include <cmath>
#include <functional>
#include <map>

namespace mirelo::testing
{
/** An instrument that writes what a function of the timeline sample gives, on both channels;
    a function that gives 0 everywhere in a block leaves the block untouched. */
class SignalInstrument final : public BuiltInDevice
{
public:
    /** hosted: the device leaves the channel's level and pan to the renderer, as a plug-in does. */
    explicit SignalInstrument (std::function<float (juce::int64)> signalAt, bool hosted = false)
        : signal (std::move (signalAt))
        , leavesLevelToRenderer (hosted)
    {
    }
    bool isBuiltIn() const override { return !leavesLevelToRenderer; }
    void prepare (double, int) override {}
    void setParameter (int, float) override {}
    std::vector<DeviceParameter> parameters() const override { return {}; }
    void setPlayHeadInfo (const PlayHeadInfo& info) override { blockStart = info.timeInSamples; }
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++blocks;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (const float value = signal (blockStart + i); value != 0.0f)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, value);
    }
    int blocks = 0;

private:
    std::function<float (juce::int64)> signal;
    bool leavesLevelToRenderer = false;
    juce::int64 blockStart = 0;
};

/** One note event a device received, at its timeline sample. */
struct NoteEvent
{
    juce::int64 sample = 0;
    bool on = false;
    int note = 0;
    int count = 1; ///< of note events of other kinds: how many MIDI events the device saw

    bool operator== (const NoteEvent& other) const
    {
        return sample == other.sample && on == other.on && note == other.note;
    }
};

inline std::ostream& operator<< (std::ostream& out, const NoteEvent& e)
{
    return out << (e.on ? "on " : "off ") << e.note << " @" << e.sample;
}

/** An instrument that writes nothing and keeps the note-ons and note-offs it is handed; every
    other event only counts. */
class MidiRecorder final : public BuiltInDevice
{
public:
    void prepare (double, int) override {}
    void setParameter (int, float) override {}
    std::vector<DeviceParameter> parameters() const override { return {}; }
    void setPlayHeadInfo (const PlayHeadInfo& info) override { blockStart = info.timeInSamples; }
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        for (const auto event : midi)
        {
            ++eventCount;
            const auto message = event.getMessage();
            if (message.isNoteOnOrOff())
                notes.push_back (
                    { blockStart + event.samplePosition, message.isNoteOn(), message.getNoteNumber() });
        }
    }

    std::vector<NoteEvent> notes;
    long eventCount = 0;

private:
    juce::int64 blockStart = 0;
};

/** A pass-through insert that counts its blocks and keeps each block's automation calls. */
class CountingInsert final : public BuiltInDevice
{
public:
    void prepare (double, int) override {}
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&) override { ++blocks; }
    void setParameter (int, float) override {}
    void setParameterFromAutomation (int index, float value) override
    {
        automation.push_back ({ index, value });
    }
    std::vector<DeviceParameter> parameters() const override { return {}; }
    int blocks = 0;
    std::vector<std::pair<int, float>> automation;
};

/** Devices a test hands out by channel id and insert uid; other inserts are TestFactory's
    ("latency:N" reports N samples and passes the signal through). */
class RenderFactory final : public DeviceFactory
{
public:
    std::shared_ptr<Device> makeInstrument (const juce::ValueTree& channel) override
    {
        const auto found = instruments.find (channel["id"].toString());
        return found != instruments.end() ? found->second : nullptr;
    }
    std::shared_ptr<Device> makeInsert (const juce::ValueTree& insert) override
    {
        const auto found = inserts.find (insert["uid"].toString());
        return found != inserts.end() ? found->second : others.makeInsert (insert);
    }
    std::shared_ptr<const DecodedSample> sampleForAsset (const juce::ValueTree& asset) override
    {
        const auto found = assets.find (asset["id"].toString());
        return found != assets.end() ? found->second : nullptr;
    }

    /** An asset of that many frames whose every sample is the value. */
    void addConstantAsset (const juce::String& id, int frames, int channels, float value)
    {
        auto sample = std::make_shared<DecodedSample>();
        sample->audio.setSize (channels, frames);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (sample->audio.getWritePointer (c), value, frames);
        sample->sampleRate = 48000.0;
        sample->numChannels = channels;
        sample->numFrames = frames;
        assets[id] = sample;
    }

    std::map<juce::String, std::shared_ptr<Device>> instruments;
    std::map<juce::String, std::shared_ptr<Device>> inserts;
    std::map<juce::String, std::shared_ptr<const DecodedSample>> assets;
    TestFactory others;
};

/** How renderTimeline plays a snapshot. */
struct TimelineOptions
{
    int blockSize = 512;
    int outputChannels = 2;
    bool playing = true;
    StripMeters* meters = nullptr;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> live; ///< at timeline samples
    std::vector<juce::int64> resetAtBlockContaining;             ///< resetNotes on those blocks
    /** Called before each block with its start; may return another snapshot to render. */
    std::function<const PlaybackSnapshot*(juce::int64)> snapshotFor;
};

/** Renders [0, total) block by block with a renderer prepared for 48000 Hz and the block size,
    reset for the snapshot, and returns the output. */
inline juce::AudioBuffer<float> renderTimeline (SnapshotRenderer& renderer, const PlaybackSnapshot& snapshot,
                                                juce::int64 total, const TimelineOptions& options = {})
{
    renderer.prepare (48000.0, options.blockSize);
    renderer.resetForSnapshot (snapshot);
    juce::AudioBuffer<float> result (options.outputChannels, (int) total);
    result.clear();
    juce::AudioBuffer<float> block (options.outputChannels, options.blockSize);
    juce::MidiBuffer live;
    for (juce::int64 start = 0; start < total; start += options.blockSize)
    {
        const int n = (int) std::min<juce::int64> (options.blockSize, total - start);
        block.setSize (options.outputChannels, n, false, false, true);
        live.clear();
        for (const auto& [at, message] : options.live)
            if (at >= start && at < start + n)
                live.addEvent (message, (int) (at - start));
        bool reset = false;
        for (const auto at : options.resetAtBlockContaining)
            reset = reset || (at >= start && at < start + n);
        const auto* current = options.snapshotFor ? options.snapshotFor (start) : &snapshot;
        renderer.render (*current, start, block, options.meters, options.live.empty() ? nullptr : &live,
                         options.playing, reset);
        for (int c = 0; c < options.outputChannels; ++c)
            result.copyFrom (c, (int) start, block, c, 0, n);
    }
    return result;
}
} // namespace mirelo::testing
