#include "effects/vocoder/engine/VocoderEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace corvane::vocoder
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double boundedSample (float sample) noexcept
{
    return std::isfinite (sample) ? std::clamp ((double) sample, -1000000.0, 1000000.0) : 0.0;
}

// Taylor's series of the sine to the 13th power: within 1e-9 on the quarter turn.
constexpr double sineC3 = -1.0 / 6.0, sineC5 = 1.0 / 120.0, sineC7 = -1.0 / 5040.0, sineC9 = 1.0 / 362880.0,
                 sineC11 = -1.0 / 39916800.0, sineC13 = 1.0 / 6227020800.0;

/** sin (2 pi phase) for a phase in 0 .. 1 by an odd polynomial on a quarter turn: the oscillators
    need one per unison oscillator and sample, where the library sine would dominate the carrier. */
CORVANE_DSP_INLINE double sineOfPhase (double phase) noexcept
{
    // sin (2 pi phase) = -sin (2 pi t) with t = phase - 1/2, and sin (2 pi t) = sign (t) sin (2 pi u)
    // for u = min (|t|, 1/2 - |t|) on the quarter turn; written without branches so lanes run side by side.
    const double t = phase - 0.5, magnitude = std::abs (t);
    const double x = std::copysign (std::min (magnitude, 0.5 - magnitude), t) * twoPi, x2 = x * x;
    return -x * (1.0 + x2 * (sineC3 +
                             x2 * (sineC5 + x2 * (sineC7 + x2 * (sineC9 + x2 * (sineC11 + x2 * sineC13))))));
}

/** The triangle's odd harmonics 1 ... 31: sign / k squared. */
constexpr std::array<double, 16> triangleHarmonics = []
{
    std::array<double, 16> h {};
    for (int i = 0; i < 16; ++i)
    {
        const int k = 2 * i + 1;
        h[(std::size_t) i] = (k % 4 == 1 ? 1.0 : -1.0) / (double) (k * k);
    }
    return h;
}();

} // namespace

double polyBlep (double t, double dt) noexcept
{
    if (t < dt)
    {
        const double u = t / dt;
        return 2.0 * u - u * u - 1.0;
    }
    if (t > 1.0 - dt)
    {
        const double u = (t - 1.0) / dt;
        return u * u + 2.0 * u + 1.0;
    }
    return 0.0;
}

namespace
{
double waveform (int wave, double phase, double dt) noexcept
{
    if (wave == 0)
        return sineOfPhase (phase);
    if (wave == 1)
    {
        const double shifted = phase < 0.5 ? phase + 0.5 : phase - 0.5;
        return (phase < 0.5 ? 1.0 : -1.0) + polyBlep (phase, dt) - polyBlep (shifted, dt);
    }
    return 2.0 * phase - 1.0 - polyBlep (phase, dt);
}
} // namespace

void Engine::BandBank::build (double sampleRate, const Settings& settings)
{
    const int n = std::clamp (settings.bands, 8, maxBands);
    const double top = std::min (0.45 * sampleRate, 20000.0);
    const double ratio = std::pow (top / 20.0, 1.0 / n);
    double q = 1.0 / (2.0 * std::sinh (std::log (ratio) / 2.0) * settings.bandwidth);
    q = std::isfinite (q) ? std::clamp (q, 0.5, 10.0) : 3.0;

    modulator = {};
    carrier = {};
    meanSquareLeft = {};
    meanSquareRight = {};
    levels = {};
    const double follow = std::exp (-1.0 / (0.01 * sampleRate));
    coefficient.fill (follow);

    // The key filter's constant-peak band-pass holds the design and its clamps.
    deesser::Detector design;
    design.sampleRate = sampleRate;
    const auto store = [&design] (Filters& filters, int band, double frequency, double quality)
    {
        design.bandCoefficients (1, frequency, quality);
        filters.b0[(std::size_t) band] = design.coefficients[0];
        filters.a1[(std::size_t) band] = design.coefficients[3];
        filters.a2[(std::size_t) band] = design.coefficients[4];
    };
    for (int i = 0; i < n; ++i)
    {
        const double centre = 20.0 * std::pow (top / 20.0, (i + 0.5) / n);
        store (modulator, i, centre, q);
        store (carrier, i, centre * std::exp2 (settings.formant), q);
    }
    count = n;
    bandwidth = settings.bandwidth;
    formant = settings.formant;
}

namespace
{
/** One band-pass sample of every band of one channel, in place of the input into y. */
CORVANE_DSP_INLINE void
filterBands (const std::array<double, Engine::maxBands>& b0, const std::array<double, Engine::maxBands>& a1,
             const std::array<double, Engine::maxBands>& a2, std::array<double, Engine::maxBands>& s1,
             std::array<double, Engine::maxBands>& s2, double x, std::array<double, Engine::maxBands>& y)
{
    for (std::size_t i = 0; i < (std::size_t) Engine::maxBands; ++i)
    {
        const double out = b0[i] * x + s1[i];
        s1[i] = s2[i] - a1[i] * out;
        s2[i] = -b0[i] * x - a2[i] * out;
        y[i] = out;
    }
}
} // namespace

