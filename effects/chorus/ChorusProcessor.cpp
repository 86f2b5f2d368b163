/*
 * Runs the chorus inside the plug-in: each block it reads the parameters, adds the host's tempo if
 * asked, lets the modulator work in place and measures the result. With bypass off and no fade
 * pending, audio goes straight through the modulator; otherwise it goes through crossfadeChunk,
 * which keeps a copy of the input to fade against. The members wetAmount and settled carry that
 * fade from one block to the next. prepareToPlay sets the fade's speed and sizes the copy, so that
 * the audio thread need not allocate.
 */
#include "effects/chorus/ChorusProcessor.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/chorus/ChorusParameters.h"
#include "effects/chorus/ChorusResources.h"
#include "effects/chorus/editor/ChorusEditor.h"

#include <cmath>

namespace corvane::chorus
{
namespace
{
constexpr float meterFloor = -120.0f;

using plugin::isOn;
} // namespace

// Binds the raw value pointers once, so the audio thread reads plain atomics without a lookup by
// name. They have no initial value, so nothing may call readSettings before this is done.
Processor::Processor()
    : Base ("Corvane Chorus", createParameterLayout(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    plugin::bindRawParameters (state, {
                                          { &rate, ids::rate },         { &depth, ids::depth },
                                          { &delay, ids::delay },       { &spread, ids::spread },
                                          { &mix, ids::mix },           { &voices, ids::voices },
                                          { &feedback, ids::feedback }, { &stereoWidth, ids::stereoWidth },
                                          { &tone, ids::tone },         { &input, ids::input },
                                          { &output, ids::output },     { &phase, ids::phase },
                                          { &eqLow, ids::eqLow },       { &eqMid, ids::eqMid },
                                          { &eqHigh, ids::eqHigh },     { &colour, ids::colour },
                                          { &shape, ids::shape },       { &character, ids::character },
                                          { &sync, ids::sync },         { &division, ids::division },
                                          { &bypass, ids::bypass },
                                      });
    for (auto& meter : meters)
        meter.store (meterFloor, std::memory_order_relaxed);
}

Processor::~Processor() = default;

// Fills a fresh record from relaxed loads: a feedback of -95 % becomes -0.95, and choices become
// their list index. The tempo is left at the record's default for renderBlock to replace.
Processor::Settings Processor::readSettings() const noexcept
{
    Settings s;
    s.rate = raw (rate);
    s.depth = raw (depth);
    s.delay = raw (delay);
    s.spread = raw (spread) / 100.0;
    s.mix = raw (mix) / 100.0;
    s.voices = (std::int32_t) raw (voices);
    s.feedback = raw (feedback) / 100.0;
    s.stereoWidth = raw (stereoWidth) / 100.0;
    s.tone = raw (tone);
    s.input = raw (input);
    s.output = raw (output);
    s.phase = raw (phase);
    s.eqLow = raw (eqLow);
    s.eqMid = raw (eqMid);
    s.eqHigh = raw (eqHigh);
    s.colour = raw (colour) / 100.0;
    s.shape = (std::int32_t) raw (shape);
    s.character = (std::int32_t) raw (character);
    s.division = (std::int32_t) raw (division);
    s.sync = isOn (raw (sync));
    return s;
}

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    auto settings = readSettings();
    engine.setParameters (settings);
    engine.prepare (sampleRate);
    setLatencySamples (0);
    // At least 64 samples even if the host announces none, so that the chunk loop in renderBlock
    // has a positive step. The copy always has two channels and is reallocated only when its
    // length changes.
    const int length = juce::jmax (maximumExpectedSamplesPerBlock, 64);
    if (dry.getNumChannels() != 2 || dry.getNumSamples() != length)
        dry.setSize (2, length, false, false, false);
    // The change of wetAmount per sample for a 10 ms fade: 1/480 at 48 kHz.
    wetStep = 1.0 / (engine.sampleRate() * 0.01);
    // Starts at the end state for the current bypass value, so playback does not open with a fade.
    // When bypassed it stays unsettled, which keeps the blocks on the path that restores the
    // input.
    settled = !isOn (raw (bypass));
    wetAmount = settled ? 1.0 : 0.0;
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

void Processor::processChannels (juce::AudioBuffer<float>& buffer, int start, int count)
{
    engine.processStereo (buffer.getWritePointer (0, start),
                          buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, start) : nullptr, count);
}

// Moves wetAmount towards its goal by one step per sample. Starting from its present value lets
// bypass be switched back mid-fade without a jump. The count must not exceed the length of the dry
// copy.
void Processor::crossfadeChunk (juce::AudioBuffer<float>& buffer, int start, int count, bool bypassNow)
{
    const int channels = juce::jmin (buffer.getNumChannels(), 2);
    // The input has to be saved before processChannels, which overwrites it in place.
    for (int c = 0; c < channels; ++c)
    {
        if (buffer.hasBeenCleared())
            dry.clear (c, 0, count);
        else
            dry.copyFrom (c, 0, buffer, c, start, count);
    }
    processChannels (buffer, start, count);
    // At 48 kHz, 480 steps of 1/480 may end a hair off 1.0; being within 1/960 of the goal then
    // counts as arrival.
    const double goal = bypassNow ? 0.0 : 1.0;
    // Snapping the last half step makes a fade exactly 10 ms long, whatever the rounding.
    const double snap = wetStep * 0.5;
    float* out[2] = { buffer.getWritePointer (0, start),
                      channels > 1 ? buffer.getWritePointer (1, start) : nullptr };
    const float* in[2] = { dry.getReadPointer (0), dry.getReadPointer (1) };
    for (int i = 0; i < count; ++i)
    {
        wetAmount = juce::jlimit (0.0, 1.0, wetAmount + (bypassNow ? -wetStep : wetStep));
        if (std::abs (wetAmount - goal) < snap)
            wetAmount = goal;
        for (int c = 0; c < channels; ++c)
        {
            // With wetAmount at 0 the result is exactly the input for finite samples. Both
            // channels use the same amount, so the stereo image holds during the fade.
            const float difference = out[c][i] - in[c][i];
            out[c][i] = (float) ((double) difference * wetAmount + (double) in[c][i]);
        }
    }
}

// Stores each channel's peak in dB; a mono buffer shows the same level on both meters. A peak of
// 0.5 gives about -6 dB. Silence skips the logarithm, which would be minus infinity, and very
// small peaks are raised to the floor.
void Processor::measure (const juce::AudioBuffer<float>& buffer)
{
    const int channels = buffer.getNumChannels();
    for (int i = 0; i < 2; ++i)
    {
        float peak = 0.0f;
        if (channels > 0 && !buffer.hasBeenCleared())
            peak = buffer.getMagnitude (channels > 1 ? i : 0, 0, buffer.getNumSamples());
        const float level = peak > 0.0f ? juce::jmax (meterFloor, 20.0f * std::log10 (peak)) : meterFloor;
        meters[i].store (level, std::memory_order_relaxed);
    }
}

void Processor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool forceBypass)
{
    const juce::ScopedNoDenormals noDenormals;
    const int samples = buffer.getNumSamples();
    // Output channels with no matching input may hold leftover data, so they are silenced before
    // the modulator reads the buffer.
    for (int c = getTotalNumInputChannels();
         c < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, samples);

    auto settings = readSettings();
    // A host may offer no play head, position or tempo; at each of these gaps the record keeps its
    // default tempo.
    if (settings.sync)
        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
                if (const auto bpm = position->getBpm())
                    settings.tempoBpm = *bpm;
    engine.setParameters (settings);
    const bool bypassNow = forceBypass || isOn (raw (bypass));

    if (buffer.getNumChannels() > 0 && samples > 0)
    {
        // The plain path needs neither copy nor fade. It is open only while the sound is fully wet
        // and bypass is off.
        if (settled && !bypassNow)
            processChannels (buffer, 0, samples);
        else
        {
            // Also taken for as long as bypass lasts. The modulator still runs there, so its state
            // follows the input and is current when the fade back begins.
            settled = false;
            // A block longer than prepared is split to fit the copy: 1200 samples with room for
            // 512 go as 512, 512 and 176.
            const int chunk = dry.getNumSamples();
            // Before prepare there is no dry copy to fade against; the modulator passes the audio.
            if (chunk > 0)
                for (int start = 0; start < samples; start += chunk)
                    crossfadeChunk (buffer, start, juce::jmin (chunk, samples - start), bypassNow);
            if (!bypassNow && wetAmount >= 1.0)
                settled = true;
        }
    }
    // Measured after the fade, so the meters show what leaves the plug-in, bypassed or not.
    measure (buffer);
    midi.clear();
}

