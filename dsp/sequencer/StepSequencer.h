#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace corvane::dsp
{
/** Turns a grid of 16 lanes by 16 steps into note events, block by block, on its own tempo or
    following the host's transport. Audio thread; no locks, no allocation. The cells and the current
    step are relaxed atomics, so an editor may write cells and read the step while a block runs. */
class StepSequencer
{
public:
    static constexpr int lanes = 16;
    static constexpr int steps = 16;

    /** Filled by the owner every block. */
    struct Settings
    {
        bool playing = false;
        bool syncToHost = false;
        double tempoBpm = 120.0;   ///< 20..400; not a number gives 120
        double swingPercent = 0.0; ///< 0..100
        std::int32_t laneCount = lanes;
        double gate = 0.5;             ///< fraction of a step, 0.05..1
        std::int32_t stepsPerBeat = 4; ///< 1..8
    };

    struct HostPosition
    {
        bool valid = false;
        bool playing = false;
        double quarterNotes = 0.0;
        double tempoBpm = 120.0;
    };

    struct Event
    {
        std::int32_t lane = 0;
        std::int32_t velocity = 0; ///< 0 in a note-off
        std::int32_t offset = 0;   ///< samples into the block
        bool noteOff = false;
    };

    void prepare (double sampleRate);
    void reset();
    /** Velocity 0..127 (clamped); 0 clears the cell. Out-of-range cells are ignored. Any thread. */
    void setStep (int lane, int step, int velocity);
    /** Writes at most capacity events sorted by offset and returns how many. */
    int process (int blockSize, const Settings& settings, const HostPosition& host, Event* events,
                 int capacity);

    /** -1 while stopped. Any thread. */
    int currentStep() const { return current.load (std::memory_order_relaxed); }
    /** 0 outside the grid. Any thread. */
    int velocityAt (int lane, int step) const;

private:
    struct Output
    {
        Event* events;
        int capacity;
        int count = 0;

        bool hasRoom (int wanted) const { return capacity - count >= wanted; }
        void add (int lane, int velocity, std::int64_t offset, bool noteOff);
    };

    void generateSteps (double start, double end, double samplesPerStep, int blockSize,
                        const Settings& settings, Output& out);
    void releaseDueNotes (int blockSize, Output& out);
    /** Ends every held lane at offset 0 that fits; a lane that does not fit ends in the next call. */
    void releaseAllAtStart (Output& out);
    static void sortByOffset (Event* events, int count);

    // Each cell stands alone, so relaxed order is enough: a block may see an edit one block late.
    std::array<std::array<std::atomic<std::int32_t>, steps>, lanes> grid {};
    std::array<std::int64_t, lanes> held {};
    double rate = 48000.0;
    double position = 0.0;
    double lastEnd = -1.0;
    bool running = false;
    bool followedHost = false;
    std::atomic<int> current { -1 };
};
} // namespace corvane::dsp