#if CORVANE_DSP_WIDE
namespace
{
using BandValues = std::array<double, Engine::maxBands>;

/** Four bands' mean squares one sample on, stored; a NaN or overflow counts as 0. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d followFour (__m256d c, __m256d rest, __m256d x,
                                                               double* meanSquare) noexcept
{
    const __m256d next = _mm256_add_pd (_mm256_mul_pd (c, _mm256_loadu_pd (meanSquare)),
                                        _mm256_mul_pd (_mm256_mul_pd (rest, x), x));
    const __m256d kept = _mm256_and_pd (_mm256_cmp_pd (next, _mm256_set1_pd (1.0e300), _CMP_LE_OQ), next);
    _mm256_storeu_pd (meanSquare, kept);
    return kept;
}

/** filterBands of both channels four bands at a time by fused multiply-adds: four operations a band
    rather than six. */
CORVANE_DSP_TARGET_AVX2_FMA void filterPairFused (Engine::BandBank::Filters& f,
                                                  const std::array<double, 2>& pair, BandValues& left,
                                                  BandValues& right) noexcept
{
    const auto run = [&f] (BandValues& s1, BandValues& s2, double x, BandValues& y)
                         CORVANE_DSP_TARGET_AVX2_FMA
    {
        const __m256d input = _mm256_set1_pd (x);
        for (std::size_t i = 0; i < (std::size_t) Engine::maxBands; i += 4)
        {
            const __m256d b = _mm256_loadu_pd (&f.b0[i]);
            const __m256d out = _mm256_fmadd_pd (b, input, _mm256_loadu_pd (&s1[i]));
            _mm256_storeu_pd (&s1[i],
                              _mm256_fnmadd_pd (_mm256_loadu_pd (&f.a1[i]), out, _mm256_loadu_pd (&s2[i])));
            _mm256_storeu_pd (&s2[i],
                              _mm256_fnmsub_pd (_mm256_loadu_pd (&f.a2[i]), out, _mm256_mul_pd (b, input)));
            _mm256_storeu_pd (&y[i], out);
        }
    };
    run (f.leftS1, f.leftS2, pair[0], left);
    run (f.rightS1, f.rightS2, pair[1], right);
}

/** The carrier bands' sums weighted by four times their levels, in four chains a side: the plain
    loop's one chain of 32 dependent additions a side would wait on each. */
CORVANE_DSP_TARGET_AVX2_FMA std::array<double, 2>
weightedSumsFused (const BandValues& left, const BandValues& right,
                   const std::array<float, Engine::maxBands>& levels) noexcept
{
    const __m256d four = _mm256_set1_pd (4.0);
    __m256d sums[4] = { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
    for (std::size_t i = 0; i < (std::size_t) Engine::maxBands; i += 8)
        for (std::size_t half = 0; half < 2; ++half)
        {
            const std::size_t band = i + 4 * half;
            const __m256d gain = _mm256_mul_pd (four, _mm256_cvtps_pd (_mm_loadu_ps (&levels[band])));
            sums[half] = _mm256_fmadd_pd (_mm256_loadu_pd (&left[band]), gain, sums[half]);
            sums[2 + half] = _mm256_fmadd_pd (_mm256_loadu_pd (&right[band]), gain, sums[2 + half]);
        }
    // Both sides at once: the two halves of each added, then each side's pair.
    const __m256d l = _mm256_add_pd (sums[0], sums[1]), r = _mm256_add_pd (sums[2], sums[3]);
    const __m256d pairs = _mm256_hadd_pd (l, r);
    const __m128d both = _mm_add_pd (_mm256_castpd256_pd128 (pairs), _mm256_extractf128_pd (pairs, 1));
    return { _mm_cvtsd_f64 (both), _mm_cvtsd_f64 (_mm_unpackhi_pd (both, both)) };
}

/** The band levels' follower four bands at a time, by the plain loop's operations in its order: its
    square root would otherwise run one band at a time behind a library call's error check. */
CORVANE_DSP_TARGET_AVX2 void followLevelsWide (const BandValues& coefficient, const BandValues& left,
                                               const BandValues& right, double open, bool freeze,
                                               BandValues& meanSquareLeft, BandValues& meanSquareRight,
                                               std::array<float, Engine::maxBands>& levels) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0), gate = _mm256_set1_pd (open);
    for (std::size_t i = 0; i < (std::size_t) Engine::maxBands; i += 4)
    {
        const __m256d c = _mm256_loadu_pd (&coefficient[i]), rest = _mm256_sub_pd (one, c);
        const __m256d l = followFour (c, rest, _mm256_loadu_pd (&left[i]), &meanSquareLeft[i]);
        const __m256d r = followFour (c, rest, _mm256_loadu_pd (&right[i]), &meanSquareRight[i]);
        // std::max (l, r) is l < r ? r : l, which _mm256_max_pd gives with its operands swapped.
        if (!freeze)
            _mm_storeu_ps (&levels[i],
                           _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_sqrt_pd (_mm256_max_pd (r, l)), gate)));
    }
}
} // namespace
#endif

template <bool wide>
CORVANE_DSP_INLINE void Engine::BandBank::runBands (const std::array<double, 2>& modulatorPair,
                                                    const std::array<double, 2>& carrierPair, bool gateOpen,
                                                    bool freeze, std::array<double, 2>& out) noexcept
{
    // Every loop runs over all 32 bands: the unused ones have zero coefficients and stay silent,
    // and a fixed count lets the compiler run the bands side by side.
    std::array<double, maxBands> left, right;
    const auto filter = [&] (Filters& f, const std::array<double, 2>& pair)
    {
#if CORVANE_DSP_WIDE
        if constexpr (wide)
            filterPairFused (f, pair, left, right);
        else
#endif
        {
            filterBands (f.b0, f.a1, f.a2, f.leftS1, f.leftS2, pair[0], left);
            filterBands (f.b0, f.a1, f.a2, f.rightS1, f.rightS2, pair[1], right);
        }
    };
    filter (modulator, modulatorPair);
    const double open = gateOpen ? 1.0 : 0.0;
#if CORVANE_DSP_WIDE
    if constexpr (wide)
        followLevelsWide (coefficient, left, right, open, freeze, meanSquareLeft, meanSquareRight, levels);
    else
#endif
        for (std::size_t i = 0; i < (std::size_t) maxBands; ++i)
        {
            const double c = coefficient[i];
            double l = c * meanSquareLeft[i] + (1.0 - c) * left[i] * left[i];
            double r = c * meanSquareRight[i] + (1.0 - c) * right[i] * right[i];
            // A NaN fails the comparison, so it counts as 0 as well.
            l = l <= 1.0e300 ? l : 0.0;
            r = r <= 1.0e300 ? r : 0.0;
            meanSquareLeft[i] = l;
            meanSquareRight[i] = r;
            const float target = (float) (std::sqrt (std::max (l, r)) * open);
            levels[i] = freeze ? levels[i] : target;
        }
    filter (carrier, carrierPair);
#if CORVANE_DSP_WIDE
    if constexpr (wide)
    {
        out = weightedSumsFused (left, right, levels);
        return;
    }
#endif
    for (std::size_t i = 0; i < (std::size_t) maxBands; ++i)
    {
        const double gain = 4.0 * (double) levels[i];
        left[i] *= gain;
        right[i] *= gain;
    }
    double sumLeft = 0.0, sumRight = 0.0;
    for (std::size_t i = 0; i < (std::size_t) maxBands; ++i)
    {
        sumLeft += left[i];
        sumRight += right[i];
    }
    out = { sumLeft, sumRight };
}

CORVANE_DSP_TARGET_AVX2_FMA void Engine::BandBank::runBandsWide (const std::array<double, 2>& modulatorPair,
                                                                 const std::array<double, 2>& carrierPair,
                                                                 bool gateOpen, bool freeze,
                                                                 std::array<double, 2>& out) noexcept
{
    runBands<true> (modulatorPair, carrierPair, gateOpen, freeze, out);
}

void Engine::BandBank::process (const std::array<double, 2>& modulatorPair,
                                const std::array<double, 2>& carrierPair, bool gateOpen, bool freeze,
                                std::array<double, 2>& out) noexcept
{
    if (dsp::simd::hasAvx2Fma())
        runBandsWide (modulatorPair, carrierPair, gateOpen, freeze, out);
    else
        runBands<false> (modulatorPair, carrierPair, gateOpen, freeze, out);
}

