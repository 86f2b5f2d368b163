#pragma once

#include "dsp/pitchshift/PitchShifter.h"
#include "effects/doubler/DoublerSettings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::doubler
{
/** Up to eight delayed, slightly detuned copies of the input's mid, read from one shared line and
    mixed mostly into the side so the source widens without cancelling in mono. Settings glide over
    20 ms; the voices' tone filters and the auto gain (at most 3.01 dB down) act on the doubled
    signal only. Audio thread throughout; only prepare allocates. */
class Engine
{
public:
    /** One frame's result: the outputs, each voice after its level and fade, and the input mid. */
    struct Frame
    {
        float outLeft = 0.0f, outRight = 0.0f;
        std::array<float, maxVoices> voice {};
        float inputMid = 0.0f;
    };

    /** A rate that is not finite runs as 48000, others are clamped to 8000..384000. Sizes the line
        and the shifters, re-applies the settings and resets. */
    void prepare (double sampleRate);
    /** Sanitises the record and makes it the target; once per block. */
    void setSettings (const Settings& settings);
    /** Clears the signal state and jumps every glide to the target. */
    void reset();
    /** One stereo frame. Before prepare the input comes back unchanged. Bypassed, the state still
        advances but the output is the input. */
    Frame processSample (float left, float right, bool bypass) noexcept;

    const Settings& targetSettings() const noexcept { return target; }
    double rate() const noexcept { return sampleRate; }
    std::size_t lineLength() const noexcept { return line.size(); }
    double autoGain() const noexcept { return autoGainValue; }
    const dsp::PitchShifter& shifter (int voice) const { return shifters[(std::size_t) voice]; }

private:
    /** 10^(dB/20), worked out again only when the dB value moves. */
    struct DbGain
    {
        double db = 0.0, gain = 1.0;
        bool valid = false;
        double operator() (double value) noexcept;
    };

    /** A one-pole coefficient for a cut-off, worked out again only when it or the rate moves. */
    struct CutCoefficient
    {
        double hz = -1.0, rate = -1.0, coefficient = 0.0;
        double operator() (double cutHz, double sampleRate) noexcept;
    };

    double highCutFor (double hz) const noexcept;

    Settings target, current;
    std::array<dsp::PitchShifter, maxVoices> shifters;
    std::array<double, maxVoices> voiceOn {}, lowState {}, toneState {};
    std::array<DbGain, maxVoices> levelGains;
    DbGain outputGain;
    std::vector<float> line;
    std::uint64_t writeIndex = 0;
    double sampleRate = 48000.0;
    double smoothing = 0.0, powerCoefficient = 0.0, gainCoefficient = 0.0;
    double lowCoefficient = 0.0, highCoefficient = 0.0;
    CutCoefficient lowTarget, highTarget;
    double toneAmount = 1.0, autoGainAmount = 1.0;
    double inputPower = 0.0, outputPower = 0.0;
    double autoGainValue = 1.0;
};
} // namespace corvane::doubler
