#include "dsp/truepeak/TruePeakDetector.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if CORVANE_DSP_WIDE
#include <immintrin.h>
#endif

namespace corvane::limiter
{
namespace
{
constexpr int tapCount = truePeakTaps, phaseCount = truePeakPhases;
constexpr int older = tapCount - 1;
// Frames interpolated per pass of the block form; the line adds the 31 samples before them.
constexpr int chunk = 256;
// Room past the chunk for the lanes of its last group, whose sums are thrown away.
constexpr int span = chunk + 32;
// Phase 0 sits on a sample: its taps are one 1 here and zeros, so its value is that sample.
constexpr int phaseZeroTap = 15;
// The taps the single-precision screen sums; the others' part is bounded by their absolute sum.
constexpr int screenFirstTap = 8, screenEndTap = 24;

CORVANE_DSP_INLINE double larger (double r, double y)
{
    const double magnitude = std::abs (y);
    return r < magnitude ? magnitude : r;
}

/** y_p for frames frames of one channel whose samples run oldest first from line[older] on, each sum
    j = 0 first like truePeak, four frames side by side. */
CORVANE_DSP_INLINE void interpolate (const double* line, const double* coefficients, int frames,
                                     double (*out)[span])
{
    constexpr int lanes = 4;
    for (int first = 0; first < frames; first += lanes)
    {
        double sums[phaseCount][lanes] = {};
        for (int j = 0; j < tapCount; ++j)
        {
            const double* x = line + older + first - j;
            for (int p = 0; p < phaseCount; ++p)
            {
                const double h = coefficients[phaseCount * j + p];
                for (int l = 0; l < lanes; ++l)
                    sums[p][l] += x[l] * h;
            }
        }
        for (int p = 0; p < phaseCount; ++p)
            for (int l = 0; l < lanes; ++l)
                out[p][first + l] = sums[p][l];
    }
}

struct Lines
{
    double a[older + span], b[older + span];
};

/** Frame i's estimate over both channels into estimates, or, with perChannelB, channel a's into
    estimates and channel b's into perChannelB; phase 0 comes apart from phases 1 to 3 in ya, yb. */
CORVANE_DSP_INLINE void estimateFrame (const Lines& lines, int i, double phaseZeroA, double phaseZeroB,
                                       const double (*ya)[span], const double (*yb)[span], double* estimates,
                                       double* perChannelB)
{
    const double a = lines.a[older + i], b = lines.b[older + i];
    double r = perChannelB != nullptr ? std::abs (a) : larger (std::abs (b), a);
    r = larger (r, phaseZeroA);
    for (int p = 1; p < phaseCount; ++p)
        r = larger (r, ya[p][i]);
    double rb = perChannelB != nullptr ? std::abs (b) : r;
    rb = larger (rb, phaseZeroB);
    for (int p = 1; p < phaseCount; ++p)
        rb = larger (rb, yb[p][i]);
    if (perChannelB != nullptr)
    {
        estimates[i] = r;
        perChannelB[i] = rb;
    }
    else
    {
        estimates[i] = rb;
    }
}

template <typename Interpolate>
CORVANE_DSP_INLINE void estimateChunk (const Lines& lines, const double* coefficients, int frames,
                                       double* estimates, double* perChannelB,
                                       Interpolate&& interpolateChannel)
{
    double ya[phaseCount][span], yb[phaseCount][span];
    interpolateChannel (lines.a, coefficients, frames, ya);
    interpolateChannel (lines.b, coefficients, frames, yb);
    for (int i = 0; i < frames; ++i)
        estimateFrame (lines, i, ya[0][i], yb[0][i], ya, yb, estimates, perChannelB);
}

CORVANE_DSP_INLINE double largestOf (const double* y, double start)
{
    double r = start;
    for (int p = 0; p < phaseCount; ++p)
        r = larger (r, y[p]);
    return r;
}

double truePeakPlain (const double* newest, const double* coefficients, double start)
{
    double y[phaseCount] = {};
    for (int j = 0; j < tapCount; ++j)
        for (int p = 0; p < phaseCount; ++p)
            y[p] += newest[-j] * coefficients[phaseCount * j + p];
    return largestOf (y, start);
}

void estimatePlain (const Lines& lines, const double* coefficients, int frames, double* estimates,
                    double* perChannelB)
{
    estimateChunk (lines, coefficients, frames, estimates, perChannelB, interpolate);
}

#if CORVANE_DSP_WIDE
// Where the processor has fused multiply-adds both forms use them, each step rounding once, so the
// per-frame and block forms still agree bit for bit.
CORVANE_DSP_BEGIN_AVX2_FMA
double truePeakFused (const double* newest, const double* coefficients, double start)
{
    __m256d y = _mm256_setzero_pd();
    for (int j = 0; j < tapCount; ++j)
        y = _mm256_fmadd_pd (_mm256_set1_pd (newest[-j]), _mm256_loadu_pd (coefficients + phaseCount * j), y);
    alignas (32) double sums[phaseCount];
    _mm256_store_pd (sums, y);
    return largestOf (sums, start);
}

// Twelve frames side by side for phases 1 to 3: three vectors of four per phase, nine independent
// sums. Phase 0 needs no sums: estimateFused reads its sample from the line.
void interpolateFused (const double* line, const double* coefficients, int frames, double (*out)[span])
{
    constexpr int summed = phaseCount - 1;
    for (int first = 0; first < frames; first += 12)
    {
        __m256d sums[summed][3];
        for (int p = 0; p < summed; ++p)
            sums[p][0] = sums[p][1] = sums[p][2] = _mm256_setzero_pd();
        for (int j = 0; j < tapCount; ++j)
        {
            const double* x = line + older + first - j;
            const __m256d x0 = _mm256_loadu_pd (x), x1 = _mm256_loadu_pd (x + 4),
                          x2 = _mm256_loadu_pd (x + 8);
            for (int p = 0; p < summed; ++p)
            {
                const __m256d h = _mm256_broadcast_sd (coefficients + phaseCount * j + p + 1);
                sums[p][0] = _mm256_fmadd_pd (x0, h, sums[p][0]);
                sums[p][1] = _mm256_fmadd_pd (x1, h, sums[p][1]);
                sums[p][2] = _mm256_fmadd_pd (x2, h, sums[p][2]);
            }
        }
        for (int p = 0; p < summed; ++p)
            for (int v = 0; v < 3; ++v)
                _mm256_storeu_pd (out[p + 1] + first + 4 * v, sums[p][v]);
    }
}

// max (|y|, r) picks r when either is not a number, exactly as larger (r, y) does.
__m256d largerFour (__m256d r, __m256d y)
{
    return _mm256_max_pd (_mm256_andnot_pd (_mm256_set1_pd (-0.0), y), r);
}

void estimateFused (const Lines& lines, const double* coefficients, int frames, double* estimates,
                    double* perChannelB)
{
    double ya[phaseCount][span], yb[phaseCount][span];
    interpolateFused (lines.a, coefficients, frames, ya);
    interpolateFused (lines.b, coefficients, frames, yb);
    const __m256d sign = _mm256_set1_pd (-0.0);
    int i = 0;
    for (; i + 4 <= frames; i += 4)
    {
        const __m256d a = _mm256_loadu_pd (lines.a + older + i), b = _mm256_loadu_pd (lines.b + older + i);
        __m256d r =
            perChannelB != nullptr ? _mm256_andnot_pd (sign, a) : largerFour (_mm256_andnot_pd (sign, b), a);
        r = largerFour (r, _mm256_loadu_pd (lines.a + older + i - phaseZeroTap));
        for (int p = 1; p < phaseCount; ++p)
            r = largerFour (r, _mm256_loadu_pd (ya[p] + i));
        __m256d rb = perChannelB != nullptr ? _mm256_andnot_pd (sign, b) : r;
        rb = largerFour (rb, _mm256_loadu_pd (lines.b + older + i - phaseZeroTap));
        for (int p = 1; p < phaseCount; ++p)
            rb = largerFour (rb, _mm256_loadu_pd (yb[p] + i));
        if (perChannelB != nullptr)
        {
            _mm256_storeu_pd (estimates + i, r);
            _mm256_storeu_pd (perChannelB + i, rb);
        }
        else
        {
            _mm256_storeu_pd (estimates + i, rb);
        }
    }
    for (; i < frames; ++i)
        estimateFrame (lines, i, lines.a[older + i - phaseZeroTap], lines.b[older + i - phaseZeroTap], ya, yb,
                       estimates, perChannelB);
}

float largestMagnitudeWide (const float* x, int count)
{
    const __m256 sign = _mm256_set1_ps (-0.0f);
    __m256 m0 = _mm256_setzero_ps(), m1 = m0;
    int i = 0;
    for (; i + 16 <= count; i += 16)
    {
        m0 = _mm256_max_ps (m0, _mm256_andnot_ps (sign, _mm256_loadu_ps (x + i)));
        m1 = _mm256_max_ps (m1, _mm256_andnot_ps (sign, _mm256_loadu_ps (x + i + 8)));
    }
    alignas (32) float lanes[8];
    _mm256_store_ps (lanes, _mm256_max_ps (m0, m1));
    float largest = 0.0f;
    for (const float lane : lanes)
        largest = std::max (largest, lane);
    for (; i < count; ++i)
        largest = std::max (largest, std::abs (x[i]));
    return largest;
}

/** Raises peak to one channel's estimates over frames. Sixteen frames at a time are screened: the
    sixteen middle taps summed in single precision, within margin of their estimates once the
    outer taps' bound is in the margin too; only a frame whose screen may pass the peak gets the
    double sums, those truePeakFused and so the block form give. */
double raiseScreened (const float* screenLine, const double* line, const float* screenTaps,
                      const double* taps, int frames, double peak, double margin)
{
    const __m256 sign = _mm256_set1_ps (-0.0f);
    // Below this float a screened frame cannot pass the peak.
    const auto thresholdOf = [margin] (double p)
    {
        const double t = p - margin;
        const float f = (float) t;
        return (double) f > t ? std::nextafter (f, -1.0f) : f;
    };
    float threshold = thresholdOf (peak);
    constexpr int summed = phaseCount - 1;
    for (int first = 0; first < frames; first += 16)
    {
        // Six sums in named registers: an array of them would live in memory across the taps.
        __m256 s10 = _mm256_setzero_ps(), s11 = s10, s20 = s10, s21 = s10, s30 = s10, s31 = s10;
        for (int j = screenFirstTap; j < screenEndTap; ++j)
        {
            const float* x = screenLine + older + first - j;
            const __m256 x0 = _mm256_loadu_ps (x), x1 = _mm256_loadu_ps (x + 8);
            const float* h = screenTaps + phaseCount * j;
            const __m256 h1 = _mm256_broadcast_ss (h + 1), h2 = _mm256_broadcast_ss (h + 2),
                         h3 = _mm256_broadcast_ss (h + 3);
            s10 = _mm256_fmadd_ps (x0, h1, s10);
            s11 = _mm256_fmadd_ps (x1, h1, s11);
            s20 = _mm256_fmadd_ps (x0, h2, s20);
            s21 = _mm256_fmadd_ps (x1, h2, s21);
            s30 = _mm256_fmadd_ps (x0, h3, s30);
            s31 = _mm256_fmadd_ps (x1, h3, s31);
        }
        const __m256 sums[2][summed] = { { s10, s20, s30 }, { s11, s21, s31 } };
        for (int v = 0; v < 2; ++v)
        {
            const float* x = screenLine + older + first + 8 * v;
            __m256 screened = _mm256_max_ps (_mm256_andnot_ps (sign, _mm256_loadu_ps (x)),
                                             _mm256_andnot_ps (sign, _mm256_loadu_ps (x - phaseZeroTap)));
            for (int p = 0; p < summed; ++p)
                screened = _mm256_max_ps (screened, _mm256_andnot_ps (sign, sums[v][p]));
            const int lanes = std::min (8, frames - first - 8 * v);
            if (lanes <= 0 ||
                _mm256_movemask_ps (_mm256_cmp_ps (screened, _mm256_set1_ps (threshold), _CMP_GT_OQ)) == 0)
                continue;
            alignas (32) float values[8];
            _mm256_store_ps (values, screened);
            for (int l = 0; l < lanes; ++l)
                if (values[l] > threshold)
                {
                    const double* newest = line + older + first + 8 * v + l;
                    const double estimate = truePeakFused (newest, taps, std::abs (*newest));
                    if (estimate > peak)
                    {
                        peak = estimate;
                        threshold = thresholdOf (peak);
                    }
                }
        }
    }
    return peak;
}
CORVANE_DSP_END_AVX2_FMA

CORVANE_DSP_BEGIN_AVX512
CORVANE_DSP_INLINE __m512d magnitudes (__m512d x)
{
    return _mm512_andnot_pd (_mm512_set1_pd (-0.0), x);
}

// max (x, y) lane by lane, y where either is not a number. The masked form with every lane set is
// the same instruction; GCC 12's plain form starts from an undefined vector its own warning flags.
CORVANE_DSP_INLINE __m512d largerLanes (__m512d x, __m512d y)
{
    return _mm512_maskz_max_pd ((__mmask8) 0xff, x, y);
}

// The largest magnitude among the four phases of 32 frames from first on, interpolateFused's sums
// eight frames to a vector, each lane rounding as there. With no NaN among them that is their maximum;
// a NaN phase is passed over wherever it falls, as the frame-by-frame fold passes it over.
CORVANE_DSP_INLINE void largestPhases (const double* line, const double* coefficients, int first,
                                       __m512d (&largest)[4])
{
    // Twelve sums in named registers: an array of them would live in memory across the taps.
    __m512d s10 = _mm512_setzero_pd(), s11 = s10, s12 = s10, s13 = s10, s20 = s10, s21 = s10, s22 = s10,
            s23 = s10, s30 = s10, s31 = s10, s32 = s10, s33 = s10;
    for (int j = 0; j < tapCount; ++j)
    {
        const double* x = line + older + first - j;
        // Loaded once for the three phases: folded into each multiply-add, a load would run three
        // times, and one of 64 bytes off its alignment costs two.
        __m512d x0 = _mm512_loadu_pd (x), x1 = _mm512_loadu_pd (x + 8), x2 = _mm512_loadu_pd (x + 16),
                x3 = _mm512_loadu_pd (x + 24);
        asm("" : "+v"(x0), "+v"(x1), "+v"(x2), "+v"(x3));
        const double* h = coefficients + phaseCount * j;
        const __m512d h1 = _mm512_set1_pd (h[1]), h2 = _mm512_set1_pd (h[2]), h3 = _mm512_set1_pd (h[3]);
        s10 = _mm512_fmadd_pd (x0, h1, s10);
        s11 = _mm512_fmadd_pd (x1, h1, s11);
        s12 = _mm512_fmadd_pd (x2, h1, s12);
        s13 = _mm512_fmadd_pd (x3, h1, s13);
        s20 = _mm512_fmadd_pd (x0, h2, s20);
        s21 = _mm512_fmadd_pd (x1, h2, s21);
        s22 = _mm512_fmadd_pd (x2, h2, s22);
        s23 = _mm512_fmadd_pd (x3, h2, s23);
        s30 = _mm512_fmadd_pd (x0, h3, s30);
        s31 = _mm512_fmadd_pd (x1, h3, s31);
        s32 = _mm512_fmadd_pd (x2, h3, s32);
        s33 = _mm512_fmadd_pd (x3, h3, s33);
    }
    const __m512d sums[4][phaseCount - 1] = {
        { s10, s20, s30 }, { s11, s21, s31 }, { s12, s22, s32 }, { s13, s23, s33 }
    };
    // max (|y|, m) keeps m where y is not a number.
    for (int v = 0; v < 4; ++v)
    {
        const __m512d phaseZero = _mm512_loadu_pd (line + older + first - phaseZeroTap + 8 * v);
        __m512d m = largerLanes (magnitudes (phaseZero), _mm512_setzero_pd());
        for (const __m512d y : sums[v])
            m = largerLanes (magnitudes (y), m);
        largest[v] = m;
    }
}

// 32 frames to a group, the last group's lanes past the chunk thrown away.
void estimateWidest (const Lines& lines, const double* coefficients, int frames, double* estimates,
                     double* perChannelB)
{
    for (int first = 0; first < frames; first += 32)
    {
        __m512d largestA[4], largestB[4];
        largestPhases (lines.a, coefficients, first, largestA);
        largestPhases (lines.b, coefficients, first, largestB);
        for (int v = 0; v < 4; ++v)
        {
            const int at = first + 8 * v, lanes = std::min (8, frames - at);
            if (lanes <= 0)
                break;
            const auto mask = (__mmask8) (lanes == 8 ? 0xff : (1u << lanes) - 1u);
            const __m512d a = magnitudes (_mm512_loadu_pd (lines.a + older + at)),
                          b = magnitudes (_mm512_loadu_pd (lines.b + older + at));
            // As estimateFused: a NaN start stays, a NaN phase is passed over.
            if (perChannelB != nullptr)
            {
                _mm512_mask_storeu_pd (estimates + at, mask, largerLanes (largestA[v], a));
                _mm512_mask_storeu_pd (perChannelB + at, mask, largerLanes (largestB[v], b));
            }
            else
            {
                const __m512d r = largerLanes (largestA[v], largerLanes (a, b));
                _mm512_mask_storeu_pd (estimates + at, mask, largerLanes (largestB[v], r));
            }
        }
    }
}
CORVANE_DSP_END_AVX512
#endif

/** The largest |x[i]|, for finite samples. */
float largestMagnitude (const float* x, int count)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return largestMagnitudeWide (x, count);
#endif
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
        largest = std::max (largest, std::abs (x[i]));
    return largest;
}
} // namespace

