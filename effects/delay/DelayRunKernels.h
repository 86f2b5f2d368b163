#pragma once

#include "effects/delay/DelayFrameMath.h"

#include <cstdint>

// The delay engine's steady runs, frame after frame as its sample step works them out, four frames
// side by side where the processor has AVX2. Audio thread.
namespace corvane::delay::runkernels
{
/** wet[i] += gain times the ring's sample delay behind start + i, for count frames that never pass
    the ring's end. */
void addTapReads (const float* line, std::int64_t length, double delay, std::int64_t start, double gain,
                  double* wet, int count);

/** The feedback filters' and the damping's states of both channels, and the LFO's phase. */
struct FeedbackState
{
    double lowL, lowR, highL, highR, dampL, dampR;
    double lfoPhase;
};

/** What a run's feedback stage reads and writes, frame by frame. */
struct FeedbackRun
{
    const double *wetL, *wetR;  // the echoes
    float *repeatsL, *repeatsR; // what the shifter takes
    bool filtered, damped;
    double lowCoefficient, highCoefficient, dampingCoefficient;
    double lfoIncrement, lfoTurn; // the phase wraps at lfoTurn
};

/** The band filter and damping of each frame's echoes, and the LFO's phase moved on by one frame
    each; how many times the phase wrapped. */
int feedbackRun (const FeedbackRun& run, FeedbackState& state, int count);

/** What a run writes back into its lines and out, frame by frame. */
struct RunWrite
{
    const double *wetL, *wetR;        // the echoes
    const float *repeatsL, *repeatsR; // the filtered, shifted repeats
    float *left, *right;              // in place; without a right channel the left is both inputs
    float *lineL, *lineR;             // at the run's first frame
    double width;                     // applied to the echoes when widened
    bool widened;
    double crossed, feedback;
    framemath::OutputMix mix;
};

void writeRun (const RunWrite& run, int count);
} // namespace corvane::delay::runkernels
