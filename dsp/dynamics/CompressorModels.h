#pragma once

#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"

#include <array>
#include <limits>
#include <tuple>
#include <type_traits>

namespace corvane::dsp
{
/** What a character model is configured from; the engine knows it as
    CompressorEngine::ModelParameters. Values that are not finite take the fallbacks shown. */
struct CompressorModelParameters
{
    double sampleRate = 48000.0; ///< Hz
    double threshold = -18.0;    ///< dB
    double ratio = 4.0;          ///< n:1
    double knee = 6.0;           ///< width, dB
    double attack = 10.0;        ///< ms
    double release = 100.0;      ///< ms
};

namespace dynamics
{
/** The record as every model holds it: rate 8000..384000 Hz, threshold -80..0 dB, ratio 1..20,
    attack 0.01..200 ms, release 5..2000 ms. The knee is held to 0..24 dB only where asked. */
CompressorModelParameters clampModelParameters (const CompressorModelParameters& record, bool clampKnee);

/** exp (-1 / (time * fs)): the pole of a one-pole follower with that time constant. */
double timeCoefficient (double ms, double sampleRate);

/** s follows v with k: a one-pole step. */
inline void follow (double& state, double target, double k)
{
    state = k * state + (1.0 - k) * target;
}

/** follow with `attack` while `attacking`, else with `release`. Both steps are taken and one is
    kept, so the state's path from frame to frame has no branch the level could make unpredictable. */
inline void followEither (double& state, double target, bool attacking, double attack, double release)
{
    const double attacked = attack * state + (1.0 - attack) * target;
    const double released = release * state + (1.0 - release) * target;
    state = attacking ? attacked : released;
}

/** One step of a mean-square detector; a level that is not finite counts as 0. */
inline double meanSquareStep (double& meanSquare, double coefficient, double level)
{
    const double a = std::abs (finiteOrZero (level));
    meanSquare = coefficient * meanSquare + (1.0 - coefficient) * a * a;
    return meanSquare;
}

/** A mean square read in dB, +3.01 dB so that a sine reads its peak level. */
inline double meanSquareDb (double meanSquare)
{
    constexpr double dbPerNeper = 4.342944819032518; // 10 / ln (10)
    return dbPerNeper * std::log (std::max (meanSquare, 1e-12)) + 3.010299956639812;
}

/** meanSquareDb of a run of values. */
inline void meanSquaresToDb (const double* meanSquares, double* db, std::size_t count)
{
    scaledLogs (meanSquares, db, count, 1e-12, 4.342944819032518, 3.010299956639812);
}

/** A model's gain computer: max (floor, softKnee (levelDb - threshold, width) * slope), in dB. */
struct KneeCurve
{
    double threshold, width, slope;
    double floor = -std::numeric_limits<double>::infinity();

    double gain (double levelDb) const
    {
        return std::max (floor, softKnee (levelDb - threshold, width) * slope);
    }
};

#if defined(__SSE2__) || defined(_M_X64)
/** KneeCurve::gain of two levels for a curve of positive width: every branch of the knee is worked
    out and one picked, with the scalar form's operations, so each value keeps its bits and no level
    makes a branch unpredictable. */
struct KneePair
{
    __m128d threshold, half, below, twice, slope, floor;

    explicit KneePair (const KneeCurve& curve)
        : threshold (_mm_set1_pd (curve.threshold))
        , half (_mm_set1_pd (curve.width * 0.5))
        , below (_mm_set1_pd (-curve.width * 0.5))
        , twice (_mm_set1_pd (2.0 * curve.width))
        , slope (_mm_set1_pd (curve.slope))
        , floor (_mm_set1_pd (curve.floor))
    {
    }

