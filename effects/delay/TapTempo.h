#pragma once

#include <array>
#include <cstdint>

namespace corvane::delay
{
/** A tempo from the last four intervals between taps, each 0.2 .. 2 s; a longer pause starts a
    new measurement, a quicker tap is ignored. Taps are sample positions. Audio thread. */
class TapTempo
{
public:
    /** Not finite counts as 48000, else clamped to 8000..384000; 120 BPM, nothing measured. */
    void prepare (double sampleRate);
    /** True when the tap gave a new tempo. */
    bool tap (std::uint64_t samplePosition);

    double tempo = 120.0; // BPM

private:
    double rate = 48000.0;
    std::uint64_t last = 0;
    std::array<double, 4> intervals {}; // seconds
    int count = 0, nextSlot = 0;
    bool armed = false;
};

/** A rhythm of up to four taps within 8 s after a starting tap, as a length and the taps'
    positions in it. Taps are sample positions. Audio thread. */
class PatternRecorder
{
public:
    void prepare (double sampleRate);
    /** Waits for a new starting tap. */
    void clear();
    /** True when the tap was stored; the starting tap is not. */
    bool tap (std::uint64_t samplePosition);

    int storedTaps() const noexcept { return count; }
    /** The last stored tap's time after the start, 0 with none. */
    double lengthMs() const;
    /** Each stored tap's time over the last one's; 1 beyond the stored taps. */
    std::array<double, 4> positions() const;

private:
    double rate = 48000.0;
    std::uint64_t start = 0, last = 0;
    bool armed = false;
    int count = 0;
    std::array<double, 4> times {}; // seconds after the start
};
} // namespace corvane::delay
