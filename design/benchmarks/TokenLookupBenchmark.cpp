// Token lookups run while painting: colours many times per frame. These time 10,000 colour
// lookups with a cold per-thread cache (every name resolved and parsed) and a warm one (a
// hash lookup each), beside the raw parse of the same value texts.
#include "design/tokens/ColourParser.h"
#include "design/tokens/TokenLookup.h"
#include "design/tokens/TokenResolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace corvane::tokens;

constexpr int lookupsPerRound = 10000;

/** Every colour token of the dark theme, once. */
const std::vector<std::string>& distinctColourNames()
{
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> distinct;
        for (auto& row : tokenRows)
        {
            const std::string name (row.name);
            if (findBestRow ({ 1, 0 }, name) != &row)
                continue;
            try
            {
                parseColour (resolveValue ({ 1, 0 }, name));
                distinct.push_back (name);
            }
            catch (const std::exception&)
            {
            }
        }
        return distinct;
    }();
    return names;
}

/** 10,000 colour names, cycling through every colour token. */
const std::vector<std::string>& colourNames()
{
    static const std::vector<std::string> names = []
    {
        auto& distinct = distinctColourNames();
        std::vector<std::string> round;
        for (int i = 0; i < lookupsPerRound; ++i)
            round.push_back (distinct[(std::size_t) i % distinct.size()]);
        return round;
    }();
    return names;
}

void lookUpAll()
{
    for (auto& name : colourNames())
        benchmark::DoNotOptimize (colour (name, 0));
}

// Every lookup misses: each pass over the distinct names runs on a new thread, which starts
// with empty caches, so each name is resolved and parsed.
void ColourLookupCold (benchmark::State& state)
{
    auto& distinct = distinctColourNames();
    for (auto _ : state)
    {
        for (int done = 0; done < lookupsPerRound;)
        {
            const auto count = std::min (distinct.size(), (std::size_t) (lookupsPerRound - done));
            std::thread fresh (
                [&distinct, count]
                {
                    for (std::size_t i = 0; i < count; ++i)
                        benchmark::DoNotOptimize (colour (distinct[i], 0));
                });
            fresh.join();
            done += (int) count;
        }
    }
    state.SetItemsProcessed (state.iterations() * lookupsPerRound);
}
BENCHMARK (ColourLookupCold)->Unit (benchmark::kMillisecond)->UseRealTime();

void ColourLookupWarm (benchmark::State& state)
{
    lookUpAll();
    for (auto _ : state)
        lookUpAll();
    state.SetItemsProcessed (state.iterations() * lookupsPerRound);
}
BENCHMARK (ColourLookupWarm)->Unit (benchmark::kMicrosecond);

// Baseline: parsing the already resolved texts, with no resolution and no cache.
void ColourParseBaseline (benchmark::State& state)
{
    std::vector<std::string> values;
    for (auto& name : colourNames())
        values.push_back (resolveValue ({ 1, 0 }, name));
    for (auto _ : state)
        for (auto& value : values)
            benchmark::DoNotOptimize (parseColour (value));
    state.SetItemsProcessed (state.iterations() * lookupsPerRound);
}
BENCHMARK (ColourParseBaseline)->Unit (benchmark::kMicrosecond);

// Metrics are not cached: each lookup resolves and parses.
void MetricLookup (benchmark::State& state)
{
    const char* names[] = { "--s4", "--toolbar", "--r-lg", "--line", "--type-sm" };
    MetricContext context;
    context.viewportHeight = 887.0f;
    for (auto _ : state)
        for (int i = 0; i < lookupsPerRound; ++i)
            benchmark::DoNotOptimize (metric (names[i % 5], context, 0));
    state.SetItemsProcessed (state.iterations() * lookupsPerRound);
}
BENCHMARK (MetricLookup)->Unit (benchmark::kMillisecond);
} // namespace
