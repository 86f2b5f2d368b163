#pragma once

#include "dsp/biquad/Biquad.h"

#include <array>
#include <cassert>
#include <cmath>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CORVANE_BIQUAD_SSE2 1
#endif

namespace corvane::dsp
{
/** Runs chains of transposed-direct-form-II biquads over short buffers, with the states held in
    registers for the length of a buffer. Audio thread; nothing allocates. */
namespace biquadcascade
{
/** Two doubles that every operation treats alike, so one pass runs two independent chains. */
#if CORVANE_BIQUAD_SSE2
struct Pair
{
    __m128d v;
};
inline Pair pair (double first, double second)
{
    return { _mm_set_pd (second, first) };
}
inline Pair operator+ (Pair a, Pair b)
{
    return { _mm_add_pd (a.v, b.v) };
}
inline Pair operator- (Pair a, Pair b)
{
    return { _mm_sub_pd (a.v, b.v) };
}
inline Pair operator* (Pair a, Pair b)
{
    return { _mm_mul_pd (a.v, b.v) };
}
inline double first (Pair a)
{
    return _mm_cvtsd_f64 (a.v);
}
/** The two lanes exchanged. */
inline Pair swapped (Pair a)
{
    return { _mm_shuffle_pd (a.v, a.v, 1) };
}
inline double second (Pair a)
{
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (a.v, a.v));
}
#else
struct Pair
{
    double a, b;
};
inline Pair pair (double first, double second)
{
    return { first, second };
}
inline Pair operator+ (Pair x, Pair y)
{
    return { x.a + y.a, x.b + y.b };
}
inline Pair operator- (Pair x, Pair y)
{
    return { x.a - y.a, x.b - y.b };
}
inline Pair operator* (Pair x, Pair y)
{
    return { x.a * y.a, x.b * y.b };
}
inline double first (Pair x)
{
    return x.a;
}
inline Pair swapped (Pair x)
{
    return { x.b, x.a };
}
inline double second (Pair x)
{
    return x.b;
}
#endif

/** One filter on two lanes, the first state's in the first lane: its coefficients and states in
    registers from construction to store. The step of BiquadState, so each lane gives its bits. */
struct PairedStage
{
    Pair b0, b1, b2, a1, a2, s1, s2;

    PairedStage (const BiquadState& first, const BiquadState& second)
        : b0 (pair (first.coefficients[0], second.coefficients[0]))
        , b1 (pair (first.coefficients[1], second.coefficients[1]))
        , b2 (pair (first.coefficients[2], second.coefficients[2]))
        , a1 (pair (first.coefficients[3], second.coefficients[3]))
        , a2 (pair (first.coefficients[4], second.coefficients[4]))
        , s1 (pair (first.s1, second.s1))
        , s2 (pair (first.s2, second.s2))
    {
    }

    Pair process (Pair x)
    {
        const Pair y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void store (BiquadState& first, BiquadState& second) const
    {
        first.s1 = biquadcascade::first (s1), first.s2 = biquadcascade::first (s2);
        second.s1 = biquadcascade::second (s1), second.s2 = biquadcascade::second (s2);
    }
};

/** One Linkwitz-Riley split's four filters (a Split's lp1, lp2, hp1 and hp2) with left in the first
    lane and right in the second: both channels
    share coefficients, and a split's low-pass and high-pass pairs share their poles, so each
    coefficient is loaded once for the four filters. */
struct SplitLanes
{
    Pair lb0, lb1, hb0, hb1, a1, a2;
    std::array<Pair, 4> s1, s2; ///< lp1, lp2, hp1, hp2

    template <typename Split>
    void load (const Split& left, const Split& right)
    {
        const auto& lp = left.lp1.coefficients;
        const auto& hp = left.hp1.coefficients;
        auto both = [] (double v) { return pair (v, v); };
        assert (lp[2] == lp[0] && hp[2] == hp[0]);
        lb0 = both (lp[0]), lb1 = both (lp[1]);
        hb0 = both (hp[0]), hb1 = both (hp[1]);
        a1 = both (lp[3]), a2 = both (lp[4]);
        const BiquadState* l[] = { &left.lp1, &left.lp2, &left.hp1, &left.hp2 };
        const BiquadState* r[] = { &right.lp1, &right.lp2, &right.hp1, &right.hp2 };
        for (size_t k = 0; k < 4; ++k)
        {
            s1[k] = pair (l[k]->s1, r[k]->s1);
            s2[k] = pair (l[k]->s2, r[k]->s2);
        }
    }

    template <typename Split>
    void store (Split& left, Split& right) const
    {
        BiquadState* l[] = { &left.lp1, &left.lp2, &left.hp1, &left.hp2 };
        BiquadState* r[] = { &right.lp1, &right.lp2, &right.hp1, &right.hp2 };
        for (size_t k = 0; k < 4; ++k)
        {
            l[k]->s1 = first (s1[k]), l[k]->s2 = first (s2[k]);
            r[k]->s1 = second (s1[k]), r[k]->s2 = second (s2[k]);
        }
    }

    /** The transposed-direct-form-II step of BiquadState on both lanes, for the split designs,
        whose b2 equals b0: b0 · x serves both, with the same result. */
    Pair step (size_t k, Pair b0, Pair b1, Pair x)
    {
        const Pair b0x = b0 * x;
        const Pair y = b0x + s1[k];
        s1[k] = b1 * x - a1 * y + s2[k];
        s2[k] = b0x - a2 * y;
        return y;
    }

