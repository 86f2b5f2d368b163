#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/eq/EqEngineKernels.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>

namespace corvane::dsp
{
/** The peaking EQ of the Audio EQ Cookbook (R. Bristow-Johnson), without the design's clamps. */
void peakingCoefficients (BiquadCoefficients& coefficients, double sampleRate, double frequencyHz,
                          double gainDb, double q);

/** The suite's six-band parametric equaliser: bell, shelf, pass and notch bands, each on stereo, mid
    or side, then output gain, automatic gain compensation, saturation, width and a mono or delta
    monitor; one band can be listened to alone. Settings glide over 20 ms and the coefficients follow
    every 32 samples. All arithmetic is in double; the buffers are float.

    Setters and processBlock belong to one thread (the audio thread) or must be serialised by the
    owner; nothing here allocates, locks or waits. responseCurve reads targets only. */
class EqEngine
{
public:
    static constexpr int bandCount = 6;
    /** Coefficients follow gliding settings once per this many samples of a block. */
    static constexpr int chunkSize = 32;
    using BandState = std::array<double, 9>;
    using BandStates = std::array<BandState, bandCount>;

    /** Unit gain with cleared history: the first value 1, the rest 0. */
    static void resetBandStates (BandStates& states);

    enum BandType : std::int32_t
    {
        bell = 0,
        lowShelf = 1,
        highShelf = 2,
        lowPass = 3,
        highPass = 4,
        notch = 5,
    };

    enum BandChannel : std::int32_t
    {
        channelStereo = 0,
        channelMid = 1,
        channelSide = 2,
    };

    enum MonitorMode : std::int32_t
    {
        monitorStereo = 0,
        monitorMono = 1,
        monitorDelta = 2,
    };

    /** A value that glides exponentially towards its target. */
    struct SmoothedValue
    {
        double current = 0.0, target = 0.0;
        /** The share of the distance covered per sample; 1 or more jumps. */
        double coefficient = 1.0;
        /** (1 - coefficient)^32, the step of a whole chunk, kept so a chunk costs no power. */
        double chunkDecay = 0.0;

        void setCoefficient (double perSample);
        void jump() { current = target; }
        /** n samples of gliding; lands on the target once within 1e-9. Nothing for n < 1. */
        void advance (int n)
        {
            if (n < 1)
                return;
            if (coefficient >= 1.0)
            {
                current = target;
                return;
            }
            const double decay = n == chunkSize ? chunkDecay : std::pow (1.0 - coefficient, n);
            current = target + (current - target) * decay;
            if (std::abs (current - target) < 1e-9)
                current = target;
        }
    };

    /** 2^x of the last x asked for, computed again only when x changes. */
    struct PowerOfTwo
    {
        double exponent = std::numeric_limits<double>::quiet_NaN(), value = 1.0;

        double of (double x)
        {
            if (!(x == exponent))
            {
                exponent = x;
                value = std::exp2 (x);
            }
            return value;
        }
    };

    struct Band
    {
        double sampleRate = 44100.0;
        bool enabled = true;
        std::int32_t type = bell;
        std::int32_t channel = channelStereo;
        SmoothedValue logFrequency; ///< log2 of Hz
        SmoothedValue gain;         ///< dB
        SmoothedValue logQ;         ///< log2 of Q
        /** "Analog" bells and shelves narrow as they move: Q x (1 + 0.04 |gain dB|). */
        bool proportionalQ = false;
        /** The coefficients must be recomputed even though nothing glides. */
        bool dirty = true;
        BiquadCoefficients coefficients = passThroughCoefficients;
        /** cos w and sin w of the last design, kept while only gain or Q glide. */
        BiquadAngle angle;
        /** 2^x of the last current log frequency and log Q, kept while they hold. */
        PowerOfTwo frequencyHz, q;
        BiquadState midFilter, sideFilter;
    };

    EqEngine();

    /** Band setters: band 0..5 (others are ignored). They move targets and flags only; the audio path
        picks them up within its next chunk. */
    void setBandEnabled (int band, bool enabled);
    void setBandType (int band, int type);
    /** Not above 0 or not a number counts as 1000 Hz. */
    void setLogFrequency (int band, double frequencyHz);
    /** Not a number counts as 0 dB. */
    void setBandGain (int band, double gainDb);
    /** Not above 0 or not a number counts as 0.7071. */
    void setBandQ (int band, double q);
    void setBandChannel (int band, int channel);
    /** Ends the band's glide: its values jump to their targets and its coefficients follow at once. */
    void snapBand (int band);

