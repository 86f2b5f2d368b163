/*
 * Connects the host to the phaser engine. Normal and host-bypassed blocks share one private
 * process, which reads the parameters afresh into a Settings, lets the host's tempo replace the
 * fallback when synced, hands settings and audio to the engine, then publishes the peaks. The
 * constructor has to bind the raw parameter pointers before anything reads them.
 */
#include "effects/phaser/PhaserProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/phaser/PhaserParameters.h"
#include "effects/phaser/PhaserResources.h"
#include "effects/phaser/editor/PhaserEditor.h"

namespace corvane::phaser
{
namespace
{
using plugin::isOn;
} // namespace

Processor::Processor()
    : Base ("Corvane Phaser", layout(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    // The pointers have no initialisers and raw dereferences them unchecked, so each one needs its
    // entry here. The ids must be among those in layout(), which the Base constructor has already
    // received.
    plugin::bindRawParameters (state, {
                                          { &rate, ids::rate },
                                          { &depth, ids::depth },
                                          { &feedback, ids::feedback },
                                          { &centre, ids::centre },
                                          { &spread, ids::spread },
                                          { &mix, ids::mix },
                                          { &output, ids::output },
                                          { &tempo, ids::tempo },
                                          { &stages, ids::stages },
                                          { &mode, ids::mode },
                                          { &shape, ids::shape },
                                          { &division, ids::division },
                                          { &sync, ids::sync },
                                          { &bypass, ids::bypass },
                                      });
}

Processor::~Processor() = default;

Settings Processor::readParameters() const noexcept
{
    Settings s;
    s.rate = raw (rate);
    // Percent becomes a fraction: a feedback of -95 turns into -0.95, the engine's lower bound.
    s.depth = raw (depth) / 100.0;
    s.feedback = raw (feedback) / 100.0;
    s.centre = raw (centre);
    s.spread = raw (spread) / 100.0;
    s.mix = raw (mix) / 100.0;
    s.output = raw (output);
    s.tempo = raw (tempo);
    // A choice's raw value is its index held as a float; such small whole numbers are exact, so
    // the cast loses nothing.
    s.stages = (int) raw (stages);
    s.mode = (int) raw (mode);
    s.shape = (int) raw (shape);
    s.division = (int) raw (division);
    s.sync = isOn (raw (sync));
    return s;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // The targets go in first because prepare resets the smoothed values onto them; the other way
    // round, the first block would glide away from older settings.
    engine.setParameters (readParameters());
    engine.prepare (sampleRate);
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

void Processor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forceBypass)
{
    const juce::ScopedNoDenormals noDenormals;
    // Outputs without a matching input may arrive holding stale data, so they are silenced before
    // the engine reads the buffer in place.
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    auto settings = readParameters();
    // Without a play head, a position or a tempo, the fallback parameter's value stays in
    // settings. The engine clamps what the host reports, so 400 BPM counts as 300.
    if (auto* head = getPlayHead(); settings.sync && head != nullptr)
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                settings.tempo = *bpm;
    engine.setParameters (settings);

    const bool bypassed = forceBypass || isOn (raw (bypass));
    // With no channels there is no left pointer to fetch, so the engine is skipped; a single
    // channel runs as mono through the null right.
    if (buffer.getNumChannels() > 0)
        engine.process (buffer.getWritePointer (0),
                        buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                        buffer.getNumSamples(), bypassed);
    peakIn.exchange (engine.inputPeak());
    peakOut.exchange (engine.outputPeak());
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

Processor::Presets Processor::buildPresets()
{
    auto result = presets::makeEmbeddedProductPresets (*this, parameterState(), "Phaser", &findResource);
    // Presets leave bypass alone; the A/B snapshots switch it with the rest.
    presets::compareEveryParameter (result, *this, parameterState());
    return result;
}
} // namespace corvane::phaser
