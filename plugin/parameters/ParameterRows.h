#pragma once

#include <atomic>

namespace corvane::plugin
{
/** One float parameter of a product's table: its id, name, range, default, skew and unit. */
struct FloatRow
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue, skew;
    const char* unit;
};

/** A parameter's raw value as the audio thread reads it: a relaxed load, since each value stands
    alone. */
inline float rawValue (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}
} // namespace corvane::plugin
