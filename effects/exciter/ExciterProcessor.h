#pragma once

#include "effects/exciter/ExciterAnalysis.h"
#include "effects/exciter/ExciterEngine.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>

namespace corvane::exciter
{
/** Corvane Exciter: the engine sample by sample on the main bus, with a constant latency of
    Engine::latencySamples, and the analysis FIFO and output peaks its editor shows. */
class Processor : public plugin::Base
{
public:
    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass forced on: the input delayed by the latency. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The base's restore, then a reset of the engine at the start of the next block. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The engine's record from the raw parameter values. Any thread. */
    Settings readSettings() const noexcept;

    /** The FIFO's spectra and harmonics. The editor's thread only. */
    Analysis analyse();

    /** The peak of each output channel since the last call, which clears it. Any thread. */
    float takeOutputPeak (int channel) noexcept;

    /** The highest usable air frequency at the prepared rate. Any thread. */
    double airLimitHz() const noexcept { return airLimit.load(); }

    const AnalysisFifo& fifo() const noexcept { return analysisFifo; }
    /** The engine's settings as the last block sanitised them; for tests. */
    const Engine& currentEngine() const noexcept { return engine; }

private:
    /** The raw values of the parameters readSettings reads, in its order. */
    using RawSettings = std::array<float, 11>;
    RawSettings readRawSettings() const noexcept;
    static Settings settingsOf (const RawSettings& raw) noexcept;

    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassedCall);

    AnalysisFifo analysisFifo;
    AnalysisWorkspace workspace;
    Engine engine;
    /** A chunk's frames between the engine and the FIFO: a member, so no block clears them. */
    std::array<Engine::Frame, AnalysisFifo::burst> frames {};
    const std::atomic<float>*mode, *target, *character, *bodyHz, *airHz, *low, *high, *excitement, *harmonics,
        *mix, *autoGain, *bypass;
    std::array<std::atomic<float>, 2> outputPeaks {};
    std::atomic<bool> resetRequested { false };
    /** What the engine's settings were last read from, and whether since the last prepare; audio
        thread. */
    RawSettings settingsRead {};
    bool settingsCurrent = false;
    std::atomic<double> airLimit { 16000.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::exciter
