/*
 * Runs the saturation engine in place over each audio block and publishes the peaks of the result
 * for the editor. The normal and the bypassed callback both enter processBuffer, which turns the
 * parameter atomics into one settings record, hands it to the engine, processes the block and then
 * measures it. The constructor binds the parameter pointers that readSettings loads from, so that
 * binding has to stay ahead of any other use.
 */
#include "effects/drive/DriveProcessor.h"

#include "effects/drive/DriveParameters.h"
#include "effects/drive/DriveResources.h"
#include "effects/drive/editor/DriveEditor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <cmath>

namespace corvane::drive
{
namespace
{
using plugin::isOn;

// The floor of the published levels in dB: the result for a silent, cleared or channel-less
// buffer, and the level before the first block.
constexpr float silentDb = -120.0f;

float raw (const std::atomic<float>* value) noexcept
{
    // Relaxed order is enough as each value is read alone; one block may see a new value of one
    // parameter beside the old value of another.
    return value->load (std::memory_order_relaxed);
}

// A choice's index; a value no float-to-int conversion can take gives the default.
int index (const std::atomic<float>* value, int fallback) noexcept
{
    const float v = raw (value);
    // The clamp precedes the cast because converting a float outside int's range is undefined. NaN
    // and infinities take the fallback, 1e20 becomes 1000 and 2.9 becomes 2.
    return std::isfinite (v) ? (int) juce::jlimit (-1000.0f, 1000.0f, v) : fallback;
}

float peakDb (const juce::AudioBuffer<float>& buffer, int channel)
{
    if (buffer.getNumChannels() == 0 || buffer.hasBeenCleared())
        return silentDb;
    const auto range = buffer.findMinMax (channel, 0, buffer.getNumSamples());
    const float peak = std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
    // Testing for zero keeps log10 from giving minus infinity. A peak of 0.5 gives about -6.02 dB;
    // 1e-7 would give -140 and is raised to -120.
    return peak > 0.0f ? std::max (20.0f * std::log10 (peak), silentDb) : silentDb;
}
} // namespace

Processor::Processor()
    : Base ("Corvane Drive", layout(), false, noSidechain, nullptr, false)
{
    // The member pointers have no initialiser and are loaded without a null check, so a parameter
    // added to readSettings needs its row here as well.
    plugin::bindRawParameters (parameterState(), {
                                                     { &drive, ids::drive },
                                                     { &mix, ids::mix },
                                                     { &output, ids::output },
                                                     { &input, ids::input },
                                                     { &driveType, ids::driveType },
                                                     { &character, ids::character },
                                                     { &outputPosition, ids::outputPosition },
                                                     { &low, ids::low },
                                                     { &mid, ids::mid },
                                                     { &high, ids::high },
                                                     { &mixDynamics, ids::mixDynamics },
                                                     { &softClip, ids::softClip },
                                                     { &preFilterOn, ids::preFilterOn },
                                                     { &preFilterType, ids::preFilterType },
                                                     { &preFilterFrequency, ids::preFilterFrequency },
                                                     { &postFilterOn, ids::postFilterOn },
                                                     { &postFilterType, ids::postFilterType },
                                                     { &postFilterFrequency, ids::postFilterFrequency },
                                                     { &oversampling, ids::oversampling },
                                                     { &stereoLink, ids::stereoLink },
                                                 });
    // An editor opened before the first block reads silence.
    for (auto& level : levels)
        level.store (silentDb);
}

Processor::~Processor() = default;

DriveSettings Processor::readSettings() const noexcept
{
    const DriveSettings defaults;
    DriveSettings s;
    s.drive = raw (drive);
    // Percent becomes a fraction here, as for mixDynamics below: 50 gives 0.5.
    s.mix = raw (mix) / 100.0;
    s.output = raw (output);
    s.input = raw (input);
    s.driveType = index (driveType, defaults.driveType);
    s.character = index (character, defaults.character);
    // Index 0 is "Pre". The fallback of 1 makes a non-finite value count as "Post".
    s.outputPre = index (outputPosition, 1) == 0;
    s.low = raw (low);
    s.mid = raw (mid);
    s.high = raw (high);
    s.mixDynamics = raw (mixDynamics) / 100.0;
    s.softClip = isOn (raw (softClip));
    s.preFilterOn = isOn (raw (preFilterOn));
    s.preFilterType = index (preFilterType, defaults.preFilterType);
    s.preFilterFrequency = raw (preFilterFrequency);
    s.postFilterOn = isOn (raw (postFilterOn));
    s.postFilterType = index (postFilterType, defaults.postFilterType);
    s.postFilterFrequency = raw (postFilterFrequency);
    s.oversample4x = index (oversampling, 1) == 1;
    s.stereoLink = isOn (raw (stereoLink));
    return s;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // The engine gets the current parameter values first, so prepare doesn't run with settings
    // left from an earlier session.
    engine.setSettings (readSettings());
    engine.prepare (sampleRate);
    setLatencySamples (DriveEngine::latencySamples);
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBuffer (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBuffer (buffer, midi, true);
}

void Processor::processBuffer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;
    // Output channels without a matching input can hold leftover samples, so they are silenced
    // before the engine reads them.
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    engine.setSettings (readSettings());
    const int channels = buffer.getNumChannels();
    // A mono buffer passes null as the second channel; channels past the second are not given to
    // the engine.
    if (channels > 0)
        engine.process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr,
                        buffer.getNumSamples(), bypassed);
    // Measured after the engine, so the meters show the output, bypassed or not. With one channel
    // both levels carry channel 0.
    for (int j = 0; j < 2; ++j)
        levels[(size_t) j].store (peakDb (buffer, channels > 1 ? j : 0), std::memory_order_relaxed);
    midi.clear();
}

double Processor::getTailLengthSeconds() const
{
    // 64 samples, about 1.3 ms at 48 kHz. The floor of 8000 prevents a division by zero while no
    // sample rate is set.
    return 64.0 / std::max (getSampleRate(), 8000.0);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

Processor::Presets Processor::buildPresets()
{
    return presets::makeEmbeddedProductPresets (*this, parameterState(), "Drive", &findResource);
}
} // namespace corvane::drive