    std::pair<Pair, Pair> split (Pair x)
    {
        const auto low = step (1, lb0, lb1, step (0, lb0, lb1, x));
        const auto high = step (3, hb0, hb1, step (2, hb0, hb1, x));
        return { low, high };
    }

    Pair sum (Pair x)
    {
        const auto [low, high] = split (x);
        return low + high;
    }

    void clear()
    {
        s1.fill (pair (0.0, 0.0));
        s2.fill (pair (0.0, 0.0));
    }
};

/** A state is set to 0 once it is below this, so decaying tails never turn denormal. */
inline constexpr double flushBelow = 1e-15;

inline double flushed (double state)
{
    return std::abs (state) < flushBelow ? 0.0 : state;
}

/** N filters in series with their coefficients and states in locals, so a loop that steps them
    keeps them in registers: load, step each sample, store. */
template <int N>
struct ChainState
{
    double b0[N], b1[N], b2[N], a1[N], a2[N], s1[N], s2[N];

    void load (BiquadState* const* filters)
    {
        for (int k = 0; k < N; ++k)
        {
            const auto& c = filters[k]->coefficients;
            b0[k] = c[0], b1[k] = c[1], b2[k] = c[2], a1[k] = c[3], a2[k] = c[4];
            s1[k] = filters[k]->s1, s2[k] = filters[k]->s2;
        }
    }

    double step (double x)
    {
        for (int k = 0; k < N; ++k)
        {
            const double y = b0[k] * x + s1[k];
            s1[k] = b1[k] * x - a1[k] * y + s2[k];
            s2[k] = b2[k] * x - a2[k] * y;
            x = y;
        }
        return x;
    }

    /** Clears the states and keeps the coefficients. */
    void clear()
    {
        for (int k = 0; k < N; ++k)
            s1[k] = s2[k] = 0.0;
    }

    void store (BiquadState* const* filters) const
    {
        for (int k = 0; k < N; ++k)
        {
            filters[k]->s1 = flushed (s1[k]);
            filters[k]->s2 = flushed (s2[k]);
        }
    }
};

/** N filters in series over samples[0..n), in place. */
template <int N>
void runChain (BiquadState* const* filters, double* samples, int n)
{
    ChainState<N> chain;
    chain.load (filters);
    for (int i = 0; i < n; ++i)
        samples[i] = chain.step (samples[i]);
    chain.store (filters);
}

/** Two chains of N filters at once, the first over firsts and the second over seconds, in place;
    filter k of one chain runs beside filter k of the other. */
template <int N>
void runPairedChains (BiquadState* const* firstChain, BiquadState* const* secondChain, double* firsts,
                      double* seconds, int n)
{
    Pair b0[N], b1[N], b2[N], a1[N], a2[N], s1[N], s2[N];
    for (int k = 0; k < N; ++k)
    {
        const auto& c = firstChain[k]->coefficients;
        const auto& d = secondChain[k]->coefficients;
        b0[k] = pair (c[0], d[0]), b1[k] = pair (c[1], d[1]), b2[k] = pair (c[2], d[2]);
        a1[k] = pair (c[3], d[3]), a2[k] = pair (c[4], d[4]);
        s1[k] = pair (firstChain[k]->s1, secondChain[k]->s1);
        s2[k] = pair (firstChain[k]->s2, secondChain[k]->s2);
    }
    for (int i = 0; i < n; ++i)
    {
        Pair x = pair (firsts[i], seconds[i]);
        for (int k = 0; k < N; ++k)
        {
            const Pair y = b0[k] * x + s1[k];
            s1[k] = b1[k] * x - a1[k] * y + s2[k];
            s2[k] = b2[k] * x - a2[k] * y;
            x = y;
        }
        firsts[i] = first (x);
        seconds[i] = second (x);
    }
    for (int k = 0; k < N; ++k)
    {
        firstChain[k]->s1 = flushed (first (s1[k]));
        firstChain[k]->s2 = flushed (first (s2[k]));
        secondChain[k]->s1 = flushed (second (s1[k]));
        secondChain[k]->s2 = flushed (second (s2[k]));
    }
}

/** runChain for a count known only at run time (0..6). */
inline void runChain (BiquadState* const* filters, int count, double* samples, int n)
{
    switch (count)
    {
        case 1:
            runChain<1> (filters, samples, n);
            break;
        case 2:
            runChain<2> (filters, samples, n);
            break;
        case 3:
            runChain<3> (filters, samples, n);
            break;
        case 4:
            runChain<4> (filters, samples, n);
            break;
        case 5:
            runChain<5> (filters, samples, n);
            break;
        case 6:
            runChain<6> (filters, samples, n);
            break;
        default:
            break;
    }
}

/** runPairedChains for a count known only at run time (0..6). */
inline void runPairedChains (BiquadState* const* firstChain, BiquadState* const* secondChain, int count,
                             double* firsts, double* seconds, int n)
{
    switch (count)
    {
        case 1:
            runPairedChains<1> (firstChain, secondChain, firsts, seconds, n);
            break;
        case 2:
            runPairedChains<2> (firstChain, secondChain, firsts, seconds, n);
            break;
        case 3:
            runPairedChains<3> (firstChain, secondChain, firsts, seconds, n);
            break;
        case 4:
            runPairedChains<4> (firstChain, secondChain, firsts, seconds, n);
            break;
        case 5:
            runPairedChains<5> (firstChain, secondChain, firsts, seconds, n);
            break;
        case 6:
            runPairedChains<6> (firstChain, secondChain, firsts, seconds, n);
            break;
        default:
            break;
    }
}
} // namespace biquadcascade
} // namespace corvane::dsp