double truePeak (const double* newest, const double* coefficients, double start)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
        return truePeakFused (newest, coefficients, start);
#endif
    return truePeakPlain (newest, coefficients, start);
}

TruePeakDetector::TruePeakDetector()
{
    // Windowed-sinc interpolator: sinc (x) times a Blackman window spanning 32 samples, one phase per
    // quarter sample, each phase scaled to unity gain at DC.
    for (int p = 0; p < phaseCount; ++p)
    {
        double sum = 0.0;
        for (int j = 0; j < tapCount; ++j)
        {
            const double x = j - phaseZeroTap - p / 4.0;
            // At whole-sample offsets the sinc is exactly 0 (or 1), not what sin (pi x) rounds to.
            const double sinc = p == 0                 ? (j == phaseZeroTap ? 1.0 : 0.0)
                                : std::abs (x) < 1e-12 ? 1.0
                                                       : std::sin (M_PI * x) / (M_PI * x);
            const double window = 0.42 + 0.5 * std::cos (M_PI * x / 16.0) + 0.08 * std::cos (M_PI * x / 8.0);
            taps[(std::size_t) (phaseCount * j + p)] = sinc * window;
            sum += sinc * window;
        }
        double absolute = 0.0;
        for (int j = 0; j < tapCount; ++j)
        {
            taps[(std::size_t) (phaseCount * j + p)] /= sum;
            absolute += std::abs (taps[(std::size_t) (phaseCount * j + p)]);
        }
        gain = std::max (gain, absolute);
        double outer = 0.0;
        for (int j = 0; j < tapCount; ++j)
            if (j < screenFirstTap || j >= screenEndTap)
                outer += std::abs (taps[(std::size_t) (phaseCount * j + p)]);
        screenOuterGain = std::max (screenOuterGain, outer);
    }
    for (std::size_t k = 0; k < taps.size(); ++k)
        screenTaps[k] = (float) taps[k];
    reset();
}

