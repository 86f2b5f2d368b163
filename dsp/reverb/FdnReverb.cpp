#include "dsp/reverb/FdnReverb.h"

#include "dsp/biquad/BiquadCascade.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
namespace
{
using biquadcascade::first;
using biquadcascade::pair;
using biquadcascade::Pair;
using biquadcascade::second;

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

/** A line as the frame loop holds it, read at one distance behind its writer. In locals, no store
    into a line can be taken for a change of the network's other state, which the compiler would
    otherwise read back from memory after every sample written. */
struct Ring
{
    double* data;
    std::size_t size, write, back;

    // Wraps by comparison: two integer divisions a read were most of the network's cost.
    double read() const { return data[write >= back ? write - back : write + size - back]; }
    void push (double value)
    {
        data[write] = value;
        write = write + 1 == size ? 0 : write + 1;
    }
};

Ring ringOf (std::vector<double>& data, std::size_t write, std::size_t delay)
{
    const auto size = data.size();
    return { data.data(), size, write, delay < size ? delay : delay % size };
}

double allPass (Ring& line, double input, double gain)
{
    const double delayed = line.read();
    const double output = delayed - gain * input;
    line.push (input + gain * output);
    return output;
}
} // namespace

void FdnReverb::Line::clear()
{
    std::fill (data.begin(), data.end(), 0.0);
    write = 0;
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
    lines.data.assign (lineStorage * lineCount, 0.0);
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
    lines.clear();
    filters.fill (0.0);
    mix = current.mix;
    width = current.width;
    freezeRamp = current.freeze ? 1.0 : 0.0;
    inputLevel = current.longDecay ? longDecayInputLevel : 1.0;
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
    const bool mono = right == nullptr;

    // The block's state and settings in locals; written back at its end.
    // A pre-delay of 0 must pass the input through, so each frame writes before it reads.
    const auto preDelayBack = (std::size_t) preDelay + 1;
    std::array<Ring, 2> pre { ringOf (preDelayLines[0].data, preDelayLines[0].write, preDelayBack),
                              ringOf (preDelayLines[1].data, preDelayLines[1].write, preDelayBack) };
    std::array<Ring, 4> diffusers {};
    for (std::size_t i = 0; i < diffusers.size(); ++i)
        diffusers[i] = ringOf (allPasses[i].data, allPasses[i].write, allPasses[i].data.size() - 1);
    double* const rows = lines.data.data();
    const std::size_t rowCount = lines.data.size() / lineCount;
    std::size_t row = lines.write;
    std::array<std::size_t, lineCount> backs {};
    for (std::size_t j = 0; j < lineCount; ++j)
    {
        const auto delay = (std::size_t) lengths[j];
        backs[j] = delay < rowCount ? delay : delay % rowCount;
    }
    // The lines two to a pair, each lane rounded as a line on its own would be.
    constexpr std::size_t pairCount = lineCount / 2;
    std::array<Pair, pairCount> state, lineGains, lefts, rights;
    for (std::size_t p = 0; p < pairCount; ++p)
    {
        state[p] = pair (filters[2 * p], filters[2 * p + 1]);
        lineGains[p] = pair (gains[2 * p], gains[2 * p + 1]);
        lefts[p] = pair (leftPattern[2 * p], leftPattern[2 * p + 1]);
        rights[p] = pair (rightPattern[2 * p], rightPattern[2 * p + 1]);
    }
    const double inverseRoot8 = 1.0 / std::sqrt (8.0);
    const Pair one = pair (1.0, 1.0), scale = pair (inverseRoot8, inverseRoot8);
    const Settings s = current;
    double mixNow = mix, widthNow = width, ramp = freezeRamp, level = inputLevel;
    const double smooth = smoothing, step = freezeStep, dampingBase = damping;
    const double levelTarget = s.longDecay ? longDecayInputLevel : 1.0;
    const double diffusionGain = 0.65 * s.diffusion;
    const OutputHook hook = outputHook;
    void* const hookContext = outputContext;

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

        mixNow += (s.mix - mixNow) * smooth;
        widthNow += (s.width - widthNow) * smooth;
        ramp = s.freeze ? std::min (1.0, ramp + step) : std::max (0.0, ramp - step);
        level += (levelTarget - level) * smooth;

        pre[0].push (dryLeft);
        pre[1].push (dryRight);
        double diffusedLeft = pre[0].read();
        double diffusedRight = pre[1].read();
        diffusedLeft =
            allPass (diffusers[1], allPass (diffusers[0], diffusedLeft, diffusionGain), diffusionGain);
        diffusedRight =
            allPass (diffusers[3], allPass (diffusers[2], diffusedRight, diffusionGain), diffusionGain);

        // Freezing opens the damping and moves every line gain to 1: the Householder matrix is
        // orthogonal, so the network then neither loses nor gains energy.
        const double dampingNow = dampingBase + (1.0 - dampingBase) * ramp;
        std::array<double, lineCount> read;
        for (std::size_t j = 0; j < lineCount; ++j)
            read[j] = rows[(row >= backs[j] ? row - backs[j] : row + rowCount - backs[j]) * lineCount + j];
        double wetLeft = 0.0, wetRight = 0.0;
        for (std::size_t j = 0; j < lineCount; ++j)
        {
            wetLeft += leftPattern[j] * read[j];
            wetRight += rightPattern[j] * read[j];
        }
        wetLeft *= inverseRoot8;
        wetRight *= inverseRoot8;

        const Pair dampingPair = pair (dampingNow, dampingNow), rampPair = pair (ramp, ramp);
        std::array<double, lineCount> damped;
        for (std::size_t p = 0; p < pairCount; ++p)
        {
            state[p] = state[p] + (pair (read[2 * p], read[2 * p + 1]) - state[p]) * dampingPair;
            const Pair value = (lineGains[p] + (one - lineGains[p]) * rampPair) * state[p];
            damped[2 * p] = first (value);
            damped[2 * p + 1] = second (value);
        }

        if (feedbackHook != nullptr)
            feedbackHook (feedbackContext, damped);
        double sum = 0.0;
        for (const double value : damped)
            sum += value;
        const double inputGain = (1.0 - ramp) * level;
        const Pair quarter = pair (sum / 4.0, sum / 4.0), gainPair = pair (inputGain, inputGain);
        const Pair leftIn = pair (diffusedLeft, diffusedLeft), rightIn = pair (diffusedRight, diffusedRight);
        double* const written = rows + row * lineCount;
        for (std::size_t p = 0; p < pairCount; ++p)
        {
            const Pair value = pair (damped[2 * p], damped[2 * p + 1]) - quarter +
                               (lefts[p] * leftIn + rights[p] * rightIn) * scale * gainPair;
            written[2 * p] = first (value);
            written[2 * p + 1] = second (value);
        }
        row = row + 1 == rowCount ? 0 : row + 1;

        const double mid = (wetLeft + wetRight) / 2.0;
        const double side = mono ? 0.0 : (wetLeft - wetRight) / 2.0 * widthNow;
        OutputFrame frame { dryLeft, dryRight, mid + side, mid - side };
        if (hook != nullptr)
            hook (hookContext, frame);

        // Dry only is a mix of 0, taken straight so that not even a hook's non-finite wet can leak.
        if (s.dryOnly)
        {
            left[n] = (Sample) frame.dryLeft;
            if (right != nullptr)
                right[n] = (Sample) frame.dryRight;
            continue;
        }
        left[n] = (Sample) (frame.wetLeft * mixNow + frame.dryLeft * (1.0 - mixNow));
        if (right != nullptr)
            right[n] = (Sample) (frame.wetRight * mixNow + frame.dryRight * (1.0 - mixNow));
    }

    preDelayLines[0].write = pre[0].write;
    preDelayLines[1].write = pre[1].write;
    for (std::size_t i = 0; i < diffusers.size(); ++i)
        allPasses[i].write = diffusers[i].write;
    lines.write = row;
    for (std::size_t p = 0; p < pairCount; ++p)
    {
        filters[2 * p] = first (state[p]);
        filters[2 * p + 1] = second (state[p]);
    }
    mix = mixNow;
    width = widthNow;
    freezeRamp = ramp;
    inputLevel = level;
}
} // namespace corvane::dsp
