#pragma once

#include "instruments/guitar/RealFft.h"

#include <array>
#include <atomic>
#include <complex>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane::guitar
{
/** A long room response played by uniformly partitioned overlap-save convolution in two stages:
    1024-sample partitions (2048-point transforms) for the first 4096 samples and 4096-sample ones
    (8192-point) after them, both lined up so the output is the input convolved with the response,
    delayed by 1024 samples. The impulse crosses to the audio thread by pointer with an adoption
    handshake, and a keep-alive list makes sure the audio thread never sees one freed. */
class RoomConvolver
{
public:
    static constexpr int maxLength = 200704;
    static constexpr int latency = 1024;

    struct Partitions
    {
        int size = 0;
        int start = 0;
        int count = 0;
        /** Bins from one spectrum to the next: size + 1 and a padding. */
        int stride = 0;
        /** count spectra of size + 1 bins each, stride apart. */
        std::vector<std::complex<float>> bins;
    };

    /** Immutable once built. */
    struct Impulse
    {
        std::array<std::vector<float>, 2> response;
        int length = 0;
        /** Made from a one-channel source: both channels' partitions hold the same spectra. */
        bool oneSource = false;
        /** Per channel, stage A then stage B. */
        std::array<std::array<Partitions, 2>, 2> stages;
    };
    using ImpulsePtr = std::shared_ptr<const Impulse>;

    /** The response resampled to the engine's rate (at most maxLength samples) and partitioned;
        one source channel serves both. Any thread but the audio thread. */
    static ImpulsePtr makeImpulse (const float* const* channels, int channelCount, int frames,
                                   double fileRate, double engineRate);

    /** Publishes the impulse (or none) for the audio thread to adopt. Message thread. */
    void setImpulse (ImpulsePtr impulse);

    /** The length of the impulse last set, 0 for none. */
    int currentLength() const { return length.load(); }

    /** Sizes every buffer and clears the state. Not on the audio thread. */
    void prepare();

    /** In place. A changed impulse is adopted first, cutting the tail; with none, both channels
        become silent. Audio thread; allocates and locks nothing. */
    void process (float* left, float* right, int n);

    /** Clears histories, blocks and output rings. */
    void clear();

private:
    struct StageState
    {
        std::vector<std::complex<float>> history; // slots spectra, a row stride apart
        std::vector<float> previous, current;
        int position = 0;
    };

    /** The short stage's turn for both channels, whole. */
    void runStage (long long blockIndex);
    /** Transforms the two blocks into the stage's newest history slot; returns that slot. */
    const std::complex<float>* forwardTransform (int channel, int stage, const float* previous,
                                                 const float* current, RealFft::Work* work);
    /** Back from the summed spectrum into the output ring, where the block's part belongs. */
    void inverseTransform (int channel, int stage, const std::complex<float>* sum, RealFft::Work* work,
                           long long blockIndex);
    /** The long stage's turn: its input is kept, then both channels transform forward, then
        back, one step at a time, so no single block carries all four transforms. */
    void startTurn (long long blockIndex);
    void runTurnStep();
    /** Adds the long stage's older partitions into both channels' pending sums, as far as into
        samples of the coming 4096 call for. Every other turn each input spectrum meets two
        partitions, for the next turn's sum and the one after it, so the spectra cross the cache
        once for two turns; the turn between adds only its sum's partition 1. */
    void sumAhead (int into);

    static constexpr int ringSize = 524288;
    static constexpr int ringMask = ringSize - 1;

    std::array<RealFft, 2> ffts;
    std::array<std::array<StageState, 2>, 2> states; // [channel][stage]
    std::array<std::vector<float>, 2> rings;
    std::vector<RealFft::Work> scratch;
    std::array<std::vector<std::complex<float>>, 2> accumulators; // per channel, short stage
    /** [set][channel], long stage: set nextSums is the next turn's, the other the one after. */
    std::array<std::array<std::vector<std::complex<float>>, 2>, 2> pendingSums;
    int nextSums = 0;
    /** The next turn's sum already holds partitions 2 onwards. */
    bool aheadDone = false;
    int pendingDone = 0;
    static constexpr int turnSteps = 4;
    std::array<std::vector<float>, 2> turnInput;           // per channel, both blocks
    std::array<std::vector<RealFft::Work>, 2> turnSpectra; // per channel
    long long turnBlock = 0;
    int turnStep = turnSteps;
    long long counter = 0;

    std::atomic<const Impulse*> published { nullptr };
    std::atomic<const Impulse*> active { nullptr };
    std::atomic<const Impulse*> adopting { nullptr };
    std::atomic<int> length { 0 };
    std::vector<ImpulsePtr> keepAlive;
    std::mutex mutex;
};
} // namespace corvane::guitar