    __m128d gain (__m128d levelDb) const
    {
        const __m128d over = _mm_sub_pd (levelDb, threshold);
        const __m128d into = _mm_add_pd (over, half);
        const __m128d inKnee = _mm_div_pd (_mm_mul_pd (into, into), twice);
        const __m128d above = _mm_cmpge_pd (over, half);
        __m128d knee = _mm_or_pd (_mm_and_pd (above, over), _mm_andnot_pd (above, inKnee));
        knee = _mm_andnot_pd (_mm_cmple_pd (over, below), knee);
        return _mm_max_pd (_mm_mul_pd (knee, slope), floor);
    }
};
#endif

/** targets[i] = readings[i] <= quiet ? 0 : curve.gain (db[i]) for a run, two at a time where SSE2 is
    there, each value with its scalar bits. */
CORVANE_DSP_INLINE void kneeTargets (const KneeCurve& curve, const double* readings, const double* db,
                                     double quiet, double* targets, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    if (curve.width > 0.0)
    {
        const KneePair knee (curve);
        const __m128d quietPair = _mm_set1_pd (quiet);
        for (; i + 2 <= count; i += 2)
            _mm_storeu_pd (targets + i, _mm_andnot_pd (_mm_cmple_pd (_mm_loadu_pd (readings + i), quietPair),
                                                       knee.gain (_mm_loadu_pd (db + i))));
    }
#endif
    for (; i < count; ++i)
        targets[i] = readings[i] <= quiet ? 0.0 : curve.gain (db[i]);
}

/** Whether a model hands out its gain computer as a KneeCurve, as those with knees wide enough for
    the levels to wander in and out of them do. */
template <typename Model, typename = void>
struct HasKneeCurve : std::false_type
{
};
template <typename Model>
struct HasKneeCurve<Model, std::void_t<decltype (&Model::kneeCurve)>> : std::true_type
{
};

/** The longest run the block forms below read at once; longer runs go in pieces. */
constexpr std::size_t targetRun = 64;

/** The largest mean square that reads at most `levelDb`. */
inline double meanSquareAt (double levelDb)
{
    return std::pow (10.0, (levelDb - 3.010299956639812) / 10.0);
}

inline double rmsDetect (double& meanSquare, double coefficient, double level)
{
    return meanSquareDb (meanSquareStep (meanSquare, coefficient, level));
}

/** One step of a peak hold with exponential decay. */
inline double peakStep (double& peak, double decay, double level)
{
    peak = std::max (peak * decay, std::abs (finiteOrZero (level)));
    return peak;
}

inline double peakDetect (double& peak, double decay, double level)
{
    return levelToDb (peakStep (peak, decay, level));
}

/** computeGain (detect (level)) of a model with an RMS detector, without a logarithm below the
    knee, where the target is 0 whatever the exact reading. */
template <typename Model>
double rmsTarget (const Model& model, double& meanSquare, double coefficient, double quietMeanSquare,
                  double level)
{
    const double updated = meanSquareStep (meanSquare, coefficient, level);
    return updated <= quietMeanSquare ? 0.0 : model.computeGain (meanSquareDb (updated));
}

/** The same for a model with a peak detector. */
template <typename Model>
double peakTarget (const Model& model, double& peak, double decay, double quietPeak, double level)
{
    const double updated = peakStep (peak, decay, level);
    return updated <= quietPeak ? 0.0 : model.computeGain (levelToDb (updated));
}

/** The targets of a run of levels: `step` moves the detector frame by frame, `toDb` reads the run's
    readings in dB at once, then the curve; readings at or below `quiet` need no logarithm. */
template <typename Model, typename Step, typename ToDb>
CORVANE_DSP_INLINE void targetsOfRun (const Model& model, double& detector, double quiet,
                                      const double* levels, double* targets, std::size_t count, Step&& step,
                                      ToDb&& toDb)
{
    double readings[targetRun], db[targetRun];
    double state = detector;
    for (std::size_t begin = 0; begin < count; begin += targetRun)
    {
        const std::size_t n = std::min (targetRun, count - begin);
        for (std::size_t i = 0; i < n; ++i)
            readings[i] = step (state, levels[begin + i]);
        toDb (readings, db, n);
        if constexpr (HasKneeCurve<Model>::value)
            kneeTargets (model.kneeCurve(), readings, db, quiet, targets + begin, n);
        else
            for (std::size_t i = 0; i < n; ++i)
                targets[begin + i] = readings[i] <= quiet ? 0.0 : model.computeGain (db[i]);
    }
    detector = state;
}

/** rmsTarget of a run of levels. */
template <typename Model>
CORVANE_DSP_INLINE void rmsTargets (const Model& model, double& meanSquare, double coefficient,
                                    double quietMeanSquare, const double* levels, double* targets,
                                    std::size_t count)
{
    targetsOfRun (
        model, meanSquare, quietMeanSquare, levels, targets, count,
        [coefficient] (double& state, double level) { return meanSquareStep (state, coefficient, level); },
        meanSquaresToDb);
}

/** peakTarget of a run of levels. */
template <typename Model>
CORVANE_DSP_INLINE void peakTargets (const Model& model, double& peak, double decay, double quietPeak,
                                     const double* levels, double* targets, std::size_t count)
{
    targetsOfRun (
        model, peak, quietPeak, levels, targets, count,
        [decay] (double& state, double level) { return peakStep (state, decay, level); }, levelsToDb);
}

/** How much a colour bends at a gain change: growing with the reduction up to `depth` at
    `fullAtDb`. Only a reduction (gainDb < 0) is bent at all. */
inline double colourAmount (double gainDb, double fullAtDb, double depth)
{
    return std::min (1.0, -gainDb / fullAtDb) * depth;
}

#if defined(__SSE2__) || defined(_M_X64)
/** colourAmount of two gain changes; min (q, 1) picks 1 for a q that is not a number, as
    std::min (1.0, q) does. */
inline __m128d colourAmountPair (__m128d gainDb, double fullAtDb, double depth)
{
    const __m128d reduction = _mm_xor_pd (gainDb, _mm_set1_pd (-0.0));
    return _mm_mul_pd (_mm_min_pd (_mm_div_pd (reduction, _mm_set1_pd (fullAtDb)), _mm_set1_pd (1.0)),
                       _mm_set1_pd (depth));
}
#endif

/** colourAmount of a run, two at a time where SSE2 is there; the same bits either way. */
inline void colourAmounts (const double* gainsDb, double* amounts, std::size_t count, double fullAtDb,
                           double depth)
{
    std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd (amounts + i, colourAmountPair (_mm_loadu_pd (gainsDb + i), fullAtDb, depth));
#endif
    for (; i < count; ++i)
        amounts[i] = colourAmount (gainsDb[i], fullAtDb, depth);
}

/** Gentle odd-order bend, s - amount * s|s| / (|s| + 1), by the colourAmount of the reduction;
    none without reduction. */
inline double oddColour (double sample, double gainDb, double fullAtDb, double depth)
{
    if (!(gainDb < 0.0))
        return sample;
    const double amount = colourAmount (gainDb, fullAtDb, depth);
    const double magnitude = std::abs (sample);
    return sample - amount * sample * magnitude / (magnitude + 1.0);
}

/** oddColour of the longest run of whole fours from the start, in place, where the processor runs
    AVX2, with the two-value form's steps lane for lane; how many it did (none without AVX2). */
std::size_t oddColoursFour (double* samples, const double* gainsDb, std::size_t count, double fullAtDb,
                            double depth);

/** oddColour of a run in place, four or two at a time where AVX2 or SSE2 is there; the same bits
    either way. */
inline void oddColours (double* samples, const double* gainsDb, std::size_t count, double fullAtDb,
                        double depth)
{
    std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    i = oddColoursFour (samples, gainsDb, count, fullAtDb, depth);
    const __m128d one = _mm_set1_pd (1.0), sign = _mm_set1_pd (-0.0);
    for (; i + 2 <= count; i += 2)
    {
        const __m128d sample = _mm_loadu_pd (samples + i), gainDb = _mm_loadu_pd (gainsDb + i);
        const __m128d amount = colourAmountPair (gainDb, fullAtDb, depth);
        const __m128d magnitude = _mm_andnot_pd (sign, sample);
        const __m128d bent =
            _mm_sub_pd (sample, _mm_div_pd (_mm_mul_pd (_mm_mul_pd (amount, sample), magnitude),
                                            _mm_add_pd (magnitude, one)));
        const __m128d reduced = _mm_cmplt_pd (gainDb, _mm_setzero_pd());
        _mm_storeu_pd (samples + i, _mm_or_pd (_mm_and_pd (reduced, bent), _mm_andnot_pd (reduced, sample)));
    }
#endif
    for (; i < count; ++i)
        samples[i] = oddColour (samples[i], gainsDb[i], fullAtDb, depth);
}

/** Even-order bend around a running mean square, which keeps the offset it adds near zero, by
    `amount`, the colourAmount of the reduction; without reduction the mean is left alone. */
inline double evenColourBy (double& colourMean, double coefficient, double sample, double gainDb,
                            double amount)
{
    if (!(gainDb < 0.0))
        return sample;
    const double square = sample * sample;
    colourMean += (square - colourMean) * coefficient;
    return sample + amount * (square - colourMean);
}

#if defined(__SSE2__) || defined(_M_X64)
/** evenColourBy of two channels side by side, each lane rounding as evenColourBy does, with the means
    and the coefficient in registers over a run. */
struct EvenColourPair
{
    __m128d means, coefficient;