double TruePeakDetector::recentPeak (int channel) const
{
    const auto& line = history[channel == 0 ? 0 : 1];
    // Four running maxima, so the comparisons do not wait on each other.
    double peaks[4] = {};
    for (int j = 0; j < tapCount; j += 4)
        for (int k = 0; k < 4; ++k)
            peaks[k] = std::max (peaks[k], std::abs (line[(std::size_t) (j + k)]));
    return std::max (std::max (peaks[0], peaks[1]), std::max (peaks[2], peaks[3]));
}

void TruePeakDetector::reset()
{
    history[0].fill (0.0);
    history[1].fill (0.0);
    index = 0;
}

double TruePeakDetector::feed (double a, double b)
{
    history[0][(std::size_t) index] = history[0][(std::size_t) (index + tapCount)] = a;
    history[1][(std::size_t) index] = history[1][(std::size_t) (index + tapCount)] = b;
    double r = larger (std::abs (b), a);
    r = truePeak (history[0].data() + index + tapCount, taps.data(), r);
    r = truePeak (history[1].data() + index + tapCount, taps.data(), r);
    index = (index + 1) % tapCount;
    return r;
}

void TruePeakDetector::feedBlock (const float* a, const float* b, int frames, double* estimates)
{
    feedFrames (a, b, frames, estimates, nullptr);
}

