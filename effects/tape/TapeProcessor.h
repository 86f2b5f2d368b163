#pragma once

#include "effects/tape/TapeEngine.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>

namespace corvane::tape
{
/** Corvane Tape: the tape engine on a mono or stereo bus, its settings read from the parameters
    before every block, with input and output peak meters for the editor. No bypass parameter: a
    host's bypass arrives as processBlockBypassed and keeps the latency. */
class Processor : public plugin::Base
{
public:
    /** The meter slots, in dBFS, -120 when silent. */
    enum MeterSlot
    {
        inputLeft,
        inputRight,
        outputLeft,
        outputRight
    };

    Processor();
    ~Processor() override;

    /** Prepares the engine and reports its latency, base delay + 32 samples. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Audio thread. Allocate nothing and take no lock. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The Tape face. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's settings from the raw parameter values. Any thread; atomic loads only. */
    Settings readSettings() const noexcept;

    /** A meter's latest level. Read on the message thread without a lock. */
    float meterLevel (MeterSlot slot) const noexcept
    {
        return meters[(size_t) slot].load (std::memory_order_relaxed);
    }

    /** Audio thread, or a test's thread while no audio runs. */
    const Engine& engine() const noexcept { return tape; }

private:
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    /** Peak levels of the first two channels (the first for both when mono) into two slots. */
    void measureLevels (const juce::AudioBuffer<float>& buffer, int firstSlot) noexcept;

    const std::atomic<float>* raw (const char* id) const;

    // Raw parameter values, cached at construction; read on the audio thread.
    const std::atomic<float>*drive, *wow, *flutter, *bump, *mix, *output, *inputGain, *inputCharacter,
        *autoGain, *tapeType, *saturationMode, *bumpHz, *bias, *biasMode, *noise, *noiseType, *quality,
        *oversampling;

    // Written by the audio thread once per block, read by the editor's timer.
    std::array<std::atomic<float>, 4> meters;

    Engine tape; // audio thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::tape