    __m128d by (__m128d sample, __m128d gainDb, __m128d amount)
    {
        const __m128d reduced = _mm_cmplt_pd (gainDb, _mm_setzero_pd());
        const __m128d square = _mm_mul_pd (sample, sample);
        const __m128d moved = _mm_add_pd (means, _mm_mul_pd (_mm_sub_pd (square, means), coefficient));
        const __m128d bent = _mm_add_pd (sample, _mm_mul_pd (amount, _mm_sub_pd (square, moved)));
        // Both channels are nearly always reduced; the pick would lengthen the means' chain.
        if (_mm_movemask_pd (reduced) == 3)
        {
            means = moved;
            return bent;
        }
        means = _mm_or_pd (_mm_and_pd (reduced, moved), _mm_andnot_pd (reduced, means));
        return _mm_or_pd (_mm_and_pd (reduced, bent), _mm_andnot_pd (reduced, sample));
    }
};
#endif

inline double evenColour (double& colourMean, double coefficient, double sample, double gainDb,
                          double fullAtDb, double depth)
{
    if (!(gainDb < 0.0))
        return sample;
    return evenColourBy (colourMean, coefficient, sample, gainDb, colourAmount (gainDb, fullAtDb, depth));
}

/** The per-channel gain state of a model, two channels, addressed by the lowest bit. */
template <typename State>
class ModelChannels
{
public:
    const State& state (int channel) const { return channels[(std::size_t) (channel & 1)]; }