void TruePeakDetector::feedBlock (const double* a, const double* b, int frames, double* estimates)
{
    feedFrames (a, b, frames, estimates, nullptr);
}

void TruePeakDetector::feedChannels (const float* a, const float* b, int frames, double* estimatesA,
                                     double* estimatesB)
{
    if (estimatesB != nullptr)
        feedFrames (a, b, frames, estimatesA, estimatesB);
}

void TruePeakDetector::raiseChannelPeaks (const float* a, const float* b, int frames, double& peakA,
                                          double& peakB)
{
    if (a == nullptr || frames <= 0)
        return;
    if (b == nullptr)
        b = a;
    // No estimate passes the gain times the largest of its 32 samples: a channel whose bound stays
    // at or under its peak needs no sums. The margins cover the roundings of the sums and the gain.
    const float* samples[2] = { a, b };
    double* peaks[2] = { &peakA, &peakB };
    bool open[2] = {};
    double margins[2] = {};
    for (int c = 0; c < 2; ++c)
    {
        const double largest = std::max (recentPeak (c), (double) largestMagnitude (samples[c], frames));
        open[c] = largest * gain * (1.0 + 1.0e-9) > *peaks[c];
        // The outer taps' part, and single-precision sums that stray at most 17 float roundings of
        // their absolute sum.
        margins[c] = largest * (screenOuterGain * (1.0 + 1.0e-9) + gain * 1.0e-5);
    }
    if (!open[0] && !open[1])
    {
        remember (a, b, frames);
        return;
    }
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        Lines lines;
        float screenA[older + span], screenB[older + span];
        std::memcpy (lines.a, history[0].data() + index + 1, sizeof (double) * older);
        std::memcpy (lines.b, history[1].data() + index + 1, sizeof (double) * older);
        for (int done = 0; done < frames;)
        {
            const int count = std::min (chunk, frames - done);
            for (int i = 0; i < count; ++i)
            {
                lines.a[older + i] = (double) a[done + i];
                lines.b[older + i] = (double) b[done + i];
            }
            for (int k = 0; k < older + count; ++k)
            {
                screenA[k] = (float) lines.a[k];
                screenB[k] = (float) lines.b[k];
            }
            // The last group's lanes past the chunk read up to 15 of these; their screens are not
            // looked at.
            std::fill (screenA + older + count, screenA + older + count + 16, 0.0f);
            std::fill (screenB + older + count, screenB + older + count + 16, 0.0f);
            if (open[0])
                peakA = raiseScreened (screenA, lines.a, screenTaps.data(), taps.data(), count, peakA,
                                       margins[0]);
            if (open[1])
                peakB = raiseScreened (screenB, lines.b, screenTaps.data(), taps.data(), count, peakB,
                                       margins[1]);
            std::memmove (lines.a, lines.a + count, sizeof (double) * older);
            std::memmove (lines.b, lines.b + count, sizeof (double) * older);
            done += count;
        }
        remember (a, b, frames);
        return;
    }
