/*
 * Runs the harmony engine inside the plug-in and carries data both ways around it. Each block
 * turns the raw parameter values into a fresh settings record, gives it to the engine, processes
 * the audio in place and then copies the engine's display into atomics. An editor reads those
 * through shown, so it need not touch the engine while audio runs. The normal and the bypassed
 * callbacks share one path.
 */
#include "effects/harmony/HarmonyProcessor.h"

#include "effects/harmony/HarmonyParameters.h"
#include "effects/harmony/HarmonyResources.h"
#include "effects/harmony/editor/HarmonyEditor.h"
#include "plugin/parameters/ParameterBuilders.h"

namespace corvane::harmony
{
// The scalar parameter pointers have no initialiser in the class, so each one must be bound here
// before readSettings or process dereferences it. A new parameter needs its entry in this table as
// well as in layout.
Processor::Processor()
    : Base ("Corvane Harmony", layout(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    plugin::bindRawParameters (state, {
                                          { &key, ids::key },
                                          { &scale, ids::scale },
                                          { &mode, ids::mode },
                                          { &voices, ids::voices },
                                          { &style, ids::style },
                                          { &humanize, ids::humanize },
                                          { &timing, ids::timing },
                                          { &drift, ids::drift },
                                          { &chord, ids::chord },
                                          { &enabled, ids::enabled },
                                          { &width, ids::width },
                                          { &output, ids::output },
                                          { &space, ids::space },
                                          { &bypass, ids::bypass },
                                          { &interval[0], ids::interval[0] },
                                          { &interval[1], ids::interval[1] },
                                          { &interval[2], ids::interval[2] },
                                          { &level[0], ids::level[0] },
                                          { &level[1], ids::level[1] },
                                          { &level[2], ids::level[2] },
                                          { &pan[0], ids::pan[0] },
                                          { &pan[1], ids::pan[1] },
                                          { &pan[2], ids::pan[2] },
                                      });
}

Processor::~Processor() = default;

// Loads each value on its own, so a record taken while parameters change can mix old and new ones.
// Choices come as float indices and are cast to int; humanize goes from percent to a fraction, so
// 35 becomes 0.35.
Engine::Settings Processor::readSettings() const noexcept
{
    Engine::Settings s;
    s.key = (int) raw (key);
    s.scale = (int) raw (scale);
    s.mode = (int) raw (mode);
    s.voices = (int) raw (voices) + 1;
    s.style = (int) raw (style);
    s.chord = (int) raw (chord);
    s.space = (int) raw (space);
    s.humanize = raw (humanize) / 100.0;
    s.timing = raw (timing);
    s.drift = raw (drift);
    for (size_t j = 0; j < Engine::voiceCount; ++j)
    {
        s.interval[j] = raw (interval[j]);
        s.level[j] = raw (level[j]);
        s.pan[j] = raw (pan[j]);
    }
    s.width = raw (width);
    s.output = raw (output);
    s.enabled = plugin::isOn (raw (enabled));
    return s;
}

// Each field is loaded separately, so the result can combine read-outs of two neighbouring blocks.
// That suits a display but not code that needs matching values.
Processor::Shown Processor::shown() const noexcept
{
    Shown s;
    s.voiced = publishedVoiced.load();
    s.note = publishedNote.load();
    s.peakLeft = publishedPeakLeft.load();
    s.peakRight = publishedPeakRight.load();
    for (size_t j = 0; j < Engine::voiceCount; ++j)
    {
        s.offsets[j] = publishedOffsets[j].load();
        s.timing[j] = publishedTiming[j].load();
    }
    return s;
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Settings go in first, so the engine already holds the current parameter values when prepare
    // resets it.
    auto settings = readSettings();
    engine.setSettings (settings);
    // The lower bound of 1 replaces a block size of 0 and keeps a negative one from wrapping to a
    // huge unsigned number.
    engine.prepare (sampleRate, (unsigned) juce::jmax (maximumExpectedSamplesPerBlock, 1));
    // Must follow prepare: the engine's latency is 0 until then.
    setLatencySamples ((int) engine.latency());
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
    // Output channels without a matching input may hold leftover data, so they are silenced before
    // the engine reads them; with one input and two outputs that is channel 1. A buffer already
    // marked as cleared needs none of this.
    if (!buffer.hasBeenCleared())
        for (int c = getTotalNumInputChannels();
             c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
            buffer.clear (c, 0, buffer.getNumSamples());

    const bool bypassed = forceBypass || plugin::isOn (raw (bypass));
    // A named local is needed because setSettings sanitises its argument in place; the parameters
    // themselves stay unchanged.
    auto settings = readSettings();
    engine.setSettings (settings);

    if (buffer.getNumChannels() > 0)
    {
        // The engine takes at most two channels, and a null second pointer selects mono. Further
        // channels are not passed on.
        engine.process (buffer.getWritePointer (0),
                        buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                        (unsigned) buffer.getNumSamples(), bypassed);
    }

    // Published after processing, so the values include this block. With no channels the engine is
    // skipped and its previous display is published again.
    const auto& d = engine.display();
    publishedVoiced.exchange (d.voiced ? 1.0f : 0.0f);
    publishedNote.exchange (d.note);
    for (size_t j = 0; j < Engine::voiceCount; ++j)
    {
        publishedOffsets[j].exchange (d.offsets[j]);
        publishedTiming[j].exchange (d.timing[j]);
    }
    publishedPeakLeft.exchange (d.peakLeft);
    publishedPeakRight.exchange (d.peakRight);
    // Incoming MIDI is dropped, so none passes through to the output.
    midi.clear();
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

Processor::Presets Processor::buildPresets()
{
    return presets::makeEmbeddedProductPresets (*this, parameterState(), "Harmony", &findResource);
}
} // namespace corvane::harmony
