/*
 * Runs the analyser on the input and hands its records to the editor. Each block first compares
 * source, pause and reset count with the values last acted on; a difference clears the engine and
 * publishes an empty record before any audio is analysed. Each record is stamped with those three
 * values, by which the editor recognises one that no longer applies.
 */
#include "effects/meter/MeterProcessor.h"

#include "effects/meter/MeterParameters.h"
#include "effects/meter/editor/MeterEditor.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::meter
{
Processor::Processor()
    : Base ("Corvane Meter", makeParameters(), false, noSidechain, nullptr, false)
{
    plugin::bindRawParameters (parameterState(), { { &source, ids::source },
                                                   { &ballistics, ids::ballistics },
                                                   { &bypass, ids::bypass },
                                                   { &historyLength, ids::historyLength } });
}

Processor::~Processor() = default;

void Processor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    sourceIndex = (int) source->load (std::memory_order_relaxed);
    paused = plugin::isOn (bypass->load (std::memory_order_relaxed));
    // The prepare above has already cleared the engine, so requests made up to here count as met
    // and the first block does not reset again.
    resetsActedOn = resetRequests.load (std::memory_order_acquire);
    publish();
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const int s = juce::jlimit (0, 2, (int) source->load (std::memory_order_relaxed));
    const bool p = plugin::isOn (bypass->load (std::memory_order_relaxed));
    const auto r = resetRequests.load (std::memory_order_acquire);
    // This comes before the early return below, so that a pause or a reset still reaches the
    // editor when the block is then skipped.
    if (s != sourceIndex || p != paused || r != resetsActedOn)
    {
        engine.reset();
        sourceIndex = s;
        paused = p;
        resetsActedOn = r;
        publish();
    }
    const int samples = buffer.getNumSamples();
    const int channels = juce::jmin (buffer.getNumChannels(), getTotalNumInputChannels());
    if (paused || samples <= 0 || channels <= 0)
        return;

    engine.setBallistics ((int) ballistics->load (std::memory_order_relaxed));
    const int lengthIndex = juce::jlimit (0, 3, (int) historyLength->load (std::memory_order_relaxed));
    engine.setHistoryLength (historyFactors[(std::size_t) lengthIndex]);

    const float* left = buffer.getReadPointer (0);
    const float* right = nullptr;
    if (s == 2)
    {
        if (channels < 2)
            return; // the editor says the right input is missing
        left = buffer.getReadPointer (1);
    }
    else if (s == 0 && channels >= 2)
    {
        // With source Input and one channel, right stays null and the engine is told to analyse
        // one.
        right = buffer.getReadPointer (1);
    }
    engine.process (left, right, right != nullptr ? 2 : 1, samples);
    if (engine.hasNewReadings())
        publish();
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Only the first bypassed block gets past this line. When processBlock runs again with the
    // pause switch off, it finds paused differing from the switch and starts the analysis afresh.
    if (paused)
        return;
    engine.reset();
    paused = true;
    publish();
}

void Processor::publish() noexcept
{
    // Copied into a member first: a record this size has no place on the audio thread's stack.
    auto& readings = outgoing;
    readings = engine.readings();
    engine.clearNewReadings();
    readings.resetGeneration = resetsActedOn;
    readings.source = sourceIndex;
    readings.paused = paused;
    pausedAtPublish.store (paused, std::memory_order_relaxed);
    exchange.publish (readings);
}

bool Processor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace corvane::meter
