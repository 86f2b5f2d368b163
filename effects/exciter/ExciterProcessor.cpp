#include "effects/exciter/ExciterProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/exciter/ExciterParameters.h"
#include "effects/exciter/editor/ExciterEditor.h"

#include <cmath>

namespace corvane::exciter
{
namespace
{
float load (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed);
}

void raise (std::atomic<float>& peak, float value)
{
    auto current = peak.load (std::memory_order_relaxed);
    while (value > current && !peak.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}
} // namespace

Processor::Processor()
    : Base ("Corvane Exciter", makeParameters(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    plugin::bindRawParameters (state, {
                                          { &mode, ids::mode },
                                          { &target, ids::target },
                                          { &character, ids::character },
                                          { &bodyHz, ids::bodyHz },
                                          { &airHz, ids::airHz },
                                          { &low, ids::low },
                                          { &high, ids::high },
                                          { &excitement, ids::excitement },
                                          { &harmonics, ids::harmonics },
                                          { &mix, ids::mix },
                                          { &autoGain, ids::autoGain },
                                          { &bypass, ids::bypass },
                                      });
    state.state.setProperty ("product", "Corvane Exciter", nullptr);
    setLatencySamples (Engine::latencySamples);
}

Processor::~Processor() = default;

Settings Processor::readSettings() const noexcept
{
    Settings s;
    s.mode = (int) load (mode);
    s.target = (int) load (target);
    s.character = (int) load (character);
    s.bodyHz = load (bodyHz);
    s.airHz = load (airHz);
    s.low = load (low) * 0.01;
    s.high = load (high) * 0.01;
    s.excitement = load (excitement) * 0.01;
    s.harmonics = load (harmonics) * 0.01;
    s.mix = load (mix) * 0.01;
    s.autoGain = load (autoGain) > 0.5f;
    return s;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    const double rate = std::isfinite (sampleRate) ? juce::jlimit (8000.0, 384000.0, sampleRate) : 48000.0;
    engine.prepare (rate);
    auto settings = readSettings();
    engine.setSettings (settings);
    engine.reset();
    analysisFifo.clear (rate);
    for (auto& peak : outputPeaks)
        peak.store (0.0f);
    resetRequested.store (false);
    airLimit.store (engine.airLimit());
    setLatencySamples (Engine::latencySamples);
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, true);
}

void Processor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassedCall)
{
    const juce::ScopedNoDenormals noDenormals;
    midi.clear();
    auto settings = readSettings();
    engine.setSettings (settings);
    // Read before it is taken: the exchange is a locked operation, which a block need not pay for
    // when no restore asked for a reset.
    if (resetRequested.load (std::memory_order_acquire) && resetRequested.exchange (false))
        engine.reset();
    if (buffer.getNumChannels() == 0)
        return;

    const int channels =
        juce::jmin (buffer.getNumChannels(), juce::jmax (1, getMainBusNumInputChannels()), 2);
    const bool bypassed = bypassedCall || load (bypass) > 0.5f;
    float* left = buffer.getWritePointer (0);
    float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    AnalysisFifo::Outputs outputs;
    constexpr int chunk = AnalysisFifo::burst;
    for (int start = 0; start < buffer.getNumSamples(); start += chunk)
    {
        const int length = juce::jmin (chunk, buffer.getNumSamples() - start);
        const float* inputRight = (right != nullptr ? right : left) + start;
        engine.processBlock (left + start, inputRight, length, bypassed, frames.data());
        outputs.left = left + start;
        outputs.right = right != nullptr ? right + start : nullptr;
        analysisFifo.push (left + start, inputRight, frames.data(), length, outputs);
    }
    raise (outputPeaks[0], outputs.peakLeft);
    raise (outputPeaks[1], outputs.peakRight);
}

double Processor::getTailLengthSeconds() const
{
    return 0.5;
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    return parameterState().getParameter (ids::bypass);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    Base::setStateInformation (data, sizeInBytes);
    resetRequested.store (true);
}

Analysis Processor::analyse()
{
    Analysis result;
    exciter::analyse (analysisFifo, workspace, result);
    return result;
}

float Processor::takeOutputPeak (int channel) noexcept
{
    return outputPeaks[(size_t) juce::jlimit (0, 1, channel)].exchange (0.0f);
}
} // namespace corvane::exciter
