#include "dsp/reverb/FdnReverb.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
namespace
{
constexpr double baseLengthsMs[FdnReverb::lineCount] = { 29.7, 37.1, 41.1, 43.7, 53.1, 61.7, 71.3, 79.7 };
constexpr double leftPattern[FdnReverb::lineCount] = { 1, 1, 1, 1, -1, -1, -1, -1 };
constexpr double rightPattern[FdnReverb::lineCount] = { 1, -1, 1, -1, 1, -1, 1, -1 };
constexpr double allPassMs[4] = { 3.1, 4.7, 3.7, 5.3 };
constexpr double pi = 3.14159265358979323846;
constexpr double longDecaySeconds = 60.0;
constexpr double longDecayInputLevel = 0.64;

double sanitised (double value, double low, double high, double fallback)
{
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}
} // namespace

void FdnReverb::Line::clear()
{
    std::fill (data.begin(), data.end(), 0.0);
    write = 0;
}

// Wraps by comparison: two integer divisions a read were most of the network's cost. Inline, as
// processFrame is: a position-independent library would otherwise call each one per sample.
inline double FdnReverb::Line::read (std::size_t delay) const
{
    const auto size = data.size();
    const auto back = delay < size ? delay : delay % size;
    return data[write >= back ? write - back : write + size - back];
}

inline void FdnReverb::Line::push (double value)
{
    data[write] = value;
    write = write + 1 == data.size() ? 0 : write + 1;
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
    freezeStep = 1.0 / (rate * 0.02);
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
    current.dryOnly = settings.dryOnly;
    current.freeze = settings.freeze;
    current.longDecay = settings.longDecay;

    damping = 1.0 - std::exp (-2.0 * pi * std::min (0.45 * rate, current.damping) / rate);
    preDelay = (int) std::round (rate * current.preDelayMs * 0.001);
    const double decay = current.longDecay ? longDecaySeconds : current.decay;
    for (int j = 0; j < lineCount; ++j)
    {
        lengths[(std::size_t) j] =
            (int) std::max (1.0, std::round (baseLengthsMs[j] * current.size * rate * 0.001));
        gains[(std::size_t) j] = std::pow (0.001, lengths[(std::size_t) j] / (rate * decay));
    }
}

void FdnReverb::setOutputHook (OutputHook hook, void* context)
{
    outputHook = hook;
    outputContext = context;
}

double FdnReverb::tailLengthSeconds() const
{
    if (current.freeze)
        return std::numeric_limits<double>::infinity();
    return current.preDelayMs / 1000.0 + 4.0 * (current.longDecay ? longDecaySeconds : current.decay) + 0.5;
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
    freezeRamp = current.freeze ? 1.0 : 0.0;
    inputLevel = current.longDecay ? longDecayInputLevel : 1.0;
}

inline double FdnReverb::allPass (Line& line, double input, double gain)
{
    const double delayed = line.read (line.data.size() - 1);
    const double output = delayed - gain * input;
    line.push (input + gain * output);
    return output;
}

void FdnReverb::process (double* const* channels, int channelCount, int count, FeedbackHook feedbackHook,
                         void* feedbackContext)
{
    processBlock (channels, channelCount, count, feedbackHook, feedbackContext);
}

void FdnReverb::process (float* const* channels, int channelCount, int count, FeedbackHook feedbackHook,
                         void* feedbackContext)
{
    processBlock (channels, channelCount, count, feedbackHook, feedbackContext);
}

template <typename Sample>
void FdnReverb::processBlock (Sample* const* channels, int channelCount, int count, FeedbackHook feedbackHook,
                              void* feedbackContext)
{
    if (!prepared || channels == nullptr || (channelCount != 1 && channelCount != 2) || count <= 0)
        return;
    Sample* left = channels[0];
    Sample* right = channelCount == 2 ? channels[1] : nullptr;
    if (left == nullptr || (channelCount == 2 && right == nullptr))
        return;

    for (int n = 0; n < count; ++n)
    {
        const double inLeft = left[n];
        const double dryLeft = std::isfinite (inLeft) ? inLeft : 0.0;
        double dryRight = dryLeft;
        if (right != nullptr)
        {
            const double inRight = right[n];
            dryRight = std::isfinite (inRight) ? inRight : 0.0;
        }
        const auto out = processFrame (dryLeft, dryRight, right == nullptr, feedbackHook, feedbackContext);
        left[n] = (Sample) out.left;
        if (right != nullptr)
            right[n] = (Sample) out.right;
    }
}

