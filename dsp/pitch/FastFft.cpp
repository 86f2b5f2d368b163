/*
 * Runs an in-place Fourier transform of power-of-two length from tables worked out beforehand.
 * prepare computes the bit-reversal order, its swap pairs and the twiddles of each stage in
 * locals, then moves them into the members. transform swaps the data into bit-reversed order and
 * hands it to the passes, where transformReordered starts directly; a flag set in prepare sends
 * them to the vector kernel or to the scalar run. The transforms only read the tables, so prepare
 * must not overlap with one.
 */
#include "dsp/pitch/FastFft.h"

#include "dsp/pitch/WideVectors.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace corvane::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** Complex product written out: std::complex's operator* guards against infinities and NaN on
    every call, which costs the inner loops dearly. */
template <bool conjugateW>
inline void multiply (const FastFft::Complex& w, const FastFft::Complex& x, double& re, double& im)
{
    const double wr = w.real();
    // Conjugating the twiddle turns exp (-i a) into exp (i a), so one forward table serves both
    // directions.
    const double wi = conjugateW ? -w.imag() : w.imag();
    re = wr * x.real() - wi * x.imag();
    im = wr * x.imag() + wi * x.real();
}
} // namespace

void FastFft::prepare (std::size_t size)
{
    // A power of two has a single bit set, which the mask clears: 8 & 7 is 0, but 6 & 5 is 4.
    if (size == 0 || (size & (size - 1)) != 0)
        throw std::invalid_argument ("FastFft::prepare: size must be a power of two");

    std::vector<std::size_t> reversed (size, 0);
    for (std::size_t i = 1, j = 0; i < size; ++i)
    {
        // Adds one to j from the top bit down, the carry running towards the low bits. For size 8,
        // j goes 4, 2, 6, 1, 5, 3, 7.
        std::size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j &= ~bit;
        j |= bit;
        reversed[i] = j;
    }

    std::vector<Complex> base (size / 2);
    for (std::size_t k = 0; k < base.size(); ++k)
    {
        const double angle = -2.0 * pi * (double) k / (double) size;
        base[k] = { std::cos (angle), std::sin (angle) };
    }
    std::vector<Complex> stages;
    stages.reserve (size > 0 ? size - 1 : 0);
    // A stage takes every (size / length)th base entry. For size 8 the stages take base 0, then 0
    // and 2, then 0 to 3, so they begin at entries 0, 1 and 3.
    for (std::size_t length = 2; length <= size; length <<= 1)
        for (std::size_t j = 0; j < length / 2; ++j)
            stages.push_back (base[j * (size / length)]);

    std::vector<double> reals (2 * stages.size()), imags (2 * stages.size());
    for (std::size_t k = 0; k < stages.size(); ++k)
    {
        reals[2 * k] = reals[2 * k + 1] = stages[k].real();
        imags[2 * k] = imags[2 * k + 1] = stages[k].imag();
    }

    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t i = 0; i < size; ++i)
        if (i < reversed[i])
            pairs.emplace_back (i, reversed[i]);

    // The tables are all allocated above and moving vectors does not throw, so a failed allocation
    // leaves the earlier tables whole.
    points = size;
    bitReverse = std::move (reversed);
    swaps = std::move (pairs);
    twiddles = std::move (stages);
    twiddleReals = std::move (reals);
    twiddleImags = std::move (imags);
    wide = size >= 4 && wide::supported();
}

void FastFft::transform (Complex* data, std::size_t count, bool inverse) const
{
    if (points == 0 || count != points || data == nullptr)
        return;
    permute (data);
    passes (data, inverse);
}

void FastFft::transformReordered (Complex* data, std::size_t count, bool inverse) const
{
    if (points == 0 || count != points || data == nullptr)
        return;
    passes (data, inverse);
}

void FastFft::passes (Complex* data, bool inverse) const
{
    // std::complex<double> is laid out as two doubles, real part first, which makes this cast
    // valid.
    if (wide)
        wide::fftPasses (reinterpret_cast<double*> (data), { twiddleReals.data(), twiddleImags.data() },
                         points, inverse);
    else if (inverse)
        run<true> (data);
    else
        run<false> (data);
}

void FastFft::permute (Complex* x) const
{
    for (const auto& [i, j] : swaps)
        std::swap (x[i], x[j]);
}

template <bool inverse>
void FastFft::run (Complex* x) const
{
    const std::size_t n = points;

    // Two radix-2 stages per pass over the data (decimation in time).
    std::size_t e = 1;
    // e is the half-length of the first of the two stages, and 4 * e the group they span. For n =
    // 16, e takes 1 and 4 and no stage is left; for n = 8 it takes 1 and stops at 4.
    for (; 4 * e <= n; e *= 4)
    {
        const Complex* w1 = twiddles.data() + (e - 1);
        // The second butterfly's upper twiddle is its lower one turned a quarter, exactly.
        const Complex* w2 = twiddles.data() + (2 * e - 1);
        for (std::size_t s = 0; s < n; s += 4 * e)
            for (std::size_t i = 0; i < e; ++i)
            {
                Complex* p0 = x + s + i;
                Complex* p1 = p0 + e;
                Complex* p2 = p1 + e;
                Complex* p3 = p2 + e;
                double t1r, t1i, t3r, t3i;
                multiply<inverse> (w1[i], *p1, t1r, t1i);
                multiply<inverse> (w1[i], *p3, t3r, t3i);
                const Complex a0 { p0->real() + t1r, p0->imag() + t1i };
                const Complex a1 { p0->real() - t1r, p0->imag() - t1i };
                const Complex a2 { p2->real() + t3r, p2->imag() + t3i };
                const Complex a3 { p2->real() - t3r, p2->imag() - t3i };
                double b2r, b2i, c3r, c3i;
                multiply<inverse> (w2[i], a2, b2r, b2i);
                multiply<inverse> (w2[i], a3, c3r, c3i);
                // Times -i forward, times i for the inverse.
                const double b3r = inverse ? -c3i : c3i, b3i = inverse ? c3r : -c3r;
                *p0 = { a0.real() + b2r, a0.imag() + b2i };
                *p1 = { a1.real() + b3r, a1.imag() + b3i };
                *p2 = { a0.real() - b2r, a0.imag() - b2i };
                *p3 = { a1.real() - b3r, a1.imag() - b3i };
            }
    }

    // An odd number of stages leaves one radix-2 pass over the whole length.
    if (e < n)
    {
        const std::size_t half = n / 2;
        const Complex* w = twiddles.data() + (half - 1);
        for (std::size_t i = 0; i < half; ++i)
        {
            double tr, ti;
            multiply<inverse> (w[i], x[half + i], tr, ti);
            const Complex top = x[i];
            x[i] = { top.real() + tr, top.imag() + ti };
            x[half + i] = { top.real() - tr, top.imag() - ti };
        }
    }

    if (inverse)
    {
        // Forward then inverse would otherwise return the input n times too large.
        const double scale = 1.0 / (double) n;
        for (std::size_t i = 0; i < n; ++i)
            x[i] *= scale;
    }
}
} // namespace corvane::dsp
