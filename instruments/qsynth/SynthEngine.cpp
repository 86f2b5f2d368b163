#include "instruments/qsynth/SynthEngine.h"

#include "dsp/simd/WideKernels.h"
#include "dsp/simd/WideTanh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#if CORVANE_DSP_WIDE
// glibc's vector maths library (within 4 units in the last place), on the baseline's SSE2.
extern "C" __m128d _ZGVbN2v_sin (__m128d);
extern "C" __m128d _ZGVbN2v_tan (__m128d);
extern "C" __m128d _ZGVbN2v_exp2 (__m128d);
// Their four-wide forms, for callers compiled for AVX2.
CORVANE_DSP_BEGIN_AVX2_FMA
extern "C" __m256d _ZGVdN4v_sin (__m256d);
extern "C" __m256d _ZGVdN4v_tan (__m256d);
CORVANE_DSP_END_AVX2_FMA
#endif

namespace corvane::synth
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double pi = 3.1415926535897932384626433832795;
const double notANumber = std::numeric_limits<double>::quiet_NaN();

/** The highest table level whose top harmonic stays below 0.45 of the rate: level l holds 2^l. */
std::int32_t levelFor (double frequency, double sampleRate)
{
    // 2^l times the frequency by halving: each step is exact, and a pitch envelope asks this per
    // voice and sample.
    const double limit = 0.45 * sampleRate;
    double harmonic = 128.0 * frequency;
    for (std::int32_t l = 7; l >= 1; --l, harmonic *= 0.5)
        if (harmonic < limit)
            return l;
    return 0;
}

/** Works out an oscillator's frequency, table level and phase step when its pitch moved. */
void retune (double pitch, double& lastPitch, double& frequency, double& increment, std::int32_t& level,
             double sampleRate)
{
    if (pitch == lastPitch)
        return;
    lastPitch = pitch;
    frequency = 440.0 * std::exp2 (pitch / 12.0);
    level = levelFor (frequency, sampleRate);
    increment = frequency / sampleRate;
}

double advance (double phase, double increment)
{
    phase += increment;
    return phase >= 1.0 ? phase - std::floor (phase) : phase;
}

/** The functions the engine takes of whole chunks. */
enum class Wide
{
    sine,
    tangent,
    powerOfTwo,
    hyperbolicTangent
};

#if CORVANE_DSP_WIDE
__m128d wide (__m128d x, Wide f)
{
    switch (f)
    {
        case Wide::sine:
            return _ZGVbN2v_sin (x);
        case Wide::tangent:
            return _ZGVbN2v_tan (x);
        case Wide::powerOfTwo:
            return _ZGVbN2v_exp2 (x);
        case Wide::hyperbolicTangent:
            break;
    }
    return _ZGVbN2v_tanh (x);
}

CORVANE_DSP_BEGIN_AVX2_FMA
/** 2^x on four doubles for |x| below 1000, within a few units in the last place: 2^k exp (f ln 2)
    with k the nearest whole number and f = x − k exact, the exponential from its series to f^13,
    in few dependent steps, and 2^k added to the exponent. */
CORVANE_DSP_INLINE __m256d powerOfTwoFour (__m256d x)
{
    using dsp::simd::termPair;
    const __m256d k = _mm256_round_pd (x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d r = _mm256_mul_pd (_mm256_sub_pd (x, k), _mm256_set1_pd (0.69314718055994530942));
    const __m256d r2 = _mm256_mul_pd (r, r), r4 = _mm256_mul_pd (r2, r2), r8 = _mm256_mul_pd (r4, r4);
    const __m256d s0 = _mm256_fmadd_pd (termPair (2.0, 6.0, r), r2, termPair (1.0, 1.0, r));
    const __m256d s1 = _mm256_fmadd_pd (termPair (720.0, 5040.0, r), r2, termPair (24.0, 120.0, r));
    const __m256d s2 = _mm256_fmadd_pd (
        termPair (479001600.0, 6227020800.0, r), r4,
        _mm256_fmadd_pd (termPair (3628800.0, 39916800.0, r), r2, termPair (40320.0, 362880.0, r)));
    const __m256d p = _mm256_fmadd_pd (s2, r8, _mm256_fmadd_pd (s1, r4, s0));
    const __m256i exponent = _mm256_slli_epi64 (_mm256_cvtepi32_epi64 (_mm256_cvtpd_epi32 (k)), 52);
    return _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (p), exponent));
}

CORVANE_DSP_INLINE __m256d wide (__m256d x, Wide f)
{
    switch (f)
    {
        case Wide::sine:
            return _ZGVdN4v_sin (x);
        case Wide::tangent:
            return _ZGVdN4v_tan (x);
        case Wide::powerOfTwo:
            return powerOfTwoFour (x);
        case Wide::hyperbolicTangent:
            break;
    }
    // Inlined, where the vector library's call is dearer than its result needs.
    return dsp::simd::tanhFour (x);
}

/** applyInPlace four at a time; a last value or three go with copies of the last. */
void applyInPlaceFour (double* values, int n, Wide f)
{
    int i = 0;
    // The hyperbolic tangent and the power of two in loops of their own, so that their series are
    // inlined there.
    if (f == Wide::hyperbolicTangent)
        for (; i + 4 <= n; i += 4)
            _mm256_storeu_pd (values + i, dsp::simd::tanhFour (_mm256_loadu_pd (values + i)));
    if (f == Wide::powerOfTwo)
        for (; i + 4 <= n; i += 4)
            _mm256_storeu_pd (values + i, powerOfTwoFour (_mm256_loadu_pd (values + i)));
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd (values + i, wide (_mm256_loadu_pd (values + i), f));
    if (i < n)
    {
        double rest[4];
        for (int k = 0; k < 4; ++k)
            rest[k] = values[std::min (i + k, n - 1)];
        _mm256_storeu_pd (rest, wide (_mm256_loadu_pd (rest), f));
        for (int k = 0; i + k < n; ++k)
            values[i + k] = rest[k];
    }
}

double applyOneOfFour (double value, Wide f)
{
    return _mm256_cvtsd_f64 (wide (_mm256_set1_pd (value), f));
}
CORVANE_DSP_END_AVX2_FMA

// Chosen by the processor alone, not by the kernel switch: these values are shared by every voice
// before the voice kernels run, so both kernels see the same ones.
const bool fourWide = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}();

/** f of every value, four or two at a time; an odd last value goes with a copy of itself, so a
    value's result never depends on where a chunk ends. */
void applyInPlace (double* values, int n, Wide f)
{
    if (fourWide)
        return applyInPlaceFour (values, n, f);
    int i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd (values + i, wide (_mm_loadu_pd (values + i), f));
    if (i < n)
        values[i] = _mm_cvtsd_f64 (wide (_mm_set1_pd (values[i]), f));
}