    /** True when both channels would answer the same level identically, so linked stereo can
        compute one channel and copy it. */
    bool channelsMatch() const { return channels[0].tied() == channels[1].tied(); }
    void copyChannel0ToChannel1() { channels[1] = channels[0]; }

protected:
    State& at (int channel) { return channels[(std::size_t) (channel & 1)]; }
    void clearChannels() { channels = {}; }

private:
    std::array<State, 2> channels {};
};

/** The colour memory of the even-order models, kept apart from the gain state because it follows
    each channel's own samples. */
class ColourMeans
{
public:
    double colourMean (int channel) const { return means[(std::size_t) (channel & 1)]; }
#if defined(__SSE2__) || defined(_M_X64)
    /** Both channels' colour, for a run to bend them side by side, and the means it leaves. */
    EvenColourPair colourPairWith (double coefficient) const
    {
        return { _mm_loadu_pd (means.data()), _mm_set1_pd (coefficient) };
    }
    void keepColourPair (const EvenColourPair& pair)
    {
        _mm_storeu_pd (means.data(), pair.means);
    }
#endif

protected:
    double& mean (int channel)
    {
        return means[(std::size_t) (channel & 1)];
    }
    void clearMeans()
    {
        means = {};
    }

private:
    std::array<double, 2> means {};
};
} // namespace dynamics

/** Per-channel gain state of each model (the colour means are kept apart). */
struct GlueState
{
    double meanSquare = 0.0, peak = 0.0, fastReduction = 0.0, slowReduction = 0.0;
    auto tied() const { return std::tie (meanSquare, peak, fastReduction, slowReduction); }
};

struct PunchState
{
    double peak = 0.0, gain = 0.0, averageGain = 0.0, transientWeight = 0.0;
    int holdCount = 0;
    auto tied() const { return std::tie (peak, gain, averageGain, transientWeight, holdCount); }
};

struct VintageState
{
    double meanSquare = 0.0, fastReduction = 0.0, slowReduction = 0.0;
    auto tied() const { return std::tie (meanSquare, fastReduction, slowReduction); }
};

struct OptoState
{
    double meanSquare = 0.0, fastReduction = 0.0, slowReduction = 0.0, memory = 0.0;
    int memoryCount = 0;
    double releaseStep = 0.0; // the slow stage's release step at this memory, set with it
    auto tied() const { return std::tie (meanSquare, fastReduction, slowReduction, memory, memoryCount); }
};

struct FetState
{
    double peak = 0.0, gain = 0.0;
    auto tied() const { return std::tie (peak, gain); }
};

struct VcaState
{
    double meanSquare = 0.0, gain = 0.0;
    auto tied() const { return std::tie (meanSquare, gain); }
};

/** Bus-style glue: a blend of RMS and peak detection, a wide soft knee and a reduction split into a
    fast and a slow release. */
class GlueModel : public dynamics::ModelChannels<GlueState>
{
public:
    static constexpr bool hasColour = false;

    GlueModel() { configure ({}); }
    void configure (const CompressorModelParameters& record);
    void reset() { clearChannels(); }

    double detect (int channel, double level)
    {
        auto& s = at (channel);
        const double rmsDb = dynamics::rmsDetect (s.meanSquare, rmsCoef, level);
        const double peakDb = dynamics::peakDetect (s.peak, peakDecay, level);
        return 0.7 * rmsDb + 0.30000000000000004 * peakDb;
    }
    /** The gain computer; its width is never below 6 dB. */
    dynamics::KneeCurve kneeCurve() const { return { settings.threshold, kneeWidth, compression }; }
    double computeGain (double levelDb) const { return kneeCurve().gain (levelDb); }
    double smooth (int channel, double target);
    /** computeGain (detect (channel, level)), without logarithms below the knee. */
    double targetFor (int channel, double level)
    {
        auto& s = at (channel);
        const double meanSquare = dynamics::meanSquareStep (s.meanSquare, rmsCoef, level);
        const double peak = dynamics::peakStep (s.peak, peakDecay, level);
        // Both readings below the knee put their blend below it too.
        if (meanSquare <= quietMeanSquare && peak <= quietPeak)
            return 0.0;
        return computeGain (0.7 * dynamics::meanSquareDb (meanSquare) +
                            0.30000000000000004 * dynamics::levelToDb (peak));
    }
    /** targetFor of a run of levels, the logarithms taken over the run at once. */
    void targetsFor (int channel, const double* levels, double* targets, std::size_t count);

private:
    CompressorModelParameters settings;
    double compression = 0.0; // 1 / ratio - 1, the slope above the knee
    double rmsCoef = 0.0, peakDecay = 0.0, attackCoef = 0.0, fastReleaseCoef = 0.0, slowReleaseCoef = 0.0;
    double kneeWidth = 6.0;
    double quietMeanSquare = 0.0, quietPeak = 0.0; // readings at the foot of the knee
};

/** Transient-friendly: peak detection, a short hold before each attack, and a release that speeds
    up after transients. */
class PunchModel : public dynamics::ModelChannels<PunchState>
{
public:
    static constexpr bool hasColour = true;

