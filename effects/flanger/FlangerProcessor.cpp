/*
 * Connects the flanger engine to the host. The constructor binds pointers to the raw parameter
 * values, readParameters turns them into one Settings record, and each audio block hands a fresh
 * record to the engine, runs it in place and publishes its two output peaks. The normal and the
 * bypassed callback share the private process method and differ just in the flag they pass. The
 * latency reported to the host is the engine's dry delay, set at construction and again at
 * prepareToPlay.
 */
#include "effects/flanger/FlangerProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/flanger/FlangerParameters.h"
#include "effects/flanger/FlangerResources.h"
#include "effects/flanger/editor/FlangerEditor.h"

namespace corvane::flanger
{
namespace
{
using plugin::isOn;
} // namespace

Processor::Processor()
    : Base ("Corvane Flanger", layout(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    // raw() dereferences these pointers without a check, so a parameter added to the class must be
    // listed here before readParameters or process reads it.
    plugin::bindRawParameters (state, {
                                          { &rate, ids::rate },
                                          { &depth, ids::depth },
                                          { &manual, ids::manual },
                                          { &feedback, ids::feedback },
                                          { &phase, ids::phase },
                                          { &width, ids::width },
                                          { &lowCut, ids::lowCut },
                                          { &highCut, ids::highCut },
                                          { &mix, ids::mix },
                                          { &output, ids::output },
                                          { &tempo, ids::tempo },
                                          { &bypass, ids::bypass },
                                          { &throughZero, ids::throughZero },
                                          { &invert, ids::invert },
                                          { &sync, ids::sync },
                                          { &shape, ids::shape },
                                          { &division, ids::division },
                                          { &variant, ids::variant },
                                          { &voicing, ids::voicing },
                                          { &stages, ids::stages },
                                          { &stereoMode, ids::stereoMode },
                                          { &stereoOffset, ids::stereoOffset },
                                          { &waveExtra, ids::waveExtra },
                                          { &spread, ids::spread },
                                          { &autoGain, ids::autoGain },
                                      });
    setLatencySamples (engine.dryDelay());
}

Processor::~Processor() = default;

Settings Processor::readParameters() const noexcept
{
    Settings s;
    s.rate = raw (rate);
    s.manual = raw (manual);
    s.output = raw (output);
    s.phase = raw (phase);
    s.lowCut = raw (lowCut);
    s.highCut = raw (highCut);
    s.tempo = raw (tempo);
    // Percent parameters become fractions and keep their sign: a feedback of -40 % arrives as
    // -0.4.
    s.depth = raw (depth) / 100.0;
    s.feedback = raw (feedback) / 100.0;
    s.mix = raw (mix) / 100.0;
    s.width = raw (width) / 100.0;
    s.stereoOffset = raw (stereoOffset) / 100.0;
    s.spread = raw (spread) / 100.0;
    s.sync = isOn (raw (sync));
    s.throughZero = isOn (raw (throughZero));
    s.invert = isOn (raw (invert));
    s.autoGain = isOn (raw (autoGain));
    s.shape = (int) raw (shape);
    s.division = (int) raw (division);
    s.variant = (int) raw (variant);
    s.voicing = (int) raw (voicing);
    s.stereoMode = (int) raw (stereoMode);
    s.waveExtra = (int) raw (waveExtra);
    // The stages parameter holds a choice index, not a count: index 4 means eight stages.
    s.stages = stagesOfChoice ((int) raw (stages));
    return s;
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The dry delay depends on the sample rate, so it is read again after prepare has seen the new
    // one.
    auto settings = readParameters();
    engine.setParameters (settings);
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    // The host hears of it only when it changes.
    setLatencySamples (engine.dryDelay());
}

// The engine is a member and stays as it is until the next prepareToPlay.
void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    process (buffer, midi, true);
}

void Processor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forceBypass)
{
    // Decaying feedback tails reach denormal numbers, which are slow on many processors.
    const juce::ScopedNoDenormals noDenormals;
    // Output channels without an input may hold leftovers. With one input and two outputs, channel
    // 1 is cleared before the engine reads it; jmin covers a buffer with fewer channels than the
    // layout.
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    auto settings = readParameters();
    // The host's tempo replaces the parameter in this block's copy alone. Without a play head, a
    // position or a bpm, the tempo parameter stands.
    if (settings.sync)
        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
                if (const auto bpm = position->getBpm())
                    settings.tempo = *bpm;
    // Either source of bypass is enough, and the engine runs in both cases.
    const bool bypassed = forceBypass || isOn (raw (bypass));
    engine.setParameters (settings);

    // A mono buffer passes null as its second channel; a buffer without channels skips the engine.
    if (buffer.getNumChannels() > 0)
        engine.process (buffer.getWritePointer (0),
                        buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                        buffer.getNumSamples(), bypassed);
    // Each block overwrites the last peak, so a slower reader sees the newest block's value.
    for (int c = 0; c < 2; ++c)
        peaks[(size_t) c].exchange (engine.peak (c));
    midi.clear();
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    // The host takes ownership of the returned editor.
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

Processor::Presets Processor::buildPresets()
{
    int size = 0;
    const char* list = findResource ("presets_json", size);
    auto result = presets::makeProductPresets (*this, parameterState(), "Flanger",
                                               juce::String::fromUTF8 (list, size), &findResource);
    result.library->select (0);
    return result;
}
} // namespace corvane::flanger
