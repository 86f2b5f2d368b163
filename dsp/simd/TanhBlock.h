#pragma once

namespace corvane::dsp::simd
{
/** tanh of each value in place: four doubles a step within 4e-15 relative on AVX2 with fused
    multiply-add, two a step through the vector maths library otherwise. */
void tanhBlock (double* values, int n);

/** 0.9 + 0.1 tanh (10 (|x| - 0.9)) with x's sign where |x| is above 0.9, the rest untouched: a
    soft ceiling at 1. Eight floats a step within 3e-8 of the scalar curve on AVX2. */
void softCeiling (float* samples, int n);
} // namespace corvane::dsp::simd
