#include "instruments/guitar/AmpModel.h"

#include <algorithm>
#include <cmath>

namespace corvane::guitar
{
namespace
{
struct Band
{
    double hz, db, q;
};

struct ModelRow
{
    Band lowShelf, peak1, peak2, highShelf;
    double highPassHz, lowPassHz, drive, bias, levelDb;
};

// Frequencies in Hz, gains in dB; a zero gain or frequency leaves the filter out.
constexpr std::array<ModelRow, AmpModel::modelCount> rows { {
    { { 0, 0, 0 }, { 3000, 1, 0.7 }, { 0, 0, 0 }, { 0, 0, 0 }, 70, 12000, 1.0, 0.0, 0 },
    { { 0, 0, 0 }, { 2500, 3, 0.8 }, { 0, 0, 0 }, { 6000, 2, 0 }, 110, 9000, 1.6, 0.05, -3 },
    { { 120, 2, 0 }, { 700, 3, 0.8 }, { 3000, 3, 0.9 }, { 0, 0, 0 }, 90, 7000, 7.0, 0.1, -9 },
    { { 120, 3, 0 }, { 500, 1.5, 0.8 }, { 0, 0, 0 }, { 3500, -5, 0 }, 60, 5500, 1.2, 0.05, -2 },
    { { 110, 1.5, 0 }, { 1200, 2, 0.7 }, { 0, 0, 0 }, { 5000, -2.5, 0 }, 80, 7500, 1.4, 0.08, -3 },
} };
} // namespace

void AmpModel::prepare (double sampleRate, int model, double drive)
{
    using dsp::Biquad;
    using dsp::BiquadShape;
    const auto& row = rows[(size_t) std::clamp (model, 0, modelCount - 1)];
    std::array<dsp::BiquadCoefficients, filterCount> designs;
    designs.fill (dsp::passThroughCoefficients);
    const auto shelf = [&] (BiquadShape shape, const Band& band)
    {
        return Biquad::section (shape, band.hz, band.db, Biquad::shelfQ (band.db, 1.0), sampleRate,
                                dsp::nyquistClamp);
    };
    if (row.lowShelf.db != 0.0)
        designs[lowShelf] = shelf (BiquadShape::lowShelf, row.lowShelf);
    for (const auto& [slot, band] : { std::pair { peak1, row.peak1 }, std::pair { peak2, row.peak2 } })
        if (band.hz > 0.0 && band.db != 0.0)
            designs[(size_t) slot] =
                Biquad::section (BiquadShape::peak, band.hz, band.db, band.q, sampleRate, dsp::nyquistClamp);
    if (row.highShelf.db != 0.0)
        designs[highShelf] = shelf (BiquadShape::highShelf, row.highShelf);
    if (row.highPassHz > 0.0)
        designs[highPass] = Biquad::section (BiquadShape::highPass, row.highPassHz, 0.0, 0.7071, sampleRate,
                                             dsp::nyquistClamp);
    if (row.lowPassHz > 0.0)
        designs[lowPass] = Biquad::section (BiquadShape::lowPass, std::min (row.lowPassHz, 0.45 * sampleRate),
                                            0.0, 0.7071, sampleRate, dsp::nyquistClamp);
    for (auto& channel : channels)
    {
        for (size_t f = 0; f < designs.size(); ++f)
            channel.filters[f].coefficients = designs[f];
        channel.dcIn = channel.dcOut = 0.0;
    }

    preGain = (drive * 3.0 / 100.0 + 1.0) * std::max (row.drive, 1.0);
    bias = row.bias;
    biasTanh = std::tanh (bias);
    normaliser = 0.7 / std::max (std::tanh (preGain * 0.7), 0.05);
    saturating = preGain > 1.001 || std::abs (bias) > 1e-9;
    outputGain = std::pow (10.0, (row.levelDb - (drive > 0.0 ? drive * 4.0 / 100.0 : 0.0)) / 20.0);
    dcR = 1.0 - 2.0 * 3.14159265358979323846 * 7.0 / sampleRate;
}

float AmpModel::processSample (Channel& channel, float input) const
{
    auto& f = channel.filters;
    double x = f[lowShelf].processFlushingTiny (input);
    x = f[peak1].processFlushingTiny (x);
    x = f[peak2].processFlushingTiny (x);
    x = f[highShelf].processFlushingTiny (x);
    if (saturating)
    {
        const auto y = (std::tanh (x * preGain + bias) - biasTanh) * normaliser;
        const auto out = y - channel.dcIn + dcR * channel.dcOut;
        channel.dcIn = y;
        channel.dcOut = std::abs (out) < 1e-30 ? 0.0 : out;
        x = out;
    }
    x = f[highPass].processFlushingTiny (x);
    x = f[lowPass].processFlushingTiny (x);
    return (float) (x * outputGain);
}

void AmpModel::process (float* left, float* right, int n)
{
    for (int i = 0; i < n; ++i)
    {
        left[i] = processSample (channels[0], left[i]);
        right[i] = processSample (channels[1], right[i]);
    }
}

void AmpModel::reset()
{
    for (auto& channel : channels)
    {
        for (auto& filter : channel.filters)
            filter.reset();
        channel.dcIn = channel.dcOut = 0.0;
    }
}
} // namespace corvane::guitar
