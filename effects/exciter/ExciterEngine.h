#pragma once

#include "effects/exciter/ExciterSettings.h"

#include <array>
#include <limits>

namespace corvane::exciter
{
/** A stereo harmonic exciter: a body band and an air band of the input are shaped at four times the
    host rate and added back to the dry signal. The dry path is delayed to match, so the latency is
    always latencySamples. Allocates nothing; audio thread, or while audio is stopped. */
class Engine
{
public:
    static constexpr int latencySamples = 32;
    static constexpr int kernelSize = 129;

    /** One stereo sample out. */
    struct Frame
    {
        float outputLeft = 0.0f, outputRight = 0.0f;
        float dryLeft = 0.0f, dryRight = 0.0f;
        float addedLeft = 0.0f, addedRight = 0.0f;
    };

    Engine();

    /** Coefficients and kernel for the rate (not finite 48000, else 8000 .. 384000), then the stored
        settings again and a reset. */
    void prepare (double sampleRate);

    /** Sanitises settings in place and glides toward them; resets nothing. */
    void setSettings (Settings& settings);

    /** Clears every history and state and snaps the smoothing to the settings. */
    void reset();

    Frame processSample (float left, float right, bool bypassed);
    /** count frames at once, each as processSample gives it; left and right may be the same. */
    void processBlock (const float* left, const float* right, int count, bool bypassed, Frame* frames);

    double sampleRate() const { return rate; }
    /** The highest air frequency at this rate. */
    double airLimit() const;
    const Settings& settings() const { return target; }
    const std::array<double, kernelSize>& kernel() const { return h; }
    /** The auto-gain follower's target of the last sample. */
    double autoGainTarget() const { return gainTarget; }

private:
    static constexpr int inputRing = 64;
    static constexpr int outputRing = 256;

    /** The values every shaper call of one sample shares. */
    struct Shaper
    {
        double even = 0.0, odd = 0.0, drive = 1.0, tubeBias = 0.0, transient = 0.0;
        bool tapeActive = false, tubeActive = false;
        std::array<double, modeCount> modes {};
        double shape (double a) const;
        /** The tape and tube curves' parts of shape, 0 where the mode is off. */
        double tapeCurve (double a) const;
        double tubeCurve (double a) const;
    };

    /** One channel's oversampled path. Histories are stored twice so every filter sum reads one
        straight run. */
    struct Channel
    {
        std::array<double, 2 * inputRing> input {};
        std::array<double, 2 * outputRing> output {};
        int inputIndex = 0, outputIndex = 0;
        double ic1 = 0.0, ic2 = 0.0, airIc1 = 0.0, airIc2 = 0.0, dc = 0.0, airLowPass = 0.0,
               smoothLowPass = 0.0;

        void clear();
        /** Stores the newest input (0 when not finite) and returns the last 33, oldest first. */
        const double* push (double x);
        /** Stores the newest fourfold-rate value and returns the decimator's 129, oldest first. */
        const double* pushOutput (double z);
    };

    struct Smoothed
    {
        double low = 0.0, high = 0.0, excitement = 0.0, harmonics = 0.0, mix = 0.0;
        double bodyGain = 0.0, airGain = 0.0, airCoefficient = 0.0, autoGain = 0.0;
        std::array<double, modeCount> modes {};
        std::array<double, characterCount> characters {};
        std::array<double, targetCount> targets {};
    };

    /** (dry, wet) of one input sample. */
    std::pair<double, double> process (Channel& channel, double x, const Shaper& shaper, double lowWeight,
                                       double highWeight);
    double processOversampled (Channel& channel, double v, const Shaper& shaper, double lowWeight,
                               double highWeight) const;
    /** Left unset until written, so a run's array of them costs no clearing. */
    struct PairOutput
    {
        double dryLeft, dryRight, wetLeft, wetRight;
    };
    /** The most frames processRunWide takes at once. */
    static constexpr int runLength = 64;
    /** PairHistory's fourfold-rate ring: a whole run's values fit in it before the decimations. */
    static constexpr int pairOutputRing = 512;
    /** Both channels' histories for processRunWide, each frame's left and right side by side, stored
        twice like Channel's, in single precision. */
    struct PairHistory
    {
        alignas (32) std::array<float, 2 * 2 * inputRing> input {};
        alignas (32) std::array<float, 2 * 2 * pairOutputRing> output {};
        int inputIndex = 0, outputIndex = 0;

