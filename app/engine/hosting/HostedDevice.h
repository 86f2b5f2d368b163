#pragma once

#include "app/engine/devices/Device.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace mirelo
{
/** One loaded plug-in as a device: it is the plug-in's play head and hears its latency changes,
    state edits and the user's parameter gestures, which feed touch automation. */
class HostedDevice : public Device, public juce::AudioProcessorListener, public juce::AudioPlayHead
{
public:
    /** A gesture begin (0), value change (1) or gesture end (2) reported by the plug-in. */
    struct ParameterEvent
    {
        int kind = 0;
        int parameterIndex = 0;
        float value = 0.0f;
        juce::uint64 sequence = 0;
    };

    /** Takes the instance and registers as its listener and play head. isInsert non-zero: the
        plug-in gets a stereo input; zero: it gets none. Message thread. */
    HostedDevice (std::unique_ptr<juce::AudioPluginInstance> plugin, int isInsert);
    ~HostedDevice() override;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override; // audio thread
    int latencySamples() const override { return latency.load(); }
    void setParameter (int index, float value) override;
    void setParameterFromAutomation (int index, float value) override; // audio thread
    bool isBuiltIn() const override { return false; }
    void setPlayHeadInfo (const PlayHeadInfo& info) override { transport = info; } // audio thread
    std::vector<DeviceParameter> parameters() const override;

    /** The plug-in's saved state. Message thread. */
    virtual void getState (juce::MemoryBlock& destination);

    /** Restores a saved state; the document then matches the plug-in again. Message thread. */
    void restoreState (const juce::MemoryBlock& state);

    /** The gestures and value changes reported since the last call, in the order they happened;
        each carries its parameter's latest value. Message thread. */
    std::vector<ParameterEvent> takeParameterEvents();

    bool isLayoutOk() const noexcept { return layoutOk; }
    bool takeLatencyChanged() noexcept { return latencyChanged.exchange (false); }
    bool takeStateChanged() noexcept { return stateChanged.exchange (false); }
    void setStateChanged (bool changed) noexcept { stateChanged.store (changed); }

    juce::AudioPluginInstance& getPlugin() noexcept { return *plugin; }

    // Plug-in callbacks, from whatever thread the plug-in reports on.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    // The plug-in reads the transport here during the block. Audio thread.
    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override { return false; }

private:
    struct TrackedParameter
    {
        std::atomic<float> value { 0.0f }; ///< written by callbacks on any thread
        std::atomic<juce::uint64> beginSequence { 0 }, valueSequence { 0 }, endSequence { 0 };
    };

    /** True while the calling thread is inside this device's automation write. */
    bool suppressed() const noexcept;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    int isInsert = 0;
    PlayHeadInfo transport; ///< written and read on the audio thread
    bool layoutOk = false;
    bool prepared = false;
    std::atomic<int> latency { 0 }; ///< also stored by the plug-in's latency callback
    std::atomic<bool> latencyChanged { false };
    std::atomic<bool> stateChanged { false };
    /** The parameter values a restore left, while reports of exactly those values are the
        plug-in echoing the restore back from its processing, late, and no change. Sized once;
        read by the callbacks on any thread. */
    std::unique_ptr<std::atomic<float>[]> restoredValues;
    std::atomic<bool> echoingRestore { false };
    std::atomic<juce::uint64> sequence { 0 };
    std::unique_ptr<TrackedParameter[]> parameterTrack; ///< sized once: callbacks never race a resize
    int trackedCount = 0;
    std::vector<juce::uint64> reportedBegin, reportedValue, reportedEnd; ///< message thread
    double sampleRate = 48000.0;
    int blockSize = 512;
};
} // namespace mirelo
