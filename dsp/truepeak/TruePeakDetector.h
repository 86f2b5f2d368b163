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

    /** Audio thread. Raises each channel's peak to the largest of its estimates over the frames
        (b may be null for a), exactly as feedChannels and a running maximum would, and leaves the
        same history; estimates that cannot pass the peak are bounded rather than computed. For
        finite samples. */
    void raiseChannelPeaks (const float* a, const float* b, int frames, double& peakA, double& peakB);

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
    double recentPeak (int channel) const;

    std::array<double, truePeakPhases * truePeakTaps> taps {};
    // The taps in single precision; the largest sum of a phase's absolute taps (at least 1), which
    // no estimate exceeds times the largest magnitude among its frame's 32 samples; and the largest
    // of the taps the screen leaves out.
    std::array<float, truePeakPhases * truePeakTaps> screenTaps {};
    double gain = 1.0, screenOuterGain = 0.0;
    /** Each channel's last 32 samples, stored twice in a row. */
    std::array<double, 2 * truePeakTaps> history[2] {};
    int index = 0;
};
} // namespace corvane::limiter
