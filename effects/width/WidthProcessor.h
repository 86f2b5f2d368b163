#pragma once

#include "dsp/meters/StereoScope.h"
#include "effects/width/WidthEngine.h"
#include "plugin/Base.h"

#include <array>
#include <atomic>

namespace corvane::width
{
/** Corvane Width: the engine on the first two channels, its output fed to the scope the editor
    polls; a mono bus passes untouched and is still scoped. */
class Processor : public plugin::Base
{
public:
    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass on: the audio passes, the scope shows it. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw values, 100 %, centre balance and 0 dB snapped exact. Any
        thread. */
    Engine::Settings readSettings() const noexcept;
    /** The rate the engine runs at, after its clamps. */
    double engineRate() const noexcept { return engine.rate(); }

    imager::StereoScope scope;

private:
    /** The seven settings' raw values, bypass left out. */
    using RawSettings = std::array<float, 7>;

    void renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    RawSettings rawSettings() const noexcept;
    static Engine::Settings settingsOf (const RawSettings& raw) noexcept;
    bool settingsMoved() const noexcept;
    void handOver (const RawSettings& raw) noexcept;

    Engine engine;
    /** width, mode, balance, bassFocus, lowEnd, output, monoCheck, bypass. */
    std::array<const std::atomic<float>*, 8> values {};
    /** The raw values the engine's settings were last made from: a block where none moved skips
        the reading, snapping and hand-over. */
    RawSettings lastRaw {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::width
