#pragma once

#include "sampler/samples/Sample.h"

#include <cstdint>

// A sample voice's runs: stretches of frames that cross no loop point, crossfade or end of the
// frames at hand, so every frame is the same blend of two neighbours and the same gain. They are
// worked out across frames (eight side by side with AVX2, four with SSE2) and give the very bits
// the frame-by-frame form gives. Audio thread.
namespace corvane::sampler::runs
{
/** Frames a run may read: frame i (first <= i < end) starts at data + (i - first) * channels. */
struct Span
{
    const float* data = nullptr;
    std::uint64_t first = 0, end = 0;
    int channels = 2; ///< 1 or 2
};

/** A run's gain: a sustaining voice's two gains with the level in them, else the voice's gains
    and the envelope's level for each frame. */
struct Gains
{
    float steadyLeft = 0.0f, steadyRight = 0.0f;
    double left = 0.0, right = 0.0;
    const float* levels = nullptr; ///< null for the steady gains
};

/** Read positions on one fixed step: frame k of a run is read at start + k * step. */
struct Steps
{
    double start = 0.0, step = 0.0;
};

/** Adds the frames read at positions[0, count) into left and right (either may be null): each
    position lies where it and the frame after it are in the span. Returns what the last frame
    added to each side. count > 0. */
StereoFrame addRun (const Span& span, const double* positions, int count, const Gains& gains, float* left,
                    float* right);

/** The same at the first count positions of steps, worked out as they are read rather than
    stored first. */
StereoFrame addRun (const Span& span, const Steps& steps, int count, const Gains& gains, float* left,
                    float* right);

/** The positions repeated addition of increment reaches from position, while below limit and at
    most `most` of them, into out; position is left at the next one. Returns how many. */
int stepPositions (double& position, double increment, double limit, double* out, int most);

/** The first of those positions that lie on one fixed step, as steps; position is left at the
    one after them. Returns how many (0 once position reaches limit, or for most 0). */
int nextSteps (double& position, double increment, double limit, int most, Steps& steps);

/** The same where the increment of frame k is ratios[k] * base, as a pitch glide gives; increment
    is left at the last one used. */
int stepGlidingPositions (double& position, double& increment, const double* ratios, double base,
                          double limit, double* out, int most);
} // namespace corvane::sampler::runs
