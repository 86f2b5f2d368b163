#pragma once

#include "effects/dynamics/deesser/DeEsserParameters.h"
#include "effects/dynamics/deesser/engine/DeEsserEngine.h"
#include "effects/dynamics/deesser/engine/MapAnalyser.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::deesser
{
/** Corvane DeEsser: lowers a band of the signal (or all of it) while that band of the key (the main
    input or the "Sidechain" input) is loud; the key band, the removed part or the reduced programme
    can be heard through the listen routing. Publishes block meters and the sibilance map. */
class Processor : public plugin::Base
{
public:
    Processor();

    /** Prepares the engine and analyser, clears listening and the meters. Message thread. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    /** Ends any listening. */
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The same with bypass on: the input unchanged while detection and the map carry on. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    /** The base's restore; a restored state ends listening. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** Written once per block by the audio thread, read without a lock. */
    struct Meters
    {
        std::atomic<float> smallestGain { 1.0f }; ///< linear
        std::atomic<float> largestLevel { 0.0f }; ///< the detection level, linear
        std::atomic<float> largestRatio { 0.0f }; ///< band-to-key loudness
    };
    const Meters& meters() const noexcept { return published; }

    /** What a listen request plays: the key band, the removed signal or the reduced programme. */
    enum AuditionSource : int
    {
        keyBand = 0,
        removed = 1,
        scaledProgramme = 2
    };
    /** Written by the editor's listen buttons, read by the audio thread once per block. */
    std::atomic<int> auditionSource { keyBand };

    const MapAnalyser& analyser() const noexcept { return map; }
    /** The engine's settings from the raw parameter values. Any thread. */
    Settings readSettings() const noexcept { return values.read(); }

private:
    void process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;

    ParameterValues values; // looked up once at construction
    MapAnalyser map;        // fed on the audio thread, read by the editor
    Engine engine;          // audio thread, prepared on the message thread
    Meters published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::deesser
