#pragma once

#include "dsp/dynamics/CompressorModels.h"
#include "dsp/simd/WideKernels.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::dsp
{
/** A dynamics processor for one or two channels of float audio, processed in place: compressor,
    upward expander, gate or de-esser, with a clean character or one of six modelled ones, a
    filtered internal or external key, stereo link, mid/side, lookahead with a crossfaded delay
    move, mix, makeup and output gain, and meters of the gain change and of the transfer curve.
    Arithmetic is in double precision; memory is allocated only in prepare. One thread at a time. */
class CompressorEngine
{
public:
    using ModelParameters = CompressorModelParameters;

    static constexpr int compressorMode = 0, upwardExpanderMode = 1, gateMode = 2, deEsserMode = 3;
    static constexpr int cleanModel = 0, glueModel = 1, punchModel = 2, vintageModel = 3, optoModel = 4,
                         fetModel = 5, vcaModel = 6;
    static constexpr int rmsDetector = 1;

    /** The settings. Values that are not finite take the values shown; the others are held to the
        ranges given. */
    struct Parameters
    {
        int mode = compressorMode;     ///< stored as it comes; anything but 1..3 compresses
        int model = cleanModel;        ///< 0..6, anything else is clean
        int detector = 0;              ///< rmsDetector, anything else is peak; clean character only
        double threshold = -18.0;      ///< dB, -80..0
        double ratio = 4.0;            ///< n:1, 1..20
        double knee = 6.0;             ///< width in dB, 0..24
        double attack = 10.0;          ///< ms, 0.01..200
        double release = 100.0;        ///< ms, 5..2000
        double makeup = 0.0;           ///< dB, -24..24
        double lookahead = 0.0;        ///< ms, 0..20
        double sidechainHP = 0.0;      ///< key high-pass corner in Hz, 0..20000; 0 is off
        double sidechainLP = 20000.0;  ///< key low-pass corner in Hz, 20..20000; 20000 is off
        double bandFrequency = 6000.0; ///< centre of the de-essing band in Hz, 1000..12000
        bool external = false;         ///< key from the external key input
        bool bypass = false;           ///< output the delayed dry signal
        double mix = 1.0;              ///< wet share 0..1; above 0.999995 exactly 1
        double output = 0.0;           ///< dB, -24..24; magnitudes below 0.0005 exactly 0
        double stereoLink = 1.0;       ///< share of the common key level 0..1; above 0.999995 exactly 1
        int slope = 1;                 ///< one-pole sections in each key filter, 1..8
        bool midSide = false;          ///< mid and side instead of left and right (two channels)
        bool listen = false;           ///< output the filtered key
        double upwardRange = 24.0;     ///< largest boost of the upward expander in dB, 0..24
    };

    /** One point of the measured transfer curve. */
    struct TransferPoint
    {
        double inputDb = -120.0;
        double outputDb = -120.0;
        bool valid = false;
    };

    static constexpr int transferPointCount = 49;
    static constexpr int meterWindow = 1024; ///< frames per transfer measurement
    static constexpr int fadeLength = 240;   ///< samples of a crossfaded delay move
    using TransferPoints = std::array<TransferPoint, transferPointCount>;

    CompressorEngine();

    /** Sizes the delay line for the largest lookahead and re-derives everything for the rate
        (8000..384000 Hz; 48000 for a rate that is not finite), then resets. Allocates. */
    void prepare (double sampleRate);
    /** Sanitises and stores the settings. Any change clears the transfer curve; a change of model
        restarts that model and the gain change from unity. Audio thread; allocates nothing. */
    void setParameters (Parameters parameters);
    /** Clears the signal state and the meters; keeps the delay and a running crossfade. */
    void reset();
    /** Audio thread. Processes `channels` (1 or 2 buffers of numSamples) in place. With `external`
        set, `key` holds min (keyChannels, 2) buffers of numSamples, or is null for a silent key.
        Does nothing before prepare, for other channel counts, null channels or no samples. */
    void process (float* const* channels, int numChannels, std::uint64_t numSamples,
                  const float* const* key = nullptr, int keyChannels = 0);

    /** The stored, sanitised settings. */
    const Parameters& parameters() const { return stored; }
    /** Gain change of channel 0 or 1 in dB after the last processed frame (negative reduces). */
    double gainReductionDb (int channel) const { return gainChangeDb[(std::size_t) (channel & 1)]; }
    const TransferPoints& transferPoints() const { return transfer; }
    /** The delay asked for by `lookahead`, in samples. */
    int lookaheadSamples() const { return lookahead; }
    /** While set, setParameters leaves the active delay to setActiveDelay. */
    void setExternalLatency (bool ownerMovesDelay) { externalLatency = ownerMovesDelay; }
    /** Moves the active delay (held to the delay line), optionally with a 240-sample crossfade. A
        move to the delay already active does nothing. Audio thread; allocates nothing. */
    void setActiveDelay (int samples, bool crossfade);

private:
    struct FilterBank
    {
        // Per channel: eight low-pass section states, then eight high-pass section states.
        std::array<std::array<double, 16>, 2> states {};
    };

    template <int numChannels, typename Form>
    void runPath (Form& form, float* const* channels, std::uint64_t numSamples, const float* const* key,
                  int keyChannels, double keyHighPassCoefficient);
    // plain: none of external, de-esser, bypass, listen or mid/side. bandsLater: plain stereo without
    // a key filter, whose band section runs in the mix loop.
    template <int numChannels, bool plain, bool bandsLater, typename Form>
    CORVANE_DSP_INLINE void run (Form& form, float* const* channels, std::uint64_t numSamples,
                                 const float* const* key, int keyChannels, double keyHighPassCoefficient);
    // The plain run compiled for AVX2, which fuses nothing, so it keeps the baseline's bits.
    template <int numChannels, bool bandsLater, typename Form>
    CORVANE_DSP_TARGET_AVX2 void runWide (Form& form, float* const* channels, std::uint64_t numSamples,
                                          double keyHighPassCoefficient);
    void derive();
    void clearTransferHistory();
    void resetModel (int model);
    void resetAllModels();
    void measureTransfer();

    double sampleRate = 48000.0;
    Parameters stored;
    Parameters given; // as last handed to setParameters, before sanitising; stored is its sanitised form

    double attackCoef = 0.0, releaseCoef = 0.0, smoothCoef = 0.0;
    double kneeBottom = 0.0, kneeTop = 0.0; // linear key levels of the knee's ends
    double keyHighPass = 0.0, keyLowPass = 0.0, bandHighPass = 0.0, bandLowPass = 0.0, modelHighPass = 0.0;

    std::array<double, 2> keyMeanSquare {};
    std::array<double, 2> gainChangeDb {};
    double makeupSmoothed = 0.0, outputSmoothed = 0.0, mixSmoothed = 1.0;
    // The gains of the smoothed makeup and output, recomputed only when those move.
    double makeupGainFor = 0.0, makeupGain = 1.0, outputGainFor = 0.0, outputGain = 1.0;

    FilterBank keyBank, bandBank, deEssBank;

    // Four planes of delayFrames values (input 0, input 1, band 0, band 1), so that a chunk goes in
    // and out of each a run at a time.
    std::vector<double> delayLine;
    std::uint64_t delayFrames = 0;
    std::uint64_t writeIndex = 0;
    int activeDelay = 0;
    int lookahead = 0;
    bool externalLatency = false;
    int fadeFromDelay = 0;
    int fadeRemaining = 0;

    TransferPoints transfer {};
    double inputEnergy = 0.0, outputEnergy = 0.0;
    int energyCount = 0;

    GlueModel glue;
    PunchModel punch;
    VintageModel vintage;
    OptoModel opto;
    FetModel fet;
    VcaModel vca;
};
} // namespace corvane::dsp
