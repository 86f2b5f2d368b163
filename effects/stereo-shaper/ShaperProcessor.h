#pragma once

#include "effects/stereo-shaper/ShaperEngine.h"
#include "effects/stereo-shaper/ShaperParameters.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane::shaper
{
/** Corvane Stereo Shaper: the engine on the first two channels, its output measured by the meter
    and decimated into the scope ring for the editor. The ring entries, counters and snapshot
    fields are single relaxed atomic words, so the editor reads them without a lock. */
class Processor : public plugin::Base
{
public:
    static constexpr int scopeSize = 2048;

    struct ScopePoint
    {
        float left = 0.0f, right = 0.0f;
    };
    using ScopePoints = std::array<ScopePoint, scopeSize>;

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same path with "active" off: the sanitised input passes and is measured. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override { return nullptr; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void runBlock (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;

    /** Copies the published points in storage order, not time order; returns their count. Message
        thread. */
    int copyScope (ScopePoints& destination) const noexcept;
    MeterSnapshot meterSnapshot() const noexcept;

    int scopeDecimation() const noexcept { return decimation; }
    const ParameterRefs& parameterRefs() const noexcept { return refs; }
    bool monoInput() const noexcept { return wasMonoInput; }
    bool stereoOutput() const noexcept { return wasStereoOutput; }

private:
    void clearScope() noexcept;
    void publishMeters() noexcept;
    void storePoint (float left, float right) noexcept;

    ParameterRefs refs;
    Engine engine;
    StereoMeter meter;
    std::array<std::atomic<std::uint64_t>, scopeSize> ring {};
    int writeIndex = 0, fillCount = 0;
    std::atomic<int> publishedCount { 0 };
    int decimation = 1, countdown = 0;
    struct PublishedSnapshot
    {
        std::atomic<float> rmsLeft { 0.0f }, rmsRight { 0.0f }, peakLeft { 0.0f }, peakRight { 0.0f },
            correlation { 0.0f };
        std::atomic<bool> valid { false };
    } snapshot;
    bool wasMonoInput = false, wasStereoOutput = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::shaper
