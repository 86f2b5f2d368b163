#pragma once

#include "effects/dynamics/latency/LatencyHandOver.h"
#include "plugin/Base.h"

namespace corvane::dynamics::testing
{
/** A sidechain effect on the base (mode 2) that shows what the shared routines decide: every main
    output sample carries the routing status of its block and every monitor sample the applied
    lookahead. "request" stands in for an editor's listen button (written to listenRequest when it
    changes), "lookahead" (0 to 960 samples) for an engine's target, "bypass" resets listening. A
    30 Hz timer runs the latency hand-over. "mix" (0 to 100, default 50) is a plain slider
    parameter for the widgets, meterGain the gain a meter shows. */
class TestProcessor : public plugin::Base, private juce::Timer
{
public:
    TestProcessor();
    ~TestProcessor() override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    LatencyHandOver handOver;
    /** The smallest gain of the last block, as a product publishes it. */
    std::atomic<float> meterGain { 1.0f };
    /** The delay set without crossfade by the last prepareToPlay. */
    int delaySetAtOnce = -1;

private:
    void timerCallback() override { handOver.timerTick (*this); }

    std::atomic<float>* request = nullptr;
    std::atomic<float>* lookahead = nullptr;
    std::atomic<float>* bypass = nullptr;
    int lastRequest = 0;
};
} // namespace corvane::dynamics::testing
