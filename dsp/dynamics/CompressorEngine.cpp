#include "dsp/dynamics/CompressorEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace corvane::dsp
{
namespace
{
using Parameters = CompressorEngine::Parameters;

struct DoubleField
{
    double Parameters::*field;
    double low, high;
};

constexpr DoubleField doubleFields[] = {
    { &Parameters::threshold, -80.0, 0.0 },
    { &Parameters::ratio, 1.0, 20.0 },
    { &Parameters::knee, 0.0, 24.0 },
    { &Parameters::attack, 0.01, 200.0 },
    { &Parameters::release, 5.0, 2000.0 },
    { &Parameters::makeup, -24.0, 24.0 },
    { &Parameters::lookahead, 0.0, 20.0 },
    { &Parameters::sidechainHP, 0.0, 20000.0 },
    { &Parameters::sidechainLP, 20.0, 20000.0 },
    { &Parameters::bandFrequency, 1000.0, 12000.0 },
    { &Parameters::mix, 0.0, 1.0 },
    { &Parameters::output, -24.0, 24.0 },
    { &Parameters::stereoLink, 0.0, 1.0 },
    { &Parameters::upwardRange, 0.0, 24.0 },
};

Parameters sanitised (Parameters p)
{
    const Parameters engineValues;
    for (const auto& f : doubleFields)
        p.*f.field = dynamics::sanitised (p.*f.field, engineValues.*f.field, { f.low, f.high });
    // Snap the ends a knob cannot quite reach, so full wet and unity output are exact.
    if (p.mix > 0.999995)
        p.mix = 1.0;
    if (p.stereoLink > 0.999995)
        p.stereoLink = 1.0;
    if (std::abs (p.output) < 0.0005)
        p.output = 0.0;
    p.slope = std::clamp (p.slope, 1, 8);
    if (p.model < CompressorEngine::cleanModel || p.model > CompressorEngine::vcaModel)
        p.model = CompressorEngine::cleanModel;
    return p;
}

bool sameSettings (const Parameters& a, const Parameters& b)
{
    for (const auto& f : doubleFields)
        if (!(a.*f.field == b.*f.field))
            return false;
    return a.mode == b.mode && a.model == b.model && a.detector == b.detector && a.external == b.external &&
           a.bypass == b.bypass && a.slope == b.slope && a.midSide == b.midSide && a.listen == b.listen;
}

double onePoleCoefficient (double frequency, double sampleRate)
{
    constexpr double twoPi = 6.283185307179586;
    return 1.0 - std::exp (-twoPi * std::min (0.45 * sampleRate, frequency) / sampleRate);
}

/** One channel block of a filter bank: `sections` one-pole high-passes (states 8..15), then as many
    one-pole low-passes (states 0..7), each 6 dB per octave; a coefficient of 0 skips its half. A
    `fixedSections` above 0 stands for `sections`, so that the usual single section has no loop. */
template <int fixedSections = 0>
double filterSections (std::array<double, 16>& state, double u, double highPass, double lowPass, int sections)
{
    if constexpr (fixedSections > 0)
        sections = fixedSections;
    if (highPass > 0.0)
        for (int i = 0; i < sections; ++i)
        {
            double& s = state[(std::size_t) (8 + i)];
            s += (u - s) * highPass;
            u -= s;
        }
    if (lowPass > 0.0)
        for (int i = 0; i < sections; ++i)
        {
            double& s = state[(std::size_t) i];
            s += (u - s) * lowPass;
            u = s;
        }
    return u;
}

/** filterSections with one section of each and both coefficients positive, as the band filters are. */
inline double bandSection (std::array<double, 16>& state, double u, double highPass, double lowPass)
{
    double& high = state[8];
    high += (u - high) * highPass;
    u -= high;
    double& low = state[0];
    low += (u - low) * lowPass;
    return low;
}

#if defined(__SSE2__) || defined(_M_X64)
/** bandSection of both channels side by side; each lane rounds as bandSection does, since SSE2 fuses
    no multiply-add. */
struct BandPair
{
    __m128d high, low;
    const __m128d highPass, lowPass;

    BandPair (const std::array<std::array<double, 16>, 2>& states, double hp, double lp)
        : high (_mm_set_pd (states[1][8], states[0][8]))
        , low (_mm_set_pd (states[1][0], states[0][0]))
        , highPass (_mm_set1_pd (hp))
        , lowPass (_mm_set1_pd (lp))
    {
    }

    __m128d step (__m128d x)
    {
        high = _mm_add_pd (high, _mm_mul_pd (_mm_sub_pd (x, high), highPass));
        const __m128d u = _mm_sub_pd (x, high);
        low = _mm_add_pd (low, _mm_mul_pd (_mm_sub_pd (u, low), lowPass));
        return low;
    }

    void keep (std::array<std::array<double, 16>, 2>& states) const
    {
        _mm_storel_pd (&states[0][8], high);
        _mm_storeh_pd (&states[1][8], high);
        _mm_storel_pd (&states[0][0], low);
        _mm_storeh_pd (&states[1][0], low);
    }
};

/** Each channel's level at `link` from two key magnitudes: link * max (0, left, right) plus
    (1 - link) times its own, as the frame-by-frame form rounds it. */
inline __m128d linkedLevels (__m128d keyAbs, double link)
{
    const double left = _mm_cvtsd_f64 (keyAbs), right = _mm_cvtsd_f64 (_mm_unpackhi_pd (keyAbs, keyAbs));
    const double keyMax = std::max (std::max (0.0, left), right);
    return _mm_add_pd (_mm_mul_pd (_mm_set1_pd (link), _mm_set1_pd (keyMax)),
                       _mm_mul_pd (_mm_set1_pd (1.0 - link), keyAbs));
}

/** The front of a plain stereo chunk with both channels side by side: the band section, a key filter
    of one section (a coefficient of 0 skips its half) and each channel's level at `link`. */
CORVANE_DSP_INLINE void stereoFront (std::array<std::array<double, 16>, 2>& bandStates,
                                     std::array<std::array<double, 16>, 2>& keyStates,
                                     const double* const* inputs, double (*bands)[64], double (*levels)[64],
                                     std::size_t count, double bandHp, double bandLp, double keyHp,
                                     double keyLp, double link, bool bothLevels)
{
    BandPair band (bandStates, bandHp, bandLp);
    // The key filter runs the band section's way, a pair of states with a pair of coefficients.
    BandPair key (keyStates, keyHp, keyLp);
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const bool highOn = keyHp > 0.0, lowOn = keyLp > 0.0;
    for (std::size_t f = 0; f < count; ++f)
    {
        const __m128d x = _mm_set_pd (inputs[1][f], inputs[0][f]);
        const __m128d b = band.step (x);
        _mm_storel_pd (&bands[0][f], b);
        _mm_storeh_pd (&bands[1][f], b);

        __m128d k = x;
        if (highOn)
        {
            key.high = _mm_add_pd (key.high, _mm_mul_pd (_mm_sub_pd (k, key.high), key.highPass));
            k = _mm_sub_pd (k, key.high);
        }
        if (lowOn)
        {
            key.low = _mm_add_pd (key.low, _mm_mul_pd (_mm_sub_pd (k, key.low), key.lowPass));
            k = key.low;
        }
        const __m128d level = linkedLevels (_mm_and_pd (k, magnitude), link);
        _mm_storel_pd (&levels[0][f], level);
        if (bothLevels)
            _mm_storeh_pd (&levels[1][f], level);
    }
    band.keep (bandStates);
    key.keep (keyStates);
}

/** The levels of a plain stereo chunk without a key filter, two frames at a time: the same values as
    linkedLevels, as a maximum of magnitudes (never NaN or -0) picks the same value either way. */
CORVANE_DSP_INLINE void unfilteredLevels (const double* const* inputs, double (*levels)[64],
                                          std::size_t count, double link, bool bothLevels)
{
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d linkPair = _mm_set1_pd (link), unlinkedPair = _mm_set1_pd (1.0 - link);
    std::size_t f = 0;
    for (; f + 2 <= count; f += 2)
    {
        const __m128d left = _mm_and_pd (_mm_loadu_pd (inputs[0] + f), magnitude);
        const __m128d right = _mm_and_pd (_mm_loadu_pd (inputs[1] + f), magnitude);
        const __m128d shared = _mm_mul_pd (linkPair, _mm_max_pd (_mm_max_pd (left, _mm_setzero_pd()), right));
        _mm_storeu_pd (levels[0] + f, _mm_add_pd (shared, _mm_mul_pd (unlinkedPair, left)));
        if (bothLevels)
            _mm_storeu_pd (levels[1] + f, _mm_add_pd (shared, _mm_mul_pd (unlinkedPair, right)));
    }
    for (; f < count; ++f)
    {
        const __m128d level =
            linkedLevels (_mm_and_pd (_mm_set_pd (inputs[1][f], inputs[0][f]), magnitude), link);
        _mm_storel_pd (&levels[0][f], level);
        if (bothLevels)
            _mm_storeh_pd (&levels[1][f], level);
    }
}
#endif

/** n values of a ring of `size` from `at` on, wrapping at its end. */
void copyFromRing (const double* ring, std::uint64_t size, std::uint64_t at, double* out, std::size_t n)
{
    const auto first = (std::size_t) std::min<std::uint64_t> (n, size - at);
    std::memcpy (out, ring + at, first * sizeof (double));
    std::memcpy (out + first, ring, (n - first) * sizeof (double));
}

/** n values into a ring of `size` from `at` on, wrapping at its end; zeros for a null run. */
void copyIntoRing (const double* run, double* ring, std::uint64_t size, std::uint64_t at, std::size_t n)
{
    const auto first = (std::size_t) std::min<std::uint64_t> (n, size - at);
    if (run == nullptr)
    {
        std::fill_n (ring + at, first, 0.0);
        std::fill_n (ring, n - first, 0.0);
        return;
    }
    std::memcpy (ring + at, run, first * sizeof (double));
    std::memcpy (ring, run + first, (n - first) * sizeof (double));
}

enum class Curve
{
    compress,
    upward,
    gate,
};

/** The clean character: one-pole detector, soft-knee curve of the mode and attack/release
    smoothing of the gain change in dB. */
template <Curve curve>
struct CleanForm
{
    static constexpr bool colours = false;
    static constexpr bool coloursRuns = false;
    static constexpr bool coloursByAmounts = false;

    std::array<double, 2> meanSquare;
    std::array<double, 2> gainDb;
    const Parameters& p;
    double smoothCoef, attackCoef, releaseCoef;
    double kneeBottom, kneeTop; // linear levels where the knee starts and ends

    double gainFor (int c, double level)
    {
        double& ms = meanSquare[(std::size_t) c];
        ms = smoothCoef * ms + (1.0 - smoothCoef) * level * level;
        if (p.detector == CompressorEngine::rmsDetector)
            level = std::sqrt (ms);
        // Outside the knee on the quiet side of the curve the target is 0 without a logarithm.
        double target = 0.0;
        if constexpr (curve == Curve::gate)
        {
            if (level < kneeTop)
                target = std::max (-dynamics::softKnee (p.threshold - dynamics::levelToDb (level), p.knee) *
                                       (p.ratio - 1.0),
                                   -80.0);
        }
        else if (level > kneeBottom)
        {
            const double over = dynamics::levelToDb (level) - p.threshold;
            if constexpr (curve == Curve::upward)
                target = std::min (dynamics::softKnee (over, p.knee) * (p.ratio - 1.0), p.upwardRange);
            else
                target = dynamics::softKnee (over, p.knee) * (1.0 / p.ratio - 1.0);
        }
        double& gain = gainDb[(std::size_t) c];
        // Expanders attack as the gain rises, compressors as it falls; equality releases.
        const bool attacking = curve == Curve::compress ? target < gain : target > gain;
        const double coef = attacking ? attackCoef : releaseCoef;
        gain = coef * gain + (1.0 - coef) * target;
        return gain;
    }

    void gainsFor (int c, const double* levels, double* gains, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            gains[i] = gainFor (c, levels[i]);
    }

    bool channelsMatch() const { return meanSquare[0] == meanSquare[1] && gainDb[0] == gainDb[1]; }
    void copyChannel0ToChannel1()
    {
        meanSquare[1] = meanSquare[0];
        gainDb[1] = gainDb[0];
    }
    double colour (int, double sample, double) { return sample; }
};

/** Whether a model colours a run at once, which a colour without state allows. */
template <typename Model, typename = void>
struct ColoursRuns : std::false_type
{
};
template <typename Model>
struct ColoursRuns<Model, std::void_t<decltype (&Model::colourRun)>> : std::true_type
{
};

/** Whether a model's colour takes amounts worked out over a run beforehand. */
template <typename Model, typename = void>
struct ColoursByAmounts : std::false_type
{
};
template <typename Model>
struct ColoursByAmounts<Model, std::void_t<decltype (&Model::colourAmounts)>> : std::true_type
{
};

/** Whether a model smooths a run of targets at once. */
template <typename Model, typename = void>
struct SmoothsRuns : std::false_type
{
};
template <typename Model>
struct SmoothsRuns<Model, std::void_t<decltype (&Model::smoothRun)>> : std::true_type
{
};

#if CORVANE_DSP_WIDE
/** A model's targets of a run in a call of its own, compiled for AVX2 and for the baseline: the
    run's loops kept out of the engine's loop, where they crowd its registers. */
template <typename Model>
CORVANE_DSP_TARGET_AVX2 __attribute__ ((noinline)) void
wideTargets (Model& model, int c, const double* levels, double* targets, std::size_t count)
{
    model.targetsFor (c, levels, targets, count);
}
template <typename Model>
__attribute__ ((noinline)) void baselineTargets (Model& model, int c, const double* levels, double* targets,
                                                 std::size_t count)
{
    model.targetsFor (c, levels, targets, count);
}
#endif

/** A character model's detector, curve, smoothing and colour. */
template <typename Model>
struct ModelForm
{
    static constexpr bool colours = Model::hasColour;
    static constexpr bool coloursRuns = ColoursRuns<Model>::value;
    static constexpr bool coloursByAmounts = ColoursByAmounts<Model>::value;

    Model model; // a working copy for the block

    void gainsFor (int c, const double* levels, double* gains, std::size_t count)
    {
#if CORVANE_DSP_WIDE
        if (simd::hasAvx2())
            wideTargets (model, c, levels, gains, count);
        else
            baselineTargets (model, c, levels, gains, count);
#else
        model.targetsFor (c, levels, gains, count);
#endif
        if constexpr (SmoothsRuns<Model>::value)
            model.smoothRun (c, gains, count);
        else
            for (std::size_t i = 0; i < count; ++i)
                gains[i] = model.smooth (c, gains[i]);
    }
    bool channelsMatch() const
    {
        return model.channelsMatch();
    }
    void copyChannel0ToChannel1()
    {
        model.copyChannel0ToChannel1();
    }
    double colour (int c, double sample, double gainDb)
    {
        if constexpr (Model::hasColour)
            return model.colour (c, sample, gainDb);
        else
            return sample;
    }
    void colourRun (int c, double* samples, const double* gainsDb, std::size_t count)
    {
        model.colourRun (c, samples, gainsDb, count);
    }
    void colourAmounts (const double* gainsDb, double* amounts, std::size_t count)
    {
        model.colourAmounts (gainsDb, amounts, count);
    }
    double colourBy (int c, double sample, double gainDb, double amount)
    {
        return model.colourBy (c, sample, gainDb, amount);
    }
#if defined(__SSE2__) || defined(_M_X64)
    dynamics::EvenColourPair colourPair() const
    {
        return model.colourPair();
    }
    void keepColourPair (const dynamics::EvenColourPair& pair)
    {
        model.keepColourPair (pair);
    }
#endif
};
} // namespace

CompressorEngine::CompressorEngine() = default;

void CompressorEngine::prepare (double rate)
{
    sampleRate = dynamics::sanitiseSampleRate (rate);
    // Room for the 20 ms lookahead at this rate.
    delayFrames = (std::uint64_t) std::ceil (0.02 * sampleRate) + 1;
    delayLine.assign (4 * delayFrames, 0.0);
    derive();
    // An owner that moves the delay itself may not have done so yet for the smaller line.
    const int last = (int) delayFrames - 1;
    activeDelay = std::min (activeDelay, last);
    fadeFromDelay = std::min (fadeFromDelay, last);
    reset();
}

void CompressorEngine::setParameters (Parameters parameters)
{
    // Owners hand the same settings block after block; only a change costs the coefficients, and
    // the very block handed last time is not even sanitised again.
    const bool delaySettled = externalLatency || activeDelay == lookahead;
    if (delaySettled && sameSettings (parameters, given))
        return;
    given = parameters;
    const Parameters next = sanitised (parameters);
    if (sameSettings (next, stored))
    {
        if (delaySettled)
            return;
    }
    else
        clearTransferHistory();
    const int previousModel = stored.model;
    stored = next;
    derive();
    if (stored.model != previousModel)
    {
        resetModel (stored.model);
        keyMeanSquare = {};
        gainChangeDb = {};
    }
}

void CompressorEngine::derive()
{
    const double fs = sampleRate;
    attackCoef = std::exp (-1.0 / (stored.attack * fs * 0.001));
    releaseCoef = std::exp (-1.0 / (stored.release * fs * 0.001));
    smoothCoef = std::exp (-1.0 / (fs * 0.01));
    kneeBottom = dynamics::dbToGain (stored.threshold - stored.knee * 0.5, dynamics::DbForm::pow);
    kneeTop = dynamics::dbToGain (stored.threshold + stored.knee * 0.5, dynamics::DbForm::pow);

    keyHighPass = stored.sidechainHP > 0.0 ? onePoleCoefficient (stored.sidechainHP, fs) : 0.0;
    keyLowPass = stored.sidechainLP < 20000.0 ? onePoleCoefficient (stored.sidechainLP, fs) : 0.0;
    // A band one octave wide centred on the de-essing frequency.
    constexpr double sqrt2 = 1.4142135623730951;
    bandHighPass = onePoleCoefficient (stored.bandFrequency / sqrt2, fs);
    bandLowPass = onePoleCoefficient (stored.bandFrequency * sqrt2, fs);

    lookahead = (int) std::lround (stored.lookahead * fs * 0.001);
    if (!externalLatency && activeDelay != lookahead)
    {
        activeDelay = lookahead;
        fadeRemaining = 0;
    }

    const ModelParameters record { fs,          stored.threshold, stored.ratio,
                                   stored.knee, stored.attack,    stored.release };
    glue.configure (record);
    punch.configure (record);
    vintage.configure (record);
    opto.configure (record);
    fet.configure (record);
    vca.configure (record);

    modelHighPass = 0.0;
    if (stored.model == glueModel)
        modelHighPass = onePoleCoefficient (60.0, fs);
    else if (stored.model == punchModel)
        modelHighPass = onePoleCoefficient (150.0, fs);
}

void CompressorEngine::resetModel (int model)
{
    switch (model)
    {
        case glueModel:
            glue.reset();
            break;
        case punchModel:
            punch.reset();
            break;
        case vintageModel:
            vintage.reset();
            break;
        case optoModel:
            opto.reset();
            break;
        case fetModel:
            fet.reset();
            break;
        case vcaModel:
            vca.reset();
            break;
        default:
            break;
    }
}

void CompressorEngine::reset()
{
    std::fill (delayLine.begin(), delayLine.end(), 0.0);
    writeIndex = 0;
    keyBank = {};
    bandBank = {};
    deEssBank = {};
    keyMeanSquare = {};
    gainChangeDb = {};
    for (int model = glueModel; model <= vcaModel; ++model)
        resetModel (model);
    makeupSmoothed = stored.makeup;
    outputSmoothed = stored.output;
    mixSmoothed = stored.mix;
    clearTransferHistory();
}

void CompressorEngine::clearTransferHistory()
{
    transfer.fill (TransferPoint {});
    inputEnergy = 0.0;
    outputEnergy = 0.0;
    energyCount = 0;
}

void CompressorEngine::setActiveDelay (int samples, bool crossfade)
{
    const int last = std::max (0, (int) delayFrames - 1);
    const int delay = std::clamp (samples, 0, last);
    if (delay == activeDelay)
        return;
    if (crossfade)
    {
        fadeFromDelay = activeDelay;
        fadeRemaining = fadeLength;
    }
    else
    {
        fadeRemaining = 0;
    }
    activeDelay = delay;
}

void CompressorEngine::measureTransfer()
{
    const auto windowDb = [] (double energy)
    { return 20.0 * std::log10 (std::max (std::sqrt (energy / meterWindow), 1e-6)); };
    const double inputDb = windowDb (inputEnergy);
    const double outputDb = windowDb (outputEnergy);
    if (inputDb > -96.0)
    {
        const int bin = std::clamp ((int) ((inputDb + 96.0) * 0.5), 0, transferPointCount - 1);
        transfer[(std::size_t) bin] = { inputDb, outputDb, true };
    }
    inputEnergy = 0.0;
    outputEnergy = 0.0;
    energyCount = 0;
}

void CompressorEngine::process (float* const* channels, int numChannels, std::uint64_t numSamples,
                                const float* const* key, int keyChannels)
{
    if (delayLine.empty() || (numChannels != 1 && numChannels != 2) || channels == nullptr || numSamples == 0)
        return;
    for (int c = 0; c < numChannels; ++c)
        if (channels[c] == nullptr)
            return;

    if (stored.mode == compressorMode && stored.model != cleanModel)
    {
        const double highPass = std::max (modelHighPass, keyHighPass);
        const auto runModel = [&] (auto& model)
        {
            ModelForm<std::decay_t<decltype (model)>> form { model };
            const auto copyBack = [&] { model = form.model; };
            if (numChannels == 2)
                runPath<2> (form, channels, numSamples, key, keyChannels, highPass);
            else
                runPath<1> (form, channels, numSamples, key, keyChannels, highPass);
            copyBack();
        };
        switch (stored.model)
        {
            case glueModel:
                runModel (glue);
                return;
            case punchModel:
                runModel (punch);
                return;
            case vintageModel:
                runModel (vintage);
                return;
            case optoModel:
                runModel (opto);
                return;
            case fetModel:
                runModel (fet);
                return;
            default:
                runModel (vca);
                return;
        }
    }

    const auto runClean = [&] (auto curve)
    {
        CleanForm<decltype (curve)::value> form { keyMeanSquare, gainChangeDb, stored,     smoothCoef,
                                                  attackCoef,    releaseCoef,  kneeBottom, kneeTop };
        if (numChannels == 2)
            runPath<2> (form, channels, numSamples, key, keyChannels, keyHighPass);
        else
            runPath<1> (form, channels, numSamples, key, keyChannels, keyHighPass);
        keyMeanSquare = form.meanSquare;
    };
    if (stored.mode == upwardExpanderMode)
        runClean (std::integral_constant<Curve, Curve::upward> {});
    else if (stored.mode == gateMode)
        runClean (std::integral_constant<Curve, Curve::gate> {});
    else
        runClean (std::integral_constant<Curve, Curve::compress> {});
}

template <int numChannels, typename Form>
void CompressorEngine::runPath (Form& form, float* const* channels, std::uint64_t numSamples,
                                const float* const* key, int keyChannels, double keyHighPassCoefficient)
{
    // The usual settings get a loop of their own, compiled without the branches for the others.
    if (!stored.external && stored.mode != deEsserMode && !stored.bypass && !stored.listen && !stored.midSide)
    {
        const bool wide = simd::hasAvx2();
#if defined(__SSE2__) || defined(_M_X64)
        if constexpr (numChannels == 2)
            if (!(keyHighPassCoefficient > 0.0 || keyLowPass > 0.0))
            {
                if (wide)
                    runWide<2, true> (form, channels, numSamples, keyHighPassCoefficient);
                else
                    run<2, true, true> (form, channels, numSamples, key, keyChannels, keyHighPassCoefficient);
                return;
            }
#endif
        if (wide)
            runWide<numChannels, false> (form, channels, numSamples, keyHighPassCoefficient);
        else
            run<numChannels, true, false> (form, channels, numSamples, key, keyChannels,
                                           keyHighPassCoefficient);
    }
    else
        run<numChannels, false, false> (form, channels, numSamples, key, keyChannels, keyHighPassCoefficient);
}

template <int numChannels, bool bandsLater, typename Form>
void CompressorEngine::runWide (Form& form, float* const* channels, std::uint64_t numSamples,
                                double keyHighPassCoefficient)
{
    run<numChannels, true, bandsLater> (form, channels, numSamples, nullptr, 0, keyHighPassCoefficient);
}

template <int numChannels, bool plain, bool bandsLater, typename Form>
void CompressorEngine::run (Form& form, float* const* channels, std::uint64_t numSamples,
                            const float* const* key, int keyChannels, double keyHighPassCoefficient)
{
    const bool external = !plain && stored.external;
    const int keyCount = external ? std::min (std::max (keyChannels, 0), 2) : numChannels;
    const float* keyInput[2] = { nullptr, nullptr };
    if (external && key != nullptr)
        for (int c = 0; c < keyCount; ++c)
            keyInput[c] = key[c];
    const bool midSide = !plain && stored.midSide && numChannels == 2 && !stored.bypass;
    const bool deEss = !plain && stored.mode == deEsserMode;
    const bool bypass = !plain && stored.bypass, listen = !plain && stored.listen;
    const double link = stored.stereoLink;
    const double smoothStep = 1.0 - smoothCoef;
    const double makeupTarget = stored.makeup, outputTarget = stored.output, mixTarget = stored.mix;
    const int sections = stored.slope;
    const double bandHp = bandHighPass, bandLp = bandLowPass, keyLp = keyLowPass;
    const bool keyFiltered = keyHighPassCoefficient > 0.0 || keyLp > 0.0;
    // Mid/side halves each side's energy; twice the mid and side energy restores left and right.
    const double inputScale = (midSide ? 2.0 : 1.0) / numChannels;
    const double outputScale = 1.0 / numChannels;

#if defined(__SSE2__) || defined(_M_X64)
    constexpr bool pairMix = plain && numChannels == 2;
#else
    constexpr bool pairMix = false;
#endif

    // Working copies of the running state, so the loop can keep it in registers; written back after.
    // The plain path never reads the de-ess bank, nor bandsLater the key bank, and bandsLater's band
    // pair holds its states in registers: those banks stay in place rather than being copied in and
    // out every block.
    std::conditional_t<bandsLater, FilterBank&, FilterBank> bandStates = bandBank;
    std::conditional_t<plain, FilterBank&, FilterBank> deEssStates = deEssBank;
    std::conditional_t<bandsLater, FilterBank&, FilterBank> keyStates = keyBank;
    auto gainDb = gainChangeDb;
    double makeupNow = makeupSmoothed, outputNow = outputSmoothed, mixNow = mixSmoothed;
    double makeupFor = makeupGainFor, makeupLinear = makeupGain, outputFor = outputGainFor,
           outputLinear = outputGain;
    double inputSum = inputEnergy, outputSum = outputEnergy;
    int windowCount = energyCount;
    const std::uint64_t frames = delayFrames;
    double* const plane[] = { delayLine.data(), delayLine.data() + frames, delayLine.data() + 2 * frames,
                              delayLine.data() + 3 * frames };
    std::uint64_t write = writeIndex;
    const int delay = activeDelay, fadeFrom = fadeFromDelay;
    int fade = fadeRemaining;
    // Fully linked channels hear the same level every frame, so once their states agree they stay
    // alike: channel 1 is then computed once, as channel 0, and takes its state after the block.
    const bool linked = numChannels == 2 && link == 1.0 && form.channelsMatch();
    const auto readIndex = [&] (int back)
    {
        const auto distance = (std::uint64_t) back;
        return write >= distance ? write - distance : write + frames - distance;
    };

    // In chunks: the key filters frame by frame, the detector, gain computer and smoothing channel by
    // channel over the chunk (so a model takes its logarithms at once), the delay and the conversion of
    // the gains to linear over the chunk, then the mix and meter frame by frame.
    constexpr std::size_t chunk = 64;
    double inputRuns[2][chunk], bands[2][chunk], keys[2][chunk], levels[2][chunk], gainsDb[2][chunk],
        gains[2][chunk], dry[2][chunk], dryBands[2][chunk], coloured[2][chunk], amounts[2][chunk];
    std::uint64_t read = readIndex (delay); // moves on with write, the delay being fixed for the block
    // A chunk's input, in inputRuns or, while the chunk's run of the delay line neither wraps nor holds
    // a frame the chunk still reads, in the line itself; likewise the bands bandsLater writes.
    double* inputs[] = { inputRuns[0], inputRuns[1] };
    double* bandsOut[] = { bands[0], bands[1] };
    bool inLine = false;
    const auto advanced = [frames] (std::uint64_t at, std::size_t by)
    { return at + by >= frames ? at + by - frames : at + by; };
    // What plane k of the line takes: an input or a band, or nothing, as a mono line keeps zeros in
    // channel 1's planes; bandsLater writes the bands in the mix loop.
    const auto sourceOf = [&] (int k) -> const double*
    {
        if (numChannels == 1 && (k == 1 || k == 3))
            return nullptr;
        return k < 2 ? inputs[k] : bands[k - 2];
    };
    const auto delayed = [&] (int k, std::size_t f)
    {
        const double* source = sourceOf (k);
        return source != nullptr ? source[f] : 0.0;
    };
    constexpr int planesWritten = bandsLater ? 2 : 4;
    // The delay of frame f into dry and dryBands, for a chunk a crossfade runs in.
    const auto delayFrame = [&] (std::size_t f)
    {
        for (int k = 0; k < planesWritten; ++k)
            plane[k][write] = delayed (k, f);
        for (int c = 0; c < numChannels; ++c)
        {
            dry[c][f] = plane[c][read];
            dryBands[c][f] = plane[2 + c][read];
        }
        if (fade > 0)
        {
            const std::uint64_t from = readIndex (fadeFrom);
            const double w = (double) fade / fadeLength;
            for (int c = 0; c < numChannels; ++c)
            {
                dry[c][f] = w * plane[c][from] + (1.0 - w) * dry[c][f];
                dryBands[c][f] = w * plane[2 + c][from] + (1.0 - w) * dryBands[c][f];
            }
            --fade;
        }
        write = advanced (write, 1);
        read = advanced (read, 1);
    };
    // Where the mix reads a chunk's delayed input and bands: dry and dryBands, or the delay line itself.
    const double* dryAt[] = { dry[0], dry[1] };
    const double* dryBandsAt[] = { dryBands[0], dryBands[1] };
    const auto readFromCopies = [&]
    {
        for (int c = 0; c < 2; ++c)
        {
            dryAt[c] = dry[c];
            dryBandsAt[c] = dryBands[c];
        }
    };
    // The delay of a chunk without a crossfade, a run at a time. The mix reads the delay line where
    // the chunk's run of it does not wrap and the chunk's writes cannot reach it; otherwise the frames
    // the delay reaches back before the chunk are copied before those writes, the rest after.
    const auto delayChunk = [&] (std::size_t count)
    {
        const auto writeRuns = [&]
        {
            for (int k = inLine ? numChannels : 0; k < planesWritten; ++k)
                copyIntoRing (sourceOf (k), plane[k], frames, write, count);
        };
        if (read + count <= frames && (std::uint64_t) delay + count <= frames)
        {
            for (int c = 0; c < 2; ++c)
            {
                dryAt[c] = plane[c] + read;
                dryBandsAt[c] = plane[2 + c] + read;
            }
            writeRuns();
            write = advanced (write, count);
            read = advanced (read, count);
            return;
        }
        readFromCopies();
        const auto readRun = [&] (std::uint64_t at, std::size_t from, std::size_t n)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                copyFromRing (plane[c], frames, at, dry[c] + from, n);
                if constexpr (!plain)
                    copyFromRing (plane[2 + c], frames, at, dryBands[c] + from, n);
            }
        };
        const std::size_t before = std::min (count, (std::size_t) delay);
        readRun (read, 0, before);
        writeRuns();
        readRun (advanced (read, before), before, count - before);
        write = advanced (write, count);
        read = advanced (read, count);
    };
    for (std::uint64_t begin = 0; begin < numSamples; begin += chunk)
    {
        const auto count = (std::size_t) std::min<std::uint64_t> (chunk, numSamples - begin);
        inLine = fade == 0 && write + count <= frames && (std::uint64_t) delay + count <= frames;
        for (int c = 0; c < 2; ++c)
        {
            inputs[c] = inLine ? plane[c] + write : inputRuns[c];
            bandsOut[c] = inLine ? plane[2 + c] + write : bands[c];
        }
        for (int c = 0; c < numChannels; ++c)
            dynamics::finitesOrZero (channels[c] + begin, inputs[c], count);
        bool frontDone = false;
#if defined(__SSE2__) || defined(_M_X64)
        // Without a key filter the front has no chain of its own; the band section's chain then runs
        // in the mix loop, beside the others there, and writes the delay line's bands itself, as a
        // plain chunk reads no band.
        BandPair bandPair (bandStates.states, bandHp, bandLp);
        // Where the chunk's bands go in the delay line.
        const std::uint64_t bandsAt = write;
        const bool bandsInLine = inLine;
        if constexpr (bandsLater)
        {
            unfilteredLevels (inputs, levels, count, link, !linked);
            frontDone = true;
        }
        else if constexpr (plain && numChannels == 2)
            if (sections == 1)
            {
                stereoFront (bandStates.states, keyStates.states, inputs, bands, levels, count, bandHp,
                             bandLp, keyHighPassCoefficient, keyLp, link, !linked);
                frontDone = true;
            }
#endif
        for (std::size_t f = 0; f < count && !frontDone; ++f)
        {
            const std::uint64_t i = begin + f;
            std::array<double, 2> x {};
            for (int c = 0; c < numChannels; ++c)
                x[(std::size_t) c] = inputs[c][f];
            if (midSide)
                x = { (x[0] + x[1]) * 0.5, (x[0] - x[1]) * 0.5 };

            for (int c = 0; c < numChannels; ++c)
            {
                inputs[c][f] = x[(std::size_t) c];
                bands[c][f] =
                    bandSection (bandStates.states[(std::size_t) c], x[(std::size_t) c], bandHp, bandLp);
            }

            std::array<double, 2> keyAbs {};
            double keyMax = 0.0;
            for (int c = 0; c < keyCount; ++c)
            {
                const auto k = (std::size_t) c;
                double u = x[k];
                if (external)
                    u = keyInput[c] != nullptr ? dynamics::finiteOrZero (keyInput[c][i]) : 0.0;
                if (deEss)
                    u = bandSection (deEssStates.states[k], u, bandHp, bandLp);
                if (!keyFiltered)
                    keys[c][f] = u;
                else if (sections == 1)
                    keys[c][f] = filterSections<1> (keyStates.states[k], u, keyHighPassCoefficient, keyLp, 1);
                else
                    keys[c][f] =
                        filterSections (keyStates.states[k], u, keyHighPassCoefficient, keyLp, sections);
                keyAbs[k] = std::abs (keys[c][f]);
                keyMax = std::max (keyMax, keyAbs[k]);
            }
            for (int c = keyCount; c < numChannels; ++c)
                keys[c][f] = 0.0; // a mono key is listened to on channel 0 alone

            for (int c = 0; c < (linked ? 1 : numChannels); ++c)
                levels[c][f] =
                    link * keyMax + (1.0 - link) * (c < keyCount ? keyAbs[(std::size_t) c] : keyMax);
        }
        form.gainsFor (0, levels[0], gainsDb[0], count);
        if constexpr (numChannels == 2)
        {
            if (!linked)
                form.gainsFor (1, levels[1], gainsDb[1], count);
        }

        dynamics::dbToGains (gainsDb[0], gains[0], count);
        if constexpr (numChannels == 2)
        {
            if (linked)
                std::copy_n (gains[0], count, gains[1]);
            else
                dynamics::dbToGains (gainsDb[1], gains[1], count);
        }

        // Linked channels read channel 0's gain changes and colour amounts; the mix loop reads its
        // gains from arrays of its own, which it keeps in registers better.
        const double* const gainsDbOf[] = { gainsDb[0], linked ? gainsDb[0] : gainsDb[1] };
        const double* const amountsOf[] = { amounts[0], linked ? amounts[0] : amounts[1] };
        if (fade > 0)
        {
            readFromCopies();
            for (std::size_t f = 0; f < count; ++f)
                delayFrame (f);
        }
        else
            delayChunk (count);
        // A colour without state bends the whole chunk at once.
        if constexpr (Form::coloursRuns)
        {
            if (!deEss)
                for (int c = 0; c < numChannels; ++c)
                {
                    for (std::size_t f = 0; f < count; ++f)
                        coloured[c][f] = dryAt[c][f] * gains[c][f];
                    form.colourRun (c, coloured[c], gainsDbOf[c], count);
                }
        }
        if constexpr (Form::coloursByAmounts)
            if (!deEss)
                for (int c = 0; c < numChannels; ++c)
                {
                    if (c == 0 || !linked)
                        form.colourAmounts (gainsDbOf[c], amounts[c], count);
                }

        // Smoothers at their targets stay there exactly, so a settled chunk skips them.
        const bool settled = makeupNow == makeupTarget && outputNow == outputTarget && mixNow == mixTarget &&
                             makeupFor == makeupNow && outputFor == outputNow;
#if defined(__SSE2__) || defined(_M_X64)
        // What the pair mix multiplies by, in registers: the loop's stores could alias the members.
        dynamics::EvenColourPair colourPair {};
        if constexpr (pairMix && Form::coloursByAmounts)
            colourPair = form.colourPair();
        __m128d makeupPair = _mm_set1_pd (makeupLinear), outputPair = _mm_set1_pd (outputLinear),
                mixPair = _mm_set1_pd (mixNow), dryPair = _mm_set1_pd (1.0 - mixNow);
        // The meter's squares summed per channel, a chain of one addition a frame, folded into the
        // sums (scaled as each frame's squares are) at a window's end and the chunk's.
        __m128d inputLanes = _mm_setzero_pd(), outputLanes = _mm_setzero_pd();
        const auto foldMeterLanes = [&]
        {
            const __m128d in = _mm_add_sd (inputLanes, _mm_unpackhi_pd (inputLanes, inputLanes));
            const __m128d out = _mm_add_sd (outputLanes, _mm_unpackhi_pd (outputLanes, outputLanes));
            inputSum += inputScale * _mm_cvtsd_f64 (in);
            outputSum += outputScale * _mm_cvtsd_f64 (out);
            inputLanes = outputLanes = _mm_setzero_pd();
        };
#endif
        // The frames up to a window's end or the chunk's; the smoothers' steps are compiled in only
        // for a chunk in which they move.
        const auto mixFrames = [&] (auto moving, std::size_t from, std::size_t to) CORVANE_DSP_ALWAYS_INLINE
        {
            for (std::size_t f = from; f < to; ++f)
            {
                const std::uint64_t i = begin + f;
                if constexpr (decltype (moving)::value)
                {
                    makeupNow += smoothStep * (makeupTarget - makeupNow);
                    outputNow += smoothStep * (outputTarget - outputNow);
                    mixNow += smoothStep * (mixTarget - mixNow);
                    if (makeupNow != makeupFor)
                    {
                        makeupFor = makeupNow;
                        makeupLinear = dynamics::dbToGain (makeupNow);
                    }
                    if (outputNow != outputFor)
                    {
                        outputFor = outputNow;
                        outputLinear = dynamics::dbToGain (outputNow);
                    }
#if defined(__SSE2__) || defined(_M_X64)
                    makeupPair = _mm_set1_pd (makeupLinear);
                    outputPair = _mm_set1_pd (outputLinear);
                    mixPair = _mm_set1_pd (mixNow);
                    dryPair = _mm_set1_pd (1.0 - mixNow);
#endif
                }

#if defined(__SSE2__) || defined(_M_X64)
                if constexpr (bandsLater)
                {
                    const __m128d band = bandPair.step (_mm_set_pd (inputs[1][f], inputs[0][f]));
                    _mm_storel_pd (bandsOut[0] + f, band);
                    _mm_storeh_pd (bandsOut[1] + f, band);
                }
#endif
#if defined(__SSE2__) || defined(_M_X64)
                if constexpr (pairMix)
                {
                    // Both channels side by side, each lane rounding as the frame-by-frame form.
                    const __m128d d = _mm_set_pd (dryAt[1][f], dryAt[0][f]);
                    const __m128d g = _mm_set_pd (gains[1][f], gains[0][f]);
                    __m128d wet;
                    if constexpr (Form::coloursRuns)
                        wet = _mm_set_pd (coloured[1][f], coloured[0][f]);
                    else if constexpr (Form::coloursByAmounts)
                        wet = colourPair.by (_mm_mul_pd (d, g), _mm_set_pd (gainsDbOf[1][f], gainsDbOf[0][f]),
                                             _mm_set_pd (amountsOf[1][f], amountsOf[0][f]));
                    else if constexpr (Form::colours)
                        wet = _mm_set_pd (form.colour (1, dryAt[1][f] * gains[1][f], gainsDbOf[1][f]),
                                          form.colour (0, dryAt[0][f] * gains[0][f], gainsDbOf[0][f]));
                    else
                        wet = _mm_mul_pd (d, g);
                    wet = _mm_mul_pd (wet, makeupPair);
                    const __m128d y = _mm_mul_pd (
                        outputPair, _mm_add_pd (_mm_mul_pd (dryPair, d), _mm_mul_pd (mixPair, wet)));
                    const __m128 written = _mm_cvtpd_ps (y);
                    _mm_store_ss (channels[0] + i, written);
                    _mm_store_ss (channels[1] + i, _mm_shuffle_ps (written, written, 1));
                    const __m128d back = _mm_cvtps_pd (written);
                    inputLanes = _mm_add_pd (inputLanes, _mm_mul_pd (d, d));
                    outputLanes = _mm_add_pd (outputLanes, _mm_mul_pd (back, back));
                }
#endif
                if constexpr (!pairMix)
                {
                    std::array<double, 2> y {};
                    for (int c = 0; c < numChannels; ++c)
                    {
                        const auto k = (std::size_t) c;
                        const double d = dryAt[c][f];
                        if (bypass)
                            y[k] = d;
                        else if (listen)
                            y[k] = keys[c][f];
                        else
                        {
                            double wet = 0.0;
                            if (deEss) // only the band is reduced
                                wet = (d + (gains[c][f] - 1.0) * dryBandsAt[c][f]) * makeupLinear;
                            else if constexpr (Form::coloursRuns)
                                wet = coloured[c][f] * makeupLinear;
                            else if constexpr (Form::coloursByAmounts)
                                wet = form.colourBy (c, d * gains[c][f], gainsDbOf[c][f], amountsOf[c][f]) *
                                      makeupLinear;
                            else if constexpr (Form::colours)
                                wet = form.colour (c, d * gains[c][f], gainsDbOf[c][f]) * makeupLinear;
                            else
                                wet = d * gains[c][f] * makeupLinear;
                            y[k] = outputLinear * ((1.0 - mixNow) * d + mixNow * wet);
                        }
                    }
                    if (midSide)
                        y = { y[0] + y[1], y[0] - y[1] };

                    for (int c = 0; c < numChannels; ++c)
                    {
                        const auto k = (std::size_t) c;
                        const auto written = (float) y[k];
                        channels[c][i] = written;
                        inputSum += dryAt[c][f] * dryAt[c][f] * inputScale;
                        outputSum += (double) written * written * outputScale;
                    }
                }
            }
        };
        for (std::size_t f = 0; f < count;)
        {
            const std::size_t to = std::min (count, f + (std::size_t) (meterWindow - windowCount));
            if (settled)
                mixFrames (std::false_type {}, f, to);
            else
                mixFrames (std::true_type {}, f, to);
            windowCount += (int) (to - f);
            f = to;
            if (windowCount == meterWindow)
            {
#if defined(__SSE2__) || defined(_M_X64)
                if constexpr (pairMix)
                    foldMeterLanes();
#endif
                inputEnergy = inputSum;
                outputEnergy = outputSum;
                measureTransfer();
                inputSum = outputSum = 0.0;
                windowCount = 0;
            }
        }
#if defined(__SSE2__) || defined(_M_X64)
        if constexpr (pairMix)
            foldMeterLanes();
        if constexpr (bandsLater)
        {
            bandPair.keep (bandStates.states);
            if (!bandsInLine)
                for (int c = 0; c < 2; ++c)
                    copyIntoRing (bands[c], plane[2 + c], frames, bandsAt, count);
        }
        if constexpr (pairMix && Form::coloursByAmounts)
            form.keepColourPair (colourPair);
#endif
        for (int c = 0; c < numChannels; ++c)
            gainDb[(std::size_t) c] = gainsDbOf[c][count - 1];
    }

    if (linked)
        form.copyChannel0ToChannel1();
    if constexpr (!bandsLater)
        bandBank = bandStates;
    if constexpr (!plain)
        deEssBank = deEssStates;
    if constexpr (!bandsLater)
        keyBank = keyStates;
    gainChangeDb = gainDb;
    makeupSmoothed = makeupNow;
    outputSmoothed = outputNow;
    mixSmoothed = mixNow;
    makeupGainFor = makeupFor;
    makeupGain = makeupLinear;
    outputGainFor = outputFor;
    outputGain = outputLinear;
    inputEnergy = inputSum;
    outputEnergy = outputSum;
    energyCount = windowCount;
    writeIndex = write;
    fadeRemaining = fade;
}
} // namespace corvane::dsp
