/*
 * Runs the doubling engine between the host's buffers and the editor's displays. Each block reads
 * the parameters through cached atomic pointers into one Settings, hands it to the engine and
 * processes the audio in parts of up to 64 frames; their outputs go back into the buffer and a
 * thinned-out selection goes into the scope ring. A state restore raises a flag that a later block
 * takes to restart the engine, so the restoring thread does not touch it. prepareToPlay must come
 * first, as it fits the engine, scope step and meters to the sample rate.
 */
#include "effects/doubler/DoublerProcessor.h"

#include "dsp/dynamics/DynamicsMath.h"
#include "effects/doubler/DoublerEditor.h"
#include "effects/doubler/DoublerParameters.h"

#include <algorithm>
#include <cmath>

namespace corvane::doubler
{
namespace
{
float load (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed);
}

bool isOn (const std::atomic<float>* value)
{
    return load (value) > 0.5f;
}

const std::atomic<float>* raw (const plugin::Base& processor, const juce::String& id)
{
    auto* value = processor.parameterState().getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

/** What a style sets beyond the parameter defaults. */
struct Style
{
    int voicesIndex;
    float width, mix, detune;
    bool tone;
};

// voicesIndex is the choice's index, so 2, 1, 3 and 2 mean 4, 2, 8 and 4 voices. The first row
// matches the defaults in makeParameters.
constexpr Style styles[] = {
    { 2, 135.0f, 75.0f, 12.0f, true },
    { 1, 100.0f, 50.0f, 6.0f, false },
    { 3, 180.0f, 85.0f, 20.0f, true },
    { 2, 135.0f, 65.0f, 0.0f, false },
};
} // namespace

Processor::Processor()
    : Base ("Corvane Doubler", makeParameters(), false, noSidechain, nullptr, false)
    , voices (raw (*this, ids::voices))
    , width (raw (*this, ids::width))
    , mix (raw (*this, ids::mix))
    , detune (raw (*this, ids::detune))
    , tone (raw (*this, ids::tone))
    , lowCut (raw (*this, ids::lowCut))
    , highCut (raw (*this, ids::highCut))
    , output (raw (*this, ids::output))
    , autoGain (raw (*this, ids::autoGain))
    , monoCheck (raw (*this, ids::monoCheck))
    , bypassed (raw (*this, ids::bypass))
    , bypass (parameterState().getParameter (ids::bypass))
{
    parameterState().state.setProperty ("product", "Corvane Doubler", nullptr);
    for (int n = 1; n <= maxVoices; ++n)
        voiceValues[(std::size_t) n - 1] = { raw (*this, ids::voice (n, "Enabled")),
                                             raw (*this, ids::voice (n, "Delay")),
                                             raw (*this, ids::voice (n, "Pan")),
                                             raw (*this, ids::voice (n, "Level")) };
    for (auto& lane : scopeLanes)
        for (auto& point : lane)
            point.store (0.0f, std::memory_order_relaxed);
}

Processor::~Processor() = default;

Settings Processor::readSettings() const noexcept
{
    Settings s;
    const float v = load (voices);
    // Clamped as a float first, since converting a float beyond int's range is undefined, then to
    // the four choices: 3.0 gives 8 voices, 50.0 also 8, and a value that is not finite gives 4.
    s.voiceCount = voiceCounts[std::isfinite (v) ? std::clamp ((int) std::clamp (v, -8.0f, 8.0f), 0, 3) : 2];
    s.width = load (width) / 100.0;
    s.mix = load (mix) / 100.0;
    s.detuneCents = load (detune);
    s.lowCutHz = load (lowCut);
    s.highCutHz = load (highCut);
    s.outputDb = load (output);
    s.tone = isOn (tone);
    s.autoGain = isOn (autoGain);
    s.monoCheck = isOn (monoCheck);
    for (std::size_t k = 0; k < voiceValues.size(); ++k)
    {
        const auto& values = voiceValues[k];
        s.voices[k] = { isOn (values.enabled), load (values.delay), load (values.pan) / 100.0,
                        load (values.level) };
    }
    return s;
}

void Processor::prepareToPlay (double sampleRate, int)
{
    const double rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    doubler.prepare (rate);
    // Settings go in before the reset, so that the engine restarts at them instead of gliding
    // there from older ones.
    doubler.setSettings (readSettings());
    doubler.reset();

    // About 4000 points a second: at 48 kHz every 12th frame, so 1024 points span 12 * 1024 /
    // 48000 = 0.256 s. Rates too low to thin out keep every frame.
    scopeDecimation = std::max (1, (int) std::lround (rate / 4000.0));
    scopeCounter = 0;
    scopeWindowSeconds.store (scopeDecimation * (double) scopePoints / rate, std::memory_order_relaxed);
    scopeWriteIndex.store (0, std::memory_order_relaxed);
    for (auto& lane : scopeLanes)
        for (auto& point : lane)
            point.store (0.0f, std::memory_order_relaxed);

    for (auto& meter : outputMeters)
        meter.prepare (rate, 1.5);
    outputCorrelation.prepare (rate, 0.4);
    resetRequested.store (false);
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

void Processor::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassedCall)
{
    const juce::ScopedNoDenormals noDenormals;
    midi.clear();
    doubler.setSettings (readSettings());
    // The flag is read and cleared in one step, so it resets the engine once. This stands before
    // the channel check, so a block without channels takes it too.
    if (resetRequested.exchange (false))
        doubler.reset();
    const int channels = buffer.getNumChannels();
    if (channels == 0)
        return;

    const int numSamples = buffer.getNumSamples();
    // With a mono input the second channel carries no input, even when the buffer has one for a
    // stereo output, so the engine is then fed the left channel twice.
    const bool stereoIn = getTotalNumInputChannels() > 1 && channels > 1;
    const bool stereoOut = getTotalNumOutputChannels() > 1 && channels > 1;
    const bool bypassing = bypassedCall || isOn (bypassed);
    float* left = buffer.getWritePointer (0);
    float* right = channels > 1 ? buffer.getWritePointer (1) : left;
    const int chunk = (int) frames.size();
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int count = std::min (chunk, numSamples - start);
        doubler.processBlock (left + start, (stereoIn ? right : left) + start, count, bypassing,
                              frames.data());
        for (int j = 0; j < count; ++j)
        {
            auto& frame = frames[(std::size_t) j];
            const int i = start + j;
            if (stereoOut)
            {
                left[i] = frame.outLeft;
                right[i] = frame.outRight;
            }
            else
            {
                // A mono output gets the mean of both sides, also written back into the frame so
                // that the scope shows what is sent out.
                left[i] = frame.outLeft = frame.outRight = (frame.outLeft + frame.outRight) / 2.0f;
            }
        }
        // Every scopeDecimation-th frame, counting on from the last part's: stepped from point to
        // point, as a count stored every frame held up the next.
        for (int j = std::max (0, scopeDecimation - 1 - scopeCounter); j < count; j += scopeDecimation)
            writeScopePoint (frames[(std::size_t) j]);
        // With a step of 12 and a part of 64, points fall on frames 11, 23, 35, 47 and 59 and the
        // counter becomes 4; the next part starts at 12 - 1 - 4 = 7, which is again 12 frames on.
        scopeCounter = (scopeCounter + count) % scopeDecimation;
    }

