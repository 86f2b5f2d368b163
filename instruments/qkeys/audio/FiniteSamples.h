#pragma once

#include <cmath>

namespace corvane::qkeys
{
/** Audio thread. Sets every sample that is not finite to 0, so a burst of NaN or infinity in the
    input leaves no filter, line or envelope of a stage holding it. */
inline void zeroNonFinite (float* left, float* right, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite (left[i]))
            left[i] = 0.0f;
        if (!std::isfinite (right[i]))
            right[i] = 0.0f;
    }
}
} // namespace corvane::qkeys
