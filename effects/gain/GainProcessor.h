#pragma once

#include "effects/gain/BlockLevel.h"
#include "effects/gain/RampSmoother.h"
#include "plugin/Base.h"

#include <atomic>

/** Corvane Gain: a main gain with a constant-power pan, a utility section (trims, balance, stereo
    width, mono, polarity per channel, channel swap) and a click-free bypass, processed in place on
    the first two channels in single precision. */
class GainProcessor : public corvane::plugin::Base
{
public:
    /** Block readings for the editor, linear, written once per block by the audio thread. */
    struct Meters
    {
        std::atomic<float> inputPeakLeft { 0.0f }, inputPeakRight { 0.0f };
        std::atomic<float> outputPeakLeft { 0.0f }, outputPeakRight { 0.0f };
        std::atomic<float> inputMeanSquare { 0.0f }, outputMeanSquare { 0.0f };
    };

    GainProcessor();
    ~GainProcessor() override;

    /** Sets 20 ms ramps and starts the utility section neutral. Audio thread. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Processes the first two channels in place. Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The Gain face (effects/gain/editor). */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The latest block readings. Read on the message thread without a lock. */
    const Meters& meters() const noexcept { return meterReadings; }

private:
    using Smoother = corvane::gain::RampSmoother;

    struct Switches
    {
        bool invertLeft, invertRight, swap;
    };

    /** The seven smoothed values for one sample. */
    struct Values
    {
        float gain, bypassMix, inputTrim, outputTrim, balance, width, mono;
    };

    /** The raw parameter values of one block. */
    struct Settings
    {
        float gainDb, pan, bypass, inputTrimDb, outputTrimDb, balance, widthPercent, mono, invertLeft,
            invertRight, swap;
        bool operator== (const Settings& other) const noexcept;
    };

    Settings readSettings() const noexcept;
    /** Sets the targets, pan factors and switches of new settings. */
    void apply (const Settings& settings) noexcept;

    struct Ramps;
    Values targetValues() const noexcept;
    bool utilityRamping() const noexcept;

    // Each processes in place and measures its channels before and after.
    void processStereo (float* left, float* right, int numSamples, bool fullPath,
                        corvane::gain::BlockLevel input[2], corvane::gain::BlockLevel output[2]);
    void processMono (float* samples, int numSamples, bool fullPath, corvane::gain::BlockLevel& input,
                      corvane::gain::BlockLevel& output);

    /** A parameter's raw value with its range and default, so that a value a host sent out of
        bounds (NaN included) is read as one the section can take. */
    struct Input
    {
        const std::atomic<float>* value;
        float minimum, maximum, fallback;
    };

    Input inputFor (const char* id);

    Meters meterReadings;

    Input gainDb;
    Input pan;
    Input bypass;
    Input inputTrimDb;
    Input outputTrimDb;
    Input balance;
    Input widthPercent;
    Input mono;
    Input invertLeft;
    Input invertRight;
    Input swap;

    Smoother gainFactor;   // linear
    Smoother bypassMix;    // 1 processed, 0 bypassed
    Smoother inputTrim;    // linear
    Smoother outputTrim;   // linear
    Smoother balanceValue; // -1 to 1
    Smoother widthFactor;  // 1 leaves the side as it is
    Smoother monoMix;      // 0 or 1

    bool wasActive = false;

    // What the last applied settings made of themselves.
    Settings appliedSettings {};
    bool settingsApplied = false;
    Switches switches {};
    bool active = false;
    float panLeft = 1.0f, panRight = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainProcessor)
};