    PunchModel() { configure ({}); }
    void configure (const CompressorModelParameters& record);
    void reset() { clearChannels(); }

    double detect (int channel, double level);
    dynamics::KneeCurve kneeCurve() const { return { settings.threshold, settings.knee * 0.5, compression }; }
    double computeGain (double levelDb) const { return kneeCurve().gain (levelDb); }
    double smooth (int channel, double target);
    double colour (int, double sample, double gainDb) const
    {
        return dynamics::oddColour (sample, gainDb, 15.0, 0.1);
    }
    /** colour of a run in place, which the colour's lack of state allows. */
    void colourRun (int, double* samples, const double* gainsDb, std::size_t count) const
    {
        dynamics::oddColours (samples, gainsDb, count, 15.0, 0.1);
    }

    int holdSamples() const { return hold; }

    /** computeGain (detect (channel, level)), without a logarithm below the knee. */
    double targetFor (int channel, double level)
    {
        return dynamics::peakTarget (*this, at (channel).peak, peakDecay, quietPeak, level);
    }
    /** targetFor of a run of levels, the logarithms taken over the run at once. */
    CORVANE_DSP_INLINE void targetsFor (int channel, const double* levels, double* targets, std::size_t count)
    {
        dynamics::peakTargets (*this, at (channel).peak, peakDecay, quietPeak, levels, targets, count);
    }

private:
    double quietPeak = 0.0; // the reading at the foot of the knee
    CompressorModelParameters settings;
    double compression = 0.0; // 1 / ratio - 1, the slope above the knee
    double peakDecay = 0.0, attackCoef = 0.0, releaseCoef = 0.0, fastReleaseCoef = 0.0;
    double averageCoef = 0.0, weightDecay = 0.0;
    int hold = 0;
};

/** Valve-style: slow RMS detection, a fixed 12 dB knee, a two-stage release and even-order colour. */
class VintageModel : public dynamics::ModelChannels<VintageState>, public dynamics::ColourMeans
{
public:
    static constexpr bool hasColour = true;

    VintageModel() { configure ({}); }
    void configure (const CompressorModelParameters& record);
    void reset()
    {
        clearChannels();
        clearMeans();
    }

    double detect (int channel, double level);
    dynamics::KneeCurve kneeCurve() const { return { settings.threshold, 12.0, compression, -120.0 }; }
    double computeGain (double levelDb) const;
    double smooth (int channel, double target);
    double colour (int channel, double sample, double gainDb)
    {
        return dynamics::evenColour (mean (channel), colourCoef, sample, gainDb, 12.0, 0.2);
    }
    /** The colour's amounts of a run of gain changes, which hang on nothing else. */
    void colourAmounts (const double* gainsDb, double* amounts, std::size_t count) const
    {
        dynamics::colourAmounts (gainsDb, amounts, count, 12.0, 0.2);
    }
    /** colour with the amount of colourAmounts. */
    double colourBy (int channel, double sample, double gainDb, double amount)
    {
        return dynamics::evenColourBy (mean (channel), colourCoef, sample, gainDb, amount);
    }
#if defined(__SSE2__) || defined(_M_X64)
    /** colourBy of both channels side by side over a run, handed back with keepColourPair. */
    dynamics::EvenColourPair colourPair() const
    {
        return colourPairWith (colourCoef);
    }
#endif

    /** computeGain (detect (channel, level)), without a logarithm below the knee. */
    double targetFor (int channel, double level)
    {
        return dynamics::rmsTarget (*this, at (channel).meanSquare, rmsCoef, quietMeanSquare, level);
    }
    /** targetFor of a run of levels, the logarithms taken over the run at once. */
    CORVANE_DSP_INLINE void targetsFor (int channel, const double* levels, double* targets, std::size_t count)
    {
        dynamics::rmsTargets (*this, at (channel).meanSquare, rmsCoef, quietMeanSquare, levels, targets,
                              count);
    }

private:
    double quietMeanSquare = 0.0; // the reading at the foot of the knee
    CompressorModelParameters settings;
    double compression = 0.0; // 1 / ratio - 1, the slope above the knee
    double rmsCoef = 0.0, attackCoef = 0.0, fastReleaseCoef = 0.0, slowReleaseCoef = 0.0, colourCoef = 0.0;
};

/** Optical cell: a remapped ratio with a wide knee, and a program memory that moves more of a long,
    heavy reduction into a slow stage. */
class OptoModel : public dynamics::ModelChannels<OptoState>, public dynamics::ColourMeans
{
public:
    static constexpr bool hasColour = true;
    static constexpr int memoryInterval = 8;

