#pragma once

#include <array>

namespace corvane::limiter
{
inline constexpr int truePeakTaps = 32;
inline constexpr int truePeakPhases = 4;

/** The largest of start and the magnitudes of the four phase outputs y_p = sum over j of
    newest[-j] h_p[j], where newest points at the newest sample of a contiguous 32-sample history
    and the coefficients are stored tap-major (tap j of phase p at 4 j + p). Each sum runs j = 0 first. */
double truePeak (const double* newest, const double* coefficients, double start);

/** The 4x polyphase inter-sample peak estimator of two channels: windowed-sinc interpolation between
    the samples 15 and 16 frames back. An estimate is never below its frame's own sample peak. Nothing
    allocates. */
class TruePeakDetector
{
public:
    TruePeakDetector();

    /** Clears the history and the write index. */
    void reset();

    /** Audio thread. Feeds one frame and returns its estimate. */
    double feed (double a, double b);

    /** Audio thread. Feeds frames at once and writes each frame's estimate, bit-identical to feeding
        them one by one; the frames are computed side by side. b may be null for one channel. */
    void feedBlock (const float* a, const float* b, int frames, double* estimates);
    void feedBlock (const double* a, const double* b, int frames, double* estimates);

    /** Audio thread. The block form with each channel's estimate apart: the largest of its own
        sample and its own four phases, as a detector fed that channel alone would give. */
    void feedChannels (const float* a, const float* b, int frames, double* estimatesA, double* estimatesB);

    /** Audio thread. Takes frames into the history as feedChannels does, estimating none: for a
        caller that knows no estimate of them could matter. A null b stands for a, as there. */
    void skipChannels (const float* a, const float* b, int frames);

    /** The most any phase can amplify: the largest sum of a phase's absolute taps (at least 1). An
        estimate is never above this times the largest magnitude among its frame's 32 samples. */
    double largestGain() const { return gain; }
    /** The largest magnitude among channel 0's or channel 1's newest 32 samples. */
    double recentPeak (int channel) const;

    const double* coefficients() const { return taps.data(); }
    double coefficient (int phase, int tap) const
    {
        return taps[(std::size_t) (truePeakPhases * tap + phase)];
    }

private:
    template <typename Sample>
    void feedFrames (const Sample* a, const Sample* b, int frames, double* estimates, double* perChannelB);
    template <typename Sample>
    void remember (const Sample* a, const Sample* b, int frames);

    std::array<double, truePeakPhases * truePeakTaps> taps {};
    double gain = 1.0;
    /** Each channel's last 32 samples, stored twice in a row. */
    std::array<double, 2 * truePeakTaps> history[2] {};
    int index = 0;
};
} // namespace corvane::limiter
