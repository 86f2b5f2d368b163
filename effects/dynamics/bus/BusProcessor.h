#pragma once

#include "effects/dynamics/bus/BusParameters.h"
#include "effects/dynamics/bus/engine/GlueEngine.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane::bus
{
/** Five values a preset, the reset and the compare slots set; bypass is never among them. */
struct Snapshot
{
    double threshold = -12.0, ratio = 2.0, glue = 0.5, output = 0.0;
    int style = 1;
};

/** Corvane Bus: the glue engine, 32 samples late whatever the settings, with four peak meters and
    a history of 400 points, one per 50 ms, for an editor. */
class Processor : public plugin::Base
{
public:
    static constexpr int historySize = GlueEngine::historySize;
    /** Largest preset file or block loadPresetData takes. */
    static constexpr std::size_t maxPresetBytes = 1024 * 1024;

    /** One history point as the editor reads it: valid only while stamp, read before and after the
        values, is the point's index + 1; 0 while empty or being rewritten. */
    struct HistoryEntry
    {
        std::atomic<std::uint64_t> stamp { 0 };
        std::atomic<float> inputDb { -120.0f }, outputDb { -120.0f }, reductionDb { 0.0f };
    };

    struct Meters
    {
        std::atomic<float> inputLeft { -120.0f }, inputRight { -120.0f };
        std::atomic<float> outputLeft { -120.0f }, outputRight { -120.0f };
    };

    Processor();

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The input 32 samples late; the detector, meters and history keep running. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.02; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** Sets the five values, each in its own change gesture. Message thread. */
    void applySnapshot (const Snapshot& snapshot);
    /** The five values as the raw parameters hold them, style truncated. Any thread. */
    Snapshot currentSnapshot() const noexcept;

    /** Restores a preset file's bytes as a host's state restore would. False, with nothing
        changed, for a block over maxPresetBytes or one that is not a saved state of this product. */
    bool loadPresetData (const juce::MemoryBlock& block);

    GlueSettings readSettings() const noexcept { return values.read(); }

    std::uint64_t publishedPoints() const noexcept { return pointCount.load (std::memory_order_relaxed); }
    /** The entry the point with that 0-based index lies in. */
    const HistoryEntry& historyEntry (std::uint64_t index) const noexcept
    {
        return history[(size_t) (index % historySize)];
    }
    const Meters& meters() const noexcept { return published; }

    /** For tests. Audio thread only while audio runs. */
    const GlueEngine& engine() const noexcept { return glue; }

private:
    void runBlock (juce::AudioBuffer<float>& buffer, bool hostBypass) noexcept;
    void publish() noexcept;

    std::array<HistoryEntry, historySize> history;
    std::atomic<std::uint64_t> pointCount { 0 };
    Meters published;
    GlueEngine glue;
    ParameterValues values;
    std::uint64_t publishedEnginePoints = 0; // audio thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::bus
