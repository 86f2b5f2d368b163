#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

namespace corvane::guitar
{
/** The taps a cabinet response gives at the engine's rate: linearly interpolated from the first
    channel, scaled by the rate ratio, round(frames × ratio) of them, at least 8 and at most 512. */
std::vector<float> cabinetTaps (const float* samples, int frames, double fileRate, double engineRate);

/** A direct FIR filter of up to 512 taps, double-buffered: the message thread writes only the
    half the audio thread is not using and flips, and the audio thread acknowledges each flip
    when it picks the new half up, before which no further write is taken. */
class CabinetFir
{
public:
    static constexpr int maxTaps = 512;
    static constexpr float outputGain = 0.841f;

    /** Writes the taps, marked with the cabinet model they serve, into the idle half and makes it
        active; false, changing nothing, while the audio thread has not yet taken up the previous
        flip. Message thread. */
    bool write (const std::vector<float>& taps, int model = 0);

    /** True while a flip waits for the audio thread. */
    bool isFlipPending() const { return acknowledged.load() != activeHalf.load(); }

    /** The active half's tap count (a multiple of 8), 0 before any write. */
    int tapCount() const { return counts[(std::size_t) activeHalf.load()].load(); }

    /** Filters in place when the active half serves the model (any model when it is below 0),
        reading the active half once; false, leaving the samples alone, when it serves another.
        Audio thread. */
    bool process (float* left, float* right, int n, int model = -1);

    /** Clears the histories. */
    void reset();

    /** Takes up a waiting flip as the audio thread would, so the next write is taken. Only while
        the audio thread is not filtering, as in prepare. */
    void settle() { acknowledged.store (activeHalf.load()); }

private:
    std::array<std::array<float, maxTaps>, 2> halves {};
    std::array<std::atomic<int>, 2> counts { { 0, 0 } };
    std::array<std::atomic<int>, 2> models { { -1, -1 } };
    std::atomic<int> activeHalf { 0 };
    std::atomic<int> acknowledged { 0 };
    // The newest samples stay contiguous: each is stored at p and p + ring. The ring is a few
    // longer than the taps so that four samples can be stored before their four outputs are summed.
    static constexpr int ring = maxTaps + 4;
    std::array<std::array<float, 2 * ring>, 2> history {};
    int position = 0;
};
} // namespace corvane::guitar