Engine::Engine()
{
    banks[0].count = banks[1].count = 24;
    fixedVoice.level = 1.0f;
    setSettings (stored);
}

void Engine::prepare (double sampleRate)
{
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    active = 0;
    crossfadeCounter = 0;
    crossfadeLength = std::max (1, (int) std::floor (0.02 * rate));
    hopLength = crossfadeLength;
    pool.resize (voiceCount);
    age = 0;
    resetVoices();
    fixedVoice = Voice {};
    fixedVoice.level = 1.0f;
    autoGain = 1.0;
    tracked = 0.0;
    sinceDetection = 0.0;
    noiseState = 73013289u;
    brightness = {};
    modulatorMeanSquare = {};
    outputMeanSquare = {};
    levelCoefficient = std::exp (-1.0 / (0.01 * rate));
    sibilanceFilter = deesser::Detector {};
    sibilanceFilter.sampleRate = rate;

    dsp::Yin::Settings pitch;
    pitch.sampleRate = rate;
    pitch.minHz = 65.0;
    pitch.maxHz = 1200.0;
    pitch.windowSize = (std::size_t) std::ceil (0.02 * rate);
    yin.prepare (pitch);
    ring.assign (yin.frameLength(), 0.0f);
    analysis.assign (yin.frameLength(), 0.0f);
    ringWrite = ringPushed = 0;
    hopCounter = 0;

    quantizerConfig = dsp::ScaleQuantizer::Config {};
    quantizer.prepare (quantizerConfig);
    ++quantizerGeneration;

    setSettings (stored);
    banks[0].build (rate, stored);
    banks[1].build (rate, stored);
    crossfadeCounter = 0;
}

void Engine::setSettings (const Settings& incoming) noexcept
{
    Settings s = incoming;
    s.bands = std::clamp ((std::clamp (s.bands, 8, maxBands) + 4) / 8 * 8, 8, maxBands);
    s.wave = std::clamp (s.wave, 0, 3);
    s.character = std::clamp (s.character, 0, 3);
    s.midiChannel = std::clamp (s.midiChannel, 0, 16);
    s.scale = std::clamp (s.scale, 0, 2);
    s.bandwidth = dsp::dynamics::sanitised (s.bandwidth, 1.0, { 0.5, 2.0 });
    s.formant = dsp::dynamics::sanitised (s.formant, 0.0, { -1.0, 1.0 });
    s.modLevel = dsp::dynamics::sanitised (s.modLevel, 0.0, { -24.0, 24.0 });
    s.gate = dsp::dynamics::sanitised (s.gate, -40.0, { -80.0, 0.0 });
    s.sibilance = dsp::dynamics::sanitised (s.sibilance, 0.3, { 0.0, 1.0 });
    s.detune = dsp::dynamics::sanitised (s.detune, 0.0, { 0.0, 1.0 });
    s.stereo = dsp::dynamics::sanitised (s.stereo, 0.8, { 0.0, 1.0 });
    s.noise = dsp::dynamics::sanitised (s.noise, -30.0, { -80.0, 0.0 });
    s.brightness = dsp::dynamics::sanitised (s.brightness, 0.7, { 0.0, 1.0 });
    s.mix = dsp::dynamics::sanitised (s.mix, 1.0, { 0.0, 1.0 });
    s.output = dsp::dynamics::sanitised (s.output, 0.0, { -24.0, 24.0 });
    s.width = dsp::dynamics::sanitised (s.width, 0.8, { 0.0, 2.0 });
    s.transpose = dsp::dynamics::sanitised (s.transpose, 0.0, { -24.0, 24.0 });

    if (s.midiChannel != stored.midiChannel)
        resetVoices();
    stored = s;

    noiseGain = dsp::dynamics::dbToGain (s.noise, dsp::dynamics::DbForm::pow);
    outputGain = dsp::dynamics::dbToGain (s.output, dsp::dynamics::DbForm::pow);
    modulatorGain = dsp::dynamics::dbToGain (s.modLevel, dsp::dynamics::DbForm::pow);
    gateThreshold = dsp::dynamics::dbToGain (s.gate, dsp::dynamics::DbForm::pow);
    autoGainCoefficient = 1.0 - std::exp (-1.0 / (0.2 * rate));
    const double cutoff = std::min (800.0 * std::pow (22.5, s.brightness), 0.45 * rate);
    brightnessCoefficient = 1.0 - std::exp (-twoPi * cutoff / rate);
    sibilanceFilter.sampleRate = rate;
    sibilanceFilter.bandCoefficients (2, std::min (0.4 * rate, 6000.0), 0.707);

    const bool choir = s.character == 2;
    oscillatorsPerSide = choir ? 3 : 2;
    const double centre = choir ? 1.0 : 0.5;
    const double spread = s.detune * 0.5 + (choir ? 0.12 : 0.0);
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j < 3; ++j)
        {
            const double offset = (j - centre) * spread + (side == 0 ? -1.0 : 1.0) * s.stereo * 0.04;
            unisonRatio[(std::size_t) (side * 3 + j)] = std::exp2 (offset / 12.0);
        }

    const auto& playing = banks[(std::size_t) active];
    if (crossfadeCounter == 0 &&
        (playing.count != s.bands || playing.bandwidth != s.bandwidth || playing.formant != s.formant))
    {
        auto& standby = banks[(std::size_t) (1 - active)];
        standby.build (rate, s);
        if (s.freeze)
        {
            const int oldCount = playing.count, newCount = standby.count;
            for (int i = 0; i < newCount; ++i)
            {
                const double p =
                    std::clamp ((i + 0.5) * oldCount / newCount - 0.5, 0.0, (double) (oldCount - 1));
                const int low = (int) std::floor (p);
                const int high = std::min (low + 1, oldCount - 1);
                const double fraction = p - low;
                standby.levels[(std::size_t) i] =
                    (float) (playing.levels[(std::size_t) low] +
                             (playing.levels[(std::size_t) high] - playing.levels[(std::size_t) low]) *
                                 fraction);
            }
        }
        crossfadeCounter = crossfadeLength;
    }
}

void Engine::resetVoices() noexcept
{
    for (auto& v : voices)
        v = Voice {};
    pedal = {};
    pool.clear();
}

void Engine::stopSilentSlots() noexcept
{
    const int slots = std::min ((int) pool.size(), voiceCount);
    for (int i = 0; i < slots; ++i)
        if (voices[(std::size_t) i].level <= 0.0f && pool.at (i).active)
            pool.stop (i);
}

