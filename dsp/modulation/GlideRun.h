#pragma once

#include <cstddef>

namespace corvane::dsp
{
/** `count` steps of the one-pole glide value += (goal - value) * k, each value into `to`. Once a
    step no longer moves the value no later one will, so the rest is filled without the chain: the
    same values as stepping every frame. */
inline void glideInto (double& value, double goal, double k, double* to, std::size_t count)
{
    std::size_t f = 0;
    for (; f < count && value + (goal - value) * k != value; ++f)
    {
        value += (goal - value) * k;
        to[f] = value;
    }
    for (; f < count; ++f)
        to[f] = value;
}
} // namespace corvane::dsp
