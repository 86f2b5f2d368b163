#pragma once

#include "dsp/biquad/Biquad.h"

#include <array>

namespace corvane::guitar
{
/** The built-in cabinet of each model, heard when no cabinet file is loaded: high-pass, two peaks
    and low-pass in series per channel, then × 0.8. */
class CabinetFilters
{
public:
    static constexpr int modelCount = 4;
    static constexpr double outputGain = 0.8;

    /** Designs all four models' filters. Not on the audio thread. */
    void prepare (double sampleRate);

    /** In place with the model's filters (clamped to 0..3). Audio thread. */
    void process (int model, float* left, float* right, int n);

    void reset();

private:
    using Set = std::array<std::array<dsp::BiquadState, 4>, 2>; // [channel][stage]
    std::array<Set, modelCount> sets {};
};
} // namespace corvane::guitar
