/*
 * Runs the room engine on the host's blocks and publishes what the editor shows. Parameter values
 * travel from the state's atomics through makeSettings() into the engine at the start of a block,
 * so a change takes effect at the next block. Both host entry points end in process(), which
 * differs between them by one bypass flag. Levels leave through relaxed atomics and the finished
 * output goes to the analyser.
 */
#include "effects/space/SpaceProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/space/SpaceParameters.h"
#include "effects/space/editor/SpaceEditor.h"

#include <cmath>

namespace corvane::space
{
namespace
{
using plugin::isOn;
} // namespace

Processor::Processor()
    : Base ("Corvane Space", layout(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    // Points the members at the state's atomics. raw() dereferences them without a test, so a
    // parameter read there must have its pair in this list.
    plugin::bindRawParameters (state, {
                                          { &size, ids::size },
                                          { &predelay, ids::predelay },
                                          { &width, ids::width },
                                          { &damping, ids::damping },
                                          { &brightness, ids::brightness },
                                          { &diffusion, ids::diffusion },
                                          { &early, ids::early },
                                          { &late, ids::late },
                                          { &mix, ids::mix },
                                          { &output, ids::output },
                                          { &lowHz, ids::lowHz },
                                          { &highHz, ids::highHz },
                                          { &listenerX, ids::listenerX },
                                          { &listenerY, ids::listenerY },
                                          { &algorithm, ids::algorithm },
                                          { &lowCut, ids::lowCut },
                                          { &highCut, ids::highCut },
                                          { &bypass, ids::bypass },
                                      });
}

Processor::~Processor() = default;

RoomSettings Processor::makeSettings() const noexcept
{
    // Percentages become fractions, so a width of 135 arrives as 1.35, while decibels,
    // milliseconds and hertz pass unchanged. Bypass is left out because process() hands it to the
    // engine separately.
    RoomSettings s;
    s.size = raw (size) / 100.0;
    s.predelay = raw (predelay);
    s.width = raw (width) / 100.0;
    s.damping = raw (damping);
    s.brightness = raw (brightness) / 100.0;
    s.diffusion = raw (diffusion) / 100.0;
    s.early = raw (early);
    s.late = raw (late);
    s.mix = raw (mix) / 100.0;
    s.output = raw (output);
    s.lowHz = raw (lowHz);
    s.highHz = raw (highHz);
    s.listenerX = raw (listenerX) / 100.0;
    s.listenerY = raw (listenerY) / 100.0;
    const float choice = raw (algorithm);
    // The finite test comes first because converting a NaN to int is undefined; such a value
    // selects index 0.
    s.algorithm = std::isfinite (choice) ? (int) juce::jlimit (0.0f, 4.0f, choice) : 0;
    s.lowCut = isOn (raw (lowCut));
    s.highCut = isOn (raw (highCut));
    return s;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // The engine holds the current settings before it is prepared, so it does not have to start
    // from its defaults.
    engine.setSettings (makeSettings());
    engine.prepare (sampleRate);
    analyser.prepare (sampleRate);
    setLatencySamples (0);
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

void Processor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypass) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int channels = buffer.getNumChannels(), n = buffer.getNumSamples();
    // Output channels without a matching input can hold leftovers from the host, so they are
    // silenced before the engine reads them.
    if (!buffer.hasBeenCleared())
        for (int c = getTotalNumInputChannels(); c < juce::jmin (getTotalNumOutputChannels(), channels); ++c)
            buffer.clear (c, 0, n);

    engine.setSettings (makeSettings());
    const bool bypassed = hostBypass || isOn (raw (bypass));

    double earlySum = 0.0, lateSum = 0.0, outSum = 0.0;
    if (channels > 0)
    {
        float* left = buffer.getWritePointer (0);
        float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
        const auto energies = engine.process (left, right, n, bypassed);
        earlySum = energies.early;
        lateSum = energies.late;
        for (int i = 0; i < n; ++i)
        {
            // Mono counts its one channel twice, so the halved sum keeps the same scale: a steady
            // 0.5 gives 0.25 per sample and an RMS of 0.5 in mono and in stereo alike.
            const double c0 = left[i], cX = right != nullptr ? right[i] : left[i];
            outSum += (c0 * c0 + cX * cX) * 0.5;
        }
    }
    // An empty block keeps the last levels and avoids dividing by zero.
    if (n > 0)
    {
        earlyLevel.store ((float) std::sqrt (earlySum / n), std::memory_order_relaxed);
        lateLevel.store ((float) std::sqrt (lateSum / n), std::memory_order_relaxed);
        outputLevel.store ((float) std::sqrt (outSum / n), std::memory_order_relaxed);
    }
    analyser.pushSamples (buffer.getArrayOfReadPointers(), channels, n);
    midi.clear();
}

double Processor::getTailLengthSeconds() const
{
    // Choice values are whole numbers, so 3.5 separates index 4 from the rest.
    return raw (algorithm) > 3.5f ? 125.0 : 33.5;
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}
} // namespace corvane::space
