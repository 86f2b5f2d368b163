/*
 * Filters stereo audio with one of four fixed cabinet responses. prepare designs a set of filters
 * for each model from a table, and process hands the chosen set to processBiquadPairs, which also
 * applies the output gain. Each model has its own states for both channels, so changing model
 * needs no new design, and a set left idle keeps its last states until it is used again or reset.
 */
#include "instruments/guitar/CabinetFilters.h"

#include "instruments/guitar/BiquadPairs.h"

#include <algorithm>

namespace corvane::guitar
{
namespace
{
struct CabinetRow
{
    double highPassHz, peak1Hz, peak1Db, peak2Hz, peak2Db, lowPassHz;
};
constexpr std::array<CabinetRow, CabinetFilters::modelCount> rows { {
    { 85, 110, 2.5, 2400, 3, 5800 },
    { 100, 160, 1.5, 2800, 2.5, 5200 },
    { 75, 120, 3.5, 3000, 2, 4800 },
    { 130, 200, 1, 1600, 3, 5000 },
} };
} // namespace

void CabinetFilters::prepare (double sampleRate)
{
    using dsp::Biquad;
    using dsp::BiquadShape;
    for (size_t m = 0; m < rows.size(); ++m)
    {
        const auto& row = rows[m];
        // The order here is the order of processing. The low-pass is capped as the sample rate
        // falls: 5800 Hz at 8000 becomes 3600 Hz.
        const std::array<dsp::BiquadCoefficients, 4> designs {
            Biquad::section (BiquadShape::highPass, row.highPassHz, 0.0, 0.7071, sampleRate,
                             dsp::nyquistClamp),
            Biquad::section (BiquadShape::peak, row.peak1Hz, row.peak1Db, 1.0, sampleRate, dsp::nyquistClamp),
            Biquad::section (BiquadShape::peak, row.peak2Hz, row.peak2Db, 1.1, sampleRate, dsp::nyquistClamp),
            Biquad::section (BiquadShape::lowPass, std::min (row.lowPassHz, 0.45 * sampleRate), 0.0, 0.7071,
                             sampleRate, dsp::nyquistClamp),
        };
        for (auto& channel : sets[m])
            for (size_t s = 0; s < designs.size(); ++s)
            {
                channel[s].coefficients = designs[s];
                // States left from the former coefficients do not fit the new ones, so each filter
                // starts from silence.
                channel[s].reset();
            }
    }
}

void CabinetFilters::process (int model, float* left, float* right, int n)
{
    // Model 9 uses the last set and -1 the first.
    auto& set = sets[(size_t) std::clamp (model, 0, modelCount - 1)];
    processBiquadPairs (set[0].data(), set[1].data(), (int) set[0].size(), left, right, n, outputGain);
}

void CabinetFilters::reset()
{
    for (auto& set : sets)
        for (auto& channel : set)
            for (auto& stage : channel)
                stage.reset();
}
} // namespace corvane::guitar
