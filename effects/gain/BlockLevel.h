#pragma once

namespace corvane::gain
{
/** Peak and sum of squares of a run of samples. */
struct BlockLevel
{
    float peak = 0.0f;
    double sumOfSquares = 0.0;
};

/** Measures samples[0, numSamples). */
BlockLevel measure (const float* samples, int numSamples) noexcept;

/** Multiplies samples[0, numSamples) by factor in place and measures the result in the same pass. */
BlockLevel scaleAndMeasure (float* samples, int numSamples, float factor) noexcept;
} // namespace corvane::gain
