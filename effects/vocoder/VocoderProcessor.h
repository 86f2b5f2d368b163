#pragma once

#include "effects/vocoder/VocoderParameters.h"
#include "effects/vocoder/engine/VocoderEngine.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <atomic>

namespace corvane::vocoder
{
/** Corvane Vocoder: the engine around the main input, the "Sidechain" modulator and MIDI, with the
    carrier or modulator audible through the listen routing. Publishes band and modulator meters. */
class Processor : public plugin::Base
{
public:
    Processor();

    /** Prepares the engine and clears the meters and any listening. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** Ends any listening. */
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** Infinite while frozen: the held bands sound for as long as the carrier does. */
    double getTailLengthSeconds() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    Engine::Settings readSettings() const noexcept { return values.read(); }

    /** The whole-effect library over every parameter but "bypass" and "sidechainSource", preset 0
        selected. Message thread. */
    presets::ProductPresets buildPresets();
    /** The carrier library over the oscillator's parameters, preset 0 selected. Message thread. */
    presets::ProductPresets buildCarrierPresets();

    /** Written once per block by the audio thread, read without a lock. */
    std::array<std::atomic<float>, Engine::maxBands> bandLevelMeters {};
    std::atomic<float> modulatorLevelMeter { 0.0f };
    std::atomic<bool> freezeActive { false };
    /** Written by the editor: 0 listen to the modulator, anything else to the carrier. */
    std::atomic<int> listenSource { 0 };

    /** The engine, for tests. Audio thread only while audio runs. */
    const Engine& engine() const noexcept { return vocoder; }

private:
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept;
    void dispatch (const juce::MidiMessageMetadata& event) noexcept;
    void clearMeters() noexcept;

    ParameterValues values; // looked up once at construction
    Engine vocoder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::vocoder
