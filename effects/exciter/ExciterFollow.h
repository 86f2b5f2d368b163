#pragma once

#include <cmath>

namespace corvane::exciter
{
/** One step of a one-pole follower, as (1 − p) y + p x: the level waits on one multiply and one
    add, the input's share worked out beside them. */
inline void follow (double& level, double input, double pole)
{
    level = (1.0 - pole) * level + pole * input;
}

/** follow with its multiply and add fused, rounding once, so the level waits on one multiply-add:
    how the wide path steps every follower, in a settled run and frame by frame alike. */
inline void fusedFollow (double& level, double input, double pole)
{
    level = std::fma (1.0 - pole, level, pole * input);
}
} // namespace corvane::exciter
