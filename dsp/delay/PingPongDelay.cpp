/*
 * Adds stereo echoes to a signal from two delay lines that feed each other through lowpass
 * filters, so a repeat changes sides each time round. Parameters set the targets, and process
 * advances the lines, filters and wet level, either frame by frame or in runs that share the same
 * state. Once the wet level has faded out the stage turns inactive and process leaves the audio
 * untouched. Nothing sounds until prepare has sized the lines.
 */
#include "dsp/delay/PingPongDelay.h"
#include "dsp/modulation/GlideRun.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane::dsp
{
namespace
{
// The wet glide only approaches zero, so a gain at or below this counts as off.
constexpr double silent = 1e-6;

// NaN gives the low bound, which for the delay time is 0.05 and not zero; std::clamp alone would
// let NaN through. Infinities end at a bound.
double clampedOrZero (double value, double low, double high)
{
    return std::isnan (value) ? low : std::clamp (value, low, high);
}
} // namespace

void PingPongDelay::prepare (double sampleRate)
{
    // An infinite rate would size the lines without bound.
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    // The longest time is one second, and rate rounds to at most floor (rate) + 1, so each delay
    // stays below the line length. At 44100 the lines hold 44102 samples.
    const auto length = (std::size_t) std::floor (rate) + 2;
    leftLine.assign (length, 0.0f);
    rightLine.assign (length, 0.0f);
    // A 20 ms time constant: at 48000 the wet level covers about 63 % of its way in 960 frames.
    ramp = 1.0 - std::exp (-1.0 / (0.02 * rate));
    lowpass = 1.0 - std::exp (-2.0 * 3.14159265358979323846 * 4000.0 / rate);
    wetTarget = clampedOrZero (wetTarget, 0.0, 2.0);
    time = clampedOrZero (time, 0.05, 1.0);
    feedbackGain = clampedOrZero (feedbackGain, 0.0, 0.9);
    // Needs the new rate and line size, so it follows both.
    updateDelay();
    reset();
}

void PingPongDelay::updateDelay()
{
    const auto longest = (double) (leftLine.empty() ? 1 : leftLine.size() - 1);
    // A delay of 0 would make processRun return 0 frames and process loop forever; one beyond
    // longest would break the read index. Empty lines give the range 1 to 1, which keeps the clamp
    // valid.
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
    // Only switching on happens here. A wet of zero leaves the stage active, so that process can
    // fade it out first.
    if (!active && wetTarget > silent)
    {
        // Old echoes must not come back when the stage is switched on again.
        clearLines();
        // Starts the glide from nothing, so the echoes fade in.
        wetLevel = 0.0;
        active = true;
    }
}

void PingPongDelay::reset()
{
    clearLines();
    write = 0;
    // No glide after a reset: the level starts at its target.
    wetLevel = wetTarget;
    active = wetTarget > silent;
}

void PingPongDelay::process (float* left, float* right, int count)
{
    if (!active || left == nullptr || leftLine.empty())
        return;
    if (frameByFrame)
        processFrames (left, right, count);
    else
        for (int n = 0; n < count;)
            n += processRun (left, right, n, count - n);
    // Both must be low: just after switching on the level is still near 0 while the target is not.
    // Fading from 1 to 1e-6 takes about 13.8 time constants, some 276 ms.
    if (wetTarget <= silent && wetLevel <= silent)
        active = false;
}

void PingPongDelay::processFrames (float* left, float* right, int count)
{
    const std::size_t length = leftLine.size();
    for (int n = 0; n < count; ++n)
    {
        wetLevel += (wetTarget - wetLevel) * ramp;
        // Adding length first keeps the unsigned difference from going below zero: write 10,
        // length 48002 and delay 2400 read at 45612.
        const std::size_t read = (write + length - delay) % length;
        filterLeft += ((double) leftLine[read] - filterLeft) * lowpass;
        filterRight += ((double) rightLine[read] - filterRight) * lowpass;
        // Taken before the echo is added below, so the lines record the dry input. Without a right
        // channel both lines take the left.
        const float inLeft = left[n];
        const float inRight = right != nullptr ? right[n] : left[n];
        // The audible echo is unfiltered; only the feedback is lowpassed, so later repeats grow
        // duller.
        const float echoLeft = leftLine[read];
        const float echoRight = rightLine[read];
        // The sides cross here: a click on the left alone echoes left after one delay, then right
        // after two.
        leftLine[write] = (float) (filterRight * feedbackGain) + inLeft;
        rightLine[write] = (float) (filterLeft * feedbackGain) + inRight;
        write = (write + 1) % length;
        left[n] += (float) (echoLeft * wetLevel);
        if (right != nullptr)
            right[n] += (float) (echoRight * wetLevel);
    }
}

int PingPongDelay::processRun (float* left, float* right, int start, int count)
{
    const std::size_t length = leftLine.size();
    const std::size_t read = (write + length - delay) % length;
    // A run wraps neither the writer nor the reader, and reads only what was written before it.
    const std::size_t frames =
        std::min ({ (std::size_t) count, length - write, length - read, delay, (std::size_t) runFrames });

    // The wet glide first; then each frame's steps beside the feedback filters' chain, whose
    // latency they fill.
    std::array<double, runFrames> wets;
    glideInto (wetLevel, wetTarget, ramp, wets.data(), frames);
    const float* const fromLeft = leftLine.data() + read;
    const float* const fromRight = rightLine.data() + read;
    float* const toLeft = leftLine.data() + write;
    float* const toRight = rightLine.data() + write;
    float* const outLeft = left + start;
    if (right == nullptr)
        for (std::size_t i = 0; i < frames; ++i)
        {
            // Both lines are read before either is written: a delay of length - 1 puts the reader
            // one sample ahead of the writer, whose next store lands on the sample just read.
            const float echo = fromLeft[i];
            filterLeft += ((double) echo - filterLeft) * lowpass;
            filterRight += ((double) fromRight[i] - filterRight) * lowpass;
            const float in = outLeft[i];
            toLeft[i] = (float) (filterRight * feedbackGain) + in;
            toRight[i] = (float) (filterLeft * feedbackGain) + in;
            outLeft[i] += (float) (echo * wets[i]);
        }
    else
    {
        float* const outRight = right + start;
        for (std::size_t i = 0; i < frames; ++i)
        {
            const float echoLeft = fromLeft[i], echoRight = fromRight[i];
            filterLeft += ((double) echoLeft - filterLeft) * lowpass;
            filterRight += ((double) echoRight - filterRight) * lowpass;
            const float inLeft = outLeft[i], inRight = outRight[i];
            toLeft[i] = (float) (filterRight * feedbackGain) + inLeft;
            toRight[i] = (float) (filterLeft * feedbackGain) + inRight;
            outLeft[i] += (float) (echoLeft * wets[i]);
            outRight[i] += (float) (echoRight * wets[i]);
        }
    }
    // A run that ends at the line's end brings write to length, which wraps to 0.
    write = (write + frames) % length;
    return (int) frames;
}

} // namespace corvane::dsp
