// Occurrences of a 10,000-note looping pattern in a clip of 1000 passes, beside a clip of one
// pass seen through the same window: the long clip should stay within twice that baseline.

#include "app/views/arrange/PatternNoteOccurrences.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr juce::int64 patternLength = 3840 * 16;

const std::vector<mirelo::PreviewNote>& tenThousandNotes()
{
    static const auto notes = []
    {
        std::vector<mirelo::PreviewNote> made;
        for (int i = 0; i < 10000; ++i)
            made.push_back ({ (juce::int64) i * patternLength / 10000, 48, 36 + i % 48 });
        return made;
    }();
    return notes;
}

void occurrences (benchmark::State& state, juce::int64 passes)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (mirelo::collectPatternNoteOccurrences (
            tenThousandNotes(), patternLength, patternLength * passes, true, 0, patternLength, 2048));
}

void BM_OccurrencesOnePass (benchmark::State& state)
{
    occurrences (state, 1);
}
BENCHMARK (BM_OccurrencesOnePass)->Unit (benchmark::kMicrosecond);

void BM_OccurrencesThousandPasses (benchmark::State& state)
{
    occurrences (state, 1000);
}
BENCHMARK (BM_OccurrencesThousandPasses)->Unit (benchmark::kMicrosecond);
} // namespace
