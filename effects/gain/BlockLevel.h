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

/** Multiplies samples[0, numSamples) by factor in place, measuring them before and after in the
    same pass. */
void scale (float* samples, int numSamples, float factor, BlockLevel& before, BlockLevel& after) noexcept;

/** Coefficients of a stereo mix: left' = leftFromLeft·left + leftFromRight·right, and so on. */
struct StereoMix
{
    float leftFromLeft, leftFromRight, rightFromLeft, rightFromRight;
};

/** Applies a stereo mix in place, measuring both channels before and after in the same pass. */
void mix (float* left, float* right, int numSamples, const StereoMix& coefficients, BlockLevel before[2],
          BlockLevel after[2]) noexcept;
} // namespace corvane::gain
