/*
 * Connects the host to the engine. Each block takes a snapshot of the raw parameter values, hands
 * them to the engine only if their bits moved, then runs the audio through it in chunks and passes
 * input and frames on to the analysis FIFO. Other threads reach the audio side through atomics:
 * the peaks, the air limit and the reset request, which a state restore sets and the next block
 * carries out.
 */
#include "effects/exciter/ExciterProcessor.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/NoDenormals.h"
#include "plugin/parameters/ParameterBuilders.h"

#include "effects/exciter/ExciterParameters.h"
#include "effects/exciter/editor/ExciterEditor.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvane::exciter
{
namespace
{
float load (const std::atomic<float>* value)
{
    return value->load (std::memory_order_relaxed);
}

// A failed exchange reloads current, so the loop retries until value is stored or no longer
// exceeds the peak: 0.8 over 0.5 is stored, 0.3 is not. If takeOutputPeak clears the peak midway,
// the retry stores against 0. NaN fails the comparison and is dropped.
void raise (std::atomic<float>& peak, float value)
{
    auto current = peak.load (std::memory_order_relaxed);
    while (value > current && !peak.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}
} // namespace

Processor::Processor()
    : Base ("Corvane Exciter", makeParameters(), false, noSidechain, nullptr, false)
{
    auto& state = parameterState();
    // The pointers have no initial value, so they must be bound before anything loads through
    // them.
    plugin::bindRawParameters (state, {
                                          { &mode, ids::mode },
                                          { &target, ids::target },
                                          { &character, ids::character },
                                          { &bodyHz, ids::bodyHz },
                                          { &airHz, ids::airHz },
                                          { &low, ids::low },
                                          { &high, ids::high },
                                          { &excitement, ids::excitement },
                                          { &harmonics, ids::harmonics },
                                          { &mix, ids::mix },
                                          { &autoGain, ids::autoGain },
                                          { &bypass, ids::bypass },
                                      });
    state.state.setProperty ("product", "Corvane Exciter", nullptr);
    setLatencySamples (Engine::latencySamples);
}

Processor::~Processor() = default;

inline Processor::RawSettings Processor::readRawSettings() const noexcept
{
    // The order is what settingsOf indexes by. Bypass is left out and read in process, so toggling
    // it does not count as a settings change.
    return { load (mode), load (target),     load (character), load (bodyHz), load (airHz),   load (low),
             load (high), load (excitement), load (harmonics), load (mix),    load (autoGain) };
}

Settings Processor::settingsOf (const RawSettings& raw) noexcept
{
    Settings s;
    s.mode = (int) raw[0];
    s.target = (int) raw[1];
    s.character = (int) raw[2];
    s.bodyHz = raw[3];
    s.airHz = raw[4];
    // Percent to fraction: 65 becomes 0.65.
    s.low = raw[5] * 0.01;
    s.high = raw[6] * 0.01;
    s.excitement = raw[7] * 0.01;
    s.harmonics = raw[8] * 0.01;
    s.mix = raw[9] * 0.01;
    s.autoGain = raw[10] > 0.5f;
    return s;
}

Settings Processor::readSettings() const noexcept
{
    return settingsOf (readRawSettings());
}

void Processor::prepareToPlay (double sampleRate, int)
{
    const double rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    engine.prepare (rate);
    auto settings = readSettings();
    // setSettings alone would glide from the old values; the reset after it snaps the smoothing,
    // so playback starts on the current parameters.
    engine.setSettings (settings);
    engine.reset();
    // Makes the next block hand its values over even if they match settingsRead.
    settingsCurrent = false;
    analysisFifo.clear (rate);
    for (auto& peak : outputPeaks)
        peak.store (0.0f);
    // The engine has just been reset, so a request still pending is already met.
    resetRequested.store (false);
    airLimit.store (engine.airLimit());
    setLatencySamples (Engine::latencySamples);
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
    const dsp::simd::NoDenormals noDenormals;
    midi.clear();
    // Read and sanitised again only when a value moved: most blocks bring the same ones. Compared
    // value by value, as they were read: a wider comparison of the values just stored would wait
    // for those stores to drain.
    const auto raw = readRawSettings();
    const auto bits = [] (float x)
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    };
    // Comparing bits rather than floats lets an unchanged NaN count as equal, where != would
    // report a move on every block.
    bool moved = !settingsCurrent;
    for (size_t i = 0; i < raw.size(); ++i)
        moved |= bits (raw[i]) != bits (settingsRead[i]);
    if (moved)
    {
        // A local copy, because setSettings sanitises it in place; settingsRead keeps the raw
        // values, so the next comparison is like with like.
        auto settings = settingsOf (raw);
        engine.setSettings (settings);
        settingsRead = raw;
        settingsCurrent = true;
    }
    // Read before it is taken: the exchange is a locked operation, which a block need not pay for
    // when no restore asked for a reset.
    if (resetRequested.load (std::memory_order_acquire) && resetRequested.exchange (false))
        engine.reset();
    // Placed after the settings and the reset, so a buffer without channels still takes both.
    if (buffer.getNumChannels() == 0)
        return;

    // At least 1 and at most 2: a stereo buffer on a mono input bus gives 1, and so does a bus
    // without inputs.
    const int channels =
        juce::jmin (buffer.getNumChannels(), juce::jmax (1, getMainBusNumInputChannels()), 2);
    const bool bypassed = bypassedCall || load (bypass) > 0.5f;
    float* left = buffer.getWritePointer (0);
    float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    AnalysisFifo::Outputs outputs;
    // No chunk may exceed burst, the size of frames. A buffer of two and a half bursts takes three
    // passes, the last one half as long.
    constexpr int chunk = AnalysisFifo::burst;
    for (int start = 0; start < buffer.getNumSamples(); start += chunk)
    {
        const int length = juce::jmin (chunk, buffer.getNumSamples() - start);
        // With one channel the engine gets the left input on both sides.
        const float* inputRight = (right != nullptr ? right : left) + start;
        // The engine writes to frames and leaves the buffer alone, so push still finds the input
        // there.
        engine.processBlock (left + start, inputRight, length, bypassed, frames.data());
        outputs.left = left + start;
        outputs.right = right != nullptr ? right + start : nullptr;
        analysisFifo.push (left + start, inputRight, frames.data(), length, outputs);
    }
    raise (outputPeaks[0], outputs.peakLeft);
    raise (outputPeaks[1], outputs.peakRight);
}

double Processor::getTailLengthSeconds() const
{
    return 0.5;
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

bool Processor::hasEditor() const
{
    return true;
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    Base::setStateInformation (data, sizeInBytes);
    // Only a flag, since the engine's state is stepped on the audio thread; process resets it
    // there.
    resetRequested.store (true);
}

Analysis Processor::analyse()
{
    Analysis result;
    // The workspace is reused from call to call, so two calls must not overlap.
    exciter::analyse (analysisFifo, workspace, result);
    return result;
}

float Processor::takeOutputPeak (int channel) noexcept
{
    // Reading and clearing in one exchange loses no peak raised in between. The channel is
    // clamped: −1 reads the left peak, 5 the right.
    return outputPeaks[(size_t) juce::jlimit (0, 1, channel)].exchange (0.0f);
}
} // namespace corvane::exciter