#endif
    for (int done = 0; done < frames;)
    {
        const int count = std::min (chunk, frames - done);
        double estimatesA[chunk], estimatesB[chunk];
        feedFrames (a + done, b + done, count, estimatesA, estimatesB);
        for (int i = 0; i < count; ++i)
        {
            peakA = std::max (peakA, estimatesA[i]);
            peakB = std::max (peakB, estimatesB[i]);
        }
        done += count;
    }
}

template <typename Sample>
void TruePeakDetector::feedFrames (const Sample* a, const Sample* b, int frames, double* estimates,
                                   double* perChannelB)
{
    if (a == nullptr || estimates == nullptr || frames <= 0)
        return;
    if (b == nullptr)
        b = a;
    // The 31 samples before the block, oldest first, then the block itself.
    Lines lines;
    std::memcpy (lines.a, history[0].data() + index + 1, sizeof (double) * older);
    std::memcpy (lines.b, history[1].data() + index + 1, sizeof (double) * older);
    for (int done = 0; done < frames;)
    {
        const int count = std::min (chunk, frames - done);
        double* second = perChannelB != nullptr ? perChannelB + done : nullptr;
        for (int i = 0; i < count; ++i)
        {
            lines.a[older + i] = (double) a[done + i];
            lines.b[older + i] = (double) b[done + i];
        }
        // The lanes of the last group read up to span - chunk samples past the chunk's last frame;
        // those sums are thrown away.
        std::fill_n (lines.a + older + count, span - chunk, 0.0);
        std::fill_n (lines.b + older + count, span - chunk, 0.0);
#if CORVANE_DSP_WIDE
        if (dsp::simd::hasAvx512())
            estimateWidest (lines, taps.data(), count, estimates + done, second);
        else if (dsp::simd::hasAvx2Fma())
            estimateFused (lines, taps.data(), count, estimates + done, second);
        else
            estimatePlain (lines, taps.data(), count, estimates + done, second);
#else
        estimatePlain (lines, taps.data(), count, estimates + done, second);
#endif
        done += count;
        // The next chunk's line starts with this one's last 31 samples; after the last, the ring
        // keeps them.
        if (done < frames)
        {
            std::memmove (lines.a, lines.a + count, sizeof (double) * older);
            std::memmove (lines.b, lines.b + count, sizeof (double) * older);
        }
    }
    remember (a, b, frames);
}

template <typename Sample>
void TruePeakDetector::remember (const Sample* a, const Sample* b, int frames)
{
    // The ring keeps the newest 32 samples where feeding them one by one would have put them: one
    // straight run from at on (it may reach into the copy), then each slot's twin half a ring away.
    const int kept = std::min (frames, tapCount);
    const int at = (index + (frames - kept) % tapCount) % tapCount;
    const Sample* newest[2] = { a + frames - kept, b + frames - kept };
    for (int c = 0; c < 2; ++c)
    {
        double* ring = history[c].data();
        for (int k = 0; k < kept; ++k)
            ring[at + k] = (double) newest[c][k];
        for (int m = at; m < std::min (tapCount, at + kept); ++m)
            ring[m + tapCount] = ring[m];
        for (int m = std::max (tapCount, at); m < at + kept; ++m)
            ring[m - tapCount] = ring[m];
    }
    index = (index + frames % tapCount) % tapCount;
}
} // namespace corvane::limiter