void Engine::noteOn (int channel, int note, float velocity) noexcept
{
    if (channel < 1 || channel > 16 || note < 0 || note > 127 ||
        (stored.midiChannel != 0 && stored.midiChannel != channel) || !std::isfinite (velocity))
        return;
    if (velocity <= 0.0f)
    {
        noteOff (channel, note);
        return;
    }
    const int slot = pool.allocate (note, channel, (int) std::lround (velocity * 127.0f), age, 0);
    if (slot >= 0 && slot < voiceCount)
    {
        auto& v = voices[(std::size_t) slot];
        v.phases = {};
        v.channel = channel;
        v.note = note;
        v.level = std::clamp (velocity, 0.0f, 1.0f);
        v.held = true;
    }
    stopSilentSlots();
}

void Engine::noteOff (int channel, int note) noexcept
{
    if (channel < 1 || channel > 16)
        return;
    pool.release (note, channel);
    const bool sustained = pedal[(std::size_t) (channel - 1)];
    for (auto& v : voices)
        if (v.channel == channel && v.note == note)
        {
            v.held = false;
            if (!sustained)
                v.level = 0.0f;
        }
    stopSilentSlots();
}

void Engine::controller (int channel, int number, int value) noexcept
{
    if (channel < 1 || channel > 16)
        return;
    auto& down = pedal[(std::size_t) (channel - 1)];
    if (number == 64)
        down = value >= 64;
    else if (number == 121)
        down = false;
    const bool silenceAll = number == 120 || number == 123;
    for (auto& v : voices)
        if (v.channel == channel && (silenceAll || (!down && !v.held)))
            v.level = 0.0f;
    stopSilentSlots();
}

void Engine::configureQuantizer() noexcept
{
    static constexpr int scaleIds[] = { 1, 2, 0 };
    dsp::ScaleQuantizer::Config wanted;
    wanted.scale = scaleIds[stored.scale];
    if (stored.followHeldChord)
    {
        std::uint16_t mask = 0;
        for (const auto& v : voices)
            if (v.level > 0.0f)
                mask = (std::uint16_t) (mask | (1u << (v.note % 12)));
        if (mask != 0)
        {
            wanted.scale = dsp::ScaleQuantizer::customScale;
            wanted.customMask = mask;
        }
    }
    if (wanted.scale != quantizerConfig.scale || wanted.customMask != quantizerConfig.customMask)
    {
        quantizerConfig = wanted;
        // Cannot throw: the reference is positive and every mask has a degree.
        quantizer.configure (quantizerConfig);
        ++quantizerGeneration;
    }
}

CORVANE_DSP_INLINE double Engine::voiceStep (Voice& v, double note) noexcept
{
    const std::uint32_t generation = stored.scaleFollow ? quantizerGeneration : 0u;
    if (v.cachedNote == note && v.cachedGeneration == generation)
        return v.cachedStep;
    double frequency = 440.0 * std::exp2 ((note - 69.0) / 12.0);
    if (stored.scaleFollow)
        frequency = quantizer.snap (frequency);
    v.cachedNote = note;
    v.cachedGeneration = generation;
    v.cachedStep = frequency / rate;
    return v.cachedStep;
}

