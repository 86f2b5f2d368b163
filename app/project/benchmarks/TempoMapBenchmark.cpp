// Conversions the audio thread makes every block, on maps of growing size. The tempo-map lookups
// bisect their segments, so the cost per conversion grows with the logarithm of the point count.

#include "app/project/timebase/TempoMap.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
// Each iteration converts this many positions, so the item counts are multiplied by it and the
// reported rate is conversions per second.
constexpr int positionsPerBatch = 256;

// Places a point every 3840 ticks, four beats at 960 ticks each, starting at tick 0. The fixed
// seed repeats the same tempos on each run, so timings can be compared.
mirelo::TempoMap makeMap (int pointCount)
{
    std::mt19937 random (1);
    std::uniform_real_distribution<double> tempo (60.0, 200.0);
    std::vector<mirelo::TempoPoint> points;
    for (int i = 0; i < pointCount; ++i)
        points.push_back ({ static_cast<juce::int64> (i) * 3840, tempo (random) });
    return mirelo::TempoMap (960, points);
}

/** Positions spread over the whole map, in random order, so lookups do not ride the cache. */
std::vector<juce::int64> makeTicks (int pointCount)
{
    std::mt19937_64 random (2);
    // Both bounds are included, so positions reach one spacing past the last point. With 8 points
    // that point is at 26,880 and ticks go up to 30,720, which exercises the final segment too.
    std::uniform_int_distribution<juce::int64> tick (0, static_cast<juce::int64> (pointCount) * 3840);
    std::vector<juce::int64> ticks (positionsPerBatch);
    for (auto& t : ticks)
        t = tick (random);
    return ticks;
}

// Baseline: the single-tempo formula written out, no lookup at all.
void BM_PlainConstantTempoLoop (benchmark::State& state)
{
    const auto ticks = makeTicks (1000);
    // At 120 beats a minute this is 25 samples per tick. Adding 0.5 before the cast rounds to
    // nearest, which holds because ticks are not negative.
    const double samplesPerTick = sampleRate * 60.0 / (960.0 * 120.0);
    for (auto _ : state)
        for (const auto tick : ticks)
            benchmark::DoNotOptimize (
                static_cast<juce::int64> (static_cast<double> (tick) * samplesPerTick + 0.5));
    state.SetItemsProcessed (state.iterations() * positionsPerBatch);
}
BENCHMARK (BM_PlainConstantTempoLoop);

void BM_TicksToSamples (benchmark::State& state)
{
    const auto pointCount = static_cast<int> (state.range (0));
    const auto map = makeMap (pointCount);
    // The same point count goes to map and ticks, so positions cover the map at every size. Both
    // are built before the timed loop.
    const auto ticks = makeTicks (pointCount);
    for (auto _ : state)
        for (const auto tick : ticks)
            benchmark::DoNotOptimize (map.ticksToSamples (tick, sampleRate));
    state.SetItemsProcessed (state.iterations() * positionsPerBatch);
    state.SetComplexityN (pointCount);
}
// The range gives 8, 64, 512, 4096 and 32,768 points. The extra 1000 matches the fixed size of the
// fractional benchmark, so the two can be set side by side.
BENCHMARK (BM_TicksToSamples)
    ->Arg (1000)
    ->RangeMultiplier (8)
    ->Range (8, 32768)
    ->Complexity (benchmark::oLogN);

void BM_SamplesToTicks (benchmark::State& state)
{
    const auto pointCount = static_cast<int> (state.range (0));
    const auto map = makeMap (pointCount);
    std::vector<juce::int64> samples;
    // Converting ticks through the same map keeps every sample position within its span and in
    // random order, and the forward conversion stays out of the timing.
    for (const auto tick : makeTicks (pointCount))
        samples.push_back (map.ticksToSamples (tick, sampleRate));
    for (auto _ : state)
        for (const auto position : samples)
            benchmark::DoNotOptimize (map.samplesToTicks (position, sampleRate));
    state.SetItemsProcessed (state.iterations() * positionsPerBatch);
    state.SetComplexityN (pointCount);
}
BENCHMARK (BM_SamplesToTicks)
    ->Arg (1000)
    ->RangeMultiplier (8)
    ->Range (8, 32768)
    ->Complexity (benchmark::oLogN);

void BM_FractionalTicksToSamples (benchmark::State& state)
{
    const auto map = makeMap (1000);
    std::vector<double> positions;
    for (const auto tick : makeTicks (1000))
        positions.push_back (static_cast<double> (tick) + 0.25);
    for (auto _ : state)
        for (const auto position : positions)
            benchmark::DoNotOptimize (map.fractionalTicksToSamples (position, sampleRate));
    state.SetItemsProcessed (state.iterations() * positionsPerBatch);
}
BENCHMARK (BM_FractionalTicksToSamples);
} // namespace
