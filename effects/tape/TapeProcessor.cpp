/*
 * Runs the tape engine inside a host's plugin shell. The constructor looks up a pointer to each
 * parameter's raw atomic value once, so the audio thread reads settings with plain relaxed loads
 * and no search by id. Each block, bypassed or not, goes through render(): settings are read and
 * handed to the engine, the input is metered, the engine works in place, and the output is
 * metered. The meter array is what passes levels to the editor, through meterLevel(). Latency is
 * reported at construction and again after each prepare, since the host may ask before it has
 * given a sample rate.
 */
#include "effects/tape/TapeProcessor.h"

#include "effects/tape/TapeParameters.h"
#include "effects/tape/editor/TapeEditor.h"

#include <algorithm>
#include <cmath>

namespace corvane::tape
{
namespace
{
constexpr float silentDb = -120.0f;

float load (const std::atomic<float>* value)
{
    // Relaxed order is enough because each value stands alone; nothing else is published through
    // it.
    return value->load (std::memory_order_relaxed);
}

/** A choice index as the raw value truncates to; a value that is not finite gives the fallback. */
int truncated (const std::atomic<float>* value, int fallback)
{
    // The finite check comes first because std::clamp lets NaN through and casting NaN to int is
    // undefined. The wide clamp keeps the cast in range; the fraction is dropped, so 1.9 gives 1.
    const float v = load (value);
    return std::isfinite (v) ? (int) std::clamp (v, -1000.0f, 1000.0f) : fallback;
}

bool isOn (const std::atomic<float>* value)
{
    // NaN compares false and so reads as off.
    return load (value) > 0.5f;
}
} // namespace

// Base is constructed before the members, so the parameters already exist when raw() looks each
// one up.
Processor::Processor()
    : Base ("Corvane Tape", makeParameters(), false, noSidechain, nullptr, false)
    , drive (raw (ids::drive))
    , wow (raw (ids::wow))
    , flutter (raw (ids::flutter))
    , bump (raw (ids::bump))
    , mix (raw (ids::mix))
    , output (raw (ids::output))
    , inputGain (raw (ids::inputGain))
    , inputCharacter (raw (ids::inputCharacter))
    , autoGain (raw (ids::autoGain))
    , tapeType (raw (ids::tapeType))
    , saturationMode (raw (ids::saturationMode))
    , bumpHz (raw (ids::bumpHz))
    , bias (raw (ids::bias))
    , biasMode (raw (ids::biasMode))
    , noise (raw (ids::noise))
    , noiseType (raw (ids::noiseType))
    , quality (raw (ids::quality))
    , oversampling (raw (ids::oversampling))
{
    // An editor opened before the first block then reads silence.
    for (auto& level : meters)
        level.store (silentDb, std::memory_order_relaxed);
    // What a host reads before it prepares us: the latency at the engine's default rate.
    setLatencySamples (tape.latencySamples());
}

Processor::~Processor() = default;

const std::atomic<float>* Processor::raw (const char* id) const
{
    // The id must be one that makeParameters() declares. The assertion only acts in debug builds,
    // and load() dereferences the pointer without a check.
    auto* value = parameterState().getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

Settings Processor::readSettings() const noexcept
{
    Settings s;
    s.drive = load (drive);
    s.wow = load (wow);
    s.flutter = load (flutter);
    s.bump = load (bump);
    // The parameter is in percent and the engine takes a fraction, so 50 becomes 0.5.
    s.mix = load (mix) / 100.0;
    s.output = load (output);
    s.inputGain = load (inputGain);
    s.bias = load (bias);
    s.noise = load (noise);
    s.quality = load (quality);
    s.inputCharacter = isOn (inputCharacter);
    s.autoGain = isOn (autoGain);
    // The fallback is the record's own default, so a value that is not finite leaves the field as
    // it was.
    s.tapeType = truncated (tapeType, s.tapeType);
    s.saturationMode = truncated (saturationMode, s.saturationMode);
    s.biasMode = truncated (biasMode, s.biasMode);
    s.noiseType = truncated (noiseType, s.noiseType);
    // The clamp keeps the index inside the five-entry table: 3 gives 100 Hz, 7 is held at 4 and
    // gives 150 Hz, and a value that is not finite gives 80 Hz.
    s.bumpHz = bumpFrequenciesHz[std::clamp (truncated (bumpHz, 2), 0, 4)];
    // "2x" and "8x" run the one oversampled path, as "4x" does.
    s.oversampling = truncated (oversampling, 2) != 0 ? 2 : 0;
    return s;
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The engine gets the current settings before it is prepared, and its latency is read last,
    // when it knows the real sample rate.
    auto settings = readSettings();
    tape.setParameters (settings);
    tape.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    setLatencySamples (tape.latencySamples());
}

void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    render (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    render (buffer, midi, true);
}

void Processor::render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();
    // Output channels without a matching input may hold leftover data, so they are silenced before
    // the engine or the meters see them.
    if (!buffer.hasBeenCleared())
        for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
            if (channel < buffer.getNumChannels())
                buffer.clear (channel, 0, numSamples);

    auto settings = readSettings();
    tape.setParameters (settings);
    // The engine overwrites the buffer, so the input has to be measured before process() runs.
    measureLevels (buffer, inputLeft);
    if (buffer.getNumChannels() > 0)
        tape.process (buffer.getWritePointer (0),
                      buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr, numSamples,
                      bypassed);
    measureLevels (buffer, outputLeft);
    midi.clear();
}

void Processor::measureLevels (const juce::AudioBuffer<float>& buffer, int firstSlot) noexcept
{
    // A buffer flagged as cleared is known to be silent and needs no scan.
    const bool measurable = buffer.getNumChannels() > 0 && !buffer.hasBeenCleared();
    for (int i = 0; i < 2; ++i)
    {
        float level = silentDb;
        if (measurable)
        {
            // With one channel the second pass picks min(1, 0) = 0, so both slots show the same
            // level.
            const int channel = std::min (i, buffer.getNumChannels() - 1);
            const float peak = buffer.getMagnitude (channel, 0, buffer.getNumSamples());
            // The test avoids the logarithm of zero. A peak of 0.5 gives about -6 dB; 0.0000001
            // would give -140 and is held at -120.
            if (peak > 0.0f)
                level = std::max (20.0f * std::log10 (peak), silentDb);
        }
        meters[(size_t) (firstSlot + i)].store (level, std::memory_order_relaxed);
    }
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    // The caller takes ownership of the editor.
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}
} // namespace corvane::tape
