#pragma once

#include <cstdint>

namespace corvane::shaper
{
/** The engine's settings, read from the parameters once per block. */
struct Settings
{
    float width = 1.2f;    ///< a factor: 1 is the input's own width
    std::int32_t mode = 0; ///< 0 "Stereo", 1 "Mid-Side", 2 "Sides Only", 3 stereoise
    float balance = 0.0f;  ///< dB; positive lowers the left
    float focus = 120.0f;  ///< Hz, the low-end crossover
    bool lowEnd = false;
    float output = 0.0f; ///< dB
    bool active = true;
    bool monoCheck = false;
};

/** A reading of the output meter, in linear amplitude. */
struct MeterSnapshot
{
    float rmsLeft = 0.0f, rmsRight = 0.0f, peakLeft = 0.0f, peakRight = 0.0f;
    float correlation = 0.0f;
    bool valid = false; ///< both channels hold signal, so the correlation means something
};
} // namespace corvane::shaper