#if CORVANE_DSP_WIDE
namespace
{
/** Four lanes' increments clamped as renderVoice clamps them, stored with their phases; returns the
    phases one sample on, wrapped by the same comparison. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d advanceLanes (__m256d phase, __m256d ratio, __m256d step,
                                                                 double* lanePhase, double* laneDt,
                                                                 __m256d& smallest, __m256d& largest) noexcept
{
    const __m256d low = _mm256_set1_pd (1.0e-7), high = _mm256_set1_pd (0.4), one = _mm256_set1_pd (1.0);
    // std::clamp (v, low, high) is v < low ? low : high < v ? high : v.
    const __m256d raw = _mm256_mul_pd (step, ratio);
    __m256d dt = _mm256_blendv_pd (raw, high, _mm256_cmp_pd (high, raw, _CMP_LT_OQ));
    dt = _mm256_blendv_pd (dt, low, _mm256_cmp_pd (raw, low, _CMP_LT_OQ));
    _mm256_storeu_pd (lanePhase, phase);
    _mm256_storeu_pd (laneDt, dt);
    smallest = _mm256_min_pd (dt, smallest);
    largest = _mm256_max_pd (dt, largest);
    const __m256d next = _mm256_add_pd (phase, dt);
    return _mm256_blendv_pd (next, _mm256_sub_pd (next, one), _mm256_cmp_pd (next, one, _CMP_GE_OQ));
}

/** The unison ratios of one voice's lanes as the wide kernel reads them, loaded once for every voice. */
struct WideRatios
{
    __m256d low, high;
};

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE WideRatios wideRatios (const std::array<double, 6>& ratio,
                                                                  bool three) noexcept
{
    if (three)
        return { _mm256_loadu_pd (&ratio[0]), _mm256_loadu_pd (&ratio[2]) };
    const __m256d gathered = _mm256_set_m128d (_mm_loadu_pd (&ratio[3]), _mm_loadu_pd (&ratio[0]));
    return { gathered, gathered };
}

/** One voice's lanes, both sides at once: with three oscillators a side the six phases are two
    overlapping groups of four, with two the four used ones are gathered into one group. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void
voiceLanesWide (std::array<double, 6>& phases, const WideRatios& ratio, double step, double share, bool three,
                Engine::Lanes& lanes, __m256d& smallest, __m256d& largest) noexcept
{
    const auto lane = (std::size_t) lanes.count;
    const __m256d steps = _mm256_set1_pd (step), shares = _mm256_set1_pd (share);
    if (three)
    {
        const __m256d low = _mm256_loadu_pd (&phases[0]), high = _mm256_loadu_pd (&phases[2]);
        const __m256d nextLow =
            advanceLanes (low, ratio.low, steps, &lanes.phase[lane], &lanes.dt[lane], smallest, largest);
        const __m256d nextHigh = advanceLanes (high, ratio.high, steps, &lanes.phase[lane + 2],
                                               &lanes.dt[lane + 2], smallest, largest);
        _mm256_storeu_pd (&phases[0], nextLow);
        _mm256_storeu_pd (&phases[2], nextHigh);
        _mm256_storeu_pd (&lanes.weight[lane], shares);
        _mm256_storeu_pd (&lanes.weight[lane + 2], shares);
        _mm_storeu_si128 ((__m128i*) &lanes.side[lane], _mm_setr_epi32 (0, 0, 0, 1));
        lanes.side[lane + 4] = lanes.side[lane + 5] = 1;
        lanes.count += 6;
        return;
    }
    const __m256d next =
        advanceLanes (_mm256_set_m128d (_mm_loadu_pd (&phases[3]), _mm_loadu_pd (&phases[0])), ratio.low,
                      steps, &lanes.phase[lane], &lanes.dt[lane], smallest, largest);
    _mm_storeu_pd (&phases[0], _mm256_castpd256_pd128 (next));
    _mm_storeu_pd (&phases[3], _mm256_extractf128_pd (next, 1));
    _mm256_storeu_pd (&lanes.weight[lane], shares);
    _mm_storeu_si128 ((__m128i*) &lanes.side[lane], _mm_setr_epi32 (0, 0, 1, 1));
    lanes.count += 4;
}
} // namespace
#endif

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2 void Engine::renderVoicesWide (Voice* first, int count, const double* notes) noexcept
{
    const int n = oscillatorsPerSide;
    const bool three = n == 3;
    const WideRatios ratio = wideRatios (unisonRatio, three);
    __m256d smallest = _mm256_set1_pd (lanes.smallestDt), largest = _mm256_set1_pd (lanes.largestDt);
    for (int i = 0; i < count; ++i)
    {
        Voice& v = first[i];
        if (v.level <= 0.0f)
            continue;
        const double note = notes != nullptr ? notes[i] : (double) v.note;
        const double step = voiceStep (v, (stored.character == 1 ? 48.0 : note) + stored.transpose);
        voiceLanesWide (v.phases, ratio, step, (double) v.level / n, three, lanes, smallest, largest);
        ++renderedVoices;
    }
    alignas (32) double lows[4], highs[4];
    _mm256_store_pd (lows, smallest);
    _mm256_store_pd (highs, largest);
    lanes.smallestDt = std::min (std::min (lows[0], lows[1]), std::min (lows[2], lows[3]));
    lanes.largestDt = std::max (std::max (highs[0], highs[1]), std::max (highs[2], highs[3]));
}
#endif

void Engine::renderVoices (Voice* first, int count, const double* notes) noexcept
{
#if CORVANE_DSP_WIDE
    // Every voice's six lanes fit, so the wide kernel never runs out of room here.
    static_assert (maxLanes >= voiceCount * 6);
    if (dsp::simd::hasAvx2())
    {
        renderVoicesWide (first, count, notes);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
        if (first[i].level > 0.0f)
            renderVoice (first[i], notes != nullptr ? notes[i] : (double) first[i].note);
}

void Engine::renderVoice (Voice& v, double note) noexcept
{
    const double pitch = (stored.character == 1 ? 48.0 : note) + stored.transpose;
    const double step = voiceStep (v, pitch);
    const int n = oscillatorsPerSide;
    const double share = (double) v.level / n;
    for (int side = 0; side < 2; ++side)
        for (int j = 0; j < n && lanes.count < maxLanes; ++j)
        {
            const auto index = (std::size_t) (side * 3 + j);
            const double dt = std::clamp (step * unisonRatio[index], 1.0e-7, 0.4);
            double& phase = v.phases[index];
            const auto lane = (std::size_t) lanes.count++;
            lanes.phase[lane] = phase;
            lanes.dt[lane] = dt;
            lanes.weight[lane] = share;
            lanes.side[lane] = side;
            lanes.smallestDt = std::min (lanes.smallestDt, dt);
            lanes.largestDt = std::max (lanes.largestDt, dt);
            // dt is at most 0.4, so one subtraction wraps the phase.
            phase += dt;
            phase = phase >= 1.0 ? phase - 1.0 : phase;
        }
    ++renderedVoices;
}

namespace
{
using LaneValues = std::array<double, Engine::laneSlots>;

constexpr double triangleScale = 0.8105694691387022;

/** The first harmonic of every lane and the recurrence's start. */
CORVANE_DSP_INLINE void startTriangle (const Engine::Lanes& lanes, LaneValues& previous, LaneValues& current,
                                       LaneValues& twiceCos, LaneValues& value) noexcept
{
    const int count = lanes.count;
    for (int l = 0; l < count; ++l)
    {
        const auto i = (std::size_t) l;
        const double first = sineOfPhase (lanes.phase[i]);
        twiceCos[i] = 2.0 * (1.0 - 2.0 * first * first);
        previous[i] = -first;
        current[i] = first;
        value[i] = first;
    }
}

/** The last harmonic any lane adds, the same for all lanes so that they run side by side. */
CORVANE_DSP_INLINE int lastHarmonic (double smallestDt) noexcept
{
    int last = 1;
    for (int k = 3; k <= 31 && (double) k * smallestDt < 0.45; k += 2)
        last = k;
    return last;
}

/** One harmonic of one lane: the next sine by the recurrence, added while k dt is below 0.45. */
CORVANE_DSP_INLINE void addHarmonic (int k, double dt, double twiceCos, double& previous, double& current,
                                     double& value) noexcept
{
    const double next = twiceCos * current - previous;
    previous = current;
    current = next;
    value += ((double) k * dt < 0.45 ? triangleHarmonics[(std::size_t) (k / 2)] : 0.0) * next;
}

/** The odd harmonics by the Chebyshev recurrence sin((k+2)x) = 2 cos(2x) sin(kx) - sin((k-2)x), so
    the series costs one sine; a lane stops adding once k dt reaches 0.45. */
CORVANE_DSP_INLINE void triangleLanes (const Engine::Lanes& lanes, LaneValues& value) noexcept
{
    const int count = lanes.count;
    LaneValues previous, current, twiceCos;
    startTriangle (lanes, previous, current, twiceCos, value);
    double smallest = 1.0;
    for (int l = 0; l < count; ++l)
        smallest = std::min (smallest, lanes.dt[(std::size_t) l]);
    const int last = lastHarmonic (smallest);
    for (int k = 3; k <= last; k += 2)
        for (int l = 0; l < count; ++l)
        {
            const auto i = (std::size_t) l;
            addHarmonic (k, lanes.dt[i], twiceCos[i], previous[i], current[i], value[i]);
        }
    for (int l = 0; l < count; ++l)
        value[(std::size_t) l] *= triangleScale;
}

#if CORVANE_DSP_WIDE
/** sineOfPhase of four lanes, its series by fused multiply-adds. */
CORVANE_DSP_TARGET_AVX2_FMA inline __m256d sinesOfPhases (__m256d phase) noexcept
{
    const __m256d sign = _mm256_set1_pd (-0.0), half = _mm256_set1_pd (0.5);
    const __m256d t = _mm256_sub_pd (phase, half), magnitude = _mm256_andnot_pd (sign, t);
    // std::min (a, b) is b < a ? b : a, which _mm256_min_pd gives with its operands swapped.
    const __m256d folded = _mm256_min_pd (_mm256_sub_pd (half, magnitude), magnitude);
    const __m256d x = _mm256_mul_pd (_mm256_or_pd (_mm256_andnot_pd (sign, folded), _mm256_and_pd (sign, t)),
                                     _mm256_set1_pd (twoPi));
    const __m256d x2 = _mm256_mul_pd (x, x);
    __m256d series = _mm256_set1_pd (sineC13);
    for (const double c : { sineC11, sineC9, sineC7, sineC5, sineC3, 1.0 })
        series = _mm256_fmadd_pd (x2, series, _mm256_set1_pd (c));
    return _mm256_mul_pd (_mm256_xor_pd (x, sign), series);
}

/** Every triangle harmonic once per lane of a vector, so a step multiplies by it straight from memory. */
template <typename Value, int width>
struct alignas (32) WideHarmonic
{
    Value lanes[width];
};
template <typename Value, int width>
constexpr std::array<WideHarmonic<Value, width>, 16> wideHarmonicsOf()
{
    std::array<WideHarmonic<Value, width>, 16> table {};
    for (std::size_t i = 0; i < table.size(); ++i)
        for (Value& lane : table[i].lanes)
            lane = (Value) triangleHarmonics[i];
    return table;
}
constexpr auto wideTriangleHarmonics = wideHarmonicsOf<double, 4>();
constexpr auto singleTriangleHarmonics = wideHarmonicsOf<float, 8>();

// The series' operations for four lanes in double precision or eight in single.
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256d fusedSubtract (__m256d a, __m256d b,
                                                                      __m256d c) noexcept
{
    return _mm256_fmsub_pd (a, b, c);
}
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256 fusedSubtract (__m256 a, __m256 b, __m256 c) noexcept
{
    return _mm256_fmsub_ps (a, b, c);
}
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256d fusedAdd (__m256d a, __m256d b, __m256d c) noexcept
{
    return _mm256_fmadd_pd (a, b, c);
}
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256 fusedAdd (__m256 a, __m256 b, __m256 c) noexcept
{
    return _mm256_fmadd_ps (a, b, c);
}
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d harmonicOf (std::size_t h, __m256d) noexcept
{
    return _mm256_load_pd (wideTriangleHarmonics[h].lanes);
}
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 harmonicOf (std::size_t h, __m256) noexcept
{
    return _mm256_load_ps (singleTriangleHarmonics[h].lanes);
}

/** The series' vector: four lanes in double precision or eight in single. */
template <bool single>
struct Series
{
    using Vector = __m256d;
    static constexpr int width = 4;
};
template <>
struct Series<true>
{
    using Vector = __m256;
    static constexpr int width = 8;
};

/** Harmonic 2 h + 1 of `groups` vectors of lanes: the older sine becomes the next one and is added.
    The cut-off test runs in double precision only, so that it drops the plain loop's harmonics. */
template <int groups, bool cut, bool single, typename Vector = typename Series<single>::Vector>
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE void
triangleStep (const Engine::Lanes& lanes, int from, std::size_t h, const Vector* cosine, Vector* older,
              const Vector* newer, Vector* sum) noexcept
{
    const Vector harmonic = harmonicOf (h, Vector {});
    const double k = (double) (2 * h + 1);
    for (int g = 0; g < groups; ++g)
    {
        older[g] = fusedSubtract (cosine[g], newer[g], older[g]);
        Vector weight = harmonic;
        if constexpr (cut)
        {
            static_assert (!single);
            const __m256d dt = _mm256_loadu_pd (&lanes.dt[(std::size_t) (from + 4 * g)]);
            const __m256d order = _mm256_mul_pd (_mm256_set1_pd (k), dt);
            weight = _mm256_and_pd (_mm256_cmp_pd (order, _mm256_set1_pd (0.45), _CMP_LT_OQ), weight);
        }
        sum[g] = fusedAdd (weight, older[g], sum[g]);
    }
}

/** Harmonics 2 h + 1 for h from `h` to `top` by pairs, the two newest sines swapping roles. */
template <int groups, bool cut, bool single, typename Vector = typename Series<single>::Vector>
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE void
triangleSteps (const Engine::Lanes& lanes, int from, std::size_t h, std::size_t top, const Vector* cosine,
               Vector* older, Vector* newer, Vector* sum) noexcept
{
    for (; h < top; h += 2)
    {
        triangleStep<groups, cut, single> (lanes, from, h, cosine, older, newer, sum);
        triangleStep<groups, cut, single> (lanes, from, h + 1, cosine, newer, older, sum);
    }
}

/** The first sines of four lanes and the recurrence's twice cosine, in double precision. */
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256d startLanes (const Engine::Lanes& lanes, int from,
                                                                   __m256d& cosine) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0), two = _mm256_set1_pd (2.0);
    const __m256d first = sinesOfPhases (_mm256_loadu_pd (&lanes.phase[(std::size_t) from]));
    cosine = _mm256_mul_pd (two, _mm256_fnmadd_pd (_mm256_mul_pd (two, first), first, one));
    return first;
}

CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256d startVector (const Engine::Lanes& lanes, int from,
                                                                    __m256d& cosine) noexcept
{
    return startLanes (lanes, from, cosine);
}

/** Eight lanes started in double precision and rounded once: the phase's fold and the first sine
    keep their accuracy, and only the recurrence runs in single precision. */
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256 startVector (const Engine::Lanes& lanes, int from,
                                                                   __m256& cosine) noexcept
{
    __m256d lowCosine, highCosine;
    const __m256d low = startLanes (lanes, from, lowCosine), high = startLanes (lanes, from + 4, highCosine);
    cosine = _mm256_set_m128 (_mm256_cvtpd_ps (highCosine), _mm256_cvtpd_ps (lowCosine));
    return _mm256_set_m128 (_mm256_cvtpd_ps (high), _mm256_cvtpd_ps (low));
}

/** Four lanes' weighted terms from their sum of harmonics. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void storeTerms (const Engine::Lanes& lanes, std::size_t i,
                                                            __m256d sum, LaneValues& terms) noexcept
{
    const __m256d value = _mm256_mul_pd (sum, _mm256_set1_pd (triangleScale));
    _mm256_storeu_pd (&terms[i], _mm256_mul_pd (_mm256_loadu_pd (&lanes.weight[i]), value));
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void storeVector (const Engine::Lanes& lanes, std::size_t i,
                                                             __m256d sum, LaneValues& terms) noexcept
{
    storeTerms (lanes, i, sum, terms);
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE void storeVector (const Engine::Lanes& lanes, std::size_t i,
                                                             __m256 sum, LaneValues& terms) noexcept
{
    storeTerms (lanes, i, _mm256_cvtps_pd (_mm256_castps256_ps128 (sum)), terms);
    storeTerms (lanes, i + 4, _mm256_cvtps_pd (_mm256_extractf128_ps (sum, 1)), terms);
}

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d negated (__m256d v) noexcept
{
    return _mm256_xor_pd (v, _mm256_set1_pd (-0.0));
}
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256 negated (__m256 v) noexcept
{
    return _mm256_xor_ps (v, _mm256_set1_ps (-0.0f));
}

/** The weighted series of `groups` vectors of lanes from lane `from`, from the phase to the
    weighted sum in registers and interleaved, so that each harmonic's multiply-add of one vector
    hides behind the others'. */
