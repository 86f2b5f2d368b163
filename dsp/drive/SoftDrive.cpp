/*
 * Blends each sample with a tanh-shaped copy of itself and applies an output trim. setParameters
 * only moves the targets; process glides towards them frame by frame, even when skipping, while
 * prepare and reset jump straight to them. Gains are recomputed only when a ramped value has
 * changed.
 */
#include "dsp/drive/SoftDrive.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
namespace
{
constexpr double empty = std::numeric_limits<double>::quiet_NaN();
}

void SoftDrive::prepare (double sampleRate)
{
    const double rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    k = 1.0 - std::exp (-1.0 / (0.02 * rate));
    reset();
}

void SoftDrive::setParameters (double newDrive, double newMix, double trimDb)
{
    // clamp would pass a NaN through, and once in the ramp it would stay there until a reset.
    driveTarget = std::isnan (newDrive) ? 0.25 : std::clamp (newDrive, 0.0, 1.0);
    mixTarget = std::isnan (newMix) ? 1.0 : std::clamp (newMix, 0.0, 1.0);
    trimTarget = std::isnan (trimDb) ? 0.0 : std::clamp (trimDb, -18.0, 6.0);
}

void SoftDrive::reset()
{
    cachedDrive = empty;
    cachedTrim = empty;
    jumpToTargets();
}

void SoftDrive::jumpToTargets()
{
    drive = driveTarget;
    mix = mixTarget;
    trim = trimTarget;
}

void SoftDrive::step()
{
    drive += (driveTarget - drive) * k;
    mix += (mixTarget - mix) * k;
    trim += (trimTarget - trim) * k;
}

void SoftDrive::process (float* left, float* right, int count, bool skip)
{
    if (left == nullptr)
        return;
    for (int n = 0; n < count; ++n)
    {
        step();
        if (skip)
            continue;
        // NaN never equals itself, so an empty cache is always refilled.
        if (!(drive == cachedDrive))
        {
            cachedDrive = drive;
            // 32 to the power of drive: 1 at 0, about 5.66 at 0.5. Dividing by its tanh keeps an
            // input of 1 at 1.
            preGain = std::exp (std::log (32.0) * drive);
            normaliser = std::tanh (preGain);
        }
        if (!(trim == cachedTrim))
        {
            cachedTrim = trim;
            outputGain = std::pow (10.0, trim / 20.0);
        }
        // Drive scales the blend too, so at drive 0 the shaped part drops out whatever the mix.
        const double amount = mix * drive;
        const auto shape = [&] (float x)
        {
            const double in = x;
            return (float) ((in + (std::tanh (preGain * in) / normaliser - in) * amount) * outputGain);
        };
        left[n] = shape (left[n]);
        if (right != nullptr)
            right[n] = shape (right[n]);
    }
}
} // namespace corvane::dsp