double applyOne (double value, Wide f)
{
    if (fourWide)
        return applyOneOfFour (value, f);
    return _mm_cvtsd_f64 (wide (_mm_set1_pd (value), f));
}
#else
double applyOne (double value, Wide f)
{
    switch (f)
    {
        case Wide::sine:
            return std::sin (value);
        case Wide::tangent:
            return std::tan (value);
        case Wide::powerOfTwo:
            return std::exp2 (value);
        case Wide::hyperbolicTangent:
            break;
    }
    return std::tanh (value);
}

void applyInPlace (double* values, int n, Wide f)
{
    for (int i = 0; i < n; ++i)
        values[i] = applyOne (values[i], f);
}
#endif
} // namespace

void Engine::setSettings (const VoiceSettings& newSettings)
{
    // The processor hands the settings over every block; the envelopes only need them when they moved.
    const bool envelopesMoved =
        newSettings.attack != settings.attack || newSettings.decay != settings.decay ||
        newSettings.sustain != settings.sustain || newSettings.release != settings.release;
    settings = newSettings;
    if (envelopesMoved)
        applyEnvelopes();
}

void Engine::applyEnvelopes()
{
    for (auto& v : voices)
        v.envelope.setParameters (0.0, settings.attack, 0.0, settings.decay, settings.sustain,
                                  settings.release);
}

void Engine::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    // The kept filter coefficient belongs to the old rate.
    lastFrequency = -1.0;
    pool.resize ((std::size_t) voiceCount);
    pool.minimumAge = (std::uint64_t) (0.03 * rate);
    for (auto& v : voices)
    {
        v.envelope.setSampleRate (rate);
        v.pitch1 = v.pitch2 = notANumber;
    }
    for (int level = 0; level < tableLevels; ++level)
    {
        const int harmonics = 1 << level;
        for (int k = 0; k < tableSize; ++k)
        {
            const double x = twoPi * k / tableSize;
            double saw = 0.0, square = 0.0;
            for (int h = 1; h <= harmonics; ++h)
            {
                const double partial = std::sin (h * x) / h;
                saw += partial;
                if ((h & 1) != 0)
                    square += partial;
            }
            tables[0][(std::size_t) level][(std::size_t) k] = (float) (-(2.0 / pi) * saw);
            tables[1][(std::size_t) level][(std::size_t) k] = (float) ((4.0 / pi) * square);
        }
        // The guard point closes the cycle for the interpolation.
        for (auto& t : tables)
            t[(std::size_t) level][tableSize] = t[(std::size_t) level][0];
    }
    // Two floats' difference is exact in double, so a point plus its slope times the fraction is
    // the interpolation of the two points to the bit.
    points.resize ((std::size_t) (tableLevels * tableSize));
    for (std::size_t level = 0; level < (std::size_t) tableLevels; ++level)
    {
        const auto &saw = tables[0][level], &square = tables[1][level];
        for (std::size_t k = 0; k < (std::size_t) tableSize; ++k)
            points[level * (std::size_t) tableSize + k] = { saw[k], (double) saw[k + 1] - (double) saw[k],
                                                            square[k],
                                                            (double) square[k + 1] - (double) square[k] };
    }
    pointPairs.resize ((std::size_t) (tableLevels * (tableSize + 1) * 2));
    for (std::size_t level = 0; level < (std::size_t) tableLevels; ++level)
        for (std::size_t k = 0; k <= (std::size_t) tableSize; ++k)
        {
            const auto at = 2 * (level * (std::size_t) (tableSize + 1) + k);
            pointPairs[at] = tables[0][level][k];
            pointPairs[at + 1] = tables[1][level][k];
        }
    prepared = true;
    clearVoices();
    applyEnvelopes();
}

void Engine::reset()
{
    clearVoices();
}

void Engine::clearVoices()
{
    pool.clear();
    clock = 0;
    steals = 0;
    lfoPhase = 0.0;
    bend.fill (0.0f);
    wheel.fill (0.0f);
    smoothedGain = settings.outputGain;
    smoothedCutoff = settings.cutoff;
    for (auto& v : voices)
    {
        v.envelope.reset();
        v.phase1 = v.phase2 = 0.0;
        v.filterState = {};
    }
}

void Engine::noteOn (int note, int channel, float velocity)
{
    if (note < 0 || note > 127 || channel < 1 || channel > 16 || !std::isfinite (velocity) || !prepared)
        return;
    velocity = std::clamp (velocity, 0.0f, 1.0f);
    // The pool takes the same note again, else a free voice, else steals: any voice that was
    // sounding counts as a steal, a retrigger too.
    const int activeBefore = activeVoiceCount();
    const int index = pool.allocate (note, channel, (int) std::lround (velocity * 127.0f), clock, 0);
    if (index < 0)
        return;
    if (activeVoiceCount() == activeBefore)
        ++steals;
    velocities[(std::size_t) index] = velocity;
    auto& v = voices[(std::size_t) index];
    v.envelope.reset();
    v.envelope.noteOn();
    v.phase1 = v.phase2 = 0.0;
    v.filterState = {};
}

void Engine::noteOff (int note, int channel)
{
    pool.release (note, channel);
    for (int i = 0; i < voiceCount; ++i)
    {
        const auto& slot = pool.at (i);
        if (slot.active && slot.note == note && slot.channel == channel)
            voices[(std::size_t) i].envelope.noteOff();
    }
}

void Engine::allNotesOff (int channel, bool hard)
{
    for (int i = 0; i < voiceCount; ++i)
    {
        const auto slot = pool.at (i);
        if (!slot.active || (channel != 0 && slot.channel != channel))
            continue;
        if (hard)
        {
            voices[(std::size_t) i].envelope.reset();
            pool.stop (i);
        }
        else
        {
            noteOff (slot.note, slot.channel);
        }
    }
}

void Engine::pitchWheel (int channel, int value)
{
    if (channel < 1 || channel > 16)
        return;
    bend[(std::size_t) channel - 1] = std::clamp ((float) (value - 8192) / 8192.0f, -1.0f, 1.0f) * 2.0f;
}

void Engine::modWheel (int channel, int value)
{
    if (channel < 1 || channel > 16)
        return;
    wheel[(std::size_t) channel - 1] = std::clamp ((float) value / 127.0f, 0.0f, 1.0f);
}

namespace
{
/** One oscillator's sample at a phase: silent from 0.45 of the rate up, a sine for wave 2, else
    its table read with linear interpolation. */
struct OscillatorRead
{
    const float* table = nullptr; ///< null: sine
    bool silent = false;