template <int groups, bool cut, bool single>
CORVANE_DSP_TARGET_AVX2_FMA inline void triangleGroups (const Engine::Lanes& lanes, int from, int last,
                                                        LaneValues& terms) noexcept
{
    using Vector = typename Series<single>::Vector;
    constexpr int width = Series<single>::width;
    Vector cosine[groups], before[groups], now[groups], sum[groups];
    for (int g = 0; g < groups; ++g)
    {
        const Vector first = startVector (lanes, from + width * g, cosine[g]);
        before[g] = negated (first);
        now[g] = first;
        sum[g] = first;
    }
    // The newer sine overwrites the older, so two harmonics swap the roles without moves.
    // Counted by the table index: harmonic k is entry k / 2. An odd count takes its single step
    // first, so that the pairs end the series and nothing waits in memory for a last step.
    const auto top = (std::size_t) (last / 2);
    if (top % 2 == 1)
    {
        triangleStep<groups, cut, single> (lanes, from, 1, cosine, before, now, sum);
        triangleSteps<groups, cut, single> (lanes, from, 2, top, cosine, now, before, sum);
    }
    else
        triangleSteps<groups, cut, single> (lanes, from, 1, top, cosine, before, now, sum);
    for (int g = 0; g < groups; ++g)
        storeVector (lanes, (std::size_t) (from + width * g), sum[g], terms);
}

/** How many of four harmonics k times dt fall below 0.45. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE int harmonicsBelow (__m256d k, __m256d dt, int lanes) noexcept
{
    const __m256d order = _mm256_mul_pd (k, dt);
    return __builtin_popcount (
        (unsigned) _mm256_movemask_pd (_mm256_cmp_pd (order, _mm256_set1_pd (0.45), _CMP_LT_OQ)) &
        (unsigned) lanes);
}

/** lastHarmonic by the same products, all at once: they rise with k, so the ones below 0.45 are the
    first ones and their count gives the last harmonic without a dependent scan. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE int lastHarmonicWide (double smallestDt) noexcept
{
    const __m256d dt = _mm256_set1_pd (smallestDt);
    // Harmonic 33 is past the series, so the last group's fourth lane is left out.
    const int passed = harmonicsBelow (_mm256_setr_pd (3.0, 5.0, 7.0, 9.0), dt, 15) +
                       harmonicsBelow (_mm256_setr_pd (11.0, 13.0, 15.0, 17.0), dt, 15) +
                       harmonicsBelow (_mm256_setr_pd (19.0, 21.0, 23.0, 25.0), dt, 15) +
                       harmonicsBelow (_mm256_setr_pd (27.0, 29.0, 31.0, 33.0), dt, 7);
    return 1 + 2 * passed;
}

/** Every used lane's series, as many vectors a call as keep the registers busy without spilling;
    a last partial vector runs on unused slots. */
template <bool cut, bool single>
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE void triangleSeries (const Engine::Lanes& lanes, int last,
                                                                    LaneValues& terms) noexcept
{
    constexpr int width = Series<single>::width, most = single ? 3 : 4, fewer = most - 1;
    const int count = lanes.count;
    int l = 0;
    for (; l + (most - 1) * width < count; l += most * width)
        triangleGroups<most, cut, single> (lanes, l, last, terms);
    for (; l + (fewer - 1) * width < count; l += fewer * width)
        triangleGroups<fewer, cut, single> (lanes, l, last, terms);
    for (; l < count; l += width)
        triangleGroups<1, cut, single> (lanes, l, last, terms);
}

/** Every lane's weighted triangle in AVX2 with fused multiply-add, within rounding of the plain loop:
    the lanes run their whole series in registers, where the plain loop reloads every lane per
    harmonic, and each harmonic costs two operations rather than four. */
CORVANE_DSP_TARGET_AVX2_FMA void triangleTermsWide (const Engine::Lanes& lanes, LaneValues& terms) noexcept
{
    const double largest = lanes.largestDt;
    const int last = lastHarmonicWide (lanes.smallestDt);
    // The product rounds monotonically, so when the last harmonic passes on the fastest lane every
    // harmonic passes on every lane and the cut-off test can go.
    if ((double) last * largest < 0.45)
        // Without the cut-off the series runs eight lanes a vector in single precision: its error
        // stays far below the output's own rounding to single precision.
        triangleSeries<false, true> (lanes, last, terms);
    else
        triangleSeries<true, false> (lanes, last, terms);
}
#endif
} // namespace

namespace
{
/** The lanes of whole voices, n left then n right each, summed side by side in order. */
template <int n>
std::array<double, 2> sumSides (const LaneValues& terms, int count) noexcept
{
    double left = 0.0, right = 0.0;
    for (int l = 0; l < count; l += 2 * n)
    {
        for (int j = 0; j < n; ++j)
            left += terms[(std::size_t) (l + j)];
        for (int j = n; j < 2 * n; ++j)
            right += terms[(std::size_t) (l + j)];
    }
    return { left, right };
}
} // namespace

std::array<double, 2> Engine::sumLanes() noexcept
{
    const int count = lanes.count;
    LaneValues terms;
#if CORVANE_DSP_WIDE
    if (stored.wave == 2 && dsp::simd::hasAvx2Fma())
    {
        triangleTermsWide (lanes, terms);
        // Unless the lanes ran out, every voice gave n left lanes and then n right ones, so each
        // side sums its own lanes in order: leaving out the other side's +0 changes no sum, and
        // the two chains are half as long.
        if (count == renderedVoices * 2 * oscillatorsPerSide)
            return oscillatorsPerSide == 3 ? sumSides<3> (terms, count) : sumSides<2> (terms, count);
    }
    else
#endif
    {
        if (stored.wave != 2)
            for (int l = 0; l < count; ++l)
                terms[(std::size_t) l] =
                    waveform (stored.wave, lanes.phase[(std::size_t) l], lanes.dt[(std::size_t) l]);
        else
            triangleLanes (lanes, terms);
        for (int l = 0; l < count; ++l)
            terms[(std::size_t) l] *= lanes.weight[(std::size_t) l];
    }

    // Two sums in registers rather than one indexed by side, which waits on its own store each lane.
    // Adding +0 to the other side changes nothing: a sum from +0 is never -0.
    double left = 0.0, right = 0.0;
    for (int l = 0; l < count; ++l)
    {
        const double term = terms[(std::size_t) l];
        const bool toLeft = lanes.side[(std::size_t) l] == 0;
        left += toLeft ? term : 0.0;
        right += toLeft ? 0.0 : term;
    }
    return { left, right };
}

