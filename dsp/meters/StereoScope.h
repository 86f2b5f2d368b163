#pragma once

#include "dsp/meters/MeterKernels.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane::imager
{
/** A copy of a scope's ring in time order (oldest first) with its readouts; slots from `count` on
    are 0. */
struct ScopeSnapshot
{
    std::array<float, 512> x {}, y {};
    int count = 0;
    float correlation = 0.0f, peakL = 0.0f, peakR = 0.0f;
};

/** The last 512 decimated stereo points of a signal for a vector scope, with its correlation, width
    and peaks. One writer (the audio thread, prepare and push), any number of readers: each ring slot
    and readout is its own relaxed atomic, so a snapshot may hold a few points of the next pass.
    Allocates nothing. */
class StereoScope
{
public:
    static constexpr int ringSize = 512;

    /** About 6000 ring points a second at any rate; restarts from silence. */
    void prepare (double sampleRate);
    /** One sample pair, in time order. */
    void push (double left, double right);
    /** count sample pairs in time order, as push one by one does: the same ring points, readouts within
        a few roundings (the sums are taken over the block at once). */
    void push (const float* left, const float* right, int count);
    ScopeSnapshot snapshot() const;

    std::array<std::atomic<float>, ringSize> ringL {}, ringR {};
    /** Points ever written; the newest sits at (written - 1) mod 512. Only grows until prepare. */
    std::atomic<std::uint64_t> written { 0 };
    std::atomic<float> correlation { 0.0f }, widthPercent { 0.0f }, peakL { 0.0f }, peakR { 0.0f };

    int decimation() const noexcept { return samplesPerPoint; }

private:
    /** The block's points from its first at first, samplesPerPoint apart; the readouts at the last. */
    void publishPoints (const float* left, const float* right, int first, int points);
    void publishPoint (double left, double right);
    void publishReadouts();

    double powerCoeff = 0.99, peakDecay = 0.99;
    dsp::meterkernels::CorrelationPowers powerPowers;
    dsp::meterkernels::HoldPowers peakPowers;
    double powerL = 0.0, powerR = 0.0, cross = 0.0;
    double holdL = 0.0, holdR = 0.0;
    int samplesPerPoint = 8;
    int phase = 0;
};
} // namespace corvane::imager
