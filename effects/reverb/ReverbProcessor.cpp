/*
 * Connects the host to the reverb: parameter values are read into two settings structs, one for
 * the core and one for the engine, and each block then runs through the engine, which drives the
 * core. The core must be prepared first, because the engine and the spectrum take their rate from
 * it. The normal and bypassed callbacks share one path that differs only in forcing the dry
 * signal. After a block has run, the result goes to the output peaks, the spectrum and the scope
 * ring.
 */
#include "effects/reverb/ReverbProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "dsp/meters/FinitePeak.h"
#include "dsp/meters/HeldPeak.h"
#include "effects/reverb/ReverbParameters.h"
#include "effects/reverb/ReverbPresetLists.h"
#include "effects/reverb/editor/ReverbEditor.h"

#include <cmath>
#include <limits>

namespace corvane::reverb
{
namespace
{
using plugin::isOn;

} // namespace

Processor::Processor()
    : Base ("Corvane Reverb", layout(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    // Ties each member to its parameter id for the two read functions below. A new parameter needs
    // an entry in layout() as well as a row here.
    plugin::bindRawParameters (state, {
                                          { &decay, ids::decay },
                                          { &size, ids::size },
                                          { &damping, ids::damping },
                                          { &predelay, ids::predelay },
                                          { &mix, ids::mix },
                                          { &width, ids::width },
                                          { &bypass, ids::bypass },
                                          { &output, ids::output },
                                          { &diffusion, ids::diffusion },
                                          { &brightness, ids::brightness },
                                          { &hpf, ids::hpf },
                                          { &lpf, ids::lpf },
                                          { &air, ids::air },
                                          { &earlyLevel, ids::earlyLevel },
                                          { &earlySize, ids::earlySize },
                                          { &earlySpread, ids::earlySpread },
                                          { &modDepth, ids::modDepth },
                                          { &modRate, ids::modRate },
                                          { &modStereo, ids::modStereo },
                                          { &duck, ids::duck },
                                          { &duckAttack, ids::duckAttack },
                                          { &duckRelease, ids::duckRelease },
                                          { &freeze, ids::freeze },
                                          { &outputPre, ids::outputPre },
                                          { &toneOn, ids::toneOn },
                                          { &earlyOn, ids::earlyOn },
                                          { &modOn, ids::modOn },
                                          { &earlyRoom, ids::earlyRoom },
                                          { &modMode, ids::modMode },
                                      });
}

Processor::~Processor() = default;

dsp::FdnReverb::Settings Processor::readCoreSettings() const noexcept
{
    dsp::FdnReverb::Settings settings;
    settings.decay = raw (decay);
    settings.size = raw (size);
    settings.damping = raw (damping);
    settings.preDelayMs = raw (predelay);
    settings.mix = raw (mix);
    settings.width = raw (width);
    // 70 % is the core's neutral diffusion; 0..70 % maps to 0..1 and 70..100 % to 1..1.2.
    const double percent = raw (diffusion);
    // 35 % gives 0.5 and 85 % gives 15 / 30 * 0.2 + 1 = 1.1. The tolerance absorbs float rounding,
    // so a control set to 70 % yields exactly 1.
    if (std::abs (percent - 70.0) <= 0.0005)
        settings.diffusion = 1.0;
    else if (percent < 70.0)
        settings.diffusion = percent / 70.0;
    else
        settings.diffusion = (percent - 70.0) / 30.0 * 0.2 + 1.0;
    settings.dryOnly = isOn (raw (bypass));
    settings.freeze = isOn (raw (freeze));
    settings.longDecay = false;
    return settings;
}

Settings Processor::readEngineSettings() const noexcept
{
    Settings settings;
    settings.output = raw (output);
    settings.outputPre = isOn (raw (outputPre));
    settings.toneOn = isOn (raw (toneOn));
    settings.brightness = raw (brightness);
    settings.hpf = raw (hpf);
    settings.lpf = raw (lpf);
    settings.air = raw (air);
    settings.earlyOn = isOn (raw (earlyOn));
    settings.earlyLevel = raw (earlyLevel);
    settings.earlySize = raw (earlySize);
    settings.earlySpread = raw (earlySpread);
    // The index arrives as a floating-point value; rounding keeps one just below a whole number,
    // such as 1.9999, from being cut to 1.
    settings.earlyRoom = (int) std::lround (raw (earlyRoom));
    settings.modOn = isOn (raw (modOn));
    settings.modDepth = raw (modDepth);
    settings.modRate = raw (modRate);
    settings.modStereo = raw (modStereo);
    settings.modMode = (int) std::lround (raw (modMode));
    settings.duck = raw (duck);
    settings.duckAttack = raw (duckAttack);
    settings.duckRelease = raw (duckRelease);
    return settings;
}

double Processor::getTailLengthSeconds() const
{
    const auto settings = readCoreSettings();
    // A frozen reverb is reported as endless, so the host has no finite time after which to stop
    // calling.
    if (settings.freeze)
        return std::numeric_limits<double>::infinity();
    // With the default predelay of 20 ms and decay of 2 s this gives 0.02 + 8 + 0.5 = 8.52 s.
    return settings.preDelayMs / 1000.0 + 4.0 * settings.decay + 0.5;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    // Keeping a copy of what the core was given lets process() leave the core alone until a value
    // differs.
    appliedCore = readCoreSettings();
    core.setParameters (appliedCore);
    core.prepare (sampleRate);
    const double rate = core.sampleRate();
    publishedSampleRate.store (rate);
    setLatencySamples (0);
    // The settings first, so the stages start on them rather than ramping from the last run.
    engine.setParameters (readEngineSettings());
    engine.prepare (rate);
    spectrum.prepare (rate);
}

// Frees nothing: the stages keep their memory until the next prepareToPlay.
void Processor::releaseResources() {}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void Processor::process (juce::AudioBuffer<float>& buffer, bool forceBypass)
{
    // Decaying feedback drifts towards denormal numbers, which many processors handle very slowly.
    const juce::ScopedNoDenormals noDenormals;
    auto coreSettings = readCoreSettings();
    // Merged before the comparison, so moving between the normal and the bypassed callback counts
    // as a change and reaches the core.
    coreSettings.dryOnly = coreSettings.dryOnly || forceBypass;
    if (coreSettings != appliedCore)
    {
        core.setParameters (coreSettings);
        appliedCore = coreSettings;
    }
    auto engineSettings = readEngineSettings();
    // The output gain can sit after the mix, where it would also change the level of the dry
    // signal; 0 dB keeps the bypass at unity.
    if (coreSettings.dryOnly)
        engineSettings.output = 0.0;
    engine.setParameters (engineSettings);

    const int channels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels(), 2);
    const int count = buffer.getNumSamples();
    // Both sets of settings are stored by now, so even an empty block takes over parameter
    // changes. publish() reads channel 0 and depends on this check.
    if (channels < 1 || count < 1)
        return;
    // Measured before the engine runs, because processing overwrites the same buffer.
    float inputMaximum = 0.0f;
    for (int c = 0; c < channels; ++c)
        inputMaximum = juce::jmax (inputMaximum, dsp::finitePeak (buffer.getReadPointer (c), count));
    inputPeak.raise (inputMaximum);

    engine.process (core, buffer.getArrayOfWritePointers(), channels, count);
    publish (buffer, channels);
}

void Processor::publish (const juce::AudioBuffer<float>& buffer, int channels)
{
    const int count = buffer.getNumSamples();
    const float* left = buffer.getReadPointer (0);
    // A mono block shows its one channel on both sides.
    const float* right = buffer.getReadPointer (channels > 1 ? 1 : 0);
    spectrum.pushSamples (buffer.getArrayOfReadPointers(), channels, count);
    outputPeakLeft.raise (dsp::finitePeak (left, count));
    outputPeakRight.raise (dsp::finitePeak (right, count));

    // Only the newest scopeSize samples of a long block can stay in the ring.
    const int first = juce::jmax (0, count - scopeSize);
    int index = scopeWriteIndex.load (std::memory_order_relaxed);
    // Steps over the slots of the skipped samples, so the index ends where writing the whole block
    // would have left it. If the ring held 1000 samples, a block of 1500 starting at index 200
    // would skip 500, start at 700 and, after 1000 writes, end at 700 again, which is (200 + 1500)
    // % 1000.
    index = (index + first) % scopeSize;
    for (int i = first; i < count; ++i)
    {
        scopeLeft[(std::size_t) index].store (left[i], std::memory_order_relaxed);
        scopeRight[(std::size_t) index].store (right[i], std::memory_order_relaxed);
        index = index + 1 == scopeSize ? 0 : index + 1;
    }
    // Stored last and with release order, so a reader that loads the index with acquire order also
    // sees the samples written before it.
    scopeWriteIndex.store (index, std::memory_order_release);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

// The main list is passed as text, while the extra and retired lists are looked up by name through
// the function given last.
Processor::Presets Processor::buildPresets()
{
    return presets::makeProductPresets (*this, parameterState(), "Reverb", mainFactoryPresets(),
                                        &findPresetResource);
}
} // namespace corvane::reverb
