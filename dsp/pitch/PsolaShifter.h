#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::dsp
{
/** Re-pitches one mono channel by time-domain pitch-synchronous overlap-add (Moulines and
    Charpentier, "Pitch-synchronous waveform processing techniques for text-to-speech synthesis
    using diphones", Speech Communication 1990): marks one detected period apart on the input,
    two-period Hann grains laid down one target period apart. Unvoiced input passes dry with a
    short crossfade. Output is late by latency() samples. Allocates only in prepare. */
class PsolaShifter
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        double minHz = 80.0, maxHz = 1200.0; ///< pitch range
        double crossfadeMs = 8.0;            ///< time of a full dry/wet crossfade
    };

    static constexpr std::size_t chunkSize = 64;
    static constexpr std::size_t windowPoints = 4096;

    /** Throws std::invalid_argument and keeps the previous state on a refusal; then resets. */
    void prepare (const Settings& settings);
    void reset();

    /** Audio thread, once per analysis hop. A frequency that is not positive ends the voiced
        segment; the output fades back to dry. */
    void setPitch (double detectedHz, double targetHz);

    /** Audio thread. `in` and `out` may be the same buffer: each chunk is read before it is written. */
    void process (const float* in, float* out, std::size_t count);

    std::size_t latency() const { return delay; }
    std::size_t minPeriod() const { return shortestPeriod; }
    std::size_t maxPeriod() const { return longestPeriod; }
    std::size_t ringSize() const { return input.size(); }
    double analysisPeriod() const { return analysis; }
    double synthesisPeriod() const { return synthesis; }
    /** The current wet share, 0 ... 1. */
    double mix() const { return wetShare; }
    double fadeStep() const { return fade; }
    bool isVoiced() const { return voiced; }

private:
    void processChunk (const float* in, float* out, std::size_t count);
    void placeMarks();
    void placeGrains();
    std::int64_t findPeak (std::int64_t centre, std::int64_t radius, std::int64_t limit) const;
    void pushMark (std::int64_t mark);
    bool nearestMark (std::int64_t position, std::int64_t latest, std::int64_t& mark) const;
    void addGrain (std::int64_t mark, std::int64_t position, std::int64_t halfLength);
    /** The Hann window interpolated over length + 1 points, kept while the length stays. */
    const float* grainWindow (std::int64_t length);
    float inputAt (std::int64_t position) const { return input[(std::size_t) (position & mask)]; }

    double rate = 48000.0;
    std::size_t shortestPeriod = 0, longestPeriod = 0, delay = 0;
    std::int64_t mask = 0;
    std::vector<float> input, output, windowSum, hann, grain;
    std::int64_t grainLength = -1;
    std::vector<std::int64_t> marks;
    std::size_t markStart = 0, markCount = 0;
    std::int64_t lastMark = 0;
    double fade = 1.0;
    std::int64_t writePos = 0, readPos = 0, synthPos = 0;
    bool voiced = false;
    double analysis = 0.0, synthesis = 0.0, wetShare = 0.0;
};
} // namespace corvane::dsp
