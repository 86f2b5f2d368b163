#include "effects/width/WidthProcessor.h"

#include "dsp/simd/NoDenormals.h"
#include "effects/width/WidthParameters.h"
#include "effects/width/editor/WidthEditor.h"

#include <cmath>

namespace corvane::width
{
namespace
{
enum Value : size_t
{
    widthValue,
    modeValue,
    balanceValue,
    bassFocusValue,
    lowEndValue,
    outputValue,
    monoCheckValue,
    bypassValue,
};

/** Exact values let the engine recognise neutral and hand the input through. */
double snapped (double value, double target, double tolerance)
{
    return std::abs (value - target) <= tolerance ? target : value;
}
} // namespace

Processor::Processor()
    : Base ("Corvane Width", layout(), false, noSidechain, nullptr, false)
{
    const char* ids[] = {
        "width", "mode", "balance", "bassFocus", "lowEnd", "output", "monoCheck", "bypass"
    };
    for (size_t k = 0; k < values.size(); ++k)
    {
        values[k] = parameterState().getRawParameterValue (ids[k]);
        jassert (values[k] != nullptr);
    }
}

Processor::~Processor() = default;

Engine::Settings Processor::readSettings() const noexcept
{
    const auto raw = [this] (Value v) { return (double) values[v]->load (std::memory_order_relaxed); };
    Engine::Settings s;
    s.width = snapped (raw (widthValue), 100.0, 0.005) / 100.0;
    s.mode = (int) raw (modeValue);
    s.balance = snapped (raw (balanceValue), 0.0, 0.005) / 100.0;
    s.bassFocus = raw (bassFocusValue);
    s.lowEnd = (int) raw (lowEndValue);
    s.outputDb = snapped (raw (outputValue), 0.0, 0.0005);
    s.monoCheck = raw (monoCheckValue) > 0.5;
    return s;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    auto s = readSettings();
    engine.setSettings (s);
    engine.prepare (sampleRate);
    scope.prepare (sampleRate);
    setLatencySamples (0);
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    renderBlock (buffer, midi, true);
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    return parameterState().getParameter ("bypass");
}

void Processor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const dsp::simd::NoDenormals noDenormals;
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    const bool off = bypassed || values[bypassValue]->load (std::memory_order_relaxed) > 0.5f;
    auto s = readSettings();
    engine.setSettings (s);
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() >= 2)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        engine.process (left, right, n, off);
        scope.push (left, right, n);
    }
    else if (buffer.getNumChannels() == 1)
    {
        const auto* mono = buffer.getReadPointer (0);
        scope.push (mono, mono, n);
    }
    midi.clear();
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}
} // namespace corvane::width
