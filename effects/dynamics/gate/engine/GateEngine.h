#pragma once

#include "dsp/keyfilter/Detector.h"
#include "effects/dynamics/gate/engine/GateSettings.h"

#include <cstdint>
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
};
} // namespace corvane::gate
