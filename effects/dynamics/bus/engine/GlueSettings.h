#pragma once

#include <cstdint>

namespace corvane::bus
{
/** The glue engine's controls for one block; the engine limits each to its range. */
struct GlueSettings
{
    double threshold = -12.0; ///< dB
    double ratio = 2.0;
    double glue = 0.5;      ///< 0 … 1, the slow envelope's weight
    double output = 0.0;    ///< dB
    std::int32_t style = 1; ///< 0 Clean, 1 Warm, 2 Punch
    bool bypass = false;
};
} // namespace corvane::bus