    OptoModel() { configure ({}); }
    void configure (const CompressorModelParameters& record);
    void reset()
    {
        clearChannels();
        clearMeans();
        updateReleaseSteps();
    }

    double detect (int channel, double level);
    dynamics::KneeCurve kneeCurve() const { return { settings.threshold, opticalKnee, compression }; }
    double computeGain (double levelDb) const { return kneeCurve().gain (levelDb); }
    double smooth (int channel, double target);
    /** smooth of a run of targets in place, the memory's moves counted out once per stretch. */
    void smoothRun (int channel, double* gains, std::size_t count);
    double colour (int channel, double sample, double gainDb)
    {
        return dynamics::evenColour (mean (channel), colourCoef, sample, gainDb, 18.0, 0.1);
    }
    /** The colour's amounts of a run of gain changes, which hang on nothing else. */
    void colourAmounts (const double* gainsDb, double* amounts, std::size_t count) const
    {
        dynamics::colourAmounts (gainsDb, amounts, count, 18.0, 0.1);
    }
    /** colour with the amount of colourAmounts. */
    double colourBy (int channel, double sample, double gainDb, double amount)
    {
        return dynamics::evenColourBy (mean (channel), colourCoef, sample, gainDb, amount);
    }
#if defined(__SSE2__) || defined(_M_X64)
    /** colourBy of both channels side by side over a run, handed back with keepColourPair. */
    dynamics::EvenColourPair colourPair() const
    {
        return colourPairWith (colourCoef);
    }
#endif

    /** computeGain (detect (channel, level)), without a logarithm below the knee. */
    double targetFor (int channel, double level)
    {
        return dynamics::rmsTarget (*this, at (channel).meanSquare, rmsCoef, quietMeanSquare, level);
    }
    /** targetFor of a run of levels, the logarithms taken over the run at once. */
    CORVANE_DSP_INLINE void targetsFor (int channel, const double* levels, double* targets, std::size_t count)
    {
        dynamics::rmsTargets (*this, at (channel).meanSquare, rmsCoef, quietMeanSquare, levels, targets,
                              count);
    }

private:
    double quietMeanSquare = 0.0; // the reading at the foot of the knee
    CompressorModelParameters settings;
    double compression = 0.0; // 1 / opticalRatio - 1
    double rmsCoef = 0.0, attackCoef = 0.0, releaseCoef = 0.0, releaseScale = 1.0;
    double opticalRatio = 3.0, opticalKnee = 18.0, memoryRise = 0.0, memoryFall = 0.0, colourCoef = 0.0;
    double sampleRate = 48000.0;

    /** The memory's move towards the reduction r, once every memoryInterval calls of smooth. */
    void moveMemory (OptoState& s, double r) const
    {
        const double m = std::min (1.0, r / 10.0);
        s.memory += (m - s.memory) * (m > s.memory ? memoryRise : memoryFall);
        // The step hangs on the memory alone, so its division is taken once per memory update.
        s.releaseStep = releaseStepAt (s.memory);
    }
    /** The fast and slow stages' step to the reduction r; the gain change they give. */
    double stages (OptoState& s, double r) const
    {
        const double share = 0.55 * s.memory;
        const double fast = (1.0 - share) * r;
        dynamics::followEither (s.fastReduction, fast, fast > s.fastReduction, attackCoef, releaseCoef);
        const double slow = share * r;
        // Both ways are worked out and one picked, which keeps an unpredictable branch out of it.
        const double attacked = attackCoef * s.slowReduction + (1.0 - attackCoef) * slow;
        const double released = s.slowReduction + (slow - s.slowReduction) * s.releaseStep;
        s.slowReduction = slow > s.slowReduction ? attacked : released;
        return -std::min (120.0, s.slowReduction + s.fastReduction);
    }
    static double reductionOf (double target)
    {
        return std::min (120.0, std::max (0.0, -target));
    }

    /** A linear release whose time grows with the memory. */
    double releaseStepAt (double memory) const
    {
        return 1.0 / ((1.0 + 4.0 * memory) * releaseScale * sampleRate);
    }
    void updateReleaseSteps()
    {
        for (int c = 0; c < 2; ++c)
            at (c).releaseStep = releaseStepAt (at (c).memory);
    }
};

/** Field-effect style: very fast peak detection, attack and release mapped onto its short ranges, a
    hard-ish 3 dB knee and odd-order colour that grows with the ratio. */
class FetModel : public dynamics::ModelChannels<FetState>
{
public:
    static constexpr bool hasColour = true;

    FetModel() { configure ({}); }
    void configure (const CompressorModelParameters& record);
    void reset() { clearChannels(); }

