/*
 * Connects the limiter engine to the host and the editor. Bypassed or not, a block takes one path:
 * the raw parameter values become a Settings record, the engine works on the buffer in place, and
 * its peaks and gain reduction go out through atomics. The constructor binds the parameter
 * pointers, which has to happen before settings are read.
 */
#include "effects/dynamics/limiter/LimiterProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/dynamics/limiter/LimiterParameters.h"
#include "effects/dynamics/limiter/editor/LimiterEditor.h"

#include <algorithm>
#include <cmath>

namespace corvane::limiter
{
namespace
{
using plugin::isOn;

float decibels (double linear) noexcept
{
    // The floor of 1e-6 keeps log10 away from zero and makes silence read -120 dB, the value the
    // meters start from; 0.5 gives about -6.02.
    return (float) (20.0 * std::log10 (std::max (linear, 1e-6)));
}
} // namespace

Processor::Processor()
    : Base ("Corvane Limiter", makeParameters(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    plugin::bindRawParameters (state, {
                                          { &drive, ids::drive },
                                          { &ceiling, ids::ceiling },
                                          { &release, ids::release },
                                          { &bypass, ids::bypass },
                                          { &threshold, ids::threshold },
                                          { &outputTrim, ids::outputTrim },
                                          { &knee, ids::knee },
                                          { &truePeak, ids::truePeak },
                                          { &autoRelease, ids::autoRelease },
                                          { &softClip, ids::softClip },
                                          { &delta, ids::delta },
                                      });
    setLatencySamples (limiter.lookaheadSamples());
}

Processor::~Processor() = default;

Settings Processor::readSettings (bool hostBypass) const noexcept
{
    Settings s;
    s.drive = raw (drive);
    s.ceiling = raw (ceiling);
    s.release = raw (release);
    s.bypass = hostBypass || isOn (raw (bypass));
    s.threshold = raw (threshold);
    s.softKnee = isOn (raw (knee));
    s.outputTrim = raw (outputTrim);
    s.truePeak = isOn (raw (truePeak));
    s.autoRelease = isOn (raw (autoRelease));
    s.softClip = isOn (raw (softClip));
    s.delta = isOn (raw (delta));
    return s;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // The engine has its settings before it is prepared, and the latency is read after, so the
    // host gets the prepared engine's figure.
    limiter.setParameters (readSettings (false));
    limiter.prepare (sampleRate);
    setLatencySamples (limiter.lookaheadSamples());
    published.inputDb.exchange (-120.0f);
    published.outputDb.exchange (-120.0f);
    published.reductionDb.exchange (0.0f);
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void Processor::process (juce::AudioBuffer<float>& buffer, bool hostBypass) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    limiter.setParameters (readSettings (hostBypass));
    // The smaller count keeps the engine within both the output layout and the buffer: a mono
    // layout with a two-channel buffer gives 1.
    const int channels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    limiter.process (buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples());
    buffer.setNotClear();

    // Three separate stores, so a reader may see values from two neighbouring blocks. The
    // reduction is stored unconverted, as a dB figure.
    published.inputDb.store (decibels (limiter.inputPeak()));
    published.outputDb.store (decibels (limiter.outputPeak()));
    published.reductionDb.store ((float) limiter.reductionHold());
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace corvane::limiter
