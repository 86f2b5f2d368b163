/*
 * Carries parameter values to the engine and the engine's readings back to the editor, with
 * atomics on both sides. Each block reads the parameters into a fresh Settings record, lets the
 * host's tempo and beat override it, hands it to the engine and then runs the audio in place. The
 * two host callbacks share one private process method and differ only in a flag that forces
 * bypass. The readings are published last, once the block's values are final.
 */
#include "effects/tremolo/TremoloProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/tremolo/TremoloParameters.h"
#include "effects/tremolo/TremoloResources.h"
#include "effects/tremolo/editor/TremoloEditor.h"

#include <cmath>

namespace corvane::tremolo
{
namespace
{
using plugin::isOn;
} // namespace

Processor::Processor()
    : Base ("Corvane Tremolo", layout(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    // The pointers have no initial value, so each one that raw() loads must be bound here. The
    // view parameter is left out because it concerns the editor alone.
    plugin::bindRawParameters (state, {
                                          { &rate, ids::rate },
                                          { &depth, ids::depth },
                                          { &smooth, ids::smooth },
                                          { &phase, ids::phase },
                                          { &width, ids::width },
                                          { &bias, ids::bias },
                                          { &mix, ids::mix },
                                          { &output, ids::output },
                                          { &swing, ids::swing },
                                          { &tempo, ids::tempo },
                                          { &shape, ids::shape },
                                          { &division, ids::division },
                                          { &mode, ids::mode },
                                          { &pattern, ids::pattern },
                                          { &sync, ids::sync },
                                          { &run, ids::run },
                                          { &bypass, ids::bypass },
                                      });
    for (int p = 0; p < patternCount; ++p)
        for (int k = 0; k < stepCount; ++k)
        {
            // The lookup by string id happens here once; the audio thread then only loads through
            // the stored pointers.
            steps[(size_t) p][(size_t) k] = state.getRawParameterValue (stepId (p, k));
            jassert (steps[(size_t) p][(size_t) k] != nullptr);
        }
    // Publishes the resting state before any block has run, so the editor reads a gain of 1
    // instead of the array's 0. The order must be that of the Shown enum.
    const DisplayValues initial;
    const double values[] = { initial.currentStep, initial.phaseLeft, initial.phaseRight, initial.gainLeft,
                              initial.gainRight,   initial.peakLeft,  initial.peakRight };
    for (int i = 0; i < shownCount; ++i)
        published[(size_t) i].store (values[i]);
}

Processor::~Processor() = default;

int Processor::currentPattern() const noexcept
{
    const float value = raw (pattern);
    // Converting a NaN or an infinity to int is undefined, so it is caught first and gives pattern
    // 0. The clamp keeps the result a valid index into steps.
    return std::isfinite (value) ? juce::jlimit (0, patternCount - 1, (int) value) : 0;
}

Settings Processor::readSettings() const noexcept
{
    // Percentages become fractions, so a bias of -35 % is -0.35. Nothing is clamped here;
    // Engine::setParameters sanitises the record afterwards.
    Settings s;
    s.rate = raw (rate);
    s.depth = raw (depth) / 100.0;
    s.smooth = raw (smooth) / 100.0;
    s.phase = raw (phase);
    s.width = raw (width) / 100.0;
    s.bias = raw (bias) / 100.0;
    s.mix = raw (mix) / 100.0;
    s.outputDb = raw (output);
    s.swing = raw (swing) / 100.0;
    s.tempo = raw (tempo);
    s.shape = (int) raw (shape);
    s.division = (int) raw (division);
    s.mode = (int) raw (mode);
    s.sync = isOn (raw (sync));
    s.run = isOn (raw (run));
    // The pattern is chosen once for the whole record, so the 16 steps come from one pattern even
    // if the parameter changes during the loop.
    const auto& current = steps[(size_t) currentPattern()];
    for (int k = 0; k < stepCount; ++k)
        s.steps[(size_t) k] = raw (current[(size_t) k]);
    return s;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    auto settings = readSettings();
    // The targets go in before prepare, which puts the glides on them. The other way round,
    // playback would start by gliding away from older targets.
    engine.setParameters (settings);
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

void Processor::followHost (Settings& settings) noexcept
{
    // Cleared on every block, so that a position from an earlier block cannot linger once sync is
    // off, the host stops or it gives no position.
    engine.hostPositionValid = false;
    engine.hostPpq = 0.0;
    auto* head = getPlayHead();
    if (!settings.sync || head == nullptr)
        return;
    const auto position = head->getPosition();
    if (!position.hasValue())
        return;
    // The host's tempo counts even while the transport stands still. Without one, the fallback
    // tempo parameter stays in the record.
    if (const auto bpm = position->getBpm())
        settings.tempo = *bpm;
    const auto ppq = position->getPpqPosition();
    // A position that is not a number would make the phase, and every gain after it, NaN for good.
    if (position->getIsPlaying() && ppq.hasValue() && std::isfinite (*ppq))
    {
        engine.hostPpq = *ppq;
        engine.hostPositionValid = true;
    }
}

void Processor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forceBypass)
{
    const juce::ScopedNoDenormals noDenormals;
    // Output channels without an input of their own may arrive with leftover data, so they are
    // silenced first. The smaller of the two counts keeps the loop inside the buffer.
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());

    auto settings = readSettings();
    // Bypass is passed on to the engine rather than returning early, so the oscillator and steps
    // keep their place.
    const bool bypassed = forceBypass || isOn (raw (bypass));
    // Comes before setParameters because it may replace the tempo, which is then clamped and taken
    // with the other targets.
    followHost (settings);
    engine.setParameters (settings);

    if (buffer.getNumChannels() > 0)
        engine.process (buffer.getWritePointer (0),
                        buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                        buffer.getNumSamples(), bypassed);

    const auto& d = engine.display();
    const double values[] = { d.currentStep, d.phaseLeft, d.phaseRight, d.gainLeft,
                              d.gainRight,   d.peakLeft,  d.peakRight };
    // Each value is atomic by itself but the set is not, so a reader may see values from two
    // neighbouring blocks.
    for (int i = 0; i < shownCount; ++i)
        published[(size_t) i].exchange (values[i]);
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
    auto result = presets::makeEmbeddedProductPresets (*this, parameterState(), "Tremolo", &findResource);
    // Presets leave bypass alone; the A/B snapshots switch it with the rest.
    presets::compareEveryParameter (result, *this, parameterState());
    return result;
}
} // namespace corvane::tremolo