double Engine::noiseSample() noexcept
{
    auto s = noiseState;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    noiseState = s;
    return ((double) s / 4294967295.0 * 2.0 - 1.0) * noiseGain;
}

std::array<double, 2> Engine::renderCarrier() noexcept
{
    renderedVoices = 0;
    lanes.count = 0;
    lanes.smallestDt = 1.0;
    lanes.largestDt = 0.0;
    if (stored.scaleFollow)
        configureQuantizer();
    if (stored.midiFollow)
        renderVoices (voices.data(), voiceCount, nullptr);
    if (renderedVoices == 0)
    {
        if (stored.pitchTracking)
        {
            if (tracked > 0.0)
            {
                const double note = 12.0 * std::log2 (tracked / 440.0) + 69.0;
                renderVoices (&fixedVoice, 1, &note);
            }
        }
        else if (!stored.midiFollow)
        {
            const double note = 48.0;
            renderVoices (&fixedVoice, 1, &note);
        }
    }
    const auto sum = sumLanes();
    const bool muteNoise = renderedVoices == 0 && !stored.pitchTracking && stored.midiFollow;
    const double norm = renderedVoices > 0 ? 1.0 / std::sqrt ((double) renderedVoices) : 0.0;
    std::array<double, 2> out {};
    for (std::size_t c = 0; c < 2; ++c)
        out[c] = noiseSample() * (muteNoise ? 0.0 : 1.0) + sum[c] * norm;
    return out;
}

void Engine::trackPitch (const std::array<double, 2>& modulatorPair) noexcept
{
    if (ring.empty())
        return;
    const double x =
        std::abs (modulatorPair[0]) >= std::abs (modulatorPair[1]) ? modulatorPair[0] : modulatorPair[1];
    ring[ringWrite] = (float) x;
    ringWrite = (ringWrite + 1) % ring.size();
    ringPushed = std::min (ringPushed + 1, ring.size());
    sinceDetection += 1.0 / rate;
    if (ringPushed < ring.size() || ++hopCounter < hopLength)
        return;
    hopCounter = 0;
    const auto oldest = ring.begin() + (std::ptrdiff_t) ringWrite;
    std::copy (oldest, ring.end(), analysis.begin());
    std::copy (ring.begin(), oldest, analysis.begin() + (ring.end() - oldest));
    yin.analyse (analysis.data());
    const double lag = yin.findLag (0.15);
    if (lag > 0.0 && yin.rms() > gateThreshold)
    {
        tracked = rate / lag;
        sinceDetection = 0.0;
    }
    else if (sinceDetection > 0.2)
        tracked = 0.0;
}

const Engine::SampleResult& Engine::processSample (std::array<float, 2> main,
                                                   std::array<float, 2> modulatorPair, bool modulatorValid,
                                                   bool bypass) noexcept
{
    ++age;
    const std::array<double, 2> dry { boundedSample (main[0]), boundedSample (main[1]) };
    std::array<double, 2> mod {};
    if (modulatorValid)
        mod = { boundedSample (modulatorPair[0]) * modulatorGain,
                boundedSample (modulatorPair[1]) * modulatorGain };

    if (stored.pitchTracking)
        trackPitch (mod);

    for (std::size_t c = 0; c < 2; ++c)
        modulatorMeanSquare[c] =
            levelCoefficient * modulatorMeanSquare[c] + (1.0 - levelCoefficient) * mod[c] * mod[c];
    const double modulatorLevel = std::sqrt (std::max (modulatorMeanSquare[0], modulatorMeanSquare[1]));
    const bool gateOpen = modulatorValid && modulatorLevel >= gateThreshold;

    const auto source = stored.externalCarrier ? dry : renderCarrier();
    for (std::size_t c = 0; c < 2; ++c)
        brightness[c] += (source[c] - brightness[c]) * brightnessCoefficient;

    result.carrier = { (float) brightness[0], (float) brightness[1] };
    result.modulator = { (float) mod[0], (float) mod[1] };
    result.modulatorLevel = (float) modulatorLevel;
    result.freezeActive = stored.freeze && modulatorValid;

    auto& playing = banks[(std::size_t) active];
    std::array<double, 2> vocoded {};
    playing.process (mod, brightness, gateOpen, stored.freeze, vocoded);
    const BandBank* shown = &playing;
    if (crossfadeCounter > 0)
    {
        auto& standby = banks[(std::size_t) (1 - active)];
        std::array<double, 2> incoming {};
        standby.process (mod, brightness, gateOpen, stored.freeze, incoming);
        const double share = 1.0 - (double) crossfadeCounter / crossfadeLength;
        for (std::size_t c = 0; c < 2; ++c)
            vocoded[c] += (incoming[c] - vocoded[c]) * share;
        if (--crossfadeCounter == 0)
        {
            active = 1 - active;
            shown = &standby;
        }
    }
    result.bandCount = shown->count;
    // A whole copy, then the unused bands cleared: a test per band kept the copy one band at a time.
    result.bandLevels = shown->levels;
    for (int i = std::clamp (shown->count, 0, maxBands); i < maxBands; ++i)
        result.bandLevels[(std::size_t) i] = 0.0f;

    if (gateOpen)
    {
        const auto [highLeft, highRight] = sibilanceFilter.process ((float) mod[0], (float) mod[1]);
        vocoded[0] += stored.sibilance * highLeft;
        vocoded[1] += stored.sibilance * highRight;
    }
    else
        sibilanceFilter.process ((float) mod[0], (float) mod[1]);

    for (std::size_t c = 0; c < 2; ++c)
    {
        const double x = std::isfinite (vocoded[c]) ? vocoded[c] : 0.0;
        outputMeanSquare[c] = levelCoefficient * outputMeanSquare[c] + (1.0 - levelCoefficient) * x * x;
    }
    const double outputLevel = std::sqrt (std::max (outputMeanSquare[0], outputMeanSquare[1]));
    const double target = stored.autoGain && gateOpen
                              ? std::clamp (modulatorLevel / std::max (outputLevel, 1.0e-5), 0.125, 8.0)
                              : 1.0;
    autoGain += (target - autoGain) * autoGainCoefficient;

    const double mid = (vocoded[0] + vocoded[1]) * 0.5;
    const double side = (vocoded[0] - vocoded[1]) * 0.5 * stored.width;
    std::array<double, 2> wet { (mid + side) * autoGain, (mid - side) * autoGain };
    if (stored.character == 3)
        for (auto& w : wet)
            w = std::round (w * 2048.0) / 2048.0;
    if (!modulatorValid)
        wet = {};

    if (bypass)
        result.out = main;
    else
        for (std::size_t c = 0; c < 2; ++c)
            result.out[c] = (float) ((dry[c] * (1.0 - stored.mix) + wet[c] * stored.mix) * outputGain);
    return result;
}
} // namespace corvane::vocoder