    /** Proportional Q for every band. */
    void setAnalog (bool analog);
    /** Proportional Q for one band; its coefficients follow within the next chunk. */
    void setBandAnalog (int band, bool analog);
    /** Not a number counts as 0 dB. */
    void setOutputGain (double gainDb);
    /** 0..100 %; not a number counts as 0. */
    void setSaturation (double percent);
    /** 0..200 % (100 leaves the image alone); not a number counts as 100. */
    void setWidth (double percent);
    /** Band 0..5 is played alone through its listening filter; any other value listens to none. */
    void setMonitorBand (int band);

    /** A rate that is not a positive finite number counts as 44100. The block size is not used. */
    void prepare (double sampleRate, int maximumBlockSize);
    /** Silences every filter; settings and glides stay. */
    void reset();
    /** Audio thread. Filters the first channel, and the second when numChannels >= 2 and it is not
        null, in place. */
    void processBlock (float* const* channels, int numChannels, int numSamples);

    /** dB at each of the first min(counts) frequencies (Hz) of the enabled bands at their targets, as
        a curve display draws them: channels, bypass, listening and the output stage are left out. */
    void responseCurve (const double* frequenciesHz, int frequencyCount, double* outDb, int outCount) const;

    /** dB of the cascade of `sets` at each of the first min(counts) frequencies; never below -300. */
    static void magnitudeResponse (const BiquadCoefficients* sets, int setCount, const double* frequenciesHz,
                                   int frequencyCount, double* outDb, int outCount, double sampleRate);
    /** H(e^j2 pi f) at the normalised frequency f = Hz / rate. */
    static std::complex<double> bandResponse (const BiquadCoefficients& coefficients,
                                              double normalisedFrequency);
    /** dB of the cascade of `sets` at one frequency; never below -300. */
    static double responseDb (const BiquadCoefficients* sets, int setCount, double frequencyHz,
                              double sampleRate);

    /** index 0..5. */
    const Band& band (int index) const { return bands[static_cast<std::size_t> (index)]; }
    const SmoothedValue& smoothedAutoGainDb() const { return autoGainDb; }
    const SmoothedValue& smoothedOutputGainDb() const { return outputGain; }
    const SmoothedValue& smoothedSaturation() const { return saturation; }
    const SmoothedValue& smoothedWidth() const { return width; }
    double sampleRateInUse() const { return sampleRate; }

    /** Set by the owner between blocks. With bypass the audio is left untouched and the filters are
        silenced. */
    bool bypass = false;
    /** Compensates the mean boost of the bands over 40 Hz .. 16 kHz, within +-12 dB. */
    bool autoGain = false;
    std::int32_t monitorMode = monitorStereo;

private:
    static constexpr int autoGainPoints = eqkernels::levelPoints;

    Band* bandAt (int index);
    /** The band's design settings at the given values, with proportional Q where it applies. */
    static BiquadSettings bandSettings (const Band& band, double logFrequency, double gainDb, double logQ);
    /** bandSettings at the band's current values, through its kept powers of two. Inline: returned
        through memory from another file, the settings were read back before their stores had landed. */
    static BiquadSettings currentSettings (Band& band)
    {
        return settingsAt (band.type, band.proportionalQ, band.frequencyHz.of (band.logFrequency.current),
                           band.gain.current, band.q.of (band.logQ.current));
    }
    /** Q widened by 4 % per dB of gain for an analog bell or shelf. */
    static BiquadSettings settingsAt (std::int32_t type, bool proportionalQ, double frequencyHz,
                                      double gainDb, double q)
    {
        if (proportionalQ && type >= bell && type <= highShelf)
            q *= 1.0 + 0.04 * std::abs (gainDb);
        return { type, frequencyHz, gainDb, q };
    }
    void recompute (Band& band);
    void updateAutoGain();
    /** e^-jw and e^-j2w at the compensation's frequencies for the current rate. */
    void prepareAutoGainPoints();
    void processChunk (float* left, float* right, int n);
    void filterBands (float* left, float* right, int n);
    void filterListening (float* left, float* right, int n);
    /** Output gain, saturation and width: their smoothers advance by n and the samples pass once. */
    void applyOutputStages (float* left, float* right, int n);
    void clearAllStates();

    std::array<Band, bandCount> bands;
    BiquadState listenLeft, listenRight;
    BiquadCoefficients listenCoefficients = passThroughCoefficients;
    double sampleRate = 44100.0;
    std::int32_t monitorBand = -1;
    SmoothedValue outputGain;
    double outputLinear = 1.0;
    // The last dB that output and compensation made together and its linear gain, so a steady gain
    // costs no power per chunk.
    double linearGainDb = 0.0, linearGain = 1.0;
    SmoothedValue saturation;
    SmoothedValue width;
    SmoothedValue autoGainDb;
    bool analog = false;
    bool autoGainDirty = true;
    // sin^2 (w / 2) and its square at the compensation's 48 frequencies, fixed by the sample rate.
    std::array<double, autoGainPoints> autoGainPhi {}, autoGainPhiSquared {};
};
} // namespace corvane::dsp
