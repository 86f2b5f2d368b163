#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace corvane::dsp
{
/** A tanh saturator whose drive, mix and trim glide over about 20 ms so knob moves never click.
    Processes one or two channels of 32-bit samples in place, either plainly or four times
    oversampled through a 129-tap filter (32 samples late, dry and wet alike). Allocates nothing. */
class ToneBlock
{
public:
    static constexpr int taps = 129;
    static constexpr int inputLength = 33;
    /** Both paths of the oversampled run come out this many samples late. */
    static constexpr int latencySamples = 32;

    /** The interpolation and decimation filter: a Blackman-windowed sinc at 0.45 of the base rate at
        the fourfold rate, and the same taps arranged by phase for the interpolator. */
    struct Filter
    {
        std::array<double, taps> h {};
        /** 4 h[4 (32 - m) + p] at 4 m + p: the phase-p interpolator over the input ring, oldest first. */
        std::array<double, 4 * inputLength> phases {};
        /** The phases' taps for the 32 oldest inputs, phase by phase, for sums across the inputs. */
        std::array<double, 4 * (inputLength - 1)> rows {};
        /** The interpolator's taps folded about their centres, for sums over inputs taken in mirrored
            pairs: phase 0 (17), phase 2 (16), then half the sum and half the difference of phases 1
            and 3 (16 each), which are each other's mirror. */
        std::array<double, 65> foldedPhases {};
        /** The folded phases and the decimator's lower half with its centre, h[0 .. 64], rounded to
            single precision for the eight-lane run. */
        std::array<float, 65> singleFoldedPhases {}, singleHalf {};

        /** Fills every tap array; h sums to 1. */
        void design();
    };

    /** One channel of the oversampled run: the newest 33 inputs and 129 saturated fourfold-rate
        values, each stored twice in a row so every filter reads one contiguous run. */
    struct Oversampler
    {
        std::array<double, 2 * inputLength> input {};
        std::array<double, 2 * taps> saturated {};
        std::uint64_t inputIndex = 0, saturatedIndex = 0;

        struct Output
        {
            double dry = 0.0, wet = 0.0;
        };

        /** Audio thread. One base-rate step: dry is the input 32 steps ago, wet the saturated signal
            decimated back, aligned with it. A non-finite input counts as 0. */
        Output step (double x, const Filter& filter, double driveGain, double tanhNormaliser);

        /** Audio thread. The first half of a step, for callers with their own curve: stores x (0 when
            not finite), writes the four fourfold-rate values at it and returns the input 32 steps ago. */
        double interpolate (double x, const Filter& filter, double* fourValues);
        /** Audio thread. The second half: stores the four shaped values and returns the decimated one. */
        double decimate (const double* fourValues, const Filter& filter);

        /** Audio thread. The first halves of count steps in a row (any count): the input 32 steps
            before each in delayed, its four values in fourValues (4 count). Follow it with
            decimateRun over the same count, as a step's halves go together. Where AVX2 runs, four
            frames a vector through the folded taps, so within rounding of the steps' sums. */
        void interpolateRun (const double* x, int count, const Filter& filter, double* delayed,
                             double* fourValues);
        /** Audio thread. The second halves of those steps: the decimated value of each in wet. */
        void decimateRun (const double* fourValues, int count, const Filter& filter, double* wet);

        /** tanh (v x driveGain) / normaliser on four values in place. */
        static void saturate (double* values, double driveGain, double tanhNormaliser);

        void clear();
    };

    void prepare (double sampleRate);
    /** drive 0..1, mix 0..1, trim -18..+6 dB, clamped; a value that is not finite gives 0.25, 1 and 0 dB. */
    void setParameters (double drive, double mix, double trimDb);
    /** Clears both oversampler channels; the smoothed settings jump to their targets. */
    void reset();
    /** Audio thread. right may be null. With skip set only the smoothed settings move. */
    void process (float* left, float* right, int count, bool skip);
    /** Audio thread. Four times oversampled, 32 samples late. right may be null, and then its channel
        state is left alone; with dryOnly set the output is the delayed input. */
    void processOversampled (float* left, float* right, int count, bool dryOnly);

    double smoothedDrive() const { return drive; }
    double smoothedMix() const { return mix; }
    double smoothedTrimDb() const { return trim; }
    const Filter& filter() const { return lowPass; }
    const Oversampler& leftState() const { return leftChannel; }
    const Oversampler& rightState() const { return rightChannel; }

private:
    void jumpToTargets();
    void step();
    void updateGains();
    /** The smoothed settings of the next count frames, one step each: the drive gain, tanh
        normaliser, blend amount and output gain of each. Kept apart from the filters, whose
        build may fuse multiplies and adds that would change these values. */
    void glide (int count, double* driveGains, double* normalisers, double* amounts, double* gains);
    friend struct ToneBlockRun;

    Oversampler leftChannel, rightChannel;
    Filter lowPass;
    double driveTarget = 0.25, mixTarget = 1.0, trimTarget = 0.0;
    double drive = 0.25, mix = 1.0, trim = 0.0;
    double k = 1.0;
    // Each cache is valid for the value it was made for; NaN marks it empty.
    double cachedDrive = std::numeric_limits<double>::quiet_NaN(), preGain = 1.0, normaliser = 1.0;
    double cachedTrim = std::numeric_limits<double>::quiet_NaN(), outputGain = 1.0;
};
} // namespace corvane::dsp