    double detect (int channel, double level);
    dynamics::KneeCurve kneeCurve() const
    {
        return { settings.threshold, kneeWidth, compression * ratioScale, -120.0 };
    }
    double computeGain (double levelDb) const { return kneeCurve().gain (levelDb); }
    double smooth (int channel, double target);
    double colour (int, double sample, double gainDb) const
    {
        return dynamics::oddColour (sample, gainDb, 12.0, drive);
    }
    /** colour of a run in place, which the colour's lack of state allows. */
    void colourRun (int, double* samples, const double* gainsDb, std::size_t count) const
    {
        dynamics::oddColours (samples, gainsDb, count, 12.0, drive);
    }

    /** computeGain (detect (channel, level)), without a logarithm below the knee. */
    double targetFor (int channel, double level)
    {
        return dynamics::peakTarget (*this, at (channel).peak, peakDecay, quietPeak, level);
    }
    /** targetFor of a run of levels, the logarithms taken over the run at once. */
    CORVANE_DSP_INLINE void targetsFor (int channel, const double* levels, double* targets, std::size_t count)
    {
        dynamics::peakTargets (*this, at (channel).peak, peakDecay, quietPeak, levels, targets, count);
    }

private:
    double quietPeak = 0.0; // the reading at the foot of the knee
    CompressorModelParameters settings;
    double compression = 0.0; // 1 / ratio - 1, the slope above the knee
    double peakDecay = 0.0, attackCoef = 0.0, releaseCoef = 0.0, ratioScale = 1.0, kneeWidth = 3.0;
    double drive = 0.0;
};

/** Voltage-controlled amplifier: RMS detection and gain moving in straight lines in dB. */
class VcaModel : public dynamics::ModelChannels<VcaState>
{
public:
    static constexpr bool hasColour = false;

    VcaModel() { configure ({}); }
    void configure (const CompressorModelParameters& record);
    void reset() { clearChannels(); }

    double detect (int channel, double level);
    double computeGain (double levelDb) const;
    double smooth (int channel, double target)
    {
        auto& s = at (channel);
        const double f = std::min (0.0, std::max (-120.0, target));
        s.gain = s.gain > f ? std::max (s.gain - attackStep, f) : std::min (s.gain + releaseStep, f);
        return s.gain;
    }

