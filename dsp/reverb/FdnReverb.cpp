#include "dsp/reverb/FdnReverb.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double baseLengthsMs[FdnReverb::lineCount] = { 29.7, 37.1, 41.1, 43.7, 53.1, 61.7, 71.3, 79.7 };
constexpr double leftPattern[FdnReverb::lineCount] = { 1, 1, 1, 1, -1, -1, -1, -1 };
constexpr double rightPattern[FdnReverb::lineCount] = { 1, -1, 1, -1, 1, -1, 1, -1 };
constexpr double allPassMs[4] = { 3.1, 4.7, 3.7, 5.3 };
constexpr double pi = 3.14159265358979323846;

double sanitised (double value, double low, double high, double fallback)
{
    return std::isnan (value) ? fallback : std::clamp (value, low, high);
}
} // namespace

void FdnReverb::Line::clear()
{
    std::fill (data.begin(), data.end(), 0.0);
    write = 0;
}

double FdnReverb::Line::read (std::size_t delay) const
{
    const auto size = data.size();
    return data[(write + size - delay % size) % size];
}

void FdnReverb::Line::push (double value)
{
    data[write] = value;
    write = (write + 1) % data.size();
}

void FdnReverb::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    const auto preDelayStorage = (std::size_t) std::ceil (0.25 * rate) + 1;
    for (auto& line : preDelayLines)
        line.data.assign (preDelayStorage, 0.0);
    for (std::size_t i = 0; i < allPasses.size(); ++i)
        allPasses[i].data.assign ((std::size_t) std::max (1.0, std::round (allPassMs[i] * rate / 1000.0)) + 1,
                                  0.0);
    const auto lineStorage = (std::size_t) std::ceil (0.17 * rate) + 1;
    for (auto& line : lines)
        line.data.assign (lineStorage, 0.0);
    smoothing = 1.0 - std::exp (-1.0 / (0.02 * rate));
    prepared = true;
    setParameters (current);
    reset();
}

void FdnReverb::setParameters (const Settings& settings)
{
    current.decay = sanitised (settings.decay, 0.1, 8.0, 2.0);
    current.size = sanitised (settings.size, 0.5, 2.0, 1.0);
    current.damping = sanitised (settings.damping, 1000.0, 20000.0, 6000.0);
    current.preDelayMs = sanitised (settings.preDelayMs, 0.0, 250.0, 20.0);
    current.mix = sanitised (settings.mix, 0.0, 1.0, 0.3);
    current.width = sanitised (settings.width, 0.0, 2.0, 1.0);
    current.diffusion = sanitised (settings.diffusion, 0.0, 1.2, 1.0);

    damping = 1.0 - std::exp (-2.0 * pi * std::min (0.45 * rate, current.damping) / rate);
    preDelay = (int) std::round (rate * current.preDelayMs * 0.001);
    for (int j = 0; j < lineCount; ++j)
    {
        lengths[(std::size_t) j] =
            (int) std::max (1.0, std::round (baseLengthsMs[j] * current.size * rate * 0.001));
        gains[(std::size_t) j] = std::pow (0.001, lengths[(std::size_t) j] / (rate * current.decay));
    }
}

void FdnReverb::reset()
{
    for (auto& line : preDelayLines)
        line.clear();
    for (auto& line : allPasses)
        line.clear();
    for (auto& line : lines)
        line.clear();
    filters.fill (0.0);
    mix = current.mix;
    width = current.width;
}

double FdnReverb::allPass (Line& line, double input, double gain)
{
    const double delayed = line.read (line.data.size() - 1);
    const double output = delayed - gain * input;
    line.push (input + gain * output);
    return output;
}

void FdnReverb::process (double* const* channels, int channelCount, int count)
{
    if (!prepared || channels == nullptr || (channelCount != 1 && channelCount != 2) || count <= 0)
        return;
    double* left = channels[0];
    double* right = channelCount == 2 ? channels[1] : nullptr;
    if (left == nullptr || (channelCount == 2 && right == nullptr))
        return;

    const double diffusionGain = 0.65 * current.diffusion;
    const double inverseRoot8 = 1.0 / std::sqrt (8.0);
    for (int n = 0; n < count; ++n)
    {
        mix += (current.mix - mix) * smoothing;
        width += (current.width - width) * smoothing;

        const double dryLeft = std::isfinite (left[n]) ? left[n] : 0.0;
        const double dryRight = right == nullptr ? dryLeft : (std::isfinite (right[n]) ? right[n] : 0.0);

        // A pre-delay of 0 must pass the input through, so write before reading.
        preDelayLines[0].push (dryLeft);
        preDelayLines[1].push (dryRight);
        double diffusedLeft = preDelayLines[0].read ((std::size_t) preDelay + 1);
        double diffusedRight = preDelayLines[1].read ((std::size_t) preDelay + 1);

        diffusedLeft =
            allPass (allPasses[1], allPass (allPasses[0], diffusedLeft, diffusionGain), diffusionGain);
        diffusedRight =
            allPass (allPasses[3], allPass (allPasses[2], diffusedRight, diffusionGain), diffusionGain);

        double reads[lineCount];
        double damped[lineCount];
        double wetLeft = 0.0, wetRight = 0.0, sum = 0.0;
        for (int j = 0; j < lineCount; ++j)
        {
            reads[j] = lines[(std::size_t) j].read ((std::size_t) lengths[(std::size_t) j]);
            auto& state = filters[(std::size_t) j];
            state += (reads[j] - state) * damping;
            damped[j] = gains[(std::size_t) j] * state;
            wetLeft += leftPattern[j] * reads[j];
            wetRight += rightPattern[j] * reads[j];
            sum += damped[j];
        }
        wetLeft *= inverseRoot8;
        wetRight *= inverseRoot8;
        for (int j = 0; j < lineCount; ++j)
            lines[(std::size_t) j].push (damped[j] - sum / 4.0 +
                                         (leftPattern[j] * diffusedLeft + rightPattern[j] * diffusedRight) *
                                             inverseRoot8);

        const double mid = (wetLeft + wetRight) / 2.0;
        const double side = (wetLeft - wetRight) / 2.0 * width;
        if (right == nullptr)
        {
            left[n] = mid * mix + dryLeft * (1.0 - mix);
        }
        else
        {
            left[n] = (mid + side) * mix + dryLeft * (1.0 - mix);
            right[n] = (mid - side) * mix + dryRight * (1.0 - mix);
        }
    }
}
} // namespace corvane::dsp
