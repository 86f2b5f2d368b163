#pragma once

#include <cmath>
#include <random>
#include <vector>

namespace corvane::guitar
{
/** n samples of uniform noise in -1..1, the same for a seed, decaying by e^(-decay i). */
inline std::vector<float> noise (int n, unsigned seed, float decay = 0.0f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = uniform (random) * std::exp (-decay * (float) i);
    return v;
}
} // namespace corvane::guitar