    const float* meteredRight = stereoOut ? right : left;
    outputCorrelation.process (left, meteredRight, numSamples, outputMeters[0], outputMeters[1]);
}

void Processor::writeScopePoint (const Engine::Frame& frame) noexcept
{
    // The index counts on without wrapping and its remainder picks the slot, so point 1024
    // overwrites slot 0. No other thread advances it during playback, so a plain load and store
    // will do.
    const auto written = scopeWriteIndex.load (std::memory_order_relaxed);
    const auto at = (std::size_t) (written % scopePoints);
    scopeLanes[0][at].store (frame.inputMid, std::memory_order_relaxed);
    for (std::size_t k = 0; k < frame.voice.size(); ++k)
        scopeLanes[k + 1][at].store (frame.voice[k], std::memory_order_relaxed);
    scopeLanes[9][at].store (frame.outLeft, std::memory_order_relaxed);
    scopeLanes[10][at].store (frame.outRight, std::memory_order_relaxed);
    scopeWriteIndex.store (written + 1, std::memory_order_relaxed);
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    Base::setStateInformation (data, sizeInBytes);
    // Raised after the restore: raised before it, a block could take the flag and restart from the
    // old values.
    resetRequested.store (true);
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };
    return layout.inputBuses.size() == 1 && layout.outputBuses.size() == 1 &&
           monoOrStereo (layout.getMainInputChannelSet()) && monoOrStereo (layout.getMainOutputChannelSet());
}

void Processor::applyStyle (int index)
{
    const auto& style = styles[std::clamp (index, 0, (int) std::size (styles) - 1)];
    // Takes the value in the parameter's own units; the choice index 2 of 0..3 becomes 2/3 for the
    // host.
    const auto set = [this] (const juce::String& id, float value)
    {
        auto* parameter = parameterState().getParameter (id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    };
    set (ids::voices, (float) style.voicesIndex);
    set (ids::width, style.width);
    set (ids::mix, style.mix);
    set (ids::detune, style.detune);
    set (ids::tone, style.tone ? 1.0f : 0.0f);
    // From here on the values are the same for all styles and repeat the defaults in
    // makeParameters, so a change there belongs here too.
    set (ids::lowCut, 80.0f);
    set (ids::highCut, 12000.0f);
    set (ids::output, 0.0f);
    set (ids::autoGain, 1.0f);
    set (ids::monoCheck, 0.0f);
    for (int n = 1; n <= maxVoices; ++n)
    {
        // Voices beyond the style's count are set as well, so raising the count later brings in
        // default voices.
        const auto& voice = voiceDefaults[(std::size_t) n - 1];
        set (ids::voice (n, "Enabled"), 1.0f);
        set (ids::voice (n, "Delay"), (float) voice.delayMs);
        set (ids::voice (n, "Pan"), (float) (100.0 * voice.pan));
        set (ids::voice (n, "Level"), (float) voice.levelDb);
    }
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}
} // namespace corvane::doubler
