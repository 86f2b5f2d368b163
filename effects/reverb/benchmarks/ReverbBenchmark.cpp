// Corvane Reverb on stereo 48 kHz audio beside the bare reverb core with the same decay, in blocks
// of 512 and 64. Each reports x_realtime (seconds of audio per second of processing); the goal at
// the defaults is at least 300. Then the decay measurement: one whole render at 48 and 384 kHz
// (render_ms), and how long a settings change takes to abandon a render under way (abort_ms).

#include "effects/reverb/DecayEstimate.h"
#include "effects/reverb/MeasurementWorker.h"
#include "effects/reverb/ReverbProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace
{
using corvane::dsp::FdnReverb;
using corvane::reverb::Processor;
using Clock = std::chrono::steady_clock;

constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> makeSignal (int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (3);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
    return buffer;
}

/** Runs `body` once per iteration on a fresh copy of the signal and reports x_realtime. */
template <typename Body>
void timeRealTime (benchmark::State& state, int blockSize, Body&& body)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto fresh = makeSignal (blockSize);
    auto buffer = fresh;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, fresh, channel, 0, blockSize);
        body (buffer);
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.counters["x_realtime"] = (double) state.iterations() * blockSize / sampleRate / elapsed.count();
}

void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The baseline: the core alone at the default decay. */
void BM_BareCore (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    FdnReverb core;
    core.prepare (sampleRate);
    timeRealTime (state, blockSize,
                  [&] (juce::AudioBuffer<float>& buffer)
                  { core.process (buffer.getArrayOfWritePointers(), 2, blockSize); });
}

void runProcessor (benchmark::State& state, std::initializer_list<std::pair<const char*, float>> settings)
{
    const int blockSize = (int) state.range (0);
    Processor processor;
    for (const auto& [id, value] : settings)
        setPlain (processor, id, value);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;
    timeRealTime (state, blockSize,
                  [&] (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); });
}

void BM_ReverbDefaults (benchmark::State& state)
{
    runProcessor (state, {});
}

/** Modulation, early reflections, tone, ducking and a gain before the mix, all at once. */
void BM_ReverbEverySection (benchmark::State& state)
{
    runProcessor (state, { { "modOn", 1.0f },
                           { "earlyOn", 1.0f },
                           { "toneOn", 1.0f },
                           { "duck", 40.0f },
                           { "outputPre", 1.0f },
                           { "output", -3.0f },
                           { "modMode", 1.0f } });
}

/** One whole measurement of an 8 s decay through the engine, as the worker renders it. */
void BM_MeasurementRender (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    FdnReverb::Settings settings;
    settings.decay = 8.0;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        corvane::reverb::Engine engine;
        bool prepared = false;
        const auto estimate =
            corvane::reverb::measureDecay (settings, rate, {},
                                           [&] (FdnReverb& core, float* const* channels, int count)
                                           {
                                               if (!prepared)
                                               {
                                                   engine.prepare (core.sampleRate());
                                                   prepared = true;
                                               }
                                               engine.process (core, channels, 2, count);
                                           });
        benchmark::DoNotOptimize (estimate.rt60);
    }
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
    state.counters["render_ms"] = elapsed.count() / (double) state.iterations();
}

/** From a decay change to the worker abandoning the render it was in. */
void BM_MeasurementAbortLatency (benchmark::State& state)
{
    Processor processor;
    processor.prepareToPlay (384000.0, 512);
    corvane::reverb::MeasurementWorker worker (processor);
    worker.startThread (juce::Thread::Priority::low);
    const auto waitUntil = [] (auto condition)
    {
        while (!condition())
            std::this_thread::yield();
    };
    double total = 0.0;
    bool longer = false;
    for (auto _ : state)
    {
        const auto started = worker.rendersStarted();
        longer = !longer;
        setPlain (processor, "decay", longer ? 8.0f : 7.5f);
        waitUntil ([&] { return worker.rendersStarted() > started; });
        const auto aborted = worker.rendersAborted();
        const auto changed = Clock::now();
        setPlain (processor, "decay", longer ? 7.9f : 7.4f);
        waitUntil ([&] { return worker.rendersAborted() > aborted; });
        total += std::chrono::duration<double, std::milli> (Clock::now() - changed).count();
    }
    state.counters["abort_ms"] = total / (double) state.iterations();
    worker.stop();
}
} // namespace

BENCHMARK (BM_BareCore)->Arg (512)->Arg (64);
BENCHMARK (BM_ReverbDefaults)->Arg (512)->Arg (64);
BENCHMARK (BM_ReverbEverySection)->Arg (512)->Arg (64);
BENCHMARK (BM_MeasurementRender)->Arg (48000)->Arg (384000)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (BM_MeasurementAbortLatency)->Iterations (5)->Unit (benchmark::kMillisecond);