// Counts the passes until the feedback has fallen to 0.001, which is -60 dB. With 50 % feedback,
// 12 ms delay and 3 ms depth: ln 0.001 / ln 0.5 = 9.97, so 10 passes of 15 ms plus 0.04 s give
// 0.19 s. The sign of the feedback does not matter to its decay.
double Processor::getTailLengthSeconds() const
{
    const double g = juce::jmin (std::abs ((double) raw (feedback)) / 100.0, 0.95);
    // Written as a negation so that a NaN also ends here. It also keeps a zero out of the
    // logarithm below.
    if (!(g > 0.001))
        return 0.04;
    const double repeats = std::ceil (std::log (0.001) / std::log (g));
    const double pass =
        (juce::jmax ((double) raw (delay), 0.0) + juce::jmax ((double) raw (depth), 0.0)) / 1000.0;
    return juce::jmin (repeats * pass + 0.04, 20.0);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

presets::ProductPresets Processor::buildPresets()
{
    int size = 0;
    // findResource sets size, which the string then needs as its byte count, so this call has to
    // come first.
    const char* main = findResource ("presets_json", size);
    auto result = presets::makeProductPresets (*this, parameterState(), "Chorus",
                                               juce::String::fromUTF8 (main, size), &presetListResource);
    result.library->select (0);
    return result;
}
} // namespace corvane::chorus