    double at (double phase) const
    {
        if (silent)
            return 0.0;
        if (table == nullptr)
            return std::sin (twoPi * phase);
        const double position = phase * Engine::tableSize;
        const int i = std::min ((int) position, Engine::tableSize - 1);
        const double a = table[i];
        return a + ((double) table[i + 1] - a) * (position - i);
    }
};

/** Four voices of one channel side by side over a chunk: their oscillators, filter states and
    gains; per sample, each one's envelope and the oscillators' sum the first pass leaves for the
    second. */
struct Lanes
{
    static constexpr int width = 4;
    // Set for every group in use before a pass reads them, so a chunk's groups start unset.
    double phase1[width], phase2[width], step1[width], step2[width];
    double s1[width], s2[width], gain[width];
    OscillatorRead read1[width], read2[width];
    const std::array<double, width>* e = nullptr; ///< per sample, each lane's envelope
    int eStride = 1;                              ///< 0: the first row holds for the chunk
    std::array<double, width>* waves = nullptr;   ///< per sample, each lane's oscillators
    /** Per sample, each lane's value of oscillator 1 or 2 when it is a sine, worked out beforehand. */
    const std::array<double, width>*sines1 = nullptr, *sines2 = nullptr;
};

/** What the lanes of a channel share over a chunk. */
struct Shared
{
    double level1, level2, damping;
    bool filtered, lowPass;
    const double *g, *scale;
    std::array<double, Lanes::width>* sums; ///< per sample, what each lane has summed
    int n;
    const float* tables;  ///< the first table: every lane's table lies in the same block
    const double* points; ///< every table's points with their slopes, as Engine::points: a point's
                          ///< value of table t at level l lies 4 × (l × tableSize + k) + 2 × t in
    const float* pairs;   ///< Engine::pointPairs
};

constexpr int groupLimit = Engine::voiceCount / Lanes::width;

/** A sine oscillator's values in four lanes over a chunk, from its phases stepped as the first
    pass steps them: the angles first, then their sines at once; 0 in a silent lane. */
void sineRow (const OscillatorRead* reads, const double* phases, const double* steps,
              std::array<double, Lanes::width>* row, int n)
{
    double phase[Lanes::width];
    std::copy (phases, phases + Lanes::width, phase);
    for (int i = 0; i < n; ++i)
        for (int q = 0; q < Lanes::width; ++q)
        {
            row[i][(std::size_t) q] = twoPi * phase[q];
            phase[q] = advance (phase[q], steps[q]);
        }
    applyInPlace (row[0].data(), n * Lanes::width, Wide::sine);
    for (int q = 0; q < Lanes::width; ++q)
        if (reads[q].silent)
            for (int i = 0; i < n; ++i)
                row[i][(std::size_t) q] = 0.0;
}

/** The first pass, a group at a time: the oscillators, whose phases depend on nothing else. */
void runOscillators (Lanes& l, const Shared& s)
{
    for (int i = 0; i < s.n; ++i)
        for (int q = 0; q < Lanes::width; ++q)
        {
            const double one =
                l.sines1 != nullptr ? l.sines1[i][(std::size_t) q] : l.read1[q].at (l.phase1[q]);
            const double two =
                l.sines2 != nullptr ? l.sines2[i][(std::size_t) q] : l.read2[q].at (l.phase2[q]);
            l.waves[i][(std::size_t) q] = one * s.level1 + two * s.level2;
            l.phase1[q] = advance (l.phase1[q], l.step1[q]);
            l.phase2[q] = advance (l.phase2[q], l.step2[q]);
        }
}

/** The second pass, every group of the channel sample by sample: the filters and the sum, each
    lane's contributions added in group order. */
/** 2 × (s2 + g × band), the low-pass output doubled, as 2 × s2 + (2 × g) × band: doubling is
    exact, so outside the subnormal range this is the same value, and the filter's longest chain
    from one sample's s2 to the next no longer waits for the low-pass sum before the doubling. */
CORVANE_DSP_INLINE double twiceLow (double s2, double g, double band)
{
    return 2.0 * s2 + (2.0 * g) * band;
}

void runFilters (Lanes* groups, int groupCount, const Shared& s)
{
    for (int i = 0; i < s.n; ++i)
    {
        const double g = s.g[i];
        const double scale = s.scale[i];
        for (int k = 0; k < groupCount; ++k)
        {
            auto& l = groups[k];
            for (int q = 0; q < Lanes::width; ++q)
            {
                const double x = l.waves[i][(std::size_t) q];
                double y = x;
                if (s.filtered)
                {
                    const double band = (l.s1[q] + g * (x - l.s2[q])) * scale;
                    const double low = l.s2[q] + g * band;
                    l.s1[q] = 2.0 * band - l.s1[q];
                    l.s2[q] = twiceLow (l.s2[q], g, band) - l.s2[q];
                    y = s.lowPass ? low : x - s.damping * band - low;
                }
                s.sums[i][(std::size_t) q] += l.e[i * l.eStride][(std::size_t) q] * y * l.gain[q];
            }
        }
    }
}

#if CORVANE_DSP_WIDE
/** An oscillator of four lanes: each lane's table as an offset into the block of tables, whether
    it is heard, and whether it is a sine or reads a table at all. */
struct WideOscillator
{
    __m128i offsets, pointOffsets; ///< into the tables, and into the points (four doubles a point)
    __m256d audible;
    bool sine, anyTable, allTables; ///< allTables: every lane heard, reading a table
};

CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE WideOscillator wideOscillator (const OscillatorRead* reads,
                                                                          const float* tables)
{
    WideOscillator o;
    int offsets[Lanes::width], pointOffsets[Lanes::width];
    double audible[Lanes::width];
    o.sine = false;
    o.anyTable = false;
    o.allTables = true;
    for (int q = 0; q < Lanes::width; ++q)
    {
        const auto& r = reads[q];
        offsets[q] = r.table != nullptr ? (int) (r.table - tables) : 0;
        // Table t at level l starts at tables + (t × levels + l) × (tableSize + 1).
        const int table = offsets[q] / (Engine::tableSize + 1);
        pointOffsets[q] =
            table % Engine::tableLevels * Engine::tableSize * 4 + table / Engine::tableLevels * 2;
        audible[q] = r.silent ? 0.0 : 1.0;
        o.sine = o.sine || (r.table == nullptr && !r.silent);
        o.anyTable = o.anyTable || (r.table != nullptr && !r.silent);
        o.allTables = o.allTables && r.table != nullptr && !r.silent;
    }
    o.offsets = _mm_loadu_si128 ((const __m128i*) offsets);
    o.pointOffsets = _mm_loadu_si128 ((const __m128i*) pointOffsets);
    o.audible = _mm256_cmp_pd (_mm256_loadu_pd (audible), _mm256_setzero_pd(), _CMP_NEQ_OQ);
    return o;
}

/** A table's neighbouring points k and k + 1 in the two lower floats. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m128 pointPair (const float* tables, int k)
{
    return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (tables + k)));
}

/** OscillatorRead::at in four lanes for an oscillator that reads tables, or is silent, in every lane. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d wideSample (const WideOscillator& o, const float* tables,
                                                               __m256d phase)
{
    __m256d value = _mm256_setzero_pd();
    if (o.anyTable)
    {
        const __m256d position = _mm256_mul_pd (phase, _mm256_set1_pd (Engine::tableSize));
        const __m128i i =
            _mm_min_epi32 (_mm256_cvttpd_epi32 (position), _mm_set1_epi32 (Engine::tableSize - 1));
        const __m128i at = _mm_add_epi32 (o.offsets, i);
        // Four loads of a point pair each: cheaper here than two gathers of four points.
        const __m128 low = _mm_movelh_ps (pointPair (tables, _mm_cvtsi128_si32 (at)),
                                          pointPair (tables, _mm_extract_epi32 (at, 1)));
        const __m128 high = _mm_movelh_ps (pointPair (tables, _mm_extract_epi32 (at, 2)),
                                           pointPair (tables, _mm_extract_epi32 (at, 3)));
        const __m256d a = _mm256_cvtps_pd (_mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
        const __m256d b = _mm256_cvtps_pd (_mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
        const __m256d fraction = _mm256_sub_pd (position, _mm256_cvtepi32_pd (i));
        value = _mm256_add_pd (a, _mm256_mul_pd (_mm256_sub_pd (b, a), fraction));
    }
    return _mm256_and_pd (value, o.audible);
}

/** advance in four lanes. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d wideAdvance (__m256d phase, __m256d step)
{
    phase = _mm256_add_pd (phase, step);
    const __m256d past = _mm256_cmp_pd (phase, _mm256_set1_pd (1.0), _CMP_GE_OQ);
    return _mm256_blendv_pd (phase, _mm256_sub_pd (phase, _mm256_floor_pd (phase)), past);
}

/** The table read of wideSample for lanes that all read tables or are silent, from the points
    with their slopes: the same value as from the table's two points. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d wideTableSample (const WideOscillator& o,
                                                                    const double* points, __m256d phase)
{
    const __m256d position = _mm256_mul_pd (phase, _mm256_set1_pd (Engine::tableSize));
    const __m128i i = _mm_min_epi32 (_mm256_cvttpd_epi32 (position), _mm_set1_epi32 (Engine::tableSize - 1));
    const __m128i at = _mm_add_epi32 (o.pointOffsets, _mm_slli_epi32 (i, 2));
    const auto point = [points] (int k) CORVANE_DSP_ALWAYS_INLINE
    { return _mm_loadu_pd (points + (unsigned) k); };
    // Lanes 0 and 2, 1 and 3 side by side; their unpacking puts the points and slopes in lane order.
    const __m256d even = _mm256_insertf128_pd (_mm256_castpd128_pd256 (point (_mm_cvtsi128_si32 (at))),
                                               point (_mm_extract_epi32 (at, 2)), 1);
    const __m256d odd = _mm256_insertf128_pd (_mm256_castpd128_pd256 (point (_mm_extract_epi32 (at, 1))),
                                              point (_mm_extract_epi32 (at, 3)), 1);
    const __m256d fraction = _mm256_sub_pd (position, _mm256_cvtepi32_pd (i));
    const __m256d value = _mm256_add_pd (_mm256_unpacklo_pd (even, odd),
                                         _mm256_mul_pd (_mm256_unpackhi_pd (even, odd), fraction));
    return _mm256_and_pd (value, o.audible);
}

/** Where four heard lanes read: each lane's first point (four doubles a point) from its table's
    offset and its position's whole part, and the fraction past it. A position times the table size
    is exactly the phase's, so these are the phase's index and fraction to the bit. */
struct WideRead
{
    unsigned at[Lanes::width];
    __m256d fraction;
};

/** `shift`: a point's size in the values read is 2 to its power. */
template <int shift = 2>
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE WideRead wideRead (__m128i pointOffsets, __m256d position)
{
    const __m128i i = _mm256_cvttpd_epi32 (position);
    const __m128i at = _mm_add_epi32 (pointOffsets, _mm_slli_epi32 (i, shift));
    // Two lanes' offsets per move out of the vector, split apart in the integer unit.
    const auto low = (std::uint64_t) _mm_cvtsi128_si64 (at), high = (std::uint64_t) _mm_extract_epi64 (at, 1);
    WideRead r;
    r.at[0] = (unsigned) low;
    r.at[1] = (unsigned) (low >> 32);
    r.at[2] = (unsigned) high;
    r.at[3] = (unsigned) (high >> 32);
    // A position is never negative, so its floor is its whole part.
    r.fraction =
        _mm256_sub_pd (position, _mm256_round_pd (position, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    return r;
}

/** The four lanes' interpolated points of the tables at `points`, read where `r` says. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d wideReadAt (const WideRead& r, const double* points)
{
    // Lanes 0 and 2, 1 and 3 side by side; their unpacking puts the points and slopes in lane order.
    const __m256d even = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (points + r.at[0])),
                                               _mm_loadu_pd (points + r.at[2]), 1);
    const __m256d odd = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (points + r.at[1])),
                                              _mm_loadu_pd (points + r.at[3]), 1);
    return _mm256_add_pd (_mm256_unpacklo_pd (even, odd),
                          _mm256_mul_pd (_mm256_unpackhi_pd (even, odd), r.fraction));
}

/** A heard lane's position moved on by its step below 0.45 of the table: one past the table's end
    is less than twice it, so less the table size it is exactly where less the floor of the phase
    would put it. The difference's sign picks: it is negative while the position is inside. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d wideWrap (__m256d position, __m256d step)
{
    position = _mm256_add_pd (position, step);
    const __m256d past = _mm256_sub_pd (position, _mm256_set1_pd (Engine::tableSize));
    return _mm256_blendv_pd (past, position, past);
}

/** How a group's oscillators read: any way, or from tables with some lanes silent. */
enum class Reads
{
    general,
    tables
};

// The passes on four lanes at once: the same operations in the same order without fused
// multiply-adds, so the lane sums come out bit for bit the same.
template <Reads reads>
CORVANE_DSP_TARGET_AVX2 void runOscillatorsAvx2 (Lanes& l, const Shared& s, const WideOscillator& osc1,
                                                 const WideOscillator& osc2)
{
    __m256d phase1 = _mm256_loadu_pd (l.phase1), phase2 = _mm256_loadu_pd (l.phase2);
    const __m256d step1 = _mm256_loadu_pd (l.step1), step2 = _mm256_loadu_pd (l.step2);
    const __m256d level1 = _mm256_set1_pd (s.level1), level2 = _mm256_set1_pd (s.level2);
    const double* const points = s.points;
    std::array<double, Lanes::width>* const waves = l.waves;
    for (int i = 0, n = s.n; i < n; ++i)
    {
        __m256d one, two;
        if constexpr (reads == Reads::tables)
        {
            one = wideTableSample (osc1, points, phase1);
            two = wideTableSample (osc2, points, phase2);
        }
        else
        {
            // A sine's row is 0 where its lane is silent.
            one = l.sines1 != nullptr ? _mm256_loadu_pd (l.sines1[i].data())
                                      : wideSample (osc1, s.tables, phase1);
            two = l.sines2 != nullptr ? _mm256_loadu_pd (l.sines2[i].data())
                                      : wideSample (osc2, s.tables, phase2);
        }
        _mm256_storeu_pd (waves[i].data(),
                          _mm256_add_pd (_mm256_mul_pd (one, level1), _mm256_mul_pd (two, level2)));
        phase1 = wideAdvance (phase1, step1);
        phase2 = wideAdvance (phase2, step2);
    }
    _mm256_storeu_pd (l.phase1, phase1);
    _mm256_storeu_pd (l.phase2, phase2);
}

/** Both tables' interpolated points in four lanes. */
struct BothTables
{
    __m256d saw, square;
};

/** Both tables' interpolated points in four lanes at once, read where `r` says in the point pairs
    (Engine::pointPairs): each lane's one load holds both tables' point and the next, widened and
    turned into rows of each. A slope is the same difference of two floats in double that the
    points' slopes hold, so the values are those of the points to the bit, from a quarter of the
    memory. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE BothTables wideReadPairs (const WideRead& r, const float* pairs)
{
    // Each lane: saw, square, the next saw, the next square.
    const __m256d lane0 = _mm256_cvtps_pd (_mm_loadu_ps (pairs + r.at[0]));
    const __m256d lane1 = _mm256_cvtps_pd (_mm_loadu_ps (pairs + r.at[1]));
    const __m256d lane2 = _mm256_cvtps_pd (_mm_loadu_ps (pairs + r.at[2]));
    const __m256d lane3 = _mm256_cvtps_pd (_mm_loadu_ps (pairs + r.at[3]));
    const __m256d saws01 = _mm256_unpacklo_pd (lane0, lane1), squares01 = _mm256_unpackhi_pd (lane0, lane1);
    const __m256d saws23 = _mm256_unpacklo_pd (lane2, lane3), squares23 = _mm256_unpackhi_pd (lane2, lane3);
    const __m256d sawPoints = _mm256_permute2f128_pd (saws01, saws23, 0x20);
    const __m256d sawNext = _mm256_permute2f128_pd (saws01, saws23, 0x31);
    const __m256d squarePoints = _mm256_permute2f128_pd (squares01, squares23, 0x20);
    const __m256d squareNext = _mm256_permute2f128_pd (squares01, squares23, 0x31);
    return { _mm256_add_pd (sawPoints, _mm256_mul_pd (_mm256_sub_pd (sawNext, sawPoints), r.fraction)),
             _mm256_add_pd (squarePoints,
                            _mm256_mul_pd (_mm256_sub_pd (squareNext, squarePoints), r.fraction)) };
}

/** Every lane heard and reading tables: the phases run as positions in the table, so a read needs
    no scaling. `unison` when each lane's two oscillators share phase, step and table level, as two
    oscillators tuned alike do from the note's start: then they share their positions too, and one
    load a lane gives both tables' points; `square1` and `square2` say which table each reads. */
template <bool unison, bool square1 = false, bool square2 = false>
CORVANE_DSP_TARGET_AVX2 void runHeardOscillatorsAvx2 (Lanes& l, const Shared& s, const WideOscillator& osc1,
                                                      const WideOscillator& osc2)
{
    const __m256d size = _mm256_set1_pd (Engine::tableSize);
    __m256d position1 = _mm256_mul_pd (_mm256_loadu_pd (l.phase1), size);
    __m256d position2 = _mm256_mul_pd (_mm256_loadu_pd (l.phase2), size);
    const __m256d step1 = _mm256_mul_pd (_mm256_loadu_pd (l.step1), size);
    const __m256d step2 = _mm256_mul_pd (_mm256_loadu_pd (l.step2), size);
    const __m256d level1 = _mm256_set1_pd (s.level1), level2 = _mm256_set1_pd (s.level2);
    // In unison both read a lane's level in the point pairs: a level of points spans
    // 4 × tableSize doubles, one of pairs 2 × (tableSize + 1) floats.
    static_assert (4 * Engine::tableSize == 1 << 13);
    const __m128i levelOffsets = _mm_mullo_epi32 (_mm_srli_epi32 (osc1.pointOffsets, 13),
                                                  _mm_set1_epi32 (2 * (Engine::tableSize + 1)));
    const double* const points = s.points;
    const float* const pairs = s.pairs;
    std::array<double, Lanes::width>* const waves = l.waves;
    for (int i = 0, n = s.n; i < n; ++i)
    {
        __m256d one, two;
        if constexpr (unison)
        {
            const BothTables both = wideReadPairs (wideRead<1> (levelOffsets, position1), pairs);
            one = square1 ? both.square : both.saw;
            two = square2 ? both.square : both.saw;
        }
        else
        {
            one = wideReadAt (wideRead (osc1.pointOffsets, position1), points);
            two = wideReadAt (wideRead (osc2.pointOffsets, position2), points);
        }
        _mm256_storeu_pd (waves[i].data(),
                          _mm256_add_pd (_mm256_mul_pd (one, level1), _mm256_mul_pd (two, level2)));
        position1 = wideWrap (position1, step1);
        if constexpr (!unison)
            position2 = wideWrap (position2, step2);
    }
    // Dividing by a power of two is exact: these are the phases the steps would have reached.
    const __m256d back = _mm256_set1_pd (1.0 / Engine::tableSize);
    _mm256_storeu_pd (l.phase1, _mm256_mul_pd (position1, back));
    _mm256_storeu_pd (l.phase2, _mm256_mul_pd (unison ? position1 : position2, back));
}

CORVANE_DSP_TARGET_AVX2 void runOscillatorsAvx2 (Lanes& l, const Shared& s)
{
    const WideOscillator osc1 = wideOscillator (l.read1, s.tables), osc2 = wideOscillator (l.read2, s.tables);
    // A silent lane still reads its table, masked: only a sine needs the general read.
    if (osc1.allTables && osc2.allTables)
    {
        int offsets1[Lanes::width], offsets2[Lanes::width];
        _mm_storeu_si128 ((__m128i*) offsets1, osc1.pointOffsets);
        _mm_storeu_si128 ((__m128i*) offsets2, osc2.pointOffsets);
        // Every lane's two oscillators at the same level and place; each oscillator reads one
        // table in every lane, the wave being every voice's.
        bool unison = true;
        for (int q = 0; q < Lanes::width; ++q)
            unison = unison && l.phase1[q] == l.phase2[q] && l.step1[q] == l.step2[q] &&
                     (offsets1[q] & ~3) == (offsets2[q] & ~3);
        const bool square1 = (offsets1[0] & 2) != 0, square2 = (offsets2[0] & 2) != 0;
        if (unison)
        {
            // The tables as template arguments: a pick in the loop would lengthen every sample's chain.
            if (square1 && square2)
                runHeardOscillatorsAvx2<true, true, true> (l, s, osc1, osc2);
            else if (square1)
                runHeardOscillatorsAvx2<true, true, false> (l, s, osc1, osc2);
            else if (square2)
                runHeardOscillatorsAvx2<true, false, true> (l, s, osc1, osc2);
            else
                runHeardOscillatorsAvx2<true, false, false> (l, s, osc1, osc2);
        }
        else
            runHeardOscillatorsAvx2<false> (l, s, osc1, osc2);
    }
    else if (!osc1.sine && !osc2.sine)
    {
        runOscillatorsAvx2<Reads::tables> (l, s, osc1, osc2);
    }
    else
    {
        runOscillatorsAvx2<Reads::general> (l, s, osc1, osc2);
    }
}

/** The filters of `groups` groups in registers, their chains overlapping. */
template <int groups, bool filtered, bool lowPass>
CORVANE_DSP_TARGET_AVX2 void runFiltersAvx2 (Lanes* l, const Shared& s)
{
    __m256d s1[groups], s2[groups], gain[groups];
    for (int k = 0; k < groups; ++k)
    {
        s1[k] = _mm256_loadu_pd (l[k].s1);
        s2[k] = _mm256_loadu_pd (l[k].s2);
        gain[k] = _mm256_loadu_pd (l[k].gain);
    }
    const __m256d two = _mm256_set1_pd (2.0), damping = _mm256_set1_pd (s.damping);
    for (int i = 0; i < s.n; ++i)
    {
        const __m256d g = _mm256_set1_pd (s.g[i]), scale = _mm256_set1_pd (s.scale[i]);
        const __m256d twiceG = _mm256_set1_pd (2.0 * s.g[i]);
        double* sum = s.sums[i].data();
        __m256d total = _mm256_loadu_pd (sum);
        for (int k = 0; k < groups; ++k)
        {
            const __m256d x = _mm256_loadu_pd (l[k].waves[i].data());
            __m256d y = x;
            if constexpr (filtered)
            {
                const __m256d band =
                    _mm256_mul_pd (_mm256_add_pd (s1[k], _mm256_mul_pd (g, _mm256_sub_pd (x, s2[k]))), scale);
                const __m256d low = _mm256_add_pd (s2[k], _mm256_mul_pd (g, band));
                const __m256d twiceLow =
                    _mm256_add_pd (_mm256_mul_pd (two, s2[k]), _mm256_mul_pd (twiceG, band));
                s1[k] = _mm256_sub_pd (_mm256_mul_pd (two, band), s1[k]);
                s2[k] = _mm256_sub_pd (twiceLow, s2[k]);
                y = lowPass ? low : _mm256_sub_pd (_mm256_sub_pd (x, _mm256_mul_pd (damping, band)), low);
            }
            const __m256d e = _mm256_loadu_pd (l[k].e[i * l[k].eStride].data());
            total = _mm256_add_pd (total, _mm256_mul_pd (_mm256_mul_pd (e, y), gain[k]));
        }
        _mm256_storeu_pd (sum, total);
    }
    for (int k = 0; k < groups; ++k)
    {
        _mm256_storeu_pd (l[k].s1, s1[k]);
        _mm256_storeu_pd (l[k].s2, s2[k]);
    }
}

template <int groups>
CORVANE_DSP_TARGET_AVX2 void runFiltersAvx2 (Lanes* l, const Shared& s)
{
    if (!s.filtered)
        runFiltersAvx2<groups, false, true> (l, s);
    else if (s.lowPass)
        runFiltersAvx2<groups, true, true> (l, s);
    else
        runFiltersAvx2<groups, true, false> (l, s);
}

void runFiltersAvx2 (Lanes* l, int groupCount, const Shared& s)
{
    switch (groupCount)
    {
        case 1:
            return runFiltersAvx2<1> (l, s);
        case 2:
            return runFiltersAvx2<2> (l, s);
        case 3:
            return runFiltersAvx2<3> (l, s);
        default:
            return runFiltersAvx2<groupLimit> (l, s);
    }
}
#endif
} // namespace

namespace
{
/** A glide's values over a chunk. One whose next step leaves it where it is stays there for the
    whole chunk: every step is the same sum. */
void glideRow (float& value, float target, float glide, float* row, int n)
{
    if (value + (target - value) * glide == value)
    {
        std::fill (row, row + n, value);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        value += (target - value) * glide;
        row[i] = value;
    }
}

/** A channel's filter rows over a chunk: the gliding cutoffs, the powers of two that move them and
    then the coefficients, and the clamped frequencies and then each sample's 1 / D. */
struct ChunkRows
{
    const float* cutoffs;
    double* g;
    double* scale;
    int n;
};

// Plain element-wise loops, so each form the compiler makes of them rounds as the other does.

/** Each sample's cutoff frequency into `scale`; true when any differs from `last`. */
CORVANE_DSP_INLINE bool clampedCutoffs (const ChunkRows& r, double top, double last)
{
    // std::clamp's choices as a minimum of a maximum, and the flag as a number, so that the loop
    // goes wide.
    int moved = 0;
    for (int i = 0; i < r.n; ++i)
    {
        const double f = std::min (std::max ((double) r.cutoffs[i] * r.g[i], 20.0), top);
        moved |= f != last ? 1 : 0;
        r.scale[i] = f;
    }
    return moved != 0;
}

/** The frequencies in `scale` as angles into `g`, for their tangents. */
CORVANE_DSP_INLINE void anglesOf (const ChunkRows& r, double sampleRate)
{
    for (int i = 0; i < r.n; ++i)
        r.g[i] = pi * r.scale[i] / sampleRate;
}

/** 1 / D of each sample's coefficient g into `scale`. */
CORVANE_DSP_INLINE void scalesOf (const ChunkRows& r, double damping)
{
    for (int i = 0; i < r.n; ++i)
        r.scale[i] = 1.0 / (1.0 + r.g[i] * (r.g[i] + damping));
}

/** Each sample's four lane sums in lane order, times its gain. */
CORVANE_DSP_INLINE void lanesSummed (const std::array<double, 4>* sums, const float* gains, double* out,
                                     int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = (double) gains[i] * (((sums[i][0] + sums[i][1]) + sums[i][2]) + sums[i][3]);
}

// The same loops compiled for AVX2 (or plainly, where the build has no such form).
CORVANE_DSP_TARGET_AVX2 bool clampedCutoffsAvx2 (const ChunkRows& r, double top, double last)
{
    return clampedCutoffs (r, top, last);
}

CORVANE_DSP_TARGET_AVX2 void anglesOfAvx2 (const ChunkRows& r, double sampleRate)
{
    anglesOf (r, sampleRate);
}

CORVANE_DSP_TARGET_AVX2 void scalesOfAvx2 (const ChunkRows& r, double damping)
{
    scalesOf (r, damping);
}

CORVANE_DSP_TARGET_AVX2 void lanesSummedAvx2 (const std::array<double, 4>* sums, const float* gains,
                                              double* out, int n)
{
    lanesSummed (sums, gains, out, n);
}

/** `avx2` where the processor has AVX2 and the baseline is not forced, else `baseline`. */
template <typename Result, typename... Parameters, typename... Arguments>
Result eitherForm (Result (*baseline) (Parameters...), Result (*avx2) (Parameters...),
                   Arguments&&... arguments)
{
    return (CORVANE_DSP_WIDE && dsp::simd::hasAvx2() ? avx2
                                                     : baseline) (std::forward<Arguments> (arguments)...);
}
} // namespace

void Engine::render (float* out, int count)
{
    for (int done = 0; done < count; done += chunkSize)
        renderChunk (out + done, std::min (chunkSize, count - done));
}

void Engine::renderChunk (float* out, int n)
{
    const auto& s = settings;
    const float glide = (float) (1.0 - std::exp (-1.0 / (rate * 0.01)));
    // What every voice shares, sample by sample: the gliding gain and cutoff and the LFO.
    glideRow (smoothedGain, s.outputGain, glide, gains.data(), n);
    glideRow (smoothedCutoff, s.cutoff, glide, cutoffs.data(), n);
    const bool sineLfo = s.lfoEnabled && s.lfoWave == 0;
    const double lfoAmount = (double) s.lfoDepth * (double) s.lfoFilter;
    const double lfoStep = (double) s.lfoRate / rate;
    double phase = lfoPhase;
    for (int i = 0; i < n; ++i)
    {
        // A sine LFO keeps its angle here and takes the sines of the chunk at once below.
        lfoOctaves[(std::size_t) i] = !s.lfoEnabled ? 0.0
                                      : sineLfo     ? twoPi * phase
                                                    : (1.0 - 4.0 * std::abs (phase - 0.5)) * lfoAmount;
        phase += lfoStep;
        // Inside 0..1 the floor is 0: only a phase that left it needs the call.
        if (phase < 0.0 || phase >= 1.0)
            phase -= std::floor (phase);
    }
    lfoPhase = phase;
    std::fill (laneSums.begin(), laneSums.begin() + n, std::array<double, 4> {});
    if (sineLfo)
    {
        applyInPlace (lfoOctaves.data(), n, Wide::sine);
        for (int i = 0; i < n; ++i)
            lfoOctaves[(std::size_t) i] *= lfoAmount;
    }

    const double damping = 2.0 - 1.8 * (double) s.resonance;
    std::uint32_t channelsInUse = 0;
    for (int j = 0; j < voiceCount; ++j)
        if (pool.at (j).active)
            channelsInUse |= 1u << (pool.at (j).channel - 1);
    for (int c = 0; c < 16; ++c)
    {
        if ((channelsInUse & (1u << c)) == 0)
            continue;
        // Voices of one channel share its filter coefficients.
        if (s.filterEnabled)
        {
            const double wheelOctaves = (double) wheel[(std::size_t) c] * (double) s.wheelFilter;
            // filterG holds the octaves first, then their powers of two.
            for (int i = 0; i < n; ++i)
                filterG[(std::size_t) i] = wheelOctaves + lfoOctaves[(std::size_t) i];
            if (s.lfoEnabled)
                applyInPlace (filterG.data(), n, Wide::powerOfTwo);
            else
                std::fill (filterG.begin(), filterG.begin() + n, applyOne (wheelOctaves, Wide::powerOfTwo));
            const ChunkRows rows { cutoffs.data(), filterG.data(), filterScale.data(), n };
            // A steady cutoff keeps its coefficient; a moving one takes the chunk's tangents at once.
            if (eitherForm (clampedCutoffs, clampedCutoffsAvx2, rows, 0.4 * rate, lastFrequency))
            {
                eitherForm (anglesOf, anglesOfAvx2, rows, rate);
                applyInPlace (filterG.data(), n, Wide::tangent);
                lastFrequency = filterScale[(std::size_t) n - 1];
                lastG = filterG[(std::size_t) n - 1];
            }
            else
            {
                std::fill (filterG.begin(), filterG.begin() + n, lastG);
            }
            eitherForm (scalesOf, scalesOfAvx2, rows, damping);
        }
        renderChannel (c, n, damping);
    }

    eitherForm (lanesSummed, lanesSummedAvx2, laneSums.data(), gains.data(), outputs.data(), n);
    applyInPlace (outputs.data(), n, Wide::hyperbolicTangent);
    for (int i = 0; i < n; ++i)
        out[i] = (float) outputs[(std::size_t) i];
    clock += (std::uint64_t) n;
}

void Engine::renderChannel (int c, int n, double damping)
{
    const auto& s = settings;
    // The channel's voices run side by side, sample by sample, so their filters' chains overlap.
    struct Running
    {
        int index;
        Voice* voice;
        double base1, base2, gain, phase1, phase2, s1, s2, e;
        OscillatorRead read1, read2;
        bool alive;
    };
    std::array<Running, voiceCount> running;
    int m = 0;
    const double bent = (double) bend[(std::size_t) c];
    for (int j = 0; j < voiceCount; ++j)
    {
        const auto& slot = pool.at (j);
        if (!slot.active || slot.channel != c + 1)
            continue;
        auto& v = voices[(std::size_t) j];
        auto& r = running[(std::size_t) m++];
        r.index = j;
        r.voice = &v;
        r.base1 = (double) (s.osc1.octave * 12 + s.osc1.semitone + slot.note - 69) + bent;
        r.base2 = (double) (s.osc2.octave * 12 + s.osc2.semitone + slot.note - 69) + bent;
        r.gain = (double) velocities[(std::size_t) j] * 0.48;
        r.phase1 = v.phase1;
        r.phase2 = v.phase2;
        r.s1 = v.filterState[0];
        r.s2 = v.filterState[1];
        r.e = 0.0;
        r.alive = true;
    }

    const double level1 = (double) s.osc1.level, level2 = (double) s.osc2.level;
    const double envPitch = (double) s.envPitch;
    const bool bends = envPitch != 0.0;
    const auto reader = [this] (const OscillatorSettings& osc, double frequency, int level)
    {
        OscillatorRead read;
        read.silent = !osc.enabled || frequency >= 0.45 * rate;
        if (osc.wave != 2)
            read.table = tables[osc.wave < 1 ? 0 : 1][(std::size_t) level].data();
        return read;
    };
    const auto retuned = [&] (Running& r, double e)
    {
        auto& v = *r.voice;
        retune (r.base1 + e * envPitch, v.pitch1, v.frequency1, v.increment1, v.level1, rate);
        retune (r.base2 + e * envPitch, v.pitch2, v.frequency2, v.increment2, v.level2, rate);
        r.read1 = reader (s.osc1, v.frequency1, v.level1);
        r.read2 = reader (s.osc2, v.frequency2, v.level2);
    };
    // Without the envelope on the pitch, the pitch holds for the whole chunk; with it, bendOscillators
    // works the pitches out sample by sample.
    for (int k = 0; k < m; ++k)
        retuned (running[(std::size_t) k], 0.0);

    const bool filtered = s.filterEnabled;
    const bool lowPass = s.filterType == 0;
    // With the envelope on the pitch, each voice's oscillators a voice at a time: the pitches of the
    // chunk from its envelope row, their powers of two at once, then the reads; a spare lane is silent.
    const auto bendOscillators = [&] (Lanes& lanes, int first, int count)
    {
        for (int q = 0; q < Lanes::width; ++q)
        {
            if (q >= count)
            {
                for (int i = 0; i < n; ++i)
                    lanes.waves[i][(std::size_t) q] = 0.0;
                continue;
            }
            auto& v = *running[(std::size_t) (first + q)].voice;
            const double base1 = running[(std::size_t) (first + q)].base1;
            const double base2 = running[(std::size_t) (first + q)].base2;
            for (int i = 0; i < n; ++i)
            {
                const double e = lanes.e[i * lanes.eStride][(std::size_t) q];
                bendPitches[0][(std::size_t) i] = base1 + e * envPitch;
                bendPitches[1][(std::size_t) i] = base2 + e * envPitch;
            }
            for (std::size_t o = 0; o < 2; ++o)
            {
                for (int i = 0; i < n; ++i)
                    bendRatios[o][(std::size_t) i] = bendPitches[o][(std::size_t) i] / 12.0;
                applyInPlace (bendRatios[o].data(), n, Wide::powerOfTwo);
            }
            for (int i = 0; i < n; ++i)
            {
                const auto oscillator = [&] (const OscillatorSettings& osc, std::size_t o, double& pitch,
                                             double& frequency, double& increment, std::int32_t& level,
                                             double& phase)
                {
                    pitch = bendPitches[o][(std::size_t) i];
                    frequency = 440.0 * bendRatios[o][(std::size_t) i];
                    level = levelFor (frequency, rate);
                    increment = frequency / rate;
                    const double value = reader (osc, frequency, level).at (phase) * (double) osc.level;
                    phase = advance (phase, increment);
                    return value;
                };
                const double one =
                    oscillator (s.osc1, 0, v.pitch1, v.frequency1, v.increment1, v.level1, lanes.phase1[q]);
                const double two =
                    oscillator (s.osc2, 1, v.pitch2, v.frequency2, v.increment2, v.level2, lanes.phase2[q]);
                lanes.waves[i][(std::size_t) q] = one + two;
            }
        }
    };
    // The envelopes first, each voice's over the chunk in its group's lane, 0 once it has ended
    // and in a spare lane; a group whose voices all sustain holds one row for the whole chunk ...
    const int groupCount = (m + Lanes::width - 1) / Lanes::width;
    std::array<bool, groupLimit> steady {};
    for (int group = 0; group < groupCount; ++group)
    {
        const int first = group * Lanes::width, last = std::min (m, first + Lanes::width);
        bool sustained = true;
        for (int k = first; k < last; ++k)
            sustained = sustained && running[(std::size_t) k].voice->envelope.currentStage() ==
                                         sampler::Envelope::sustainStage;
        steady[(std::size_t) group] = sustained;
        auto& e = laneEnvelopes[(std::size_t) group];
        for (int q = 0; q < Lanes::width; ++q)
        {
            const int k = first + q;
            int i = 0;
            if (k < m)
            {
                auto& r = running[(std::size_t) k];
                auto& v = *r.voice;
                // A sustained level stays as it is for the whole chunk.
                if (v.envelope.currentStage() == sampler::Envelope::sustainStage)
                {
                    const double value = v.envelope.next();
                    for (; i < (sustained ? 1 : n); ++i)
                        e[(std::size_t) i][(std::size_t) q] = value;
                    r.e = value;
                    continue;
                }
                for (; i < n; ++i)
                {
                    const double value = v.envelope.next();
                    if (v.envelope.finished())
                    {
                        r.alive = false;
                        r.e = 0.0;
                        pool.stop (r.index);
                        break;
                    }
                    e[(std::size_t) i][(std::size_t) q] = value;
                    r.e = value;
                }
            }
            for (; i < (sustained ? 1 : n); ++i)
                e[(std::size_t) i][(std::size_t) q] = 0.0;
        }
    }
    // ... then the oscillators of four voices at a time, and the filters of them all side by side.
    const Shared shared { level1,
                          level2,
                          damping,
                          filtered,
                          lowPass,
                          filterG.data(),
                          filterScale.data(),
                          laneSums.data(),
                          n,
                          tables[0][0].data(),
                          &points.data()->sawPoint,
                          pointPairs.data() };
    std::array<Lanes, groupLimit> groups;
    for (int group = 0; group < groupCount; ++group)
    {
        const int first = group * Lanes::width;
        const int count = std::min (Lanes::width, m - first);
        auto& lanes = groups[(std::size_t) group];
        for (int q = 0; q < Lanes::width; ++q)
        {
            const int k = first + std::min (q, count - 1);
            const auto& r = running[(std::size_t) k];
            lanes.phase1[q] = r.phase1;
            lanes.phase2[q] = r.phase2;
            lanes.step1[q] = r.voice->increment1;
            lanes.step2[q] = r.voice->increment2;
            lanes.s1[q] = r.s1;
            lanes.s2[q] = r.s2;
            // A spare lane repeats the last voice, silenced.
            lanes.gain[q] = q < count ? r.gain : 0.0;
            lanes.read1[q] = r.read1;
            lanes.read2[q] = r.read2;
        }
        lanes.e = laneEnvelopes[(std::size_t) group].data();
        lanes.eStride = steady[(std::size_t) group] ? 0 : 1;
        lanes.waves = laneWaves[(std::size_t) group].data();
        // A sine oscillator's values come from its row, worked out for the group at once.
        lanes.sines1 = lanes.sines2 = nullptr;
        if (!bends && s.osc1.wave == 2)
        {
            sineRow (lanes.read1, lanes.phase1, lanes.step1, sineRows[0].data(), n);
            lanes.sines1 = sineRows[0].data();
        }
        if (!bends && s.osc2.wave == 2)
        {
            sineRow (lanes.read2, lanes.phase2, lanes.step2, sineRows[1].data(), n);
            lanes.sines2 = sineRows[1].data();
        }
        if (bends)
            bendOscillators (lanes, first, count);
#if CORVANE_DSP_WIDE
        else if (dsp::simd::hasAvx2())
            runOscillatorsAvx2 (lanes, shared);
#endif
        else
            runOscillators (lanes, shared);
    }
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        runFiltersAvx2 (groups.data(), groupCount, shared);
    else
#endif
        runFilters (groups.data(), groupCount, shared);
    for (int k = 0; k < m; ++k)
    {
        const auto& lanes = groups[(std::size_t) (k / Lanes::width)];
        const auto q = k % Lanes::width;
        auto& r = running[(std::size_t) k];
        r.phase1 = lanes.phase1[q];
        r.phase2 = lanes.phase2[q];
        r.s1 = lanes.s1[q];
        r.s2 = lanes.s2[q];
    }

    for (int k = 0; k < m; ++k)
    {
        const auto& r = running[(std::size_t) k];
        auto& v = *r.voice;
        v.phase1 = r.phase1;
        v.phase2 = r.phase2;
        v.filterState = filtered ? std::array<double, 2> { r.s1, r.s2 } : std::array<double, 2> {};
        // The level a steal compares: the voice's velocity times its envelope.
        if (r.alive)
            pool.setLevel (r.index, (float) ((double) velocities[(std::size_t) r.index] * r.e));
    }
}

bool Engine::isNoteHeld (int note) const
{
    for (int i = 0; i < voiceCount; ++i)
    {
        const auto& slot = pool.at (i);
        if (slot.active && slot.held && slot.note == note)
            return true;
    }
    return false;
}

int Engine::activeVoiceCount() const
{
    int active = 0;
    for (int i = 0; i < voiceCount; ++i)
        active += pool.at (i).active ? 1 : 0;
    return active;
}
} // namespace corvane::synth