        /** Stores a frame of finite values and returns the last 33, oldest first. */
        const float* push (float left, float right);
        /** Stores four frames and returns the first one's last 33, oldest first; the others' follow
            a frame apart. AVX2 only. */
        const float* pushFour (const float* left, const float* right);
        /** Where a frame's four fourfold-rate pairs go, and their copies 2 × pairOutputRing on; the
            window is the decimator's 129 pairs up to the first of them, oldest first. A frame's four
            never straddle the ring's end. Steps index, outputIndex or a caller's copy of it. */
        float* nextOutputs (int& index, const float*& window);
    };
    /** Both channels of up to runLength frames, the filters of both side by side in AVX2 registers
        with fused multiply-adds, within a rounding of process; only where the processor runs AVX2
        and FMA. The frames share the shaper but for its transient level. The outputs' dry pairs
        come out, their wet ones go to wets as (left, right) in single precision, 64-byte aligned,
        as the decimator leaves them. */
    void processRunWide (const float* lefts, const float* rights, int count, const Shaper& shaper,
                         const double* transientLevels, double lowWeight, double highWeight,
                         PairOutput* outputs, float* wets);
    /** Puts the states processRunWide kept in its own units back into the channels, for process. */
    void takeBackWideStates() noexcept;
    /** The square of the larger magnitude, at most 16, that the transient followers take. */
    static double peakSquare (double left, double right);
    /** How the followers step: as exciter::follow, in a multiply and an add, or as fusedFollow, in
        one multiply-add, which the wide path takes. */
    enum class Rounding
    {
        separate,
        fused
    };
    static void follow (double& level, double input, double pole, Rounding rounding);
    /** Steps the transient followers; returns their (fast, slow) mean squares. */
    std::pair<double, double> stepEnvelopes (double left, double right, Rounding rounding);
    static double transientOf (double fast, double slow);
    /** (body, air) weights of the smoothed target. */
    std::pair<double, double> bandWeights() const;
    Shaper currentShaper (double transientLevel) const;
    /** Steps the auto-gain level followers; returns the (left, right) sums of dry and added. */
    std::pair<double, double> stepLevels (const PairOutput& pair, Rounding rounding);
    static double gainTargetOf (double in, double out);
    /** True when the output is the dry signal alone. */
    bool passesDry (bool bypassed) const;
    /** Auto gain toward gainTarget, mix and bypass of one frame. */
    Frame outputFrame (const PairOutput& pair, std::pair<double, double> sums, bool bypassed,
                       Rounding rounding);
    /** A run of up to runLength settled frames through processRunWide, the roots and quotients of
        the followers four frames at a time, the followers fused as processSample's on that path. */
    void processSettledRunWide (const float* left, const float* right, int count, bool bypassed,
                                Frame* frames);
    void designKernel();
    void computeFilterTargets();

    double rate = 48000.0;
    Settings target;
    Smoothed now, goal;
    /** Moves every smoothed value toward its goal; false once none moves, after which no step
        would move one until the goals change. */
    bool glideTowardGoals();

    double smoothing = 0.0, fast10 = 0.0, slow60 = 0.0, level60 = 0.0, follower250 = 0.0;
    /** The smoothed values sit on their goals: a glide would leave each as it is. */
    bool settled = false;
    double dcCoefficient = 0.0, smoothCoefficient = 0.0;
    double fastEnvelope = 0.0, slowEnvelope = 0.0, inLevel = 0.0, outLevel = 0.0, gain = 1.0,
           gainTarget = 1.0;
    std::array<double, kernelSize> h {};
    /** 4 × the kernel's taps of each phase, newest tap last, zero beyond the kernel. */
    std::array<std::array<double, 33>, 4> phases {};
    /** Each tap of phases as (0, 0, 1, 1, 2, 2, 3, 3), to meet a frame's left and right four times. */
    alignas (32) std::array<std::array<float, 8>, 33> pairedPhases {};
    /** Row j of pairedPhases beside row j − 1, zero past either end, to meet two neighbouring
        frames at once: row j serves the earlier frame's tap j and the later one's tap j − 1. */
    alignas (64) std::array<std::array<float, 16>, 34> pairedPhasesTwice {};
    /** The kernel's taps as (0, 0, 1, 1), (2, 2, 3, 3) ..., to meet pairs of left and right. */
    alignas (64) std::array<float, 2 * kernelSize> pairedKernel {};
    std::array<Channel, 2> channels;
    PairHistory pairs;
    /** processRunWide's band filters as its recursions hold them, lane by lane: their last two
        outputs over the direct gain, the last input and its change; the coefficients (p11, p12,
        p21, p22, g1, g2) that take them back to integrator states, to carry them over when the gains
        move; and the dc filter's states in its own units. */
    struct WideStates
    {
        alignas (32) std::array<double, 4> first {}, second {}, input {}, change {};
        alignas (32) std::array<std::array<double, 4>, 6> basis {};
        alignas (16) std::array<double, 2> dc {};
        /** False once the plain path has stepped the channels' states, or after a reset. */
        bool current = false;
    };
    WideStates wideStates;
    /** processRunWide's band coefficients in its own lanes, and the gains they are for. */
    struct WideBands
    {
        double bodyGain = std::numeric_limits<double>::quiet_NaN(), airGain = bodyGain;
        alignas (32) std::array<double, 4 * 15> lanes {};
    };
    WideBands wideBands;
    /** Runs processRunWide takes with the shaper's clamp at once, after one found it needed. */
    static constexpr int clampedRunsAfterAMiss = 32;
    int clampedRunsLeft = 0;
};
} // namespace corvane::exciter
