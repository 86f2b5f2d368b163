#pragma once

#include <cstddef>

namespace corvane::pitch
{
/** The glide of the applied correction: a one-pole smoother of the distance to the target in cents,
    stepped once per analysis hop. */
class RetuneSmoother
{
public:
    struct Settings
    {
        double sampleRate = 48000.0;
        std::size_t hopSize = 128;
        double retuneMs = 20.0; ///< stored at least 0
        double amount = 1.0;    ///< stored within 0 ... 1
    };

    /** Throws std::invalid_argument for a rate that is not positive or a hop of 0; then resets. */
    void prepare (const Settings& settings);
    void setRetuneMs (double milliseconds);
    void setAmount (double share);
    void reset() { smoothed = 0.0; }

    /** Audio thread, once per hop: the corrected frequency for a detected one and its target. Without
        a pitch or a target the state only decays and the detected frequency comes back. */
    double process (double detectedHz, double targetHz);
    /** One hop without a pitch; the decayed state. */
    double decay();

    double state() const { return smoothed; }
    double coefficient() const { return pole; }

private:
    void updateCoefficient();

    Settings settings;
    double pole = 0.0, smoothed = 0.0;
};
} // namespace corvane::pitch
