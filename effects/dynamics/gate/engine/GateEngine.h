#pragma once

#include "dsp/keyfilter/Detector.h"
#include "effects/dynamics/gate/engine/GateSettings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace corvane::gate
{
/** The Gate's signal path: a one-pole key filter pair, a peak or RMS detector on either side or
    the louder one, a gate with hysteresis and hold or a downward expander, attack and release
    smoothing of the gain, and the lookahead line the main signal passes. Audio thread, but for
    prepare and setSettings, which prepareToPlay also calls. Allocates only in prepare. */
class GateEngine
{
public:
    /** One detector step. */
    struct Step
    {
        float keyLeft = 0.0f, keyRight = 0.0f; ///< the filtered key, for listening
        float gain = 0.0f;                     ///< the smoothed gain after this sample
        float level = 0.0f;                    ///< the detector level
        bool open = false;
    };

    static constexpr int crossfadeLength = 240; ///< samples of a crossfaded delay move

    /** Rates outside 1000 … 768000 Hz are held to it, 48000 when not finite. Closes the gate and
        sizes the line for 20 ms. Message thread. */
    void prepare (double sampleRate);

    /** Sanitises (not finite: the default; then held to the range) and applies every setting;
        keeps the gate's state, but shortens a running hold. */
    void setSettings (const GateSettings& settings) noexcept;

    Step processSample (float keyLeft, float keyRight) noexcept;

    /** processSample for each of n key frames, into steps; the arrays do not overlap the engine,
        which keeps its state in registers through the run. */
    void processKeys (const float* __restrict left, const float* __restrict right, int n,
                      Step* __restrict steps) noexcept
    {
        for (int i = 0; i < n; ++i)
            steps[i] = processSample (left[i], right[i]);
    }

    /** delay for each of n frames, in place. */
    void delayFrames (float* __restrict left, float* __restrict right, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            std::tie (left[i], right[i]) = delay (left[i], right[i]);
    }

    /** One main-signal frame through the lookahead line, a non-finite sample as 0; unchanged
        before prepare. */
    std::pair<float, float> delay (float left, float right) noexcept;

    /** Moves the line's delay, held to the line's length - 1; with crossfade it blends from the old
        delay over 240 samples, restarting a running blend; the same delay changes nothing. */
    void setLookaheadSamples (int samples, bool crossfade) noexcept;

    /** From now on only setLookaheadSamples moves the delay, not setSettings. */
    void setLookaheadFromOutside (bool fromOutside) noexcept { lookaheadFromOutside = fromOutside; }

    /** The delay the lookahead setting asks for, in samples. */
    int targetLookahead() const noexcept { return target; }
    int currentDelay() const noexcept { return delaySamples; }
    int lineFrames() const noexcept { return (int) line.size(); }
    double sampleRate() const noexcept { return rate; }

    double openThreshold() const noexcept { return openLevel; }
    double closeThreshold() const noexcept { return closeLevel; }
    double floorGain() const noexcept { return floor; }
    std::uint64_t holdLength() const noexcept { return holdSamples; }
    const deesser::Detector& keyFilter() const noexcept { return filter; }

private:
    /** The thresholds, floor, times, hold length and key filter coefficients of s at the rate. */
    void workOutLevels (const GateSettings& s) noexcept;
    static float finiteOrZero (float value) noexcept { return std::isfinite (value) ? value : 0.0f; }

    double rate = 48000.0;
    double openLevel = 0.01, closeLevel = 0.005;
    double attackCoefficient = 0.0, releaseCoefficient = 0.0;
    double floor = 0.0001;
    double gain = 0.0001;
    deesser::Detector filter;
    double meanSquareLeft = 0.0, meanSquareRight = 0.0;
    double rmsCoefficient = 0.0;
    std::uint64_t holdSamples = 0, holdCounter = 0;
    bool open = false;
    int expander = 0, rms = 0, channel = 0;
    double ratio = 2.0;

    std::vector<std::pair<float, float>> line;
    std::size_t writePosition = 0;
    int delaySamples = 0, target = 0;
    bool lookaheadFromOutside = false;
    int previousDelay = 0, crossfadeCountdown = 0;

    /** What the levels and coefficients were last worked out from: nearly every block brings the
        same settings again, and working them out takes five powers and four exponentials. */
    GateSettings worked;
    double workedRate = 0.0;
};
// Inline: the processor runs both for every frame.
inline GateEngine::Step GateEngine::processSample (float keyLeft, float keyRight) noexcept
{
    auto [left, right] = filter.process (keyLeft, keyRight);
    left = finiteOrZero (left);
    right = finiteOrZero (right);

    // The mean squares follow on every sample, so switching to RMS starts settled.
    meanSquareLeft = rmsCoefficient * meanSquareLeft + (1.0 - rmsCoefficient) * (double) left * left;
    meanSquareRight = rmsCoefficient * meanSquareRight + (1.0 - rmsCoefficient) * (double) right * right;
    // The root is monotonic, so the louder side's root is the root of the larger mean square.
    const double meanSquare = channel == 1   ? meanSquareLeft
                              : channel == 2 ? meanSquareRight
                                             : std::max (meanSquareLeft, meanSquareRight);
    const float peak = channel == 1   ? std::abs (left)
                       : channel == 2 ? std::abs (right)
                                      : std::max (std::abs (left), std::abs (right));
    // In single precision: the level is a float anyway, and the root is on every sample's path.
    const float level = rms == 1 ? std::sqrt ((float) meanSquare) : peak;
    if (channel == 1)
        right = left;
    else if (channel == 2)
        left = right;

    double wanted;
    if (expander == 1)
    {
        const double e = std::pow (std::max ((double) level, 1.0e-12) / openLevel, ratio - 1.0);
        wanted = e > 1.0 ? 1.0 : std::max (e, floor);
        open = wanted >= 1.0;
    }
    else if ((double) level >= (open ? closeLevel : openLevel))
    {
        holdCounter = holdSamples;
        open = true;
        wanted = 1.0;
    }
    else if (holdCounter > 0)
    {
        --holdCounter;
        wanted = open ? 1.0 : floor;
    }
    else
    {
        open = false;
        wanted = floor;
    }

    const double coefficient = wanted > gain ? attackCoefficient : releaseCoefficient;
    gain = (gain - wanted) * coefficient + wanted;
    return { left, right, (float) gain, level, open };
}

inline std::pair<float, float> GateEngine::delay (float left, float right) noexcept
{
    if (line.empty())
        return { left, right };
    // A non-finite sample would come out again a lookahead later, so the line holds 0 instead.
    line[writePosition] = { finiteOrZero (left), finiteOrZero (right) };
    const auto tap = [this] (int samples) noexcept
    {
        // Wrapping by a compare, not a division: this runs for every frame.
        const std::ptrdiff_t at = (std::ptrdiff_t) writePosition - samples;
        return line[(std::size_t) (at < 0 ? at + (std::ptrdiff_t) line.size() : at)];
    };
    auto result = tap (delaySamples);
    if (crossfadeCountdown > 0)
    {
        const auto previous = tap (previousDelay);
        const float h = (float) crossfadeCountdown / (float) crossfadeLength;
        --crossfadeCountdown;
        result = { (1.0f - h) * result.first + h * previous.first,
                   (1.0f - h) * result.second + h * previous.second };
    }
    if (++writePosition == line.size())
        writePosition = 0;
    return result;
}
} // namespace corvane::gate
