#pragma once

#include "instruments/guitar/RealFft.h"

#include <array>
#include <atomic>
#include <complex>
#include <cstddef>
#include <vector>

namespace corvane::guitar
{
/** The taps a cabinet response gives at the engine's rate: linearly interpolated from the first
    channel, scaled by the rate ratio, round(frames × ratio) of them, at least 8 and at most 512. */
std::vector<float> cabinetTaps (const float* samples, int frames, double fileRate, double engineRate);

/** An FIR filter of up to 512 taps without latency: the first blockSize taps summed directly
    each sample, the rest as uniformly partitioned overlap-save convolution run once a block, whose
    output for a block needs only inputs of the blocks before it. Double-buffered: the message
    thread writes only the half the audio thread is not using and flips, and the audio thread
    acknowledges each flip when it picks the new half up, before which no further write is taken. */
class CabinetFir
{
public:
    static constexpr int maxTaps = 512;
    static constexpr float outputGain = 0.841f;
    static constexpr int blockSize = 64;

    /** Builds the block transform's tables: not on the audio thread. */
    CabinetFir();

    /** Writes the taps, marked with the cabinet model they serve, into the idle half and makes it
        active; false, changing nothing, while the audio thread has not yet taken up the previous
        flip. The taps after the head take over at the next block's start, over the whole history.
        Message thread. */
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
    static constexpr int partitions = maxTaps / blockSize - 1;
    static constexpr int bins = blockSize + 1;
    using Spectra = std::array<std::complex<float>, partitions * bins>;

    struct Half
    {
        std::array<float, blockSize> head {};
        /** The spectra of the taps after the head, blockSize of them each, zero-padded. */
        Spectra tail {};
        int tailCount = 0;
    };

    /** The head's sums, unscaled, in place of the inputs. */
    void sumHead (const float* h, int taps, float* left, float* right, int n);
    /** Transforms the block just ended and sums the taps after the head over it and the blocks
        before it: the next block's tail, both channels. */
    void runTail (const Half& half);

    std::array<Half, 2> halves {};
    std::array<std::atomic<int>, 2> counts { { 0, 0 } };
    std::array<std::atomic<int>, 2> models { { -1, -1 } };
    std::atomic<int> activeHalf { 0 };
    std::atomic<int> acknowledged { 0 };
    RealFft fft;
    std::array<RealFft::Work, blockSize> writeWork {}; ///< message thread

    // Audio thread from here on.
    // The newest samples stay contiguous: each is stored at p and p + ring. The ring is a few
    // longer than the head so that four samples can be stored before their four outputs are summed.
    static constexpr int ring = blockSize + 4;
    std::array<std::array<float, 2 * ring>, 2> history {};
    int position = 0;
    /** Per channel the last whole block and the one filling, filled samples in. */
    std::array<std::array<float, blockSize>, 2> previous {}, current {};
    int filled = 0;
    /** Per channel the part of the taps after the head in the current block's outputs. */
    std::array<std::array<float, blockSize>, 2> tail {};
    /** Per channel the spectra of the last blocks, the newest at slot and older ones after it. */
    std::array<Spectra, 2> inputs {};
    int slot = 0;
    std::array<std::array<std::complex<float>, bins>, 2> sums {};
    std::array<RealFft::Work, blockSize> work {};
};
} // namespace corvane::guitar
