#pragma once

#include <cstddef>
#include <vector>

namespace corvane::dsp
{
/** A stereo echo of up to one second whose feedback crosses sides, with a fixed low-pass in the
    feedback path and a ramped wet level. It switches itself off once its wet level has faded, so
    an unused delay costs nothing. Allocates only in prepare. */
class PingPongDelay
{
public:
    void prepare (double sampleRate);
    /** wet 0..2, time 0.05..1 s, feedback 0..0.9, clamped. */
    void setParameters (double wet, double timeSeconds, double feedback);
    void reset();
    /** Audio thread. Adds the echoes in place; right may be null for a mono call. */
    void process (float* left, float* right, int count);

    /** Sends every frame through the one-at-a-time form, never the runs; the same output. A seam for
        tests and benchmarks that compare the two. */
    void runFrameByFrame (bool yes) { frameByFrame = yes; }

    bool isActive() const { return active; }
    std::size_t delaySamples() const { return delay; }

private:
    static constexpr int runFrames = 256;

    void clearLines();
    void updateDelay();
    void processFrames (float* left, float* right, int count);
    /** Frames from start, up to count, in a run; returns how many. */
    int processRun (float* left, float* right, int start, int count);

    double rate = 48000.0;
    std::vector<float> leftLine, rightLine;
    std::size_t write = 0;
    std::size_t delay = 1;
    double wetTarget = 0.0, wetLevel = 0.0;
    double time = 0.05, feedbackGain = 0.0;
    double ramp = 0.0, lowpass = 0.0;
    double filterLeft = 0.0, filterRight = 0.0;
    bool active = false;
    bool frameByFrame = false;
};
} // namespace corvane::dsp
