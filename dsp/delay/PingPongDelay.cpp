#include "dsp/delay/PingPongDelay.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double silent = 1e-6;

double clampedOrZero (double value, double low, double high)
{
    return std::isnan (value) ? low : std::clamp (value, low, high);
}
} // namespace

void PingPongDelay::prepare (double sampleRate)
{
    // An infinite rate would size the lines without bound.
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    const auto length = (std::size_t) std::floor (rate) + 2;
    leftLine.assign (length, 0.0f);
    rightLine.assign (length, 0.0f);
    ramp = 1.0 - std::exp (-1.0 / (0.02 * rate));
    lowpass = 1.0 - std::exp (-2.0 * 3.14159265358979323846 * 4000.0 / rate);
    wetTarget = clampedOrZero (wetTarget, 0.0, 2.0);
    time = clampedOrZero (time, 0.05, 1.0);
    feedbackGain = clampedOrZero (feedbackGain, 0.0, 0.9);
    updateDelay();
    reset();
}

void PingPongDelay::updateDelay()
{
    const auto longest = (double) (leftLine.empty() ? 1 : leftLine.size() - 1);
    delay = (std::size_t) std::clamp (std::round (rate * time), 1.0, longest);
}

void PingPongDelay::clearLines()
{
    std::fill (leftLine.begin(), leftLine.end(), 0.0f);
    std::fill (rightLine.begin(), rightLine.end(), 0.0f);
    filterLeft = filterRight = 0.0;
}

void PingPongDelay::setParameters (double wet, double timeSeconds, double feedback)
{
    wetTarget = clampedOrZero (wet, 0.0, 2.0);
    time = clampedOrZero (timeSeconds, 0.05, 1.0);
    feedbackGain = clampedOrZero (feedback, 0.0, 0.9);
    updateDelay();
    if (!active && wetTarget > silent)
    {
        // Old echoes must not come back when the stage is switched on again.
        clearLines();
        wetLevel = 0.0;
        active = true;
    }
}

void PingPongDelay::reset()
{
    clearLines();
    write = 0;
    wetLevel = wetTarget;
    active = wetTarget > silent;
}

void PingPongDelay::process (float* left, float* right, int count)
{
    if (!active || left == nullptr || leftLine.empty())
        return;
    const std::size_t length = leftLine.size();
    for (int n = 0; n < count; ++n)
    {
        wetLevel += (wetTarget - wetLevel) * ramp;
        const std::size_t read = (write + length - delay) % length;
        filterLeft += ((double) leftLine[read] - filterLeft) * lowpass;
        filterRight += ((double) rightLine[read] - filterRight) * lowpass;
        const float inLeft = left[n];
        const float inRight = right != nullptr ? right[n] : left[n];
        const float echoLeft = leftLine[read];
        const float echoRight = rightLine[read];
        leftLine[write] = (float) (filterRight * feedbackGain) + inLeft;
        rightLine[write] = (float) (filterLeft * feedbackGain) + inRight;
        write = (write + 1) % length;
        left[n] += (float) (echoLeft * wetLevel);
        if (right != nullptr)
            right[n] += (float) (echoRight * wetLevel);
    }
    if (wetTarget <= silent && wetLevel <= silent)
        active = false;
}
} // namespace corvane::dsp
