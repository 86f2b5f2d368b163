/*
 * Carries the host's parameters and audio to the width engine, and the resulting audio to the
 * scope. The parameters are atomic floats; at each block seven of them are compared with the copy
 * last converted, and they are converted and handed to the engine again only when one has moved.
 * Bypass travels apart, as an argument of the engine's process call. The normal and the bypassed
 * callback share one render routine, so the engine's settings stay current in both.
 */
#include "effects/width/WidthProcessor.h"

#include "dsp/simd/NoDenormals.h"
#include "effects/width/WidthParameters.h"
#include "effects/width/editor/WidthEditor.h"

#include <cmath>
#include <cstring>

namespace corvane::width
{
namespace
{
// Indexes into values, so the order must match the constructor's id list. Bypass stays last, at
// index 7, because RawSettings holds only the seven before it.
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
    handOver (rawSettings());
}

Processor::~Processor() = default;

Processor::RawSettings Processor::rawSettings() const noexcept
{
    RawSettings raw;
    for (size_t k = 0; k < raw.size(); ++k)
        raw[k] = values[k]->load (std::memory_order_relaxed);
    return raw;
}

Engine::Settings Processor::settingsOf (const RawSettings& raw) noexcept
{
    const auto value = [&raw] (Value v) { return (double) raw[v]; };
    Engine::Settings s;
    // A width of 99.997 snaps to 100 and gives exactly 1.0; unsnapped, 0.99997 would miss the
    // engine's 1e-12 test for neutral. 150 gives 1.5.
    s.width = snapped (value (widthValue), 100.0, 0.005) / 100.0;
    s.mode = (int) value (modeValue);
    s.balance = snapped (value (balanceValue), 0.0, 0.005) / 100.0;
    s.bassFocus = value (bassFocusValue);
    s.lowEnd = (int) value (lowEndValue);
    s.outputDb = snapped (value (outputValue), 0.0, 0.0005);
    s.monoCheck = value (monoCheckValue) > 0.5;
    return s;
}

Engine::Settings Processor::readSettings() const noexcept
{
    return settingsOf (rawSettings());
}

bool Processor::settingsMoved() const noexcept
{
    // Bits, not values: -0 reads differently from 0. One value at a time: a wider compare of the
    // values just gathered would wait on their stores.
    bool moved = false;
    for (size_t k = 0; k < lastRaw.size(); ++k)
    {
        const float now = values[k]->load (std::memory_order_relaxed);
        moved |= std::memcmp (&now, &lastRaw[k], sizeof now) != 0;
    }
    return moved;
}

void Processor::handOver (const RawSettings& raw) noexcept
{
    lastRaw = raw;
    auto s = settingsOf (raw);
    engine.setSettings (s);
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // Settings go first: prepare designs the filters from them and sets the smoothers straight to
    // their values, so playback starts without a glide.
    handOver (rawSettings());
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

void Processor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const dsp::simd::NoDenormals noDenormals;
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    const bool off = bypassed || values[bypassValue]->load (std::memory_order_relaxed) > 0.5f;
    // A value that moves between the check and this second reading is not lost: handOver keeps
    // exactly what it converted, and the next block compares with that.
    if (settingsMoved())
        handOver (rawSettings());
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
        // The one channel stands for both sides, so the scope gets a signal without a side part.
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