// Inline, and forced: a library built position-independent would call it per sample otherwise, and
// left to itself the compiler calls it anyway.
CORVANE_DSP_INLINE FdnReverb::Frame FdnReverb::processFrame (double dryLeft, double dryRight, bool mono,
                                                             FeedbackHook feedbackHook, void* feedbackContext)
{
    mix += (current.mix - mix) * smoothing;
    width += (current.width - width) * smoothing;
    freezeRamp =
        current.freeze ? std::min (1.0, freezeRamp + freezeStep) : std::max (0.0, freezeRamp - freezeStep);
    inputLevel += ((current.longDecay ? longDecayInputLevel : 1.0) - inputLevel) * smoothing;

    // A pre-delay of 0 must pass the input through, so write before reading.
    preDelayLines[0].push (dryLeft);
    preDelayLines[1].push (dryRight);
    double diffusedLeft = preDelayLines[0].read ((std::size_t) preDelay + 1);
    double diffusedRight = preDelayLines[1].read ((std::size_t) preDelay + 1);

    const double diffusionGain = 0.65 * current.diffusion;
    diffusedLeft = allPass (allPasses[1], allPass (allPasses[0], diffusedLeft, diffusionGain), diffusionGain);
    diffusedRight =
        allPass (allPasses[3], allPass (allPasses[2], diffusedRight, diffusionGain), diffusionGain);

    // Freezing opens the damping and moves every line gain to 1: the Householder matrix is
    // orthogonal, so the network then neither loses nor gains energy.
    const double dampingNow = damping + (1.0 - damping) * freezeRamp;
    const double inverseRoot8 = 1.0 / std::sqrt (8.0);
    std::array<double, lineCount> damped;
    double wetLeft = 0.0, wetRight = 0.0;
    for (int j = 0; j < lineCount; ++j)
    {
        const auto line = (std::size_t) j;
        const double read = lines[line].read ((std::size_t) lengths[line]);
        auto& state = filters[line];
        state += (read - state) * dampingNow;
        damped[line] = (gains[line] + (1.0 - gains[line]) * freezeRamp) * state;
        wetLeft += leftPattern[j] * read;
        wetRight += rightPattern[j] * read;
    }
    wetLeft *= inverseRoot8;
    wetRight *= inverseRoot8;

    if (feedbackHook != nullptr)
        feedbackHook (feedbackContext, damped);
    double sum = 0.0;
    for (const double value : damped)
        sum += value;
    const double inputGain = (1.0 - freezeRamp) * inputLevel;
    for (int j = 0; j < lineCount; ++j)
        lines[(std::size_t) j].push (damped[(std::size_t) j] - sum / 4.0 +
                                     (leftPattern[j] * diffusedLeft + rightPattern[j] * diffusedRight) *
                                         inverseRoot8 * inputGain);

    const double mid = (wetLeft + wetRight) / 2.0;
    const double side = mono ? 0.0 : (wetLeft - wetRight) / 2.0 * width;
    OutputFrame frame { dryLeft, dryRight, mid + side, mid - side };
    if (outputHook != nullptr)
        outputHook (outputContext, frame);

    // Dry only is a mix of 0, taken straight so that not even a hook's non-finite wet can leak.
    if (current.dryOnly)
        return { frame.dryLeft, frame.dryRight };
    if (mono)
        return { frame.wetLeft * mix + frame.dryLeft * (1.0 - mix), 0.0 };
    return { frame.wetLeft * mix + frame.dryLeft * (1.0 - mix),
             frame.wetRight * mix + frame.dryRight * (1.0 - mix) };
}
} // namespace corvane::dsp