    /** computeGain (detect (channel, level)), without a logarithm below the knee. */
    double targetFor (int channel, double level)
    {
        return dynamics::rmsTarget (*this, at (channel).meanSquare, rmsCoef, quietMeanSquare, level);
    }
    /** targetFor of a run of levels, the logarithms taken over the run at once. */
    CORVANE_DSP_INLINE void targetsFor (int channel, const double* levels, double* targets, std::size_t count)
    {
        dynamics::rmsTargets (*this, at (channel).meanSquare, rmsCoef, quietMeanSquare, levels, targets,
                              count);
    }

private:
    double quietMeanSquare = 0.0; // the reading at the foot of the knee
    CompressorModelParameters settings;
    double compression = 0.0; // 1 / ratio - 1, the slope above the knee
    double rmsCoef = 0.0, attackStep = 0.0, releaseStep = 0.0;
};

// The per-sample operations stay in this header so the engine's per-model routines inline them.

inline double GlueModel::smooth (int channel, double target)
{
    auto& s = at (channel);
    const double r = std::min (120.0, std::max (0.0, -target));
    const double fast = 0.4 * r, slow = 0.6 * r;
    dynamics::followEither (s.fastReduction, fast, fast > s.fastReduction, attackCoef, fastReleaseCoef);
    dynamics::followEither (s.slowReduction, slow, slow > s.slowReduction, attackCoef, slowReleaseCoef);
    return -std::min (120.0, s.fastReduction + s.slowReduction);
}

CORVANE_DSP_INLINE void GlueModel::targetsFor (int channel, const double* levels, double* targets,
                                               std::size_t count)
{
    auto& s = at (channel);
    double meanSquares[dynamics::targetRun], peaks[dynamics::targetRun];
    double rmsDb[dynamics::targetRun], peakDb[dynamics::targetRun];
    for (std::size_t begin = 0; begin < count; begin += dynamics::targetRun)
    {
        const std::size_t n = std::min (dynamics::targetRun, count - begin);
        double meanSquare = s.meanSquare, peak = s.peak;
        for (std::size_t i = 0; i < n; ++i)
        {
            meanSquares[i] = dynamics::meanSquareStep (meanSquare, rmsCoef, levels[begin + i]);
            peaks[i] = dynamics::peakStep (peak, peakDecay, levels[begin + i]);
        }
        s.meanSquare = meanSquare;
        s.peak = peak;
        dynamics::meanSquaresToDb (meanSquares, rmsDb, n);
        dynamics::levelsToDb (peaks, peakDb, n);
        std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
        // Two at a time with the blend's and the curve's roundings; the quiet pick without a branch.
        const dynamics::KneePair knee (kneeCurve());
        const __m128d rmsShare = _mm_set1_pd (0.7), peakShare = _mm_set1_pd (0.30000000000000004),
                      quietRms = _mm_set1_pd (quietMeanSquare), quietPeaks = _mm_set1_pd (quietPeak);
        for (; i + 2 <= n; i += 2)
        {
            const __m128d blend = _mm_add_pd (_mm_mul_pd (rmsShare, _mm_loadu_pd (rmsDb + i)),
                                              _mm_mul_pd (peakShare, _mm_loadu_pd (peakDb + i)));
            const __m128d quiet = _mm_and_pd (_mm_cmple_pd (_mm_loadu_pd (meanSquares + i), quietRms),
                                              _mm_cmple_pd (_mm_loadu_pd (peaks + i), quietPeaks));
            _mm_storeu_pd (targets + begin + i, _mm_andnot_pd (quiet, knee.gain (blend)));
        }
#endif
        for (; i < n; ++i)
            targets[begin + i] = meanSquares[i] <= quietMeanSquare && peaks[i] <= quietPeak
                                     ? 0.0
                                     : computeGain (0.7 * rmsDb[i] + 0.30000000000000004 * peakDb[i]);
    }
}

inline double PunchModel::detect (int channel, double level)
{
    return dynamics::peakDetect (at (channel).peak, peakDecay, level);
}

inline double PunchModel::smooth (int channel, double target)
{
    auto& s = at (channel);
    const double f = std::min (0.0, std::max (-120.0, target));
    // How far the new target lies below the running average; 6 dB counts as a full transient.
    const double w = std::clamp ((s.averageGain - f) / 6.0, 0.0, 1.0);
    s.transientWeight = std::max (s.transientWeight * weightDecay, w);
    s.averageGain += (f - s.averageGain) * (1.0 - averageCoef);
    // Without branches, as in followEither: an attack waits out the hold, a release re-arms it.
    const bool attacking = s.gain > f;
    const bool holding = attacking && s.holdCount < hold;
    s.holdCount = attacking ? s.holdCount + (holding ? 1 : 0) : 0;
    const double k =
        attacking ? attackCoef : releaseCoef + s.transientWeight * (fastReleaseCoef - releaseCoef);
    const double next = k * s.gain + (1.0 - k) * f;
    s.gain = holding ? s.gain : next;
    return s.gain;
}

inline double VintageModel::detect (int channel, double level)
{
    return dynamics::rmsDetect (at (channel).meanSquare, rmsCoef, level);
}

inline double VintageModel::computeGain (double levelDb) const
{
    return kneeCurve().gain (levelDb);
}

inline double VintageModel::smooth (int channel, double target)
{
    auto& s = at (channel);
    const double h = 0.5 * std::min (120.0, std::max (0.0, -target));
    dynamics::followEither (s.fastReduction, h, h > s.fastReduction, attackCoef, fastReleaseCoef);
    dynamics::followEither (s.slowReduction, h, h > s.slowReduction, attackCoef, slowReleaseCoef);
    return -std::min (120.0, s.fastReduction + s.slowReduction);
}

inline double OptoModel::detect (int channel, double level)
{
    return dynamics::rmsDetect (at (channel).meanSquare, rmsCoef, level);
}

inline double OptoModel::smooth (int channel, double target)
{
    auto& s = at (channel);
    const double r = reductionOf (target);
    s.memoryCount = s.memoryCount + 1 == memoryInterval ? 0 : s.memoryCount + 1; // 0..7, so no division
    if (s.memoryCount == 0)
        moveMemory (s, r);
    return stages (s, r);
}

inline void OptoModel::smoothRun (int channel, double* gains, std::size_t count)
{
    auto& s = at (channel);
    for (std::size_t i = 0; i < count;)
    {
        // The calls before the memory's next move only count.
        const auto counting = std::min ((std::size_t) (memoryInterval - 1 - s.memoryCount), count - i);
        for (const std::size_t end = i + counting; i < end; ++i)
            gains[i] = stages (s, reductionOf (gains[i]));
        s.memoryCount += (int) counting;
        if (i < count)
        {
            s.memoryCount = 0;
            const double r = reductionOf (gains[i]);
            moveMemory (s, r);
            gains[i] = stages (s, r);
            ++i;
        }
    }
}

inline double FetModel::detect (int channel, double level)
{
    return dynamics::peakDetect (at (channel).peak, peakDecay, level);
}

inline double FetModel::smooth (int channel, double target)
{
    auto& s = at (channel);
    const double f = std::min (0.0, std::max (-120.0, target));
    dynamics::followEither (s.gain, f, s.gain > f, attackCoef, releaseCoef);
    return s.gain;
}

inline double VcaModel::detect (int channel, double level)
{
    return dynamics::rmsDetect (at (channel).meanSquare, rmsCoef, level);
}

inline double VcaModel::computeGain (double levelDb) const
{
    return compression * dynamics::softKnee (levelDb - settings.threshold, 2.0);
}
} // namespace corvane::dsp
