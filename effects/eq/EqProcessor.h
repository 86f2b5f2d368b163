#pragma once

#include "dsp/eq/EqEngine.h"
#include "dsp/spectrum/SpectrumAnalyser.h"
#include "effects/eq/EqParameters.h"
#include "effects/eq/EqSettings.h"
#include "plugin/Base.h"

#include <atomic>

namespace corvane::eq
{
/** Corvane EQ: six bands on the shared EQ engine with mid/side routing, band audition, auto gain,
    saturation, width and the monitor modes, processed in place on the first two channels. Reports
    no latency. */
class Processor : public plugin::Base
{
public:
    Processor();
    ~Processor() override;

    /** Hands the parameters to the engine and prepares it and both analysers. Audio thread. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The longest 60 dB ring of the bands that are on, at most 2 seconds. Any thread. */
    double getTailLengthSeconds() const override;

    /** The EQ's own drawn editor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** Linear peaks of the last block's output; right equals left on a mono block. Written once per
        block by the audio thread, read on the message thread without a lock. */
    struct Peaks
    {
        std::atomic<float> left { 0.0f }, right { 0.0f };
    };
    const Peaks& outputPeaks() const noexcept { return peaks; }

    /** Fed on the audio thread; the editor reads them through their own hand-over. */
    dsp::SpectrumAnalyser& preEqAnalyser() noexcept { return preAnalyser; }
    dsp::SpectrumAnalyser& postEqAnalyser() noexcept { return postAnalyser; }

    /** The band played alone (0..5), -1 for none. Written on the message thread, read once per
        block on the audio thread. */
    std::atomic<int>& soloBand() noexcept { return solo; }

    /** For the response curve: read its targets on the message thread. */
    const dsp::EqEngine& engine() const noexcept { return eq; }

private:
    /** Every parameter into the engine by the reading rules. */
    void applyParameters() noexcept;

    Peaks peaks;                        // audio thread writes, editor reads
    dsp::EqEngine eq;                   // audio thread
    dsp::SpectrumAnalyser postAnalyser; // fed after the engine
    dsp::SpectrumAnalyser preAnalyser;  // fed before the engine
    GlobalHandles globals;              // looked up once at construction
    AllBandHandles bands;               // looked up once at construction
    // What each band last handed the engine, so a band that did not move costs no logarithms.
    // Audio thread.
    std::array<BandSettings, bandCount> appliedBands {};
    bool bandsApplied = false;
    std::atomic<int> solo { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::eq
