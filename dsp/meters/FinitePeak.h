#pragma once

#include <cmath>
#include <limits>

namespace corvane::dsp
{
/** Largest absolute sample; values that are not finite are left out, as the engines read them as
    0. Audio thread. */
inline float finitePeak (const float* samples, int count) noexcept
{
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float magnitude = std::abs (samples[i]);
        if (magnitude > peak && magnitude <= std::numeric_limits<float>::max())
            peak = magnitude;
    }
    return peak;
}
} // namespace corvane::dsp
